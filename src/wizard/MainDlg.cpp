/*
 * The setup wizard's window: it loads its form resource, binds the named controls, turns handler
 * names from the resource into member calls, and steps through the pages. ChangePage runs a page's
 * entry action through EnterPage and shows the page only when that returns true; ShowPage then
 * sets the buttons, title and focus, and on the installing page starts the installation. Two
 * timers poll: one relays the extraction's status and questions, the other follows the drive mask.
 * FReady keeps the folder list out of the destination text until ShowChoices ends, and
 * FCloseAllowed lets the window close without the quit question.
 */
#include "wizard/MainDlg.h"

#include "framework/Application.h"
#include "framework/ControlClasses.h"
#include "framework/MessageDialog.h"
#include "framework/ResourceStream.h"
#include "imaging/PNG.h"
#include "install/ResConst.h"
#include "payload/AttachFiles.h"
#include "payload/InstallStatus.h"
#include "utils/InstUtils.h"
#include "utils/SetupLog.h"

#include <cctype>
#include <cstdlib>
#include <shlobj.h>

namespace {

const char kRunningMessage[] =
    "A copy of Corvella Word Processor is already running on your system.\rPlease close any "
    "running instance(s) of Corvella Word Processor, then click OK in this dialog.";
const char kDeclineMessage[] =
    "To install this program, you need to agree to all the terms\rof the Corvella Word "
    "Processor License Agreement.\rDo you really want to cancel the Corvella install?";
// FormCloseQuery offers No and Abort for this text; only Abort lets the window close.
const char kQuitMessage[] =
    "Setup is not complete. If you quit this setup program now,\rCorvella will not be "
    "correctly installed.\r\rYou may relaunch the setup program at a later time\rto complete "
    "the installation of Corvella.\r\rTo continue installing, click No.\rTo quit this setup "
    "program, click Abort.";
const char kSelCompCaption[] =
    "Uncheck boxes for the &components that you do not wish to install or upgrade (the required "
    "disk space is displayed on the right):";

// WMTimer sends this id to RelayInstallStatus and any other id to WatchDrives.
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT_PTR kDriveTimer = 2;

// The caption with each "%s" replaced by the next argument.
std::string FormatCaption(const std::string& format, std::initializer_list<const char*> args) {
    std::string out;
    auto arg = args.begin();
    // Unmatched "%s" pairs stay as they are once the arguments run out: "%s and %s" with {"X"}
    // gives "X and %s".
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%s") == 0 && arg != args.end()) {
            out += *arg++;
            // Skips the "s" of the pair just replaced.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// True for a drive letter with a colon or for a UNC start. "\\srv\x" passes (the share's backslash
// at 5, then 'x'); "\\\x" fails (no server name); "\\srv\" fails (nothing after the backslash).
bool HasDrivePart(const std::string& s) {
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':')
        return true;
    // \\server\share
    if (s.compare(0, 2, "\\\\") != 0)
        return false;
    size_t shareStart = s.find('\\', 2);
    return shareStart != std::string::npos && shareStart > 2 && shareStart + 1 < s.size() &&
           s[shareStart + 1] != '\\';
}

// Being noreturn lets the handler resolvers below end with this call and no return value.
[[noreturn]] void NoHandler(const TFormProperty& p) {
    throw EFormError("Form resource, line " + std::to_string(p.Line) + ": no handler " +
                     p.AsWord());
}

} // namespace

void RegisterControlClasses() {
    RegisterControlClass<TBevel>("TBevel");
    RegisterControlClass<TButton>("TButton");
    RegisterControlClass<TCheckBox>("TCheckBox");
    RegisterControlClass<TCheckListBox>("TCheckListBox");
    RegisterControlClass<TDirectoryListBox>("TDirectoryListBox");
    RegisterControlClass<TDriveComboBox>("TDriveComboBox");
    RegisterControlClass<TEdit>("TEdit");
    RegisterControlClass<TImage>("TImage");
    RegisterControlClass<TLabel>("TLabel");
    RegisterControlClass<TListBox>("TListBox");
    RegisterControlClass<TMemo>("TMemo");
    RegisterControlClass<TPanel>("TPanel");
    RegisterControlClass<TProgressBar>("TProgressBar");
    RegisterControlClass<TPageControl>("TPageControl");
    RegisterControlClass<TTabSheet>("TTabSheet");
}

