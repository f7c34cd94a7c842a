// Update.log written at Finish by an installation with the sample payload.
#include "InstallationFixture.h"

#include "framework/Exceptions.h"
#include "install/UpdateLog.h"

namespace {

// Each test's Update.log sits in the all-users data folder that the fixture points at the test's
// own folder, so no real log is touched. kRoot is declared before kLog and kPublic because members
// start in declaration order and both are built from it.
class UpdateLogFile : public InstallationFixture {
protected:
    const std::string kRoot = FAppData + "Corvella\\";
    const std::string kLog = kRoot + "Update.log";
    const std::string kPublic = kRoot + "Public\\";
};

// Each byte becomes two uppercase hex digits, high half first, so a byte 0xC0 gives "C0". The byte
// is cast to unsigned char before the shift because a negative char shifted right would index
// before the digits array; the low half, c & 15, is already 0 to 15 either way.
std::string Hex(const std::string& bytes) {
    const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

// The earlier log holds an older stamp block with a line for Letter 1 in upper case and one for
// Basic.asn. After the install, that Letter 1 line is gone from the old block, because the new
// stamp's block lists the same file in its own case. Basic.asn, which this plan does not list,
// keeps its place. The new block then lists the nineteen templates planned for components 0 and 3,
// each with the "\t!" mark.
TEST_F(UpdateLogFile, ThePublicFilesFollowTheEarlierBlocksUnderTheInstallStamp) {
    std::string letter1 = kPublic + "Templates\\Letters\\Letter 1.rtf";
    CharUpperA(letter1.data());
    ForceFolder(kRoot);
    WriteTestFile(kLog, "*00000000000000C0\r\n" + letter1 + "\t!\r\n" + kPublic + "Basic.asn\r\n");
    Choose(FScratch.Path() + "Dest", ComponentBit(0) | ComponentBit(3));
    Installation().BuildInstallPlan();
    Installation().WriteUpdateLog();

    // The stamp line is "*" followed by the hex of the stamp file's bytes, and it must match what
    // UpdateStampLine makes from the installation's own stamp.
    std::string stamp = "*" + Hex(ReadTestFile(kRoot + "Hidden\\install_stamp"));
    EXPECT_EQ(stamp, UpdateStampLine(Installation().InstallStamp()));
    std::string expected = "*00000000000000C0\r\n" + kPublic + "Basic.asn\r\n" + stamp + "\r\n";
    for (const char* name :
         {"Faxes\\Fax 1", "Faxes\\Fax 2", "Faxes\\Fax 3", "Letters\\Letter 1", "Letters\\Letter 2",
          "Letters\\Letter 3", "Letters\\Letter 4", "Letters\\Letter 5", "Letters\\Letter 6",
          "Memos\\Memo 1", "Memos\\Memo 2", "Memos\\Memo 3", "Reports\\Report 1",
          "Reports\\Report 2", "Reports\\Report 3", "Reports\\Report 4", "Resumes\\Resume 1",
          "Resumes\\Resume 2", "Resumes\\Resume 3"})
        expected += kPublic + "Templates\\" + name + ".rtf\t!\r\n";
    EXPECT_EQ(ReadTestFile(kLog), expected);
}

// Components 0 and 2 plan no public files. The stamp file still exists after planning, so the
// missing log cannot be put down to a missing stamp.
TEST_F(UpdateLogFile, WithoutPublicFilesItIsNeitherReadNorWritten) {
    Choose(FScratch.Path() + "Dest", ComponentBit(0) | ComponentBit(2), 20004000);
    Installation().BuildInstallPlan();
    ASSERT_EQ(PublicLines(), TLines());
    ASSERT_TRUE(FileExists(kRoot + "Hidden\\install_stamp"));
    Installation().WriteUpdateLog();
    EXPECT_FALSE(FileExists(kLog));
    // Bare LF, bare CR and lines starting with "*" would be reshaped if the log were parsed and
    // rewritten. Keeping them byte for byte shows the file is left alone.
    const std::string odd = "x\n\n*A\r*B";
    WriteTestFile(kLog, odd);
    Installation().WriteUpdateLog();
    EXPECT_EQ(ReadTestFile(kLog), odd);
}

TEST_F(UpdateLogFile, AFailureToWriteItRaises) {
    Choose(FScratch.Path() + "Dest", ComponentBit(0) | ComponentBit(5));
    Installation().BuildInstallPlan();
    // A folder at the log's path makes opening the file fail, and that failure comes out as
    // EFOpenError instead of being dropped.
    CreateDirectoryA(kLog.c_str(), nullptr); // a folder in the way
    EXPECT_THROW(Installation().WriteUpdateLog(), EFOpenError);
}
