/*
 * Checks PlanRequests, which turns a set of chosen component bits and the last version run into
 * the ordered list of files and folders to install, together with the rules for cleaning up old
 * clip files. The program's two files always come first whatever is chosen, and the other
 * components follow in bit order. The clip library also depends on the last version run. Helpers
 * flatten the requests into tuples or names so the vectors compare and print.
 */
#include "install/PlanRequests.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

namespace {

// Bits 0 to 5 set, one for each of the components 0 to 5 in the list below.
constexpr TComponentSet kEverything = 0x3F;
constexpr int32_t kNeverRun = INT32_MAX; // no "LastRunVer" value

// What a request asks for, in a form that prints and compares.
using TAsked = std::tuple<int, std::string, TPlanFolder, TInstallMode, bool, std::string, bool>;

// A null SavedAs becomes "", so the tuple compares strings and not pointers.
std::vector<TAsked> Asked(const std::vector<TPlanRequest>& requests) {
    std::vector<TAsked> asked;
    for (const TPlanRequest& r : requests)
        asked.emplace_back(r.Component, r.Name, r.Folder, r.Mode, r.Logged,
                           r.SavedAs ? r.SavedAs : "", r.UserFile);
    return asked;
}

std::vector<std::string> Names(const std::vector<TPlanRequest>& requests) {
    std::vector<std::string> names;
    for (const TPlanRequest& r : requests)
        names.push_back(r.Name);
    return names;
}

} // namespace

TEST(PlanRequests, EveryComponentInPlanOrder) {
    // Folders end in a backslash, and the fourth request installs the American cache a second time
    // under the British name.
    const std::vector<TAsked> expected = {
        {0, "cwp.exe", pfDestination, imIfChanged, true, "", false},
        {0, "License.txt", pfDestination, imIfChanged, true, "", false},
        {1, "English (American).asc", pfSpellcheck, imIfMissing, false, "", false},
        {1, "English (American).cache", pfSpellcheck, imIfMissing, false, "", false},
        {1, "English (British).asc", pfSpellcheck, imIfMissing, false, "", false},
        {1, "English (American).cache", pfSpellcheck, imIfMissing, false, "English (British).cache",
         false},
        {1, "english.zlx", pfSpellcheck, imIfChanged, false, "", false},
        {1, "us.zlx", pfSpellcheck, imIfChanged, false, "", false},
        {1, "uk.zlx", pfSpellcheck, imIfChanged, false, "", false},
        {1, "userdicen.tlx", pfSpellcheck, imIfMissing, false, "", true},
        {2, "Hyphenation.dat", pfDestination, imIfChanged, true, "", false},
        {3, "Templates\\", pfPublic, imIfMissing, false, "", false},
        {4, "Clip Library\\", pfPublic, imIfMissing, false, "", false},
        {5, "Basic.asn", pfPublic, imIfChanged, true, "", false},
    };
    EXPECT_EQ(Asked(PlanRequests(kEverything, kNeverRun)), expected);
    // Bits 6 and 7 name no component.
    EXPECT_EQ(Asked(PlanRequests(0xFF, kNeverRun)), expected);
}

TEST(PlanRequests, TheProgramComesWhateverIsChosen) {
    // 0x00 and 0xC0 choose nothing and 0x01 only component 0, yet the program's two files come
    // each time.
    for (TComponentSet components : {0x00, 0x01, 0xC0}) {
        SCOPED_TRACE(components);
        EXPECT_EQ(Names(PlanRequests(components, kNeverRun)),
                  std::vector<std::string>({"cwp.exe", "License.txt"}));
    }
    EXPECT_EQ(Names(PlanRequests(ComponentBit(2) | ComponentBit(5), kNeverRun)),
              std::vector<std::string>({"cwp.exe", "License.txt", "Hyphenation.dat", "Basic.asn"}));
    EXPECT_EQ(Names(PlanRequests(ComponentBit(3), kNeverRun)),
              std::vector<std::string>({"cwp.exe", "License.txt", "Templates\\"}));
}

TEST(PlanRequests, TheLastVersionRunRulesTheClipLibraryAndItsCleanUp) {
    // The rows give these rules. With no run recorded, the library comes only when chosen and
    // nothing is removed. Below 20004000, negatives included, both happen whatever is chosen. From
    // 20004000 to 29999999 both happen only when chosen. From 30000000 on the library comes only
    // when chosen and old files are never removed.
    struct Case {
        int32_t lastRunVer;
        bool chosen;
        bool planned, removed;
    } cases[] = {
        {kNeverRun, false, false, false},
        {kNeverRun, true, true, false},
        {20003999, false, true, true},
        {20003999, true, true, true},
        {0, false, true, true},
        {-1, false, true, true}, // signed: a negative version is an old one
        {INT32_MIN, true, true, true},
        {20004000, false, false, false},
        {20004000, true, true, true},
        {25000000, false, false, false},
        {29999999, true, true, true},
        {30000000, false, false, false},
        {30000000, true, true, false},
        {30000001, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastRunVer << (c.chosen ? " chosen" : ""));
        // Component 0 always, plus bit 4, the clip library, when the row chooses it.
        TComponentSet components = ComponentBit(0) | (c.chosen ? ComponentBit(4) : 0);
        std::vector<std::string> names = Names(PlanRequests(components, c.lastRunVer));
        std::vector<std::string> expected = {"cwp.exe", "License.txt"};
        if (c.planned)
            expected.push_back("Clip Library\\");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(RemovesOldClipFiles(components, c.lastRunVer), c.removed);
    }
}

TEST(PlanRequests, OldClipFilesAreTheGifBulletsAndTheTarget) {
    std::vector<std::string> files = OldClipFiles();
    // Bullet 1 to Bullet 32 come with unpadded numbers, so Bullet 10 follows Bullet 9, and
    // Target.gif comes last.
    ASSERT_EQ(files.size(), 33u);
    EXPECT_EQ(files[0], "Clip Library\\Images\\Bullets\\Bullet 1.gif");
    EXPECT_EQ(files[8], "Clip Library\\Images\\Bullets\\Bullet 9.gif");
    EXPECT_EQ(files[9], "Clip Library\\Images\\Bullets\\Bullet 10.gif");
    EXPECT_EQ(files[31], "Clip Library\\Images\\Bullets\\Bullet 32.gif");
    EXPECT_EQ(files[32], "Clip Library\\Images\\Bullets\\Target.gif");
    EXPECT_STREQ(kOldClipFolder, "Clip Library\\Images\\Checkmarks");
}