void LoadPngResource(const std::string& name, TPNGImage& image) {
    TResourceStream stream(name, "PNG");
    image.LoadFromStream(stream);
}

// Load must come before BindControls, since Find looks up controls that the resource has created.
TMainDlgForm::TMainDlgForm(TInstallation& installation) : FInstallation(installation) {
    Load("TMAINDLGFORM", *this);
    BindControls();
    SetCaption("Corvella Word Processor - Setup");
    if (HICON icon = Application.Icon())
        SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // TopPanel needs no setting to stay white under visual styles: panels here always paint
    // their own colour.
    TPNGImage logo;
    // One image object is decoded twice; each SetPicture takes it before the next load.
    LoadPngResource("LOGOSMALL", logo);
    LogoSmallImage->SetPicture(logo);
    LoadPngResource("LOGO", logo);
    LogoImage->SetPicture(logo);
    WelcomeLbl->SetCaption(FormatCaption(WelcomeLbl->Caption(), {ProductName, EditionSuffix}));
    FinishLbl->SetCaption(FormatCaption(FinishLbl->Caption(), {ProductName, EditionSuffix}));
    // Sheet i gets tag pgLicense + i, so FinishTabSheet gets pgComplete (7); the welcome sheet
    // keeps the tag its resource gives it, and FindPageByTag finds it for pgWelcome only if that
    // tag is 0.
    const char* const sheets[] = {"LicenseTabSheet", "DestDirTabSheet",    "SelCompTabSheet",
                                  "StartTabSheet",   "InstallingTabSheet", "AssocTabSheet",
                                  "FinishTabSheet"};
    for (int i = 0; i < 7; ++i)
        Find<TTabSheet>(sheets[i])->Tag = pgLicense + i;
    SelCompLbl->SetCaption(kSelCompCaption);
}

// Must follow construction and the loading of the choices; the page change from pgNone to
// pgWelcome passes EnterPage's default case.
void TMainDlgForm::ShowChoices() {
    FillComponentRows();
    InstallToAllChkBx->SetChecked(FInstallation.InstallToAll());
    FinishChkBx->SetChecked(FInstallation.Launch());
    DestDirEdt->SetText(FInstallation.DestDir());
    // The list's change is not copied back into the edit box yet: FReady is not set.
    DestDirLstBx->SetFolder(FInstallation.DestDir());
    // Started here, not in the constructor, so no status or drive tick comes before the pages hold
    // the choices.
    SetTimer(Handle(), kStatusTimer, 100, nullptr);
    SetTimer(Handle(), kDriveTimer, 1000, nullptr);
    ChangePage(pgNone, pgWelcome);
    FReady = true;
}

TMainDlgForm::~TMainDlgForm() {
    KillTimer(Handle(), kStatusTimer);
    KillTimer(Handle(), kDriveTimer);
}

