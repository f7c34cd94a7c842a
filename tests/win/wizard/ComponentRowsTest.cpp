// The component page on a hidden wizard: the rows from the saved choice, their sizes on the
// destination's drive, the program's row that stays grayed, the space labels and Next, and the
// drawing of a row.
#include "install/ResConst.h"
#include "payload/AttachFiles.h"
#include "utils/InstUtils.h"
#include "utils/Scratch.h"
#include "wizard/MainDlg.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const char kInstallKey[] = "Software\\Corvella Word Processor\\Install";

class ComponentPage : public ::testing::Test {
protected:
    // A function-local static registers the control classes once per process. The whole registry
    // subtree is cleared, so LoadSettings sees a first run unless a test writes values itself.
    void SetUp() override {
        static bool registered = (RegisterControlClasses(), true);
        (void)registered;
        SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Corvella Word Processor");
        AttachedFiles = std::make_unique<TAttachedFiles>();
    }
    void TearDown() override {
        // The form goes first because it refers to the installation, and both go before the
        // attached files.
        FForm.reset();
        FInstallation.reset();
        AttachedFiles.reset();
        SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Corvella Word Processor");
    }
    // The wizard of a new run, on the saved choices.
    void CreateWizard() {
        // The old form is destroyed before the installation it refers to is replaced.
        FForm.reset();
        FInstallation = std::make_unique<TInstallation>();
        FInstallation->LoadSettings(std::nullopt);
        FForm = std::make_unique<TMainDlgForm>(*FInstallation);
        FForm->ShowChoices();
        FList = FForm->Find<TCheckListBox>("SelCompLstBx");
    }
    // Goes to the component page with this destination typed on the destination page.
    void EnterComponentPage(const std::string& destination) {
        // Moves one page at a time from the welcome page, the way a user would.
        FForm->ChangePage(pgWelcome, pgLicense);
        FForm->ChangePage(pgLicense, pgDestination);
        FForm->Find<TEdit>("DestDirEdt")->SetText(destination);
        FForm->ChangePage(pgDestination, pgComponents);
    }
    std::string Required() const {
        return FForm->Find<TLabel>("SelCompDiskSpaceReqLbl2")->Caption();
    }
    std::string Available() const {
        return FForm->Find<TLabel>("SelCompDiskSpaceAvailLbl2")->Caption();
    }
    bool NextEnabled() const { return FForm->Find<TButton>("NextBtn")->Enabled(); }
    // The bytes of the rows that are not unchecked.
    int64_t ChosenBytes() const {
        int64_t sum = 0;
        for (int row = 0; row < kComponentCount; ++row)
            if (FList->State(row) != cbUnchecked)
                sum += FForm->RowSize(row);
        return sum;
    }
    // Clicks 3 pixels in from the row's left edge, on its check box, at the row's vertical middle.
    void ClickBox(int row) {
        RECT r;
        SendMessageA(FList->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&r));
        // MAKELPARAM packs x into the low word and y into the high word.
        LPARAM at = MAKELPARAM(r.left + 3, (r.top + r.bottom) / 2);
        SendMessageA(FList->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(FList->Handle(), WM_LBUTTONUP, 0, at);
    }
    // Space toggles the box of the selected row.
    void PressSpace() { SendMessageA(FList->Handle(), WM_CHAR, ' ', 0); }

    std::unique_ptr<TInstallation> FInstallation;
    std::unique_ptr<TMainDlgForm> FForm;
    TCheckListBox* FList = nullptr;
};

