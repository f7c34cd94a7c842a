// An installation over an older version, told by the version that last ran ("LastRunVer"): the
// clip library comes along when the old version had it without asking, and the old version's
// clip files in the documents folder go; a link among them is never followed.
#include "Installation.h"

#include <shlobj.h>

namespace {

const char kInternalKey[] = "Software\\Corvella Word Processor\\Internal";

// The old clip files that an upgrade removes, and files beside them that it keeps, relative to
// the old library's image folder.
const char* const kOldClipFiles[] = {"Checkmarks\\Check 1.gif", "Checkmarks\\Small\\Check 2.gif",
                                     "Bullets\\Bullet 1.gif",   "Bullets\\Bullet 17.gif",
                                     "Bullets\\Bullet 32.gif",  "Bullets\\Target.gif"};
const char* const kOtherClipFiles[] = {"Bullets\\Bullet 33.gif", "Bullets\\Bullet 01.gif",
                                       "Bullets\\Bullet 01.png", "Arrows\\Arrow 1.gif"};

class Upgrade : public Installation {
protected:
    // The texts right of the "Required disk space:" heading of the component page.
    std::string RequiredSpace() const {
        std::vector<std::string> texts = StaticTexts(FWindow);
        auto at = std::find(texts.begin(), texts.end(), "Required disk space:");
        return at + 1 < texts.end() ? *(at + 1) : "";
    }
    // Clicks the check box of a row of the component list, and waits until the required space
    // follows.
    bool ToggleComponent(int row) {
        HWND list = FindChild(FWindow, "ListBox");
        const std::string before = RequiredSpace();
        int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        ClickAt(list, 5, row * height + height / 2);
        return WaitFor([&] { return RequiredSpace() != before; });
    }
};

TEST_F(Upgrade, LastRunVersionRulesTheClipLibraryAndTheRemovalOfOldClipFiles) {
    const std::string images = ShellFolder(CSIDL_PERSONAL) + "\\Corvella\\Clip Library\\Images\\";
    const std::string link = UnixPath(images + "Checkmarks\\Linked");
    // The link's target, outside the old library, with a file of its own.
    const std::string outside = BuildPath("tests\\e2e\\clip-link-target");
    const std::string kept = outside + "\\keep.txt";
    TCleanup removeLink([&] {
        RunUnixCommand("rm -f '" + link + "'");
        DeleteAll(outside);
    });
    const std::string library = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\Public\\";
    std::vector<std::string> libraryFiles;
    for (const TPayloadFile& file : PayloadFiles())
        if (file.Name.rfind("Clip Library\\", 0) == 0)
            libraryFiles.push_back(file.Name);
    ASSERT_EQ(libraryFiles.size(), 242u);

    const struct {
        DWORD LastRunVer;
        bool Chosen, Planned, Removed;
    } cases[] = {
        {20003999, false, true, true},
        {25000000, false, false, false},
        {25000000, true, true, true},
        {30000000, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.LastRunVer << (c.Chosen ? " chosen" : ""));
        RunUnixCommand("rm -f '" + link + "'");
        CleanInstallation();
        Clean();
        for (const char* file : kOldClipFiles)
            PlantFile(images + file, "GIF89a");
        for (const char* file : kOtherClipFiles)
            PlantFile(images + file, "GIF89a");
        PlantFile(kept, "kept");
        ASSERT_EQ(RunUnixCommand("ln -s '" + UnixPath(outside) + "' '" + link + "'"), 0);
        SetDwordValue(HKEY_CURRENT_USER, kInternalKey, "LastRunVer", c.LastRunVer);

        Start();
        NextUntil("Select Components");
        if (!c.Chosen) {
            ASSERT_TRUE(ToggleComponent(4)) << "the clip library left out";
        }
        ASSERT_TRUE(NextTo("Ready to Install"));
        InstallFromReadyPage();

        size_t installed = 0;
        for (const std::string& name : libraryFiles)
            installed += FileExists(library + name);
        EXPECT_EQ(installed, c.Planned ? libraryFiles.size() : 0u);
        for (const char* file : kOldClipFiles)
            EXPECT_EQ(FileExists(images + file), !c.Removed) << file;
        for (const char* file : kOtherClipFiles)
            EXPECT_TRUE(FileExists(images + file)) << file;
        // Wine 8 cannot remove a link itself (it reaches for the target): the link may stay,
        // its target must.
        EXPECT_EQ(FileBytes(kept), "kept");

        Press("Cancel");
        HWND question = WaitForDialog("Confirm");
        ASSERT_NE(question, nullptr);
        Click(FindChild(question, "Button", "&Abort"));
        EXPECT_EQ(FSetup->WaitForExit(), 0u);
        FSetup.reset();
    }
}

} // namespace
