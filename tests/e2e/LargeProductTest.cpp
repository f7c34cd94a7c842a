// Products of a few hundred MB and more, packed by the payload builder into setups of their
// own. The quit question holds the extraction while it is open, No lets it go on, Abort stops
// it after the file under way, which is written whole before the program ends; the setup of a
// product of a gibibyte starts.
#include "LargeProduct.h"
#include "Installation.h"
#include "utils/Sizes.h"

#include <shlobj.h>

#include <commctrl.h>

namespace {

// The program is the large file that the extraction writes first: a Cancel pressed with Next
// falls into it whatever the scheduler does.
const TLargeFile kProgram = {"cwp.exe", 256u << 20, 0x9E3779B97F4A7C15, {2012, 2, 26, 13, 10, 44}};

class LargeProduct : public Installation {
protected:
    void TearDown() override {
        Installation::TearDown();
        DeleteFileA(FExe.c_str());
    }

    void WriteSetup(const std::vector<TLargeFile>& files) {
        FExe = WriteLargeSetup("setup-large", files);
        ASSERT_FALSE(FExe.empty());
    }

    // Starts the setup, goes to the ready page, and presses Next and Cancel at once: the quit
    // question comes while the program, the first file, is being written. Returns the question
    // as soon as it shows.
    HWND InstallAndCancel() {
        FSetup = std::make_unique<TProcess>(FExe, "");
        FWindow = FSetup->WaitForWizard(60s);
        EXPECT_NE(FWindow, nullptr) << WindowCaptions();
        NextUntil("Ready to Install");
        Click(Button("&Next >"));
        Click(Button("Cancel"));
        HWND question = nullptr;
        for (int i = 0; i < 10000 && !question; ++i, Sleep(1))
            question = FSetup->WaitForWindow("Confirm", 0ms);
        EXPECT_TRUE(question && Contains(StaticTexts(question), kQuitText));
        return question;
    }

    std::string FExe;
};

TEST_F(LargeProduct, QuitQuestionHoldsTheExtractionAndAbortEndsAfterTheFileUnderWay) {
    ASSERT_NO_FATAL_FAILURE(WriteSetup({kProgram}));
    const std::string dest = ProgramFolder();
    const std::string program = dest + "\\cwp.exe";
    const std::string licence = dest + "\\License.txt";

    // No: the extraction waits while the question is open, then goes on.
    HWND question = InstallAndCancel();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsComplete(program, kProgram); }, 120s));
    EXPECT_FALSE(WaitFor([&] { return FileExists(licence); }, 1s))
        << "no file is started while the question is open";
    Answer(question, "&No");
    ASSERT_TRUE(WaitFor(
        [&] { return Contains(StaticTexts(FWindow), "Associate With Document Types"); }, 120s));
    HWND progress = FindDescendant(FWindow, PROGRESS_CLASSA);
    EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0),
              SendMessageA(progress, PBM_GETRANGE, FALSE, 0));
    EXPECT_TRUE(HoldsLargeFile(program, kProgram));
    EXPECT_EQ(FileBytes(licence), PayloadFile("License.txt").Data);
    Press("Cancel");
    question = WaitForDialog("Confirm");
    ASSERT_NE(question, nullptr);
    Click(FindChild(question, "Button", "&Abort"));
    EXPECT_EQ(FSetup->WaitForExit(), 0u);

    // Abort, as soon as asked: the program is completed, nothing else is started, and the
    // process ends only then, cleanly.
    CleanInstallation();
    Clean();
    question = InstallAndCancel();
    ASSERT_NE(question, nullptr);
    HWND abort = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (abort = FindChild(question, "Button", "&Abort")); }));
    Click(abort);
    const bool underWay = !IsComplete(program, kProgram);
    EXPECT_EQ(FSetup->WaitForExit(120s), 0u);
    EXPECT_TRUE(IsComplete(program, kProgram)) << "written whole before the end";
    EXPECT_TRUE(HoldsLargeFile(program, kProgram));
    EXPECT_FALSE(FileExists(licence));
    EXPECT_FALSE(FileExists(ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\Public\\Basic.asn"));
    RecordProperty("AbortWhileTheProgramWasWritten", underWay ? "yes" : "no");
}

// The setup of a product of a gibibyte starts, its payload mapped from the file, and the wizard
// shows the space that the whole product needs.
TEST_F(LargeProduct, SetupOfAGibibyteStarts) {
    const TLargeFile program = {"cwp.exe", 1u << 30, 0xD1B54A32D192ED03, kProgram.Date};
    ASSERT_NO_FATAL_FAILURE(WriteSetup({program}));
    FSetup = std::make_unique<TProcess>(FExe, "");
    FWindow = FSetup->WaitForWizard(120s);
    ASSERT_NE(FWindow, nullptr) << WindowCaptions();
    NextUntil("Select Components");
    const int32_t cluster = RootClusterSize("C:\\");
    int64_t required = RoundToClusters(int64_t{program.Size}, cluster);
    for (const char* name : {"License.txt", "Basic.asn"})
        required += RoundToClusters(int64_t(PayloadFile(name).Data.size()), cluster);
    EXPECT_TRUE(Contains(StaticTexts(FWindow), FormatSize(required))) << FormatSize(required);
    Press("Cancel");
    HWND question = WaitForDialog("Confirm");
    ASSERT_NE(question, nullptr);
    Click(FindChild(question, "Button", "&Abort"));
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
}

} // namespace
