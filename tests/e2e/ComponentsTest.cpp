// The component page: the rows and their check boxes, the program's own row that cannot be left
// out, the required and available space, and a destination on a nearly full drive, driven
// through setup.exe's windows.
#include "Wizard.h"
#include "utils/Sizes.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <numeric>
#include <sstream>

namespace {

const char kComponentsTitle[] = "Select Components";
constexpr int kRows = 6;

const std::array<const char*, kRows> kNames = {
    "Corvella Word Processor", "English spellchecker", "Hyphenation module",
    "Document templates",      "Clip library",         "Basic sound scheme"};

// The payload entries of each component: a name ending with a backslash stands for every entry
// under that folder. "English (American).cache" is in the payload twice and counts once.
const std::array<std::vector<std::string>, kRows> kContents = {{
    {"cwp.exe", "License.txt"},
    {"English (American).asc", "English (British).asc", "english.zlx", "us.zlx", "uk.zlx",
     "userdicen.tlx", "English (American).cache"},
    {"Hyphenation.dat"},
    {"Templates\\"},
    {"Clip Library\\"},
    {"Basic.asn"},
}};

struct TEntry {
    int64_t Size;
    std::string Name;
};

// The payload as the build listed it: "SIZE  DATE TIME  NAME" lines, then a summary.
std::vector<TEntry> PayloadEntries() {
    std::vector<TEntry> entries;
    std::ifstream listing(BuildPath("payload\\files.lst"));
    std::string line;
    while (std::getline(listing, line)) {
        std::istringstream fields(line);
        TEntry entry;
        std::string date, time;
        if (!(fields >> entry.Size >> date >> time) || date.find('-') == std::string::npos)
            continue;
        std::getline(fields >> std::ws, entry.Name);
        entries.push_back(entry);
    }
    return entries;
}

bool SameText(const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

// Bytes each component needs on a drive of this cluster size, every file in whole clusters.
std::array<int64_t, kRows> ComponentSizes(int32_t clusterSize) {
    std::vector<TEntry> entries = PayloadEntries();
    std::array<int64_t, kRows> sizes = {};
    for (int c = 0; c < kRows; ++c)
        for (const std::string& name : kContents[static_cast<size_t>(c)]) {
            bool folder = name.back() == '\\';
            for (const TEntry& e : entries) {
                if (folder ? SameText(e.Name.substr(0, name.size()), name)
                           : SameText(e.Name, name)) {
                    sizes[static_cast<size_t>(c)] += RoundToClusters(e.Size, clusterSize);
                    if (!folder)
                        break;
                }
            }
        }
    return sizes;
}

int32_t RootClusterSize(const std::string& root) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters, clusters;
    GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
    return static_cast<int32_t>(sectorsPerCluster * bytesPerSector);
}

enum TLook { lkUnchecked, lkChecked, lkGrayed, lkUnknown };

class Components : public Wizard {
protected:
    // Starts the setup and goes to the component page, with this destination when one is given.
    void StartOnComponentPage(const std::string& destination = "") {
        Start();
        ASSERT_TRUE(NextTo("License Agreement"));
        ASSERT_TRUE(NextTo("Choose Destination Folder"));
        if (!destination.empty())
            SetText(FindChild(FWindow, "Edit"), destination);
        ASSERT_TRUE(NextTo(kComponentsTitle));
        FList = FindChild(FWindow, "ListBox");
        ASSERT_NE(FList, nullptr);
        FRowHeight = static_cast<int>(SendMessageA(FList, LB_GETITEMHEIGHT, 0, 0));
    }

    // The texts of the two space labels, right of their headings.
    std::string Required() const { return LabelAfter("Required disk space:"); }
    std::string Available() const { return LabelAfter("Available disk space:"); }
    std::string LabelAfter(const std::string& heading) const {
        std::vector<std::string> texts = StaticTexts(FWindow);
        auto at = std::find(texts.begin(), texts.end(), heading);
        return at + 1 < texts.end() ? *(at + 1) : "";
    }
    bool NextEnabled() const { return IsWindowEnabled(Button("&Next >")) != FALSE; }

    // The check box of a row as the screen shows it: checked boxes hold a dark mark, and a
    // grayed box is filled with the button face colour instead of the window colour.
    TLook Look(int row) const {
        const int side = GetSystemMetrics(SM_CXMENUCHECK);
        POINT at = {1, row * FRowHeight + (FRowHeight - side) / 2};
        ClientToScreen(FList, &at);
        RECT inner = {at.x + 3, at.y + 3, at.x + side - 3, at.y + side - 3};
        int window = 0, face = 0, mark = 0;
        for (COLORREF c : ScreenPixels(inner)) {
            window += c == GetSysColor(COLOR_WINDOW);
            face += c == GetSysColor(COLOR_BTNFACE);
            mark += c == GetSysColor(COLOR_WINDOWTEXT) || c == GetSysColor(COLOR_BTNSHADOW);
        }
        if (face > 0 && window == 0)
            return mark > 0 ? lkGrayed : lkUnknown;
        return window > 0 ? (mark > 0 ? lkChecked : lkUnchecked) : lkUnknown;
    }
    bool LooksLike(int row, TLook look) const {
        return WaitFor([&] { return Look(row) == look; }, 5s);
    }
    // A click inside a row's check box.
    void ClickBox(int row) { ClickAt(FList, 5, row * FRowHeight + FRowHeight / 2); }
    int Selected() const { return static_cast<int>(SendMessageA(FList, LB_GETCURSEL, 0, 0)); }

