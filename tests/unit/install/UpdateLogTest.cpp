/*
 * Checks the merging of the update log. Lines starting with '*' are stamps, each heading a block
 * of file lines. MergeUpdateLog takes the placed files out of the old blocks, matching lines
 * through the comparison it is given, and adds a block under a new stamp with them sorted.
 * UpdateStampLine writes a date as '*' followed by 16 hexadecimal digits.
 */
#include "install/UpdateLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using TLines = std::vector<std::string>;

// Letter case ignored, as the system's comparison of log lines does.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return lower(a[i]) < lower(b[i]) ? -1 : 1;
    // On a shared prefix the shorter string sorts first. The bool converts to 1 or 0, so "ab"
    // against "AB" gives 0.
    return a.size() < b.size() ? -1 : a.size() > b.size();
}

const double kStamp = 40228.5; // 19 February 2010, noon
const std::string kNew = "*0000000090A4E340";
const std::string kPublic = "C:\\ProgramData\\Corvella\\Public\\";

TLines Merged(const TLines& log, const TLines& placed) {
    return MergeUpdateLog(log, placed, kStamp, CompareIgnoringCase);
}

} // namespace

TEST(UpdateLog, StampLineIsTheDatesBytesInHexadecimal) {
    EXPECT_EQ(UpdateStampLine(kStamp), kNew);
    EXPECT_EQ(UpdateStampLine(0.0), "*0000000000000000");
    EXPECT_EQ(UpdateStampLine(1.0 / 3), "*555555555555D53F");
    EXPECT_EQ(UpdateStampLine(-1.25), "*000000000000F4BF");
}

TEST(UpdateLog, FirstInstallationIsOneSortedBlock) {
    const TLines placed = {
        kPublic + "Templates\\Letters\\Letter 1.rtf\t!",
        kPublic + "Spellcheck\\us.zlx",
        kPublic + "Basic.asn",
        kPublic + "Spellcheck\\English (American).asc\t!",
        kPublic + "spellcheck\\English (British).cache\t!",
        kPublic + "Clip Library\\Images\\Bullets\\Bullet 01.png\t!",
    };
    const TLines expected = {
        kNew,
        kPublic + "Basic.asn",
        kPublic + "Clip Library\\Images\\Bullets\\Bullet 01.png\t!",
        kPublic + "Spellcheck\\English (American).asc\t!",
        kPublic + "spellcheck\\English (British).cache\t!",
        kPublic + "Spellcheck\\us.zlx",
        kPublic + "Templates\\Letters\\Letter 1.rtf\t!",
    };
    EXPECT_EQ(Merged({}, placed), expected);
}

TEST(UpdateLog, ReinstallingTheSameFilesLeavesOneBlockWithTheNewStamp) {
    // Lines that match ignoring case are the same file. The placed spelling wins, and the emptied
    // old block's stamp goes.
    const TLines old = {"*00000000000000C0", "C:\\DATA\\A.TXT\t!", "C:\\Data\\b.txt"};
    const TLines placed = {"C:\\Data\\b.txt", "c:\\data\\a.txt\t!"};
    EXPECT_EQ(Merged(old, placed), TLines({kNew, "c:\\data\\a.txt\t!", "C:\\Data\\b.txt"}));
}

TEST(UpdateLog, FilesNotPlacedAgainStayUnderTheirOldStamp) {
    const TLines old = {"*A", "C:\\a", "C:\\b", "C:\\c"};
    EXPECT_EQ(Merged(old, {"C:\\b"}), TLines({"*A", "C:\\a", "C:\\c", kNew, "C:\\b"}));
}

TEST(UpdateLog, AnEmptiedBlockGivesItsOlderStampToTheFilesAfterIt) {
    // A x B y, and only x placed again: y now stands under the older stamp A.
    EXPECT_EQ(Merged({"*A", "x", "*B", "y"}, {"x"}), TLines({"*A", "y", kNew, "x"}));
    // An emptied middle block: its stamp B is kept for the files of C.
    EXPECT_EQ(Merged({"*A", "a", "*B", "b", "*C", "c"}, {"b"}),
              TLines({"*A", "a", "*B", "c", kNew, "b"}));
    // Emptied last blocks leave no stamp behind, and neither do empty lines.
    EXPECT_EQ(Merged({"*A", "a", "", "*B", "b", "*C", "c", ""}, {"c", "b"}),
              TLines({"*A", "a", kNew, "b", "c"}));
    // A log of nothing but stamps and blank lines keeps none of them.
    EXPECT_EQ(Merged({"*A", "*B", "", "*C"}, {"x"}), TLines({kNew, "x"}));
}

TEST(UpdateLog, WithoutPlacedFilesTheLogStaysAsItIs) {
    const TLines old = {"", "*A", "*B", "x", "", "*C"};
    // With nothing placed, not even the blank lines or empty blocks are removed.
    EXPECT_EQ(Merged(old, {}), old);
    EXPECT_EQ(Merged({}, {}), TLines());
}
