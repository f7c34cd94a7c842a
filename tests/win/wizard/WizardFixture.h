// The wizard on a hidden form, showing the installation of the installation fixture.
#pragma once

#include "install/InstallationFixture.h"

#include "wizard/MainDlg.h"

class WizardFixture : public InstallationFixture {
protected:
    WizardFixture();
    ~WizardFixture() override;

    TMainDlgForm& Form() { return *FForm; }
    template <typename T> T* Control(const char* name) { return FForm->Find<T>(name); }

private:
    std::unique_ptr<TMainDlgForm> FForm;
};
