// The drive box and the folder list on a hidden form of their own, linked as on the destination
// page. The tests of the DrivePickers suite need the drives that wine-drives.sh makes: T:
// removable ("floppy"), U: fixed, V: network and W: CD-ROM.
#include "wizard/FileCtrl.h"
#include "framework/Form.h"
#include "utils/InstUtils.h"
#include "utils/Scratch.h"
#include "wizard/MainDlg.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Acts as its own handler resolver. Only the name FolderChanged resolves, to a handler that counts
// each change. Every other name throws EFormError.
class TPickerForm : public TForm, public THandlerResolver {
public:
    int Changes = 0;

    TNotifyEvent Notify(const TFormProperty& p) override {
        if (p.AsWord() != "FolderChanged")
            throw EFormError("no handler " + p.AsWord());
        return [this](TControl&) { ++Changes; };
    }
    TCloseQueryEvent CloseQuery(const TFormProperty& p) override {
        throw EFormError("no handler " + p.AsWord());
    }
    TDrawItemEvent DrawItem(const TFormProperty& p) override {
        throw EFormError("no handler " + p.AsWord());
    }
};

// The drive box names its folder list through DirList. A name with no matching control is used to
// check that loading is refused.
std::string PickerForm(const std::string& dirList) {
    return "TPickerForm F {\n"
           "    ClientSize = 360 220\n"
           "    TDirectoryListBox L {\n"
           "        Bounds = 0 0 345 174\n"
           "        ItemHeight = 17\n"
           "        OnChange = FolderChanged\n"
           "    }\n"
           "    TDriveComboBox D {\n"
           "        Bounds = 0 180 345 19\n"
           "        DirList = " +
           dirList +
           "\n"
           "    }\n"
           "}\n";
}

std::string ProgramFiles() {
    return SpecialFolder(CSIDL_PROGRAM_FILES);
}

char LowerLetter(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The folder and each folder above it, as the list shows them: the root with its backslash,
// the others without.
std::vector<std::string> FolderAndAncestors(std::string folder) {
    if (folder.back() == '\\')
        folder.pop_back();
    std::vector<std::string> items;
    for (size_t at = folder.find('\\'); at != std::string::npos; at = folder.find('\\', at + 1))
        items.push_back(folder.substr(0, items.empty() ? at + 1 : at));
    items.push_back(folder);
    return items;
}

class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = (RegisterControlClasses(), true);
        (void)registered;
        FForm = std::make_unique<TPickerForm>();
        FForm->LoadFromText(PickerForm("L"), *FForm);
        FList = FForm->Find<TDirectoryListBox>("L");
        FDrives = FForm->Find<TDriveComboBox>("D");
    }

    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < FList->Count(); ++i)
            items.push_back(FList->Item(i));
        return items;
    }
    int Row(const std::string& item) const {
        std::vector<std::string> items = Items();
        auto at = std::find(items.begin(), items.end(), item);
        return at == items.end() ? -1 : static_cast<int>(at - items.begin());
    }
    // A drive row starts with the lowercase letter and a colon, such as "c: ".
    int DriveRow(char letter) const {
        for (int i = 0; i < FDrives->Count(); ++i)
            if (FDrives->Item(i).compare(0, 2, std::string{LowerLetter(letter), ':'}) == 0)
                return i;
        return -1;
    }
    // A click of the mouse on a row of the folder list.
    void ClickRow(int row) {
        RECT r;
        SendMessageA(FList->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&r));
        // Clicks 40 pixels from the row's left edge, at the row's vertical middle.
        LPARAM at = MAKELPARAM(r.left + 40, (r.top + r.bottom) / 2);
        SendMessageA(FList->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(FList->Handle(), WM_LBUTTONUP, 0, at);
    }
    // The user picks a row of the drive box.
    void PickDrive(int row) {
        // Setting the index alone raises no notification. The form is then sent the CBN_SELCHANGE
        // that a user's pick produces, with the box's handle as its source.
        FDrives->SetItemIndex(row);
        SendMessageA(FForm->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(FDrives->Handle()));
    }

    std::unique_ptr<TPickerForm> FForm;
    TDirectoryListBox* FList = nullptr;
    TDriveComboBox* FDrives = nullptr;
};

using DrivePickers = Pickers;

TEST_F(Pickers, TheFormLinksTheDriveBoxToItsFolderList) {
    EXPECT_EQ(FDrives->DirList(), FList);
    TPickerForm wrong;
    try {
        wrong.LoadFromText(PickerForm("Missing"), wrong);
        ADD_FAILURE() << "a folder list of another name was linked";
    } catch (const EFormError& e) {
        EXPECT_NE(e.Message().find("Missing"), std::string::npos) << e.Message();
    }

    // A list follows one drive box, and the box forgets a list that goes.
    TDriveComboBox first, second;
    {
        TDirectoryListBox list;
        first.SetDirList(&list);
        second.SetDirList(&list);
        EXPECT_EQ(first.DirList(), nullptr);
        EXPECT_EQ(second.DirList(), &list);
    }
    EXPECT_EQ(second.DirList(), nullptr);
}

