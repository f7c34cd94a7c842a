// The destination page: the folder list, the drive box, drives plugged in and removed while the
// wizard runs, and the clean-up of the typed folder, driven through setup.exe's windows.
#include "Wizard.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

// Page titles that NextTo and OnPage look for.
const char kLicenceTitle[] = "License Agreement";
const char kDestinationTitle[] = "Choose Destination Folder";
const char kComponentsTitle[] = "Select Components";

// Gets the Program Files path from the shell. The buffer starts zeroed, so the result is empty
// when the call fails.
std::string ProgramFiles() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The pickers of the destination page and the page's edit box.
class Destination : public Wizard {
protected:
    // Walks from the welcome page through the licence page to the destination page, then checks
    // that the page's three controls can be found.
    void StartOnDestinationPage(const std::string& arguments = "") {
        Start(arguments);
        ASSERT_TRUE(NextTo(kLicenceTitle));
        ASSERT_TRUE(NextTo(kDestinationTitle));
        ASSERT_NE(Edit(), nullptr);
        ASSERT_NE(Folders(), nullptr);
        ASSERT_NE(Drives(), nullptr);
    }
    // Each of these finds the first child of its class; the page has one edit box, one list box
    // and one combo box.
    HWND Edit() const { return FindChild(FWindow, "Edit"); }
    HWND Folders() const { return FindChild(FWindow, "ListBox"); }
    HWND Drives() const { return FindChild(FWindow, "ComboBox"); }
    // The combo's text, such as "c: " followed by the drive's label; the tests compare its first
    // three characters.
    std::string ShownDrive() const { return WindowText(Drives()); }
    // Waits until the edit box shows this text.
    bool EditShows(const std::string& text) const {
        return WaitFor([&] { return WindowText(Edit()) == text; });
    }
    // Clicks the row of the folder list that shows this path.
    void ClickFolder(const std::string& path) {
        // Items are matched exactly, so path must be spelled the way the list shows it.
        std::vector<std::string> items = ListBoxItems(Folders());
        auto row = std::find(items.begin(), items.end(), path);
        ASSERT_NE(row, items.end()) << path;
        auto height = static_cast<int>(SendMessageA(Folders(), LB_GETITEMHEIGHT, 0, 0));
        auto top = static_cast<int>(SendMessageA(Folders(), LB_GETTOPINDEX, 0, 0));
        // Aims at the middle of the row, counted from the first visible row. For example, row 3
        // with top index 0 and 16-pixel rows gives y = 56; x is 40 pixels in from the left.
        ClickAt(Folders(), 40, (static_cast<int>(row - items.begin()) - top) * height + height / 2);
    }
};

// The option names the folder Old, which does not exist. The list therefore shows the path down to
// the nearest existing folder, Letters, followed by Letters' subfolders sorted without regard to
// case, with the hidden one left out.
TEST_F(Destination, FolderListShowsTheNearestExistingFolderAndMovesOnOneClick) {
    const char* const made[] = {"C:\\Docs",
                                "C:\\Docs\\Letters",
                                "C:\\Docs\\Letters\\beta",
                                "C:\\Docs\\Letters\\Alpha",
                                "C:\\Docs\\Letters\\gamma",
                                "C:\\Docs\\Letters\\Hidden"};
    // Ends the setup first so that it lets go of the folders, then removes them deepest first,
    // because RemoveDirectoryA removes only empty folders.
    TCleanup removeFolders([&] {
        FSetup.reset();
        for (auto folder = std::rbegin(made); folder != std::rend(made); ++folder)
            RemoveDirectoryA(*folder);
    });
    for (const char* folder : made)
        ASSERT_TRUE(CreateDirectoryA(folder, nullptr)) << folder;
    // This is the hidden folder that the expected list leaves out.
    SetFileAttributesA("C:\\Docs\\Letters\\Hidden", FILE_ATTRIBUTE_HIDDEN);

    StartOnDestinationPage("-dC:\\Docs\\Letters\\Old");
    EXPECT_EQ(WindowText(Edit()), "C:\\Docs\\Letters\\Old") << "the edit box keeps the option";
    const std::vector<std::string> expected = {"C:\\",
                                               "C:\\Docs",
                                               "C:\\Docs\\Letters",
                                               "C:\\Docs\\Letters\\Alpha",
                                               "C:\\Docs\\Letters\\beta",
                                               "C:\\Docs\\Letters\\gamma"};
    EXPECT_EQ(ListBoxItems(Folders()), expected);
    // Row 2 is C:\Docs\Letters, the nearest existing folder.
    EXPECT_EQ(SendMessageA(Folders(), LB_GETCURSEL, 0, 0), 2) << "the current folder's row";
    EXPECT_EQ(ShownDrive().substr(0, 3), "c: ");
    ASSERT_TRUE(WaitUntilPainted(FWindow));
    Screenshot(FWindow, "page2-folders");

    // A single click both fills the edit box and rebuilds the list around the clicked folder.
    ClickFolder("C:\\Docs");
    EXPECT_TRUE(EditShows("C:\\Docs")) << WindowText(Edit());
    const std::vector<std::string> docs = {"C:\\", "C:\\Docs", "C:\\Docs\\Letters"};
    EXPECT_EQ(ListBoxItems(Folders()), docs);
    ClickFolder("C:\\Docs\\Letters");
    EXPECT_TRUE(EditShows("C:\\Docs\\Letters"));
    ClickFolder("C:\\");
    EXPECT_TRUE(EditShows("C:\\Corvella")) << "a root proposes the product's folder on it";
}