TEST_F(ComponentPage, RowsFollowTheSavedChoiceAndTheProgramIsAlwaysGrayed) {
    constexpr auto g = cbGrayed, c = cbChecked, u = cbUnchecked;
    // Bit n of a saved value stands for row n. For example, 0x24 sets bits 2 and 5, so rows 2 and
    // 5 are checked. 0x01 sets only the program's bit, which changes nothing because that row is
    // grayed anyway. 0x7FFFFFFE sets bits 1 to 30, so rows 1 to 5 are checked.
    const std::pair<std::optional<DWORD>, std::array<TCheckBoxState, 6>> cases[] = {
        {std::nullopt, {g, c, c, c, c, c}}, // the first run
        {0x7FFFFFFEu, {g, c, c, c, c, c}},  // as saved after such an installation
        {0x24u, {g, u, c, u, u, c}},        {0x01u, {g, u, u, u, u, u}},
        {0xFFFFFFC0u, {g, u, u, u, u, u}}, // only bits of no row
    };
    for (const auto& [saved, states] : cases) {
        SCOPED_TRACE(saved ? std::to_string(*saved) : "none");
        // Each case starts with no saved value. Only cases with a value write one.
        SHDeleteKeyA(HKEY_CURRENT_USER, kInstallKey);
        if (saved) {
            DWORD value = *saved;
            SHSetValueA(HKEY_CURRENT_USER, kInstallKey, "COMPS (1.6.6.2)", REG_DWORD, &value,
                        sizeof value);
        }
        CreateWizard();
        ASSERT_EQ(FList->Count(), kComponentCount);
        for (int row = 0; row < kComponentCount; ++row) {
            EXPECT_EQ(FList->Item(row), ComponentNames[static_cast<size_t>(row)]);
            EXPECT_EQ(FList->State(row), states[static_cast<size_t>(row)]) << row;
            // Row sizes are computed only when the component page is entered.
            EXPECT_EQ(FForm->RowSize(row), 0) << "not sized before the page is entered";
        }
        // The selection starts on the row after the program's row.
        EXPECT_EQ(FList->ItemIndex(), 1);
        FForm.reset();
    }
}

TEST_F(ComponentPage, EveryEntrySizesTheRowsOnTheDestinationsDrive) {
    CreateWizard();
    TScratchFolder scratch;
    EnterComponentPage(scratch.Path() + "Corvella");
    // Expected sizes use the scratch folder's cluster size, since that folder is on the
    // destination's drive.
    const int32_t cluster = ClusterSize(scratch.Path());
    const std::vector<TAttachedFile>& entries = AttachedFiles->Entries();
    // The first entry of a name, and every entry under a folder.
    auto one = [&](const std::string& name) {
        auto e = std::find_if(entries.begin(), entries.end(),
                              [&](const TAttachedFile& f) { return TextsEqual(f.Name, name); });
        return e == entries.end() ? 0 : RoundToClusters(e->Size, cluster);
    };
    // Compares the name's leading characters with folder, including its trailing backslash. A
    // folder whose name merely starts with the same text is therefore not counted.
    auto under = [&](const std::string& folder) {
        int64_t sum = 0;
        for (const TAttachedFile& e : entries)
            if (TextsEqual(e.Name.substr(0, folder.size()), folder))
                sum += RoundToClusters(e.Size, cluster);
        return sum;
    };
    const int64_t expected[] = {
        one("cwp.exe") + one("License.txt"),
        one("English (American).asc") + one("English (British).asc") + one("english.zlx") +
            one("us.zlx") + one("uk.zlx") + one("userdicen.tlx") + one("English (American).cache"),
        one("Hyphenation.dat"),
        under("Templates\\"),
        under("Clip Library\\"),
        one("Basic.asn"),
    };
    for (int row = 0; row < kComponentCount; ++row) {
        EXPECT_GT(expected[row], 0);
        EXPECT_EQ(FForm->RowSize(row), expected[row]) << ComponentNames[static_cast<size_t>(row)];
    }
    EXPECT_EQ(Required(), FormatSize(ChosenBytes()));
    EXPECT_NE(Available(), "-");
    EXPECT_TRUE(NextEnabled());

    // Back and on again with a destination on a drive that does not answer.
    FForm->ChangePage(pgComponents, pgDestination);
    // With no drive behind the letter, the free space shows as "-" and Next is disabled, but the
    // required size is still shown.
    FForm->Find<TEdit>("DestDirEdt")->SetText(MissingDrive() + "\\Corvella");
    FForm->ChangePage(pgDestination, pgComponents);
    EXPECT_EQ(Available(), "-");
    EXPECT_FALSE(NextEnabled()) << "no space known, no Next";
    EXPECT_EQ(Required(), FormatSize(ChosenBytes()));
    FForm->ChangePage(pgComponents, pgDestination);
    // The spaces around the destination are dropped, and so is the folder's trailing backslash, as
    // DestDir shows below.
    FForm->Find<TEdit>("DestDirEdt")->SetText(" " + scratch.Path() + " ");
    FForm->ChangePage(pgDestination, pgComponents);
    EXPECT_EQ(FInstallation->DestDir(), scratch.Path().substr(0, scratch.Path().size() - 1));
    EXPECT_NE(Available(), "-");
    EXPECT_TRUE(NextEnabled());
}