void TMainDlgForm::BindControls() {
    PgCtrl = Find<TPageControl>("PgCtrl");
    TopLbl = Find<TLabel>("TopLbl");
    LogoSmallImage = Find<TImage>("LogoSmallImage");
    LogoImage = Find<TImage>("LogoImage");
    BackBtn = Find<TButton>("BackBtn");
    NextBtn = Find<TButton>("NextBtn");
    CancelBtn = Find<TButton>("CancelBtn");
    WelcomeLbl = Find<TLabel>("WelcomeLbl");
    LicenseMemo = Find<TMemo>("LicenseMemo");
    LicenseChkBx = Find<TCheckBox>("LicenseChkBx");
    DestDirEdt = Find<TEdit>("DestDirEdt");
    DestDirLstBx = Find<TDirectoryListBox>("DestDirLstBx");
    DestDirCmbBx = Find<TDriveComboBox>("DestDirCmbBx");
    SelCompTabSheet = Find<TTabSheet>("SelCompTabSheet");
    SelCompLbl = Find<TLabel>("SelCompLbl");
    SelCompLstBx = Find<TCheckListBox>("SelCompLstBx");
    SelCompDiskSpaceReqLbl2 = Find<TLabel>("SelCompDiskSpaceReqLbl2");
    SelCompDiskSpaceAvailLbl2 = Find<TLabel>("SelCompDiskSpaceAvailLbl2");
    InstallToAllChkBx = Find<TCheckBox>("InstallToAllChkBx");
    InstallingLbl2 = Find<TLabel>("InstallingLbl2");
    InstallingProgressBar = Find<TProgressBar>("InstallingProgressBar");
    for (int i = 0; i < kDocumentTypeCount; ++i)
        AssocChkBx[i] = Find<TCheckBox>("AssocChkBx" + std::to_string(i + 1));
    FinishLbl = Find<TLabel>("FinishLbl");
    FinishChkBx = Find<TCheckBox>("FinishChkBx");
}

// Any name not listed here throws through NoHandler, so a resource naming an unknown handler fails
// to load.
TNotifyEvent TMainDlgForm::Notify(const TFormProperty& p) {
    const std::string& name = p.AsWord();
    if (name == "BNClick")
        return [this](TControl& sender) { BNClick(sender); };
    if (name == "CancelBtnClick")
        return [this](TControl& sender) { CancelBtnClick(sender); };
    if (name == "DestDirLstBxChange")
        return [this](TControl& sender) { DestDirLstBxChange(sender); };
    if (name == "SelCompLstBxClickCheck")
        return [this](TControl& sender) { SelCompLstBxClickCheck(sender); };
    NoHandler(p);
}