TEST_F(Destination, TypedDestinationIsCleanedOnLeavingThePage) {
    StartOnDestinationPage();
    const std::string programFiles = ProgramFiles();
    // Each pair holds the typed text and the text expected after leaving the page. Spaces and a
    // trailing backslash are removed, a root or the Program Files folder itself gets \Corvella
    // appended, and a relative name or blanks fall back to c:\Corvella.
    const std::pair<std::string, std::string> cases[] = {
        {"  C:\\Apps\\Editor\\  ", "C:\\Apps\\Editor"},
        {"D:\\", "D:\\Corvella"},
        {programFiles, programFiles + "\\Corvella"},
        {"Editor", "c:\\Corvella"},
        {"    ", "c:\\Corvella"},
    };
    EXPECT_EQ(ShownDrive().substr(0, 3), "c: ") << "the drive box shows C";
    for (const auto& [typed, cleaned] : cases) {
        SCOPED_TRACE(typed);
        SetText(Edit(), typed);
        // Leaving through Next is what cleans the text; Back then shows the result.
        ASSERT_TRUE(NextTo(kComponentsTitle));
        Press("< &Back");
        ASSERT_TRUE(OnPage(kDestinationTitle));
        EXPECT_EQ(WindowText(Edit()), cleaned);
    }
}

// A drive plugged in while the wizard runs is proposed at once, whatever page is shown; when it
// goes again, the program files folder's drive is proposed.
TEST_F(Destination, PluggedDriveBecomesTheDestinationOnAnyPage) {
    // Bit 4 ('e' - 'a') of the logical-drive mask stands for drive E.
    ASSERT_EQ(GetLogicalDrives() & (1u << ('e' - 'a')), 0u) << "drive E is free in the prefix";
    const std::string folder = UnixPath(BuildPath("tests\\e2e\\plugged"));
    // Unplugs the drive and deletes its backing folder whatever the outcome of the test.
    TCleanup unplug([&] {
        UnplugDrive('e');
        RunUnixCommand("rm -rf '" + folder + "'");
    });
    ASSERT_EQ(RunUnixCommand("mkdir -p '" + folder + "'"), 0);

    Start();
    ASSERT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    ASSERT_TRUE(PlugDrive('e', folder));
    // The drive box of the destination page, hidden while the welcome page is shown.
    HWND drives = FindAnyChild(FWindow, "ComboBox");
    ASSERT_NE(drives, nullptr);
    EXPECT_TRUE(WaitFor([&] { return WindowText(drives).rfind("e: ", 0) == 0; }))
        << "the drive watch selects the new drive";
    ASSERT_TRUE(NextTo(kLicenceTitle));
    ASSERT_TRUE(NextTo(kDestinationTitle));
    EXPECT_EQ(WindowText(Edit()), "e:\\Corvella");
    EXPECT_EQ(ShownDrive().substr(0, 3), "e: ");
    const std::vector<std::string> root = {"e:\\"};
    // The new drive's root is empty, so its list holds only the root.
    EXPECT_EQ(ListBoxItems(Folders()), root);

    ASSERT_TRUE(WaitUntilPainted(FWindow));
    Screenshot(FWindow, "page2-plugged-drive");

    // Removing the drive moves the proposal back to the drive of Program Files and drops E from
    // the combo.
    UnplugDrive('e');
    EXPECT_TRUE(EditShows(ProgramFiles() + "\\Corvella")) << WindowText(Edit());
    EXPECT_EQ(ShownDrive().substr(0, 3), "c: ");
    std::vector<std::string> items = ComboBoxItems(Drives());
    EXPECT_TRUE(std::none_of(items.begin(), items.end(),
                             [](const std::string& d) { return d.rfind("e:", 0) == 0; }));
}