TEST_F(Pickers, SetFolderWalksUpToAFolderThatExists) {
    TScratchFolder scratch;
    CreateDirectoryA((scratch.Path() + "Old").c_str(), nullptr);
    const std::string programFiles = ProgramFiles();
    const std::string missing = MissingDrive();
    // A folder that exists is shown as given. A missing one walks up to the nearest existing
    // folder, shown with a trailing backslash: for example, scratch\Old\Gone shows scratch\Old\. A
    // forward slash is not a separator here, so C:\windows/system32 walks all the way up to C:\.
    const std::pair<std::string, std::string> cases[] = {
        {scratch.Path() + "Old", scratch.Path() + "Old"},
        {scratch.Path() + "Gone\\Deeper\\", scratch.Path()},
        {scratch.Path() + "Old\\Gone", scratch.Path() + "Old\\"},
        {missing + "\\Data\\Old", missing + "\\"},
        {"C:\\windows/system32", "C:\\"},
        // No drive letter: the list shows the program files folder.
        {"Docs\\Letters", programFiles},
        {"\\\\server\\share\\Docs", programFiles},
        {scratch.Path(), scratch.Path()},
    };
    int changes = FForm->Changes;
    for (const auto& [path, shown] : cases) {
        SCOPED_TRACE(path);
        FList->SetFolder(path);
        EXPECT_EQ(FList->CurrentFolder(), shown);
        // Each case changes the folder, so each SetFolder counts exactly one change.
        EXPECT_EQ(FForm->Changes, ++changes) << "one change";
        EXPECT_EQ(FDrives->CurrentDrive(), LowerLetter(shown[0])) << "the drive box follows";
        // A missing drive has no row in the box, so only its letter is checked.
        if (shown[0] != missing[0]) {
            EXPECT_EQ(FDrives->ItemIndex(), DriveRow(shown[0]));
        }
    }

    // The same folder in lowercase, and an empty path, both leave the folder as it was and raise
    // no change.
    std::string lower = scratch.Path();
    CharLowerA(lower.data());
    FList->SetFolder(lower);
    FList->SetFolder("");
    EXPECT_EQ(FForm->Changes, changes) << "the same folder in other letters, on a volume that "
                                          "does not tell them apart";
    EXPECT_EQ(FList->CurrentFolder(), scratch.Path());
}

TEST_F(Pickers, SwitchingToTheProgramFilesDriveGoesToTheProductFolder) {
    const std::string programFiles = ProgramFiles();
    const std::string product = programFiles + "\\Corvella";
    // The product folder must not exist yet, so the first switch shows the program files folder
    // itself.
    ASSERT_FALSE(FolderExists(product));
    const char drive = LowerLetter(programFiles[0]);
    // Starting on a missing drive makes each switch a real change of drive.
    const std::string elsewhere = MissingDrive() + "\\";

    FList->SetFolder(elsewhere);
    FList->SwitchDrive(drive);
    EXPECT_EQ(FList->CurrentFolder(), programFiles + "\\") << "spelled as the system spells it";

    ASSERT_TRUE(CreateDirectoryA(product.c_str(), nullptr));
    FList->SetFolder(elsewhere);
    FList->SwitchDrive(drive);
    EXPECT_EQ(FList->CurrentFolder(), product);
    RemoveDirectoryA(product.c_str());

    int changes = FForm->Changes;
    // A space, a null character and the current drive's uppercase letter are all ignored. None of
    // them moves the list or counts a change.
    for (char ignored : {' ', '\0', static_cast<char>(std::toupper(drive))})
        FList->SwitchDrive(ignored);
    EXPECT_EQ(FList->CurrentFolder(), product) << "no drive, or the current one";
    EXPECT_EQ(FForm->Changes, changes);
}

