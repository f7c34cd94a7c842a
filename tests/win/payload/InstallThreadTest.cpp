// The extraction thread on small payloads, with the main thread playing the wizard: its timer
// relays the thread's questions to the message dialog, which TDialogAnswers answers.
#include "DialogAnswers.h"
#include "TestPayload.h"
#include "utils/Scratch.h"

#include "payload/InstallStatus.h"
#include "payload/InstallThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const std::vector<TTestEntry> kEntries = {
    {"cwp.exe", "MZ stand-in"},
    {"License.txt", "licence\r\n"},
    {"Templates\\Letters\\Letter 1.rtf", "{\\rtf1 one}"},
    {"Templates\\Blank.rtf", "{\\rtf1}"},
    {"Basic.asn", "RIFF"},
};

// The program runs one extraction; each test is a run of its own, with a fresh status record.
void ResetInstallStatus() {
    std::destroy_at(&InstallStatus);
    std::construct_at(&InstallStatus);
}

// The wizard's timer until the extraction has ended: relays every question to the message
// dialog. The final state, or the state it was in after thirty seconds.
TInstallState RelayUntilEnd() {
    DWORD start = GetTickCount();
    for (;;) {
        InstallStatus.RelayQuestion(MessageDlg);
        TInstallState state = InstallStatus.State();
        if (state == tsDone || state == tsFailed || GetTickCount() - start > 30000)
            return state;
        Sleep(5);
    }
}

// Plans entry name as the whole target path.
void PlanAs(const std::string& name, const std::string& target, int component, bool logged) {
    if (!logged)
        SuspendLogging();
    ASSERT_TRUE(AttachedFiles->PlanFiles(name, target, component, imAlways, owByMode, ptFullPath));
    if (!logged)
        ResumeLogging();
}