    HWND FList = nullptr;
    int FRowHeight = 16;
};

TEST_F(Components, FirstRunChecksEveryComponentAndTheProgramCannotBeLeftOut) {
    StartOnComponentPage();
    EXPECT_EQ(ListBoxItems(FList), std::vector<std::string>(kNames.begin(), kNames.end()));
    EXPECT_EQ(Selected(), 1);
    ASSERT_TRUE(WaitUntilPainted(FWindow));
    Screenshot(FWindow, "page3-components-first-run");
    EXPECT_EQ(Look(0), lkGrayed);
    for (int row = 1; row < kRows; ++row)
        EXPECT_EQ(Look(row), lkChecked) << row;

    // The default destination is on drive C.
    std::array<int64_t, kRows> sizes = ComponentSizes(RootClusterSize("C:\\"));
    const std::string all = FormatSize(std::accumulate(sizes.begin(), sizes.end(), int64_t{0}));
    EXPECT_EQ(Required(), all);
    EXPECT_NE(Available(), "-");
    EXPECT_TRUE(NextEnabled());

    ClickBox(0);
    ASSERT_TRUE(WaitFor([&] { return Selected() == 0; }));
    EXPECT_TRUE(LooksLike(0, lkGrayed)) << "a click on the program's box";
    EXPECT_EQ(Required(), all);
    // Space as the character it types: the character a posted key press would make comes only
    // after the next key posted.
    PostMessageA(FocusOf(Thread()), WM_CHAR, ' ', 1);
    PressKey(Thread(), VK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return Selected() == 1; }));
    EXPECT_TRUE(LooksLike(0, lkGrayed)) << "Space on the program's row";
    EXPECT_EQ(Required(), all);
    PostMessageA(FocusOf(Thread()), WM_CHAR, ' ', 1);
    EXPECT_TRUE(LooksLike(1, lkUnchecked)) << "Space on another row";
    PostMessageA(FocusOf(Thread()), WM_CHAR, ' ', 1);
    EXPECT_TRUE(LooksLike(1, lkChecked));
    EXPECT_TRUE(WaitFor([&] { return Required() == all; }));

    for (int row = 1; row < kRows; ++row) {
        ClickBox(row);
        EXPECT_TRUE(LooksLike(row, lkUnchecked)) << row;
    }
    EXPECT_TRUE(WaitFor([&] { return Required() == FormatSize(sizes[0]); })) << Required();
    // Each row alone with the program shows what it adds.
    for (int row = 1; row < kRows; ++row) {
        SCOPED_TRACE(kNames[static_cast<size_t>(row)]);
        ClickBox(row);
        EXPECT_TRUE(WaitFor([&] { return Required() == FormatSize(sizes[0] + sizes[row]); }))
            << Required();
        ClickBox(row);
        EXPECT_TRUE(LooksLike(row, lkUnchecked));
    }
    EXPECT_TRUE(NextEnabled());
}

// A drive of 4 MB, a small volume of its own, as destination: the components fit only when
// some are left out, or when space is freed.
TEST_F(Components, NearlyFullDriveHoldsNextUntilTheChoiceFits) {
    MountSmallDrive('s', 4);
    // Another program's file takes a quarter of the drive.
    const char ballast[] = "S:\\ballast.bin";
    {
        std::ofstream file(ballast, std::ios::binary);
        file << std::string(1024 * 1024, 'x');
        ASSERT_TRUE(file.flush());
    }

    StartOnComponentPage("S:\\Corvella");
    const std::array<int64_t, kRows> sizes = ComponentSizes(RootClusterSize("S:\\"));
    int64_t required = std::accumulate(sizes.begin(), sizes.end(), int64_t{0});
    int64_t available = FreeBytes("S:\\");
    ASSERT_LT(available, required);
    EXPECT_EQ(Required(), FormatSize(required));
    EXPECT_EQ(Available(), FormatSize(available));
    EXPECT_FALSE(NextEnabled()) << "on entering the page";
    ASSERT_TRUE(WaitUntilPainted(FWindow));
    Screenshot(FWindow, "page3-nearly-full-drive");

    // The clip library, then the spellchecker, left out; the spellchecker taken again.
    for (auto [row, sign] : {std::pair{4, -1}, std::pair{1, -1}, std::pair{1, 1}}) {
        SCOPED_TRACE(row);
        required += sign * sizes[static_cast<size_t>(row)];
        ClickBox(row);
        ASSERT_TRUE(WaitFor([&] { return Required() == FormatSize(required); })) << Required();
        EXPECT_EQ(NextEnabled(), available >= required);
    }
    EXPECT_FALSE(NextEnabled());

    // Space freed while another program is active shows when the wizard is active again.
    HWND other = CreateWindowA("STATIC", "another program", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                               nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }));
    ASSERT_TRUE(DeleteFileA(ballast));
    available = FreeBytes("S:\\");
    ASSERT_GE(available, required);
    EXPECT_FALSE(NextEnabled()) << "nothing changes while the wizard is inactive";
    SetForegroundWindow(FWindow);
    EXPECT_TRUE(WaitFor([&] { return Available() == FormatSize(available); })) << Available();
    EXPECT_TRUE(WaitFor([&] { return NextEnabled(); }));
    DestroyWindow(other);
}

} // namespace