// Needs the drives of the drive fixture: T: removable ("floppy"), U: fixed, V: network and
// W: CD-ROM.
class FixtureDrives : public Destination {};

// Whether the picture drawn at x, y of the screen is this bitmap file's, its background left out.
bool ShowsPicture(const std::string& bitmapFile, int x, int y) {
    // Loads the bitmap and reads the screen rectangle of the bitmap's size at x, y. The bitmap's
    // bottom-left pixel gives its background colour.
    HBITMAP picture = static_cast<HBITMAP>(
        LoadImageA(nullptr, bitmapFile.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!picture)
        return false;
    BITMAP size;
    GetObjectA(picture, sizeof size, &size);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture);
    RECT r = {x, y, x + size.bmWidth, y + size.bmHeight};
    std::vector<COLORREF> shown = ScreenPixels(r);
    COLORREF background = GetPixel(memory, 0, size.bmHeight - 1);
    int mismatches = 0;
    for (int row = 0; row < size.bmHeight; ++row)
        for (int column = 0; column < size.bmWidth; ++column) {
            COLORREF c = GetPixel(memory, column, row);
            // shown holds the rectangle row by row, with bmWidth pixels per row.
            COLORREF s = shown[static_cast<size_t>(row * size.bmWidth + column)];
            // A picture pixel must be shown exactly as it is. A background pixel must not show the
            // background colour, because the list's own colour replaces it; a background pixel
            // shown in that same colour counts as one mismatch.
            mismatches += c == background ? s == background : s != c;
        }
    // Puts the old object back before deleting the DC and the bitmap.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
    return mismatches == 0;
}

TEST_F(FixtureDrives, RemovableDriveHasItsPictureAndNoCdRomIsListed) {
    StartOnDestinationPage();
    std::vector<std::string> drives = ComboBoxItems(Drives());
    // Returns the index of the first item that starts with start, or -1.
    auto row = [&](const std::string& start) {
        for (size_t i = 0; i < drives.size(); ++i)
            if (drives[i].rfind(start, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    // The labels of the fixture's drives; Wine gives its network drive no remote name, so
    // that shows its label too.
    for (const char* drive : {"c: ", "t: ", "u: [data]", "v: [share]"})
        EXPECT_NE(std::find(drives.begin(), drives.end(), drive), drives.end()) << drive;
    ASSERT_GE(row("c: "), 0);
    ASSERT_GE(row("t: "), 0);
    ASSERT_GE(row("u: "), 0);
    EXPECT_EQ(row("w:"), -1) << "a CD-ROM drive";
    for (const char* none : {"a:", "b:"})
        EXPECT_EQ(row(none), -1);
    // Each item must be strictly below the next one as a string, so "c: ..." comes before "t:
    // ...".
    for (size_t i = 1; i < drives.size(); ++i)
        EXPECT_LT(drives[i - 1], drives[i]) << "in the order of the letters";

    SendMessageA(Drives(), CB_SHOWDROPDOWN, TRUE, 0);
    // The dropped list is a top-level window of the program.
    HWND dropped = nullptr;
    // Finds the dropped list among all the process's windows by its class; the last match is kept.
    ASSERT_TRUE(WaitFor([&] {
        for (HWND w : FSetup->Windows())
            if (ClassOf(w) == "ComboLBox")
                dropped = w;
        return dropped != nullptr;
    }));
    ASSERT_TRUE(WaitUntilPainted(dropped));
    Screenshot(FWindow, "page2-drives");
    Screenshot(dropped, "page2-drive-list");
    auto itemHeight = static_cast<int>(SendMessageA(Drives(), CB_GETITEMHEIGHT, 0, 0));
    const std::string pictures = CORVELLA_SOURCE_DIR "/src/resources/";
    // Pictures stand 2 pixels from the left, centred in their rows.
    for (const auto& [drive, file, height] :
         {std::tuple{"t: ", "removabledrive.bmp", 10}, std::tuple{"u: ", "fixeddrive.bmp", 11},
          std::tuple{"c: ", "fixeddrive.bmp", 11}}) {
        SCOPED_TRACE(drive);
        // Centres the picture vertically in its row: with 16-pixel items, a 10-pixel picture on
        // row 1 starts at 16 + 3 = 19.
        POINT at = {2, row(drive) * itemHeight + (itemHeight - height) / 2};
        ClientToScreen(dropped, &at);
        EXPECT_TRUE(ShowsPicture(pictures + file, at.x, at.y));
    }
    // Closes the list again.
    SendMessageA(Drives(), CB_SHOWDROPDOWN, FALSE, 0);
}

} // namespace
