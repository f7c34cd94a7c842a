/*
 * Builds the wizard form over the fixture's installation, registering the control classes once per
 * process.
 */
#include "WizardFixture.h"

WizardFixture::WizardFixture() {
    static bool registered = (RegisterControlClasses(), true);
    (void)registered;
    FForm = std::make_unique<TMainDlgForm>(Installation());
    FForm->ShowChoices();
}

WizardFixture::~WizardFixture() = default;
