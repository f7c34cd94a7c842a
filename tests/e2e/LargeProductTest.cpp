// Large products, packed by the payload builder into setups of their own. One of a few hundred MB:
// the quit question holds the extraction while it is open, No lets it go on, Abort stops it
// after the file under way, which is written whole before the program ends. One of a gibibyte
// that does not compress: its preparation shows until the wizard appears, the bar moves while
// the large file is written, and the file arrives byte for byte; damaged, it ends with the
// last-resort message and nothing of the preparation left on the screen.
#include "LargeProduct.h"
#include "Installation.h"

#include <shlobj.h>

#include <commctrl.h>

#include <algorithm>

namespace {

// The program is the large file that the extraction writes first: a Cancel pressed with Next
// falls into it whatever the scheduler does.
const TLargeFile kProgram = {"cwp.exe", 256u << 20, 0x9E3779B97F4A7C15, {2012, 2, 26, 13, 10, 44}};
// The hyphenation module, so that the product has no program for the association command and
// the launch to start.
const TLargeFile kGibibyte = {
    "Hyphenation.dat", 1u << 30, 0x2545F4914F6CDD1D, {2013, 5, 17, 9, 30, 0}, true};
constexpr char kPreparing[] = "Preparing the Corvella Word Processor setup...";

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

    // The visible windows of the setup with its title: the preparation window, the wizard.
    std::vector<HWND> TitledWindows() const {
        std::vector<HWND> titled;
        for (HWND w : FSetup->Windows())
            if (WindowText(w) == kCaption)
                titled.push_back(w);
        return titled;
    }

    // Starts the setup and waits for its preparation window, which has a line of text and a bar
    // and no buttons; nullptr when it does not show.
    HWND StartAndWaitForPreparation() {
        FSetup = std::make_unique<TProcess>(FExe, "");
        HWND window = FSetup->WaitForWindow(kCaption, 60s);
        if (!window || !Contains(StaticTexts(window), kPreparing))
            return nullptr;
        EXPECT_NE(FindChild(window, PROGRESS_CLASSA), nullptr);
        EXPECT_EQ(FindChild(window, "Button"), nullptr);
        return window;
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

TEST_F(LargeProduct, AGibibyteShowsItsPreparationAndInstallsWithAMovingBar) {
    std::vector<std::string> digests;
    FExe = WriteLargeSetup("setup-gibibyte", {kGibibyte}, &digests);
    ASSERT_FALSE(FExe.empty());
    const std::string target = ProgramFolder() + "\\" + kGibibyte.Name;

    HWND preparation = StartAndWaitForPreparation();
    ASSERT_NE(preparation, nullptr) << WindowCaptions();
    Screenshot(preparation, "preparation", FindChild(preparation, "Static"));
    FWindow = FSetup->WaitForWizard(120s);
    ASSERT_NE(FWindow, nullptr) << WindowCaptions();
    EXPECT_EQ(TitledWindows(), std::vector<HWND>{FWindow}) << "the preparation window is gone";
    NextUntil("Ready to Install");
    Press("&Next >");
    // The bar, looked at while the large file is under way.
    HWND bar = FindDescendant(FWindow, PROGRESS_CLASSA);
    std::vector<LRESULT> positions;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!IsComplete(target, kGibibyte) && FileSize(target) > 0)
                positions.push_back(SendMessageA(bar, PBM_GETPOS, 0, 0));
            return Contains(StaticTexts(FWindow), "Associate With Document Types");
        },
        300s));
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    EXPECT_GE(std::count_if(positions.begin(), positions.end(), [](LRESULT p) { return p > 0; }), 2)
        << "the bar moves while the file is written";
    // With the defaults to the end.
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    Press("&Finish");
    EXPECT_EQ(FSetup->WaitForExit(60s), 0u);
    EXPECT_TRUE(IsComplete(target, kGibibyte));
    EXPECT_EQ(FileDigest(target), digests.at(0));
    EXPECT_EQ(FileBytes(ProgramFolder() + "\\License.txt"), PayloadFile("License.txt").Data);
    CleanInstallation();

    // A damaged byte near the end of the stream is found only when the preparation has inflated
    // nearly everything.
    ASSERT_TRUE(DamagePayload(FExe, 100));
    ASSERT_NE(StartAndWaitForPreparation(), nullptr);
    HWND box = FSetup->WaitForWindow("Error", 120s);
    ASSERT_NE(box, nullptr) << WindowCaptions();
    EXPECT_TRUE(Contains(StaticTexts(box), "Exception EZlibDataError"));
    EXPECT_TRUE(TitledWindows().empty()) << "no preparation window and no wizard";
    Click(FindChild(box, "Button", "OK"));
    EXPECT_EQ(FSetup->WaitForExit(), 1u);
}

// Unattended, the setup prepares the large payload without its preparation window, as it shows
// no other window; the destination on a drive that does not exist then ends the run.
TEST_F(LargeProduct, UnattendedPreparationShowsNoWindow) {
    // A gibibyte, whose preparation takes longer than half a second.
    ASSERT_NO_FATAL_FAILURE(
        WriteSetup({{"cwp.exe", size_t{1} << 30, 0x2545F4914F6CDD1D, {2012, 2, 26, 13, 10, 44}}}));
    ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    {
        // With the wizard the same preparation shows its window, when it takes long enough on
        // this machine: the first window of the setup then has no Next button.
        TProcess wizard(FExe, "", {}, TStartWait::Nothing);
        HWND first = nullptr;
        WaitFor([&] { return (first = wizard.WaitForWindow(kCaption, 0ms)) != nullptr; }, 60s);
        ASSERT_NE(first, nullptr);
        RecordProperty("PreparationWindowWithTheWizard",
                       FindChild(first, "Button", "&Next >") ? "not shown" : "shown");
    }
    TProcess setup(FExe, "/S \"-dQ:\\Corvella\" " + SetupLogOption(), {}, TStartWait::Nothing);
    TWindowWatch watch(setup);
    EXPECT_EQ(watch.Wait(), std::vector<std::string>());
    EXPECT_EQ(setup.WaitForExit(), 5u);
    std::vector<std::string> steps = SetupLogSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "Exit code 5");
}

} // namespace