TCloseQueryEvent TMainDlgForm::CloseQuery(const TFormProperty& p) {
    if (p.AsWord() == "FormCloseQuery")
        return [this](TControl& sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    NoHandler(p);
}

TDrawItemEvent TMainDlgForm::DrawItem(const TFormProperty& p) {
    if (p.AsWord() == "SelCompLstBxDrawItem")
        return [this](TControl& sender, int index, const RECT& rect, UINT state, HDC dc) {
            SelCompLstBxDrawItem(sender, index, rect, state, dc);
        };
    NoHandler(p);
}

// Returns nullptr when no sheet carries that tag; only the low byte of Tag is compared.
TTabSheet* TMainDlgForm::FindPageByTag(uint8_t page) const {
    for (TTabSheet* sheet : PgCtrl->Pages())
        if (static_cast<uint8_t>(sheet->Tag) == page)
            return sheet;
    return nullptr;
}

// Next on the completion page asks for pgFinish, whose entry action finishes and returns false, so
// that page is never shown.
void TMainDlgForm::BNClick(TControl& sender) {
    auto current = static_cast<TPage>(PgCtrl->ActivePage()->Tag);
    ChangePage(current, static_cast<TPage>(&sender == BackBtn ? current - 1 : current + 1));
}

void TMainDlgForm::CancelBtnClick(TControl&) {
    SetModalResult(mrCancel);
}

// The list changes during ShowChoices too; without this check they would overwrite the text just
// set from the installation.
void TMainDlgForm::DestDirLstBxChange(TControl&) {
    if (!FReady)
        return;
    DestDirEdt->SetText(DestDirLstBx->CurrentFolder());
    NormalizeDestDir();
}

void TMainDlgForm::WMTimer(UINT_PTR timerId) {
    if (timerId == kStatusTimer)
        RelayInstallStatus();
    else
        WatchDrives();
}

void TMainDlgForm::RelayInstallStatus() {
    TInstallState state = InstallStatus.State();
    uint8_t component = InstallStatus.Component();
    // Progress and the component's name are shown only while a component is being extracted.
    if (state == tsRunning && component != kNoComponent) {
        InstallingProgressBar->SetPosition(InstallStatus.Progress());
        std::string name = EscapeCaption(ComponentNames.at(component));
        // Set only when it changes, so that the label does not flicker.
        if (InstallingLbl2->Caption() != name)
            InstallingLbl2->SetCaption(name);
    } else if (InstallStatus.RelayQuestion(MessageDlg)) {
        // Answered: the thread goes on, and the next tick shows where.
    } else if (state == tsDone && InstallStatus.TakeDone()) {
        // The page moves only when TakeDone returns true in the done state.
        SetupLog.Step("Every file extracted");
        ChangePage(pgInstalling, pgAssociations);
    } else if (state == tsFailed) {
        // The extraction's own question told the user why.
        SetupLog.Step("The installation stops");
        // Set first so that closing skips the quit question.
        FCloseAllowed = true;
        SetModalResult(mrCancel);
    }
}

// Drive masks have bit 0 for A:, so bits 0 to 25 are used and the signed comparisons below never
// see the sign bit. Example: before 0b1100 (C:, D:), present 0b11100: present is larger, present &
// ~before has bit 4, so E: is selected.
void TMainDlgForm::WatchDrives() {
    DWORD present = GetLogicalDrives();
    DWORD before = DestDirCmbBx->DriveMask();
    if (present == before)
        return;
    // Read before FillDriveList, which loses the selection.
    std::string shown = DestDirCmbBx->Text();
    DestDirCmbBx->FillDriveList();
    char current = DestDirCmbBx->CurrentDrive();
    // CurrentDrive is lower case, and 0 or a space count as absent.
    bool currentPresent =
        current >= 'a' && current <= 'z' && (present & (1u << (current - 'a'))) != 0;
    // A smaller mask: a drive has gone. Without the current one, the program files folder's
    // drive is proposed.
    std::string programFiles = SpecialFolder(CSIDL_PROGRAM_FILES);
    // A program files folder's first character is taken as its drive letter.
    if (static_cast<int32_t>(present) < static_cast<int32_t>(before) && !currentPresent &&
        !programFiles.empty()) {
        DestDirCmbBx->SelectDrive(
            static_cast<char>(std::tolower(static_cast<unsigned char>(programFiles[0]))));
        return;
    }
    // A larger mask: the first drive that came is the proposed destination.
    if (static_cast<int32_t>(present) > static_cast<int32_t>(before))
        for (int bit = 2; bit < 26; ++bit)
            if (present & ~before & (1u << bit)) {
                DestDirCmbBx->SelectDrive(static_cast<char>('a' + bit));
                return;
            }
    // The box keeps showing the drive it showed.
    for (int i = 0; i < DestDirCmbBx->Count(); ++i)
        if (DestDirCmbBx->Item(i) == shown) {
            DestDirCmbBx->SetItemIndex(i);
            break;
        }
}

// Only the component page shows free space, so other pages need no update.
void TMainDlgForm::WMActivateApp(bool active) {
    // Back from another program, which may have changed the free space.
    if (active && PgCtrl->ActivePage() == SelCompTabSheet)
        UpdateDiskSpace();
}

// With FCloseAllowed set no question is asked; the answer is kept so a later close query does not
// ask again.
void TMainDlgForm::FormCloseQuery(TControl&, bool& canClose) {
    // A running extraction is held while the user decides; quitting stops it after its file.
    bool allowed = InstallStatus.HoldForCloseQuery([this] {
        return FCloseAllowed ||
               MessageDlg(kQuitMessage, mtConfirmation, Buttons({mbNo, mbAbort})) == mrAbort;
    });
    FCloseAllowed = allowed;
    canClose = allowed;
    // The completion page's choice is saved however the wizard ends.
    if (allowed)
        FInstallation.SetLaunch(FinishChkBx->Checked());
}

// The check is in ChangePage, so both Next and the end of extraction skip the association page on
// a portable installation.
void TMainDlgForm::ChangePage(TPage fromPage, TPage toPage) {
    // A portable installation registers no document types: it skips their page.
    if (toPage == pgAssociations && FInstallation.IsPortable())
        toPage = pgComplete;
    if (EnterPage(toPage, fromPage))
        ShowPage(toPage);
}

// Entering the destination page runs the licence check, since that page is reached forward only
// from the licence page.
bool TMainDlgForm::EnterPage(TPage page, TPage fromPage) {
    switch (page) {
    case pgLicense:
        return EnterLicensePage(fromPage);
    case pgDestination:
        return LeaveLicensePage(fromPage);
    case pgComponents:
        // Back from later pages leaves the stored destination as it is; only leaving the
        // destination page forward stores the text.
        if (fromPage == pgDestination) {
            NormalizeDestDir();
            FInstallation.SetDestDir(DestDirEdt->Text());
        }
        SizeComponentRows();
        UpdateDiskSpace();
        return true;
    case pgReady:
        InstallToAllChkBx->SetVisible(!FInstallation.IsPortable());
        return true;
    case pgInstalling:
        return ProgramNotRunning();
    case pgAssociations: {
        InstallingProgressBar->SetPosition(InstallingProgressBar->Max());
        TDocumentTypes saved = ChosenDocumentTypes(FInstallation.Extensions());
        for (int i = 0; i < kDocumentTypeCount; ++i)
            AssocChkBx[i]->SetChecked(saved[i]);
        return true;
    }
    case pgComplete:
        FInstallation.Integrate(CheckedDocumentTypes());
        return true;
    case pgFinish:
        Finish();
        return false;
    default:
        return true;
    }
}

TDocumentTypes TMainDlgForm::CheckedDocumentTypes() const {
    TDocumentTypes checked;
    for (int i = 0; i < kDocumentTypeCount; ++i)
        checked[i] = AssocChkBx[i]->Checked();
    return checked;
}

// FCloseAllowed comes before SetModalResult so closing does not ask the quit question.
void TMainDlgForm::Finish() {
    FInstallation.Finish(FinishChkBx->Checked());
    FCloseAllowed = true;
    SetModalResult(mrOk);
}

// The licence is extracted only on the first forward step from the welcome page; Back and Next
// again keep the memo's lines. If loading fails the memo stays empty, so the next step from the
// welcome page extracts again.
bool TMainDlgForm::EnterLicensePage(TPage fromPage) {
    if (fromPage != pgWelcome || LicenseMemo->LineCount() > 0)
        return true;
    // False keeps the wizard on the welcome page while the word processor runs.
    if (!ProgramNotRunning())
        return false;
    NextBtn->SetEnabled(false);
    CancelBtn->SetEnabled(false);
    TWaitCursor wait;
    std::string copy = NewTempFileName();
    bool extracted;
    {
        // The licence's copy in the temporary folder is not part of the installation.
        TLoggingSuspended quiet;
        extracted = AttachedFiles->ExtractFile(nullptr, "License.txt", copy);
    }
    if (!extracted) {
        // The user chose Abort in the extraction's own message.
        FCloseAllowed = true;
        SetModalResult(mrCancel);
        // True shows the licence page, though the wizard already closes with Cancel.
        return true;
    }
    TStringList licence;
    try {
        licence.LoadFromFile(copy);
    } catch (const Exception&) {
    }
    LicenseMemo->SetLines(licence);
    DeleteFileA(copy.c_str());
    return true;
}

// An unchecked licence always stops the change; Yes also ends the wizard with Cancel.
bool TMainDlgForm::LeaveLicensePage(TPage fromPage) {
    if (fromPage != pgLicense || LicenseChkBx->Checked())
        return true;
    if (MessageDlg(kDeclineMessage, mtInformation, Buttons({mbYes, mbNo})) == mrYes) {
        FCloseAllowed = true;
        SetModalResult(mrCancel);
    }
    return false;
}

bool TMainDlgForm::ProgramNotRunning() {
    if (!IsProgramRunning())
        return true;
    MessageDlg(kRunningMessage, mtInformation, Buttons({mbOK}));
    return false;
}

// Back is enabled only on the pages before installing, so none of them can be left backward once
// extraction starts.
void TMainDlgForm::ShowPage(TPage page) {
    BackBtn->SetVisible(page != pgWelcome);
    BackBtn->SetEnabled(page < pgInstalling);
    BackBtn->SetCaption("< &Back");
    // On the component page the free space decides.
    if (page != pgComponents)
        NextBtn->SetEnabled(page != pgInstalling);
    NextBtn->SetCaption(page == pgComplete ? "&Finish" : "&Next >");
    CancelBtn->SetEnabled(page != pgComplete);
    CancelBtn->SetCaption("Cancel");
    TopLbl->SetCaption(PageTitles[page]);
    PgCtrl->SetActivePage(FindPageByTag(page));
    // Indexed by page from 0 to 7; pgFinish is never shown, so index 8 is never read. Pages with
    // nullptr keep the focus if it is on a visible, enabled window, else Next takes it.
    TControl* const focus[] = {nullptr, LicenseMemo, DestDirEdt,    SelCompLstBx,
                               NextBtn, nullptr,     AssocChkBx[0], nullptr};
    if (focus[page])
        focus[page]->SetFocus();
    else if (!IsWindowVisible(GetFocus()) || !IsWindowEnabled(GetFocus()))
        NextBtn->SetFocus();
    if (page == pgInstalling)
        StartInstallation();
}

void TMainDlgForm::StartInstallation() {
    TComponentSet components = 0;
    // A checked or grayed row counts; components above 7 are left out of the set.
    for (size_t row = FRowComponents.size(); row-- > 0;)
        if (SelCompLstBx->State(static_cast<int>(row)) != cbUnchecked && FRowComponents[row] <= 7)
            components |= ComponentBit(FRowComponents[row]);
    FInstallation.SetComponents(components);
    FInstallation.SetInstallToAll(InstallToAllChkBx->Checked());
    FInstallation.StartInstallation();
    int64_t planned = AttachedFiles->TotalPlannedSize();
    // Clamped to the bar's range: a planned 5 GB becomes 2147483647.
    InstallingProgressBar->SetMax(static_cast<int32_t>(std::min<int64_t>(planned, INT32_MAX)));
}

// Trims spaces, makes sure of a drive part, drops one trailing backslash, then adds the product
// folder to a bare drive or to the program files folder. "D:\" becomes JoinPath("D:",
// ProductFolder); "D:\Tools" stays "D:\Tools".
void TMainDlgForm::NormalizeDestDir() {
    std::string s = DestDirEdt->Text();
    while (!s.empty() && s[0] == ' ')
        DeleteFirstChar(s);
    while (!s.empty() && LastChar(s) == ' ')
        DeleteLastChar(s);
    // Text with no drive is replaced as a whole: "Apps" becomes "d:" when D: is current, then gets
    // the product folder as a bare drive does.
    if (!HasDrivePart(s)) {
        // The drive box shows a drive from the wizard's construction on.
        char drive = DestDirCmbBx->CurrentDrive();
        s = std::string(1, std::isalpha(static_cast<unsigned char>(drive)) ? drive : 'c') + ":";
    }
    if (LastChar(s) == '\\')
        DeleteLastChar(s);
    // For "d:", find_last_of gives 1, so nameStart is 2, the text's length, which marks a bare
    // drive.
    size_t nameStart = s.find_last_of("\\:") + 1;
    if (nameStart == s.size() || TextsEqual(s, SpecialFolder(CSIDL_PROGRAM_FILES)))
        s = JoinPath(s, ProductFolder);
    DestDirEdt->SetText(s);
}