TEST_F(Pickers, TheListShowsAncestorsThenTheVisibleSubFoldersInOrder) {
    TScratchFolder scratch;
    const std::string letters = scratch.Path() + "Docs\\Letters";
    CreateDirectoryA((scratch.Path() + "Docs").c_str(), nullptr);
    CreateDirectoryA(letters.c_str(), nullptr);
    // The hidden folder, the system folder and the plain file must not be listed. The rest are
    // sorted without regard to case.
    for (const char* name : {"beta", "Zeta", "Alpha", "gamma", "Hidden", "System"})
        CreateDirectoryA((letters + "\\" + name).c_str(), nullptr);
    SetFileAttributesA((letters + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((letters + "\\System").c_str(), FILE_ATTRIBUTE_SYSTEM);
    WriteTestFile(letters + "\\file.txt", "not a folder");

    // The missing child walks up to Letters, which is shown with a trailing backslash.
    FList->SetFolder(letters + "\\Old");
    EXPECT_EQ(FList->CurrentFolder(), letters + "\\");
    std::vector<std::string> expected = FolderAndAncestors(letters);
    // The current folder's row comes right after its ancestors, so its index equals its depth.
    const int current = static_cast<int>(expected.size()) - 1;
    for (const char* name : {"Alpha", "beta", "gamma", "Zeta"})
        expected.push_back(letters + "\\" + name);
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(FList->ItemIndex(), current);
    EXPECT_EQ(FolderDepth(FList->CurrentFolder()), current);

    // One click on an ancestor moves there; one on a sub-folder moves into it.
    int changes = FForm->Changes;
    // The row just above the current one is its parent. Clicking it lists the parent's ancestors
    // and then its one sub-folder.
    ClickRow(current - 1);
    EXPECT_EQ(FList->CurrentFolder(), scratch.Path() + "Docs");
    EXPECT_EQ(FForm->Changes, changes + 1);
    std::vector<std::string> docs = FolderAndAncestors(scratch.Path() + "Docs");
    docs.push_back(letters);
    EXPECT_EQ(Items(), docs);
    ClickRow(Row(letters));
    EXPECT_EQ(FList->CurrentFolder(), letters);
    // The keyboard moves the same way.
    SendMessageA(FList->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(FList->CurrentFolder(), letters + "\\Alpha");
    EXPECT_EQ(FForm->Changes, changes + 3);
}

// Rows drawn into a picture of the list: each picture starts at its row's indent, and no pixel
// of a picture's background shows.
TEST_F(Pickers, RowsAreIndentedAndPicturesDrawnWithoutTheirBackground) {
    TScratchFolder scratch;
    CreateDirectoryA((scratch.Path() + "Sub").c_str(), nullptr);
    FList->SetFolder(scratch.Path());
    const int depth = FolderDepth(FList->CurrentFolder());
    ASSERT_EQ(FList->Count(), depth + 2);

    RECT client;
    GetClientRect(FList->Handle(), &client);
    BITMAPINFO info = {};
    info.bmiHeader = {
        sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    TWindowDC screen;
    TGdiObject<HBITMAP> picture(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    TMemoryDC dc(screen);
    TSelectObject select(dc, picture.Get());
    SendMessageA(FList->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)),
                 PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    auto pixel = [&](int x, int y) { return pixels[y * client.right + x] & 0xFFFFFF; };

    const auto height = static_cast<int>(SendMessageA(FList->Handle(), LB_GETITEMHEIGHT, 0, 0));
    for (int row = 0; row < FList->Count(); ++row) {
        SCOPED_TRACE(row);
        // The middle line of the row, on the row's own background.
        const int y = row * height + height / 2 + 2;
        const uint32_t background = pixel(client.right - 1, y);
        int first = 0;
        while (first < client.right && pixel(first, y) == background)
            ++first;
        // Ancestors and the current folder are indented by their row index, and sub-folders one
        // level deeper than the current folder. Each level is 12 pixels, plus 3. For example, at
        // depth 4 the sub-folder in row 5 starts at 5*12+3 = 63.
        int indent = (row <= depth ? row : depth + 1) * 12 + 3;
        EXPECT_EQ(first, indent);
    }
    for (int i = 0; i < client.right * client.bottom; ++i)
        ASSERT_NE(pixels[i] & 0xFFFFFF, 0xFF00FFu) << "a background pixel at " << i;
}

TEST(FileCtrl, FolderDepthCountsTheBackslashesBeforeALastOne) {
    // Counts the backslashes except a last character that is one. For example, "c:\" has one
    // trailing backslash and gives 0. A doubled trailing backslash drops only the last one. The
    // UNC path has four backslashes, none trailing, and gives 4.
    const std::pair<const char*, int> cases[] = {
        {"c:\\", 0},
        {"C:\\Program Files\\Corvella", 2},
        {"C:\\Program Files\\Corvella\\", 2},
        {"C:\\Program Files\\Corvella\\\\", 3},
        {"", 0},
        {"\\\\server\\share\\Docs", 4},
    };
    for (const auto& [path, depth] : cases)
        EXPECT_EQ(FolderDepth(path), depth) << path;
}

TEST(FileCtrl, FileNamesChangeCaseAsTheLocaleDoes) {
    // The system's code page here is 1252, without double-byte characters.
    ASSERT_EQ(GetSystemMetrics(SM_DBCSENABLED), 0);
    EXPECT_EQ(FileNameUpper("Caf\xE9 Notes.txt"), "CAF\xC9 NOTES.TXT");
    EXPECT_EQ(FileNameLower("CAF\xC9 Notes.TXT"), "caf\xE9 notes.txt");
    // With Shift-JIS, 0x83 starts a double-byte character; its second byte may look like a
    // letter and must stay as it is.
    const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
        {"a\x83\x61z", {"A\x83\x61Z", "a\x83\x61z"}},
        {"A\x83\x41Z", {"A\x83\x41Z", "a\x83\x41z"}},
        {"\xA1z\x83", {"\xA1Z\x83", "\xA1z\x83"}},
        {"\xE9z", {"\xE9z", "\xE9z"}},
    };
    for (const auto& [text, converted] : cases) {
        // true asks for uppercase and false for lowercase, matching the pair's first and second
        // texts.
        EXPECT_EQ(FileNameCaseDbcs(text, true, 932), converted.first) << text;
        EXPECT_EQ(FileNameCaseDbcs(text, false, 932), converted.second) << text;
    }
}

TEST_F(DrivePickers, TheDriveListRunsFromCToZWithoutCdRomDrives) {
    // The box's mask is the system's drive mask, even though CD-ROM drives get no row.
    EXPECT_EQ(FDrives->DriveMask(), GetLogicalDrives());
    std::vector<std::string> items;
    for (int i = 0; i < FDrives->Count(); ++i)
        items.push_back(FDrives->Item(i));
    // Wine gives its network drive no remote name: the label stands in.
    for (const char* drive : {"c: ", "t: ", "u: [data]", "v: [share]", "z: "})
        EXPECT_NE(std::find(items.begin(), items.end(), drive), items.end()) << drive;
    EXPECT_EQ(DriveRow('w'), -1) << "a CD-ROM drive";
    // Rows are in strictly increasing order, so no drive appears twice.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_LT(items[i - 1], items[i]);
    // A label's case follows the case of the letter asked for.
    EXPECT_EQ(DriveLabel('u'), "[data]");
    EXPECT_EQ(DriveLabel('U'), "[DATA]");
    EXPECT_EQ(DriveLabel('t'), "") << "no label, no brackets";
    EXPECT_EQ(NetworkName('v'), "[share]");
    EXPECT_EQ(NetworkName('V'), "[SHARE]");

    // The removable drive has a picture of its own; the others share the fixed drive's.
    const TResourceBitmap* fixed = &FDrives->Picture(DriveRow('c'));
    EXPECT_NE(&FDrives->Picture(DriveRow('t')), fixed);
    for (char drive : {'u', 'v', 'z'})
        EXPECT_EQ(&FDrives->Picture(DriveRow(drive)), fixed) << drive;
    // The item height is the font's text height plus 4, but never less than 11.
    EXPECT_EQ(SendMessageA(FDrives->Handle(), CB_GETITEMHEIGHT, 0, 0),
              std::max(FontTextHeight(FDrives->Font()) + 4, 11));
}

TEST_F(DrivePickers, SelectDriveMovesTheListUnlessTheDriveIsSelectedAlready) {
    FList->SetFolder("C:\\windows");
    int changes = FForm->Changes;
    // U:\windows does not exist at this point, so selecting U: goes to its root.
    FDrives->SelectDrive('U');
    EXPECT_EQ(FDrives->CurrentDrive(), 'u');
    EXPECT_EQ(FDrives->ItemIndex(), DriveRow('u'));
    EXPECT_EQ(FList->CurrentFolder(), "u:\\") << "no U:\\windows";
    EXPECT_EQ(FForm->Changes, ++changes);
    // Selecting the current drive again, in lowercase, counts no change.
    FDrives->SelectDrive('u');
    EXPECT_EQ(FForm->Changes, changes);

    // Refilling the box clears its selection. SelectDrive on the already current drive still
    // brings the row back.
    FDrives->FillDriveList();
    EXPECT_EQ(FDrives->ItemIndex(), -1) << "the selection is lost";
    FDrives->SelectDrive('U');
    EXPECT_EQ(FDrives->ItemIndex(), DriveRow('u')) << "and comes back";
    EXPECT_EQ(FList->CurrentFolder(), "u:\\");

    // The same path on the other drive, when it exists there.
    ASSERT_TRUE(CreateDirectoryA("U:\\windows", nullptr));
    FList->SetFolder("C:\\windows");
    // A user's pick keeps the path when that path exists on the new drive.
    PickDrive(DriveRow('u'));
    EXPECT_EQ(FList->CurrentFolder(), "u:\\windows");
    RemoveDirectoryA("U:\\windows");

    // The removable drive has no such folder, so the pick goes to its root.
    PickDrive(DriveRow('t'));
    EXPECT_EQ(FList->CurrentFolder(), "t:\\");
    EXPECT_EQ(FDrives->CurrentDrive(), 't');
}

} // namespace