// A file held open without sharing, as another program would, until released.
class TBusyFile {
public:
    TBusyFile(const std::string& path, const std::string& content) {
        WriteTestFile(path, content);
        FHandle.Reset(
            CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    bool Busy() const { return FHandle.Valid(); }
    void Release() { FHandle.Reset(); }

private:
    TFileHandle FHandle;
};

class InstallThread : public testing::Test {
protected:
    InstallThread() { ResetInstallStatus(); }
    ~InstallThread() override { AttachedFiles.reset(); }

    TLogScope Log;
};

} // namespace

TEST_F(InstallThread, ExtractsComponentZeroAndEndsDone) {
    TScratchFolder scratch;
    AttachedFiles = ReaderOf(kEntries);
    const std::string dest = scratch.Path() + "Dest\\";
    ASSERT_TRUE(AttachedFiles->PlanFiles("cwp.exe", dest, 0, imAlways, owByMode, ptIntoFolder));
    ASSERT_TRUE(AttachedFiles->PlanFiles("License.txt", dest, 0, imAlways, owByMode, ptIntoFolder));
    EXPECT_EQ(InstallStatus.Component(), kNoComponent);
    {
        TInstallThread thread;
        EXPECT_EQ(RelayUntilEnd(), tsDone);
        EXPECT_EQ(InstallStatus.Component(), 0);
        EXPECT_EQ(InstallStatus.Progress(), 11 + 9);
        // The timer takes note and the wizard moves on.
        EXPECT_TRUE(InstallStatus.TakeDone());
        EXPECT_EQ(InstallStatus.State(), tsIdle);
    }
    EXPECT_EQ(ReadTestFile(dest + "cwp.exe"), "MZ stand-in");
    EXPECT_EQ(ReadTestFile(dest + "License.txt"), "licence\r\n");
    EXPECT_EQ(FileWriteStamp(dest + "License.txt"), kLicenseDate);
    EXPECT_EQ(Log.Lines(),
              std::vector<std::string>({"Made Dir: " + dest, "File Copy: " + dest + "cwp.exe",
                                        "File Copy: " + dest + "License.txt"}));
}

// A file that cannot be written, between two that can, in lists 1 and 4 (the others are
// empty); its question goes through the wizard, and the thread waits for the answer there.
TEST_F(InstallThread, AsksThroughTheWizardAndFollowsRetryIgnoreOrAbort) {
    struct Case {
        const char* button;
        TInstallState end;
        bool lastWritten;
        int32_t progress;
        const char* busyContent;
    } cases[] = {
        {"&Retry", tsDone, true, 9 + 11 + 4, "MZ stand-in"},
        {"&Ignore", tsDone, true, 9 + 11 + 4, "mine"},
        {"&Abort", tsFailed, false, 9, "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ResetInstallStatus();
        TScratchFolder scratch;
        AttachedFiles = ReaderOf(kEntries);
        const std::string busyPath = scratch.Path() + "cwp.exe";
        TBusyFile busy(busyPath, "mine");
        ASSERT_TRUE(busy.Busy());
        PlanAs("License.txt", scratch.Path() + "License.txt", 1, true);
        // Planned while logging was suspended: no line for it, whatever the answer.
        PlanAs("cwp.exe", busyPath, 1, false);
        PlanAs("Basic.asn", scratch.Path() + "Basic.asn", 4, true);
        int componentAsked = -1;
        std::vector<std::string> texts;
        {
            TDialogAnswers answers({{c.button, [&] {
                                         componentAsked = InstallStatus.Component();
                                         busy.Release();
                                     }}});
            TInstallThread thread;
            EXPECT_EQ(RelayUntilEnd(), c.end);
            thread.WaitFor();
            texts = answers.Texts();
        }
        EXPECT_EQ(texts, std::vector<std::string>({CannotCreate(busyPath)}));
        EXPECT_EQ(componentAsked, 1);
        EXPECT_EQ(InstallStatus.Component(), c.lastWritten ? 4 : 1);
        EXPECT_EQ(InstallStatus.Progress(), c.progress);
        EXPECT_EQ(ReadTestFile(busyPath), c.busyContent);
        EXPECT_EQ(FileExists(scratch.Path() + "Basic.asn"), c.lastWritten);
        EXPECT_EQ(LogSuppressCount, 0);
        std::vector<std::string> lines = {"File Copy: " + scratch.Path() + "License.txt"};
        if (c.lastWritten)
            lines.push_back("File Copy: " + scratch.Path() + "Basic.asn");
        EXPECT_EQ(Log.Lines(), lines);
        InstallLog->Clear();
    }
}

// The close query while the thread writes a file: a named pipe takes the file's bytes only as
// the test reads them, so the thread is inside its write for as long as the test wishes.
TEST_F(InstallThread, TheCloseQueryLetsTheFileUnderWayCompleteThenStopsOrGoesOn) {
    const std::string big(1 << 20, 'x');
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "go on");
        ResetInstallStatus();
        TScratchFolder scratch;
        AttachedFiles = ReaderOf({{"big.dat", big}, {"after.txt", "after"}});
        const std::string pipeName = scratch.Path() + "big.dat";
        ASSERT_TRUE(MakeUnixFifo(pipeName));
        PlanAs("big.dat", pipeName, 0, true);
        PlanAs("after.txt", scratch.Path() + "after.txt", 2, true);

        TInstallThread thread;
        for (DWORD start = GetTickCount(); InstallStatus.Component() != 0; Sleep(1))
            ASSERT_LT(GetTickCount() - start, 10000u) << "the thread does not start the file";
        // Opened for writing too: Wine's server opens the file itself, and opened for reading
        // alone a named pipe would hold it until a writer came, which needs the server. The
        // first bytes come once the thread writes.
        TFileHandle pipe(CreateFileA(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(pipe.Valid());
        std::string received;
        char buffer[65536];
        DWORD read = 0;
        ASSERT_TRUE(ReadFile(pipe.Get(), buffer, 1, &read, nullptr) && read == 1);
        received.append(buffer, read);
        EXPECT_EQ(InstallStatus.HoldForCloseQuery([&] {
            EXPECT_EQ(InstallStatus.State(), tsPaused);
            return quit;
        }),
                  quit);
        EXPECT_EQ(InstallStatus.State(), quit ? tsDone : tsRunning);
        while (received.size() < big.size() &&
               ReadFile(pipe.Get(), buffer, sizeof buffer, &read, nullptr))
            received.append(buffer, read);
        EXPECT_EQ(received, big);
        if (quit)
            thread.WaitFor();
        else
            EXPECT_EQ(RelayUntilEnd(), tsDone);
        EXPECT_EQ(InstallStatus.State(), tsDone);
        EXPECT_EQ(InstallStatus.Progress(), quit ? int32_t(big.size()) : int32_t(big.size() + 5));
        EXPECT_EQ(InstallStatus.Component(), quit ? 0 : 2);
        EXPECT_EQ(FileExists(scratch.Path() + "after.txt"), !quit);
        pipe.Reset();
        RemoveUnixEntry(pipeName);
    }
}

// A large file is written in pieces, and the progress moves as each is written, long before
// the file is whole. The named pipe lets the test watch between pieces.
TEST_F(InstallThread, TheProgressMovesAsTheFilesPiecesAreWritten) {
    std::string big(3u << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 / 5);
    TScratchFolder scratch;
    AttachedFiles = ReaderOf({{"big.dat", big}});
    const std::string pipeName = scratch.Path() + "big.dat";
    ASSERT_TRUE(MakeUnixFifo(pipeName));
    PlanAs("big.dat", pipeName, 0, true);

    TInstallThread thread;
    TFileHandle pipe(CreateFileA(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(pipe.Valid());
    std::string received;
    std::vector<int32_t> seen;
    char buffer[65536];
    DWORD read = 0;
    while (received.size() < big.size() &&
           ReadFile(pipe.Get(), buffer, sizeof buffer, &read, nullptr)) {
        received.append(buffer, read);
        seen.push_back(InstallStatus.Progress());
    }
    EXPECT_TRUE(received == big);
    EXPECT_EQ(RelayUntilEnd(), tsDone);
    EXPECT_EQ(InstallStatus.Progress(), int32_t(big.size()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int32_t p) {
        return p > 0 && p < int32_t(big.size());
    })) << "the progress moved only when the file was whole";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    pipe.Reset();
    RemoveUnixEntry(pipeName);
}

// The program's end, when nobody relays any more: the question is withdrawn unseen and the
// thread stops without writing further.
TEST_F(InstallThread, WaitingForTheEndStopsAThreadThatWaitsForAnAnswer) {
    TScratchFolder scratch;
    AttachedFiles = ReaderOf(kEntries);
    TBusyFile busy(scratch.Path() + "cwp.exe", "mine");
    ASSERT_TRUE(busy.Busy());
    PlanAs("cwp.exe", scratch.Path() + "cwp.exe", 0, true);
    PlanAs("Basic.asn", scratch.Path() + "Basic.asn", 5, true);
    TDialogAnswers answers({});
    TInstallThread thread;
    DWORD start = GetTickCount();
    while (InstallStatus.State() != tsQuestion) {
        ASSERT_LT(GetTickCount() - start, 10000u) << "the thread does not ask";
        Sleep(5);
    }
    thread.WaitFor();
    EXPECT_EQ(InstallStatus.State(), tsDone);
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_FALSE(FileExists(scratch.Path() + "Basic.asn"));
    EXPECT_EQ(InstallStatus.Progress(), 0);
}

TEST_F(InstallThread, ExtractsUnloggedFilesWithoutLogLines) {
    TScratchFolder scratch;
    AttachedFiles = ReaderOf(kEntries);
    const std::string logged = scratch.Path() + "Logged\\",
                      unlogged = scratch.Path() + "Unlogged\\";
    SuspendLogging();
    ASSERT_TRUE(
        AttachedFiles->PlanFiles("Templates\\", unlogged, 3, imAlways, owByMode, ptIntoFolder));
    ResumeLogging();
    ASSERT_TRUE(AttachedFiles->PlanFiles("cwp.exe", logged, 0, imAlways, owByMode, ptIntoFolder));
    {
        TInstallThread thread;
        EXPECT_EQ(RelayUntilEnd(), tsDone);
    }
    EXPECT_EQ(ReadTestFile(unlogged + "Templates\\Letters\\Letter 1.rtf"), "{\\rtf1 one}");
    EXPECT_EQ(ReadTestFile(unlogged + "Templates\\Blank.rtf"), "{\\rtf1}");
    EXPECT_EQ(Log.Lines(), std::vector<std::string>(
                               {"Made Dir: " + logged, "File Copy: " + logged + "cwp.exe"}));
    EXPECT_EQ(LogSuppressCount, 0);
}