TEST_F(ComponentPage, TheProgramsRowCannotBeLeftOut) {
    CreateWizard();
    EnterComponentPage("C:\\Corvella");
    const std::string all = Required();
    ASSERT_EQ(all, FormatSize(ChosenBytes()));

    // Neither a click nor Space changes the program's row, although the click still selects it.
    // The required size stays the same.
    ClickBox(0);
    EXPECT_EQ(FList->State(0), cbGrayed);
    EXPECT_EQ(FList->ItemIndex(), 0);
    PressSpace();
    EXPECT_EQ(FList->State(0), cbGrayed);
    EXPECT_EQ(Required(), all);

    // Unchecking the other rows one by one updates the required size each time. At the end only
    // the program's row is left.
    for (int row = 1; row < kComponentCount; ++row) {
        FList->SetItemIndex(row);
        PressSpace();
        EXPECT_EQ(FList->State(row), cbUnchecked);
        EXPECT_EQ(Required(), FormatSize(ChosenBytes()));
    }
    EXPECT_EQ(Required(), FormatSize(FForm->RowSize(0)));
    // A click on an unchecked row's box checks it and adds that row's size.
    ClickBox(3);
    EXPECT_EQ(FList->State(3), cbChecked);
    EXPECT_EQ(Required(), FormatSize(FForm->RowSize(0) + FForm->RowSize(3)));
}

TEST_F(ComponentPage, ActivationRefreshesTheFiguresOfTheComponentPageOnly) {
    CreateWizard();
    EnterComponentPage("C:\\Corvella");
    const std::string all = Required();
    // A change the page does not hear of, as when another program changed the drive.
    FList->SetState(4, cbUnchecked);
    // Losing activation (FALSE) refreshes nothing. Gaining it (TRUE) recomputes the required size
    // from the list's current states.
    SendMessageA(FForm->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(Required(), all);
    SendMessageA(FForm->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Required(), FormatSize(ChosenBytes()));

    // On any other page, the same message leaves the labels as they were.
    FForm->ChangePage(pgComponents, pgReady);
    const std::string shown = Required();
    FList->SetState(1, cbUnchecked);
    SendMessageA(FForm->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Required(), shown);
}

TEST_F(ComponentPage, TheDestinationTextFollowsTheFolderListOnceTheWizardIsBuilt) {
    // The size is 11 bytes: the path's 10 characters plus its terminating null.
    SHSetValueA(HKEY_CURRENT_USER, kInstallKey, "MAINDIR", REG_SZ, "C:\\windows", 11);
    CreateWizard();
    auto* edit = FForm->Find<TEdit>("DestDirEdt");
    auto* folders = FForm->Find<TDirectoryListBox>("DestDirLstBx");
    EXPECT_EQ(edit->Text(), "C:\\windows");
    EXPECT_EQ(folders->CurrentFolder(), "C:\\windows");
    // Moving the folder list rewrites the edit. On a drive root, the text becomes the root plus a
    // default folder name.
    folders->SetFolder("C:\\windows\\system32");
    EXPECT_EQ(edit->Text(), "C:\\windows\\system32");
    folders->SetFolder("C:\\");
    EXPECT_EQ(edit->Text(), "C:\\Corvella");
}

// A picture of the list's rows, as the list draws them into a device context of ours.
class TRowsPicture {
public:
    // A negative height makes a top-down DIB, so row y of the client area is row y of FBits. Both
    // pictures have the client area's size and are compared pixel by pixel.
    explicit TRowsPicture(HWND list) {
        GetClientRect(list, &FClient);
        BITMAPINFO info = {};
        info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), FClient.right, -FClient.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        FBitmap.Reset(CreateDIBSection(FScreen, &info, DIB_RGB_COLORS, &FBits, nullptr, 0));
        FSelect.emplace(FDC, FBitmap.Get());
    }
    HDC DC() const { return FDC; }
    uint32_t Pixel(int x, int y) const {
        // GdiFlush makes pending GDI drawing reach the bits before they are read. The mask drops
        // the unused top byte of each 32-bit pixel.
        GdiFlush();
        return static_cast<const uint32_t*>(FBits)[y * FClient.right + x] & 0xFFFFFF;
    }
    const RECT& Client() const { return FClient; }

private:
    RECT FClient;
    TWindowDC FScreen;
    // Members are initialized in declaration order, so FScreen must come before FDC, which is
    // built from it.
    TMemoryDC FDC{FScreen};
    TGdiObject<HBITMAP> FBitmap;
    void* FBits = nullptr;
    // Declared last, so it is destroyed first: it deselects the bitmap before the bitmap and the
    // device context go.
    std::optional<TSelectObject> FSelect;
};

