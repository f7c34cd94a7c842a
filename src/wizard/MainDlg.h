// The setup wizard: eight pages on a page control without tabs, the Back, Next and Cancel
// buttons, and the rules under which the window may close.
#pragma once

#include "framework/ExtCtrls.h"
#include "framework/Form.h"
#include "framework/StdCtrls.h"
#include "payload/InstallThread.h"
#include "wizard/Associations.h"
#include "wizard/FileCtrl.h"
#include "wizard/PlanRequests.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The folders of the data that the installed program shares (GetDataDir).
enum TDataFolder : uint8_t { dfRoot, dfHidden, dfPublic, dfSpellcheck };

class TMainDlgForm : public TForm, private THandlerResolver {
public:
    TMainDlgForm();
    ~TMainDlgForm() override;

    void ChangePage(uint8_t fromPage, uint8_t toPage);
    void NormalizeDestDir();
    TTabSheet* FindPageByTag(uint8_t page) const;
    // Shows the space the chosen components need and the space the destination's drive offers,
    // and lets Next go on only when they fit.
    void UpdateDiskSpace();

    const std::string& DestDir() const { return FDestDir; }
    // Bytes the component of a row needs on the destination's drive, in whole clusters.
    int64_t RowSize(int row) const { return FRowSizes.at(static_cast<size_t>(row)); }

    // The installation plan and data folders (InstallPlan.cpp, DataFolders.cpp).
    // True when the destination lies on a portable drive; asked afresh at every call.
    bool IsPortable() const;
    // name in the destination folder; nothing is created.
    std::string GetDestPath(const std::string& name) const;
    // The folder of kind, with a trailing backslash, made with its missing parents (outer
    // folders first, each logged unless logging is suspended) when it does not exist. On a
    // portable destination every kind is the destination, the spellchecker's being its
    // "Spellcheck\" subfolder. Empty when neither the all-users data folder nor the documents
    // folder is known.
    std::string GetDataDir(TDataFolder kind) const;
    // Fills the reader's plan lists with the chosen components' files, removes the files of
    // old clip libraries and, on a destination that is not portable, writes "install_stamp".
    void BuildInstallPlan();

    // The logs (Logs.cpp).
    // Adds this installation's public data files to Update.log in the data root, under the
    // install stamp. Failures to read or write it raise.
    void WriteUpdateLog() const;
    // Writes the install log to the destination's Install.log, unless the destination is
    // portable; a failure is ignored.
    void SaveInstallLog() const;

    // The saved settings and the uninstall entry (Settings.cpp).
    // Saves this run's choices for the next one and, unless the destination is portable,
    // registers the product for uninstallation.
    void SaveSettings();

    // Waits until the extraction thread, if one was started, has ended; one that still
    // extracts stops after its current file. It writes files and the install log until then.
    void WaitForInstallThread();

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
    void LoadSettings();
    // The install log of this run: the destination's Install.log as it was, unless the
    // destination is portable (Logs.cpp).
    void PrepareInstallLog();
    // Plans the chosen components and starts the extraction thread.
    void StartInstallation();
    // Timer 1: the extraction's progress, its questions and its end.
    void RelayInstallStatus();
    // The association page shows the saved document types (ShellIntegration.cpp).
    void ShowDocumentTypes();
    // The completion page: the document types chosen are registered by the word processor,
    // and its shortcuts made.
    void RegisterDocumentTypes();
    void MakeShortcuts();
    // Finish: Update.log, then the word processor is started if the user wants.
    void Finish();
    // One row per component, checked as FSavedComps says; the program's own row grayed.
    void FillComponentRows();
    // Each row's size on the destination's drive.
    void SizeComponentRows();
    // Follows drives plugged in or removed.
    void WatchDrives();
    // The entry action of a page; false when it stops the page change.
    bool EnterPage(uint8_t page, uint8_t fromPage);
    bool EnterLicensePage(uint8_t fromPage);
    bool LeaveLicensePage(uint8_t fromPage);
    void ShowPage(uint8_t page);
    // Refuses with a message while a copy of the word processor runs.
    bool ProgramNotRunning();
    // GetDataDir for a destination whose kind is known already.
    std::string DataDir(TDataFolder kind, bool portable) const;
    void PlanRequest(const TPlanRequest& request, bool portable);
    void RemoveOldClipFiles(bool portable) const;
    // For a destination that is not portable.
    void WriteInstallStamp();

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

    std::string FDestDir;
    // Bit n: row n was checked at the last installation.
    uint32_t FSavedComps = 0;
    // Entry n: the component shown in row n, and the bytes it needs.
    std::vector<uint8_t> FRowComponents;
    std::vector<int64_t> FRowSizes;
    bool FCloseAllowed = false;
    // Construction has finished: the folder list's changes reach the destination text.
    bool FReady = false;
    TComponentSet FComponents = 0;
    // The version that ran last ("LastRunVer"); INT32_MAX when none did.
    int32_t FLastRunVer = INT32_MAX;
    // When the plan was built, as an OLE Automation date; set for a destination that is not
    // portable.
    double FInstallStamp = 0;
    // The document types to associate, a letter each ("EXTENSIONS").
    std::string FExtensions;
    std::unique_ptr<TInstallThread> FInstallThread;

    // The Windows tests set the choices of the earlier pages directly.
    friend class WizardFixture;
};

class TPNGImage;

// Decodes the program's PNG resource of this name into image.
void LoadPngResource(const std::string& name, TPNGImage& image);

// Registers the control classes that the wizard's form resource names.
void RegisterControlClasses();

// True when some top-level window carries the word processor's running-instance marker.
bool IsProgramRunning();
