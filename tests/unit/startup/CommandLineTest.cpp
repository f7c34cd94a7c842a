/*
 * Checks ParseCommandLine against a table of argument lists, each already split into single
 * arguments with the quotation marks removed. Every case gives the arguments and the expected
 * unattended flag, usage flag, destination and log path, and the loop compares all four fields for
 * each case. The cases require exact, case-insensitive matches for "/S" and "/?", prefix matches
 * for "-d" and "/LOG=", and that unknown arguments are skipped.
 */
#include "startup/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    std::vector<std::string> Arguments;
    bool Unattended, Usage;
    // Optional, so a "-d" with nothing after it (an empty destination) can be told apart from no
    // "-d" at all.
    std::optional<std::string> DestDir;
    // Empty when no "/LOG=" argument was given.
    std::string LogPath;
};

TEST(CommandLine, OptionsStandInAnyOrderAndOthersAreIgnored) {
    const TCase cases[] = {
        {{}, false, false, std::nullopt, ""},
        {{"/S"}, true, false, std::nullopt, ""},
        {{"/s"}, true, false, std::nullopt, ""},
        // The whole argument, and no other spelling.
        {{"/Silent", "-S", "S", "/S "}, false, false, std::nullopt, ""},
        {{"-dC:\\Some Place", "/S"}, true, false, "C:\\Some Place", ""},
        {{"/S", "extra", "-dD:\\Corvella"}, true, false, "D:\\Corvella", ""},
        // "-d" alone is an empty destination; "-D" is no option; the last "-d" counts.
        {{"-d"}, false, false, "", ""},
        {{"-DC:\\Corvella"}, false, false, std::nullopt, ""},
        {{"-dC:\\First", "-dC:\\Second"}, false, false, "C:\\Second", ""},
        // The runtime has removed the quotation marks of /LOG="C:\My Logs\setup log.txt".
        {{"/LOG=C:\\My Logs\\setup log.txt", "/S"},
         true,
         false,
         std::nullopt,
         "C:\\My Logs\\setup log.txt"},
        {{"/log=setup.log"}, false, false, std::nullopt, "setup.log"},
        {{"/LOG", "/LOGFILE=x"}, false, false, std::nullopt, ""},
        {{"/?"}, false, true, std::nullopt, ""},
        {{"/S", "/?"}, true, true, std::nullopt, ""},
    };
    for (const TCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.Arguments)
            shown += "[" + a + "]";
        // The brackets show empty and trailing-space arguments such as "/S " when a case fails.
        SCOPED_TRACE(shown);
        TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Unattended, c.Unattended);
        EXPECT_EQ(line.Usage, c.Usage);
        EXPECT_EQ(line.DestDir, c.DestDir);
        EXPECT_EQ(line.LogPath, c.LogPath);
    }
}

} // namespace
