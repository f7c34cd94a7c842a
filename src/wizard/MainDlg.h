// The setup wizard: eight pages on a page control without tabs, the Back, Next and Cancel
// buttons, and the rules under which the window may close.
#pragma once

#include "framework/ExtCtrls.h"
#include "framework/Form.h"
#include "framework/StdCtrls.h"
#include "install/Installation.h"
#include "wizard/FileCtrl.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The pages in their order; each page's tab sheet carries its page as its tag. pgFinish stands
// for Finish on the completion page and is never shown; pgNone is where the wizard comes from
// when it shows its first page.
enum TPage : uint8_t {
    pgWelcome,
    pgLicense,
    pgDestination,
    pgComponents,
    pgReady,
    pgInstalling,
    pgAssociations,
    pgComplete,
    pgFinish,
    pgNone = 255
};

class TMainDlgForm : public TForm, private THandlerResolver {
public:
    // Builds the hidden window of the wizard of installation, which outlives it. Nothing of the
    // installation is read yet: the window can be built while the payload is being prepared.
    explicit TMainDlgForm(TInstallation& installation);
    ~TMainDlgForm() override;

    // Once the installation's choices are loaded: shows them on the pages, with the welcome page
    // in front. From then on the wizard lets the user change them page by page and asks the
    // installation to act.
    void ShowChoices();

    void ChangePage(TPage fromPage, TPage toPage);
    void NormalizeDestDir();
    TTabSheet* FindPageByTag(uint8_t page) const;
    // Shows the space the chosen components need and the space the destination's drive offers,
    // and lets Next go on only when they fit.
    void UpdateDiskSpace();

    // Bytes the component of a row needs on the destination's drive, in whole clusters.
    int64_t RowSize(int row) const { return FRowSizes.at(static_cast<size_t>(row)); }

private:
    // Event handlers named by the form resource.
    void BNClick(TControl& sender);
    void CancelBtnClick(TControl& sender);
    void FormCloseQuery(TControl& sender, bool& canClose);
    void DestDirLstBxChange(TControl& sender);
    void SelCompLstBxClickCheck(TControl& sender);
    void SelCompLstBxDrawItem(TControl& sender, int index, const RECT& rect, UINT state, HDC dc);

    void WMTimer(UINT_PTR timerId) override;
    void WMActivateApp(bool active) override;

    TNotifyEvent Notify(const TFormProperty& p) override;
    TCloseQueryEvent CloseQuery(const TFormProperty& p) override;
    TDrawItemEvent DrawItem(const TFormProperty& p) override;

    void BindControls();
    // The installation takes the components and the scope chosen, and starts.
    void StartInstallation();
    // Timer 1: the extraction's progress, its questions and its end.
    void RelayInstallStatus();
    // The document types checked on the association page.
    TDocumentTypes CheckedDocumentTypes() const;
    // Finish: Update.log, then the word processor is started if the user wants.
    void Finish();
    // One row per component, checked as the installation's choice says; the program's own row
    // grayed.
    void FillComponentRows();
    // Each row's size on the destination's drive.
    void SizeComponentRows();
    // Follows drives plugged in or removed.
    void WatchDrives();
    // The entry action of a page; false when it stops the page change.
    bool EnterPage(TPage page, TPage fromPage);
    bool EnterLicensePage(TPage fromPage);
    bool LeaveLicensePage(TPage fromPage);
    void ShowPage(TPage page);
    // Refuses with a message while a copy of the word processor runs.
    bool ProgramNotRunning();

    TInstallation& FInstallation;

    TPageControl* PgCtrl;
    TLabel* TopLbl;
    TImage* LogoSmallImage;
    TImage* LogoImage;
    TButton* BackBtn;
    TButton* NextBtn;
    TButton* CancelBtn;
    TLabel* WelcomeLbl;
    TMemo* LicenseMemo;
    TCheckBox* LicenseChkBx;
    TEdit* DestDirEdt;
    TDirectoryListBox* DestDirLstBx;
    TDriveComboBox* DestDirCmbBx;
    TTabSheet* SelCompTabSheet;
    TLabel* SelCompLbl;
    TCheckListBox* SelCompLstBx;
    TLabel* SelCompDiskSpaceReqLbl2;
    TLabel* SelCompDiskSpaceAvailLbl2;
    TCheckBox* InstallToAllChkBx;
    TLabel* InstallingLbl2;
    TProgressBar* InstallingProgressBar;
    std::array<TCheckBox*, kDocumentTypeCount> AssocChkBx;
    TLabel* FinishLbl;
    TCheckBox* FinishChkBx;

    // Entry n: the component shown in row n, and the bytes it needs.
    std::vector<uint8_t> FRowComponents;
    std::vector<int64_t> FRowSizes;
    bool FCloseAllowed = false;
    // Construction has finished: the folder list's changes reach the destination text.
    bool FReady = false;
};

class TPNGImage;

// Decodes the program's PNG resource of this name into image.
void LoadPngResource(const std::string& name, TPNGImage& image);

// Registers the control classes that the wizard's form resource names.
void RegisterControlClasses();