// Each row as the list draws it, and as the same texts drawn where they belong: the name 2
// pixels from the left of the text area, the size 2 pixels from the right, centred vertically;
// the program's name in the gray-text colour.
TEST_F(ComponentPage, RowsShowTheNameLeftAndTheSizeRight) {
    CreateWizard();
    EnterComponentPage("C:\\Corvella");
    // Without the focus, no row has a focus rectangle.
    SetFocus(nullptr);
    TRowsPicture drawn(FList->Handle());
    // WM_PRINTCLIENT makes the list draw its client area into this device context instead of the
    // screen.
    SendMessageA(FList->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn.DC()), PRF_CLIENT);
    TRowsPicture expected(FList->Handle());
    const auto height = static_cast<int>(SendMessageA(FList->Handle(), LB_GETITEMHEIGHT, 0, 0));
    const int right = drawn.Client().right;
    HDC dc = expected.DC();
    // The expected rows use the list's own font, with text drawn transparently over each filled
    // row rectangle.
    TSelectObject font(dc,
                       reinterpret_cast<HFONT>(SendMessageA(FList->Handle(), WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    for (int row = 0; row < kComponentCount; ++row) {
        bool selected = row == FList->ItemIndex();
        // The text area starts right after the check box column.
        RECT r = {FList->CheckWidth(), row * height, right, (row + 1) * height};
        FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(row == 0   ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
        std::string name = ComponentNames[static_cast<size_t>(row)];
        std::string size = FormatSize(FForm->RowSize(row));
        SIZE n, s;
        GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &n);
        GetTextExtentPoint32A(dc, size.c_str(), static_cast<int>(size.size()), &s);
        // Centring example: with a row height of 17 and text 13 pixels high, the text's top is 2
        // pixels below the row's top.
        TextOutA(dc, r.left + 2, r.top + (height - n.cy) / 2, name.c_str(),
                 static_cast<int>(name.size()));
        TextOutA(dc, right - s.cx - 2, r.top + (height - s.cy) / 2, size.c_str(),
                 static_cast<int>(size.size()));
    }
    int mismatches = 0;
    // Compares only the text area. The check box column left of CheckWidth is not compared.
    for (int y = 0; y < kComponentCount * height; ++y)
        for (int x = FList->CheckWidth(); x < right; ++x)
            mismatches += drawn.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
