// Files that cannot be written while the extraction thread runs: read-only, held open by another
// program, or short for want of disk space. Each puts Abort, Retry and Ignore to the user through
// the wizard, and the installation follows the answer.
#include "Installation.h"

#include <shlobj.h>

#include <commctrl.h>

#include <algorithm>

namespace {

const char kAssociationTitle[] = "Associate With Document Types";

// Another program has the file open and shares nothing.
bool IsHeld(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Bytes a file of this size takes on a volume of 4 KB pages.
int64_t InPages(size_t size) {
    return (static_cast<int64_t>(size) + 4095) / 4096 * 4096;
}

// What the progress stands at once the first k files of a full installation are dealt with,
// for every k, in the order the extraction thread writes them.
std::vector<LRESULT> ProgressSteps() {
    std::vector<std::string> order = {"cwp.exe",
                                      "License.txt",
                                      "English (American).asc",
                                      "English (American).cache",
                                      "English (British).asc",
                                      "English (American).cache",
                                      "english.zlx",
                                      "us.zlx",
                                      "uk.zlx",
                                      "userdicen.tlx",
                                      "Hyphenation.dat"};
    for (const char* folder : {"Templates\\", "Clip Library\\"})
        for (const TPayloadFile& file : PayloadFiles())
            if (file.Name.rfind(folder, 0) == 0)
                order.push_back(file.Name);
    order.push_back("Basic.asn");
    std::vector<LRESULT> steps = {0};
    for (const std::string& name : order)
        steps.push_back(steps.back() + static_cast<LRESULT>(PayloadFile(name).Data.size()));
    return steps;
}

class Extraction : public Installation {
protected:
    // The question about a file that cannot be written, once it shows; nullptr when none comes
    // or when it speaks of another file.
    HWND QuestionAbout(const std::string& target) {
        HWND question = WaitForDialog("Error");
        if (question && !Contains(StaticTexts(question), CannotCreateText(target))) {
            std::string texts;
            for (const std::string& text : StaticTexts(question))
                texts += "\n" + text;
            ADD_FAILURE() << "the question is not about " << target << ":" << texts;
            return nullptr;
        }
        return question;
    }
    bool OnAssociationPage() const {
        return WaitFor([&] { return Contains(StaticTexts(FWindow), kAssociationTitle); }, 60s);
    }
};

// The licence, among the first files, is ignored; the sound scheme, the last, is retried once
// writable. Its question comes after most of the extraction.
TEST_F(Extraction, ReadOnlyTargetsAreIgnoredOrRetriedAndTheRestIsInstalled) {
    const std::string dest = ProgramFolder();
    const std::string licence = dest + "\\License.txt";
    const std::string scheme = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\Public\\Basic.asn";
    PlantFile(licence, "an older licence");
    PlantFile(scheme, "an older sound scheme");
    TCleanup writable([&] {
        ClearReadOnly(licence);
        ClearReadOnly(scheme);
    });
    ASSERT_TRUE(MakeReadOnly(licence));
    ASSERT_TRUE(MakeReadOnly(scheme));
    Start();
    NextUntil("Ready to Install");
    EXPECT_NE(Button("Install for &anyone who uses this computer"), nullptr) << "not portable";
    Press("&Next >");

    HWND question = QuestionAbout(licence);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WaitUntilPainted(question));
    Screenshot(question, "extraction-cannot-create");
    Answer(question, "&Ignore");
    question = QuestionAbout(scheme);
    ASSERT_NE(question, nullptr);
    // The bar stands where the timer last saw the extraction run (the templates and the clip
    // library came between the questions, usually over some ticks; on a fast machine perhaps
    // none, and the bar still stands at 0): at the files dealt with, the ignored licence among
    // them, a sum of the plan's first files.
    HWND progress = FindDescendant(FWindow, PROGRESS_CLASSA);
    const std::vector<LRESULT> steps = ProgressSteps();
    const LRESULT position = SendMessageA(progress, PBM_GETPOS, 0, 0);
    EXPECT_TRUE(std::binary_search(steps.begin(), steps.end(), position)) << position;
    ASSERT_TRUE(ClearReadOnly(scheme));
    Answer(question, "&Retry");
    ASSERT_TRUE(OnAssociationPage());

    EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0), steps.back()) << "the bar ends full";
    EXPECT_EQ(SendMessageA(progress, PBM_GETRANGE, FALSE, 0), steps.back());
    EXPECT_EQ(FileBytes(licence), "an older licence") << "the ignored file is left as it was";
    ExpectEveryPlannedFile(dest, licence);
}

TEST_F(Extraction, AbortEndsTheWizardWithoutAQuestionAndWritesNoFurtherFile) {
    const std::string dest = ProgramFolder();
    const std::string licence = dest + "\\License.txt";
    PlantFile(licence, "an older licence");
    TCleanup writable([&] { ClearReadOnly(licence); });
    ASSERT_TRUE(MakeReadOnly(licence));
    Start();
    NextUntil("Ready to Install");
    Press("&Next >");

    HWND question = QuestionAbout(licence);
    ASSERT_NE(question, nullptr);
    Answer(question, "&Abort");
    // A quit question would keep the program open.
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
    EXPECT_EQ(FileBytes(licence), "an older licence");
    EXPECT_EQ(FileBytes(dest + "\\cwp.exe"), PayloadFile("cwp.exe").Data) << "written before";
    for (const auto& [name, target] : PlannedTargets(dest)) {
        if (name != "cwp.exe" && target != licence) {
            EXPECT_FALSE(FileExists(target)) << target;
        }
    }
}

// The file held lies half-way through the clip library: the installing page shows how far the
// extraction came while the question waits.
TEST_F(Extraction, FileHeldOpenByAnotherProgramIsRetriedUntilItLetsGo) {
    std::vector<std::string> library;
    for (const TPayloadFile& file : PayloadFiles())
        if (file.Name.rfind("Clip Library\\", 0) == 0)
            library.push_back(file.Name);
    const std::string name = library.at(library.size() / 2);
    const std::string held = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\Public\\" + name;
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, held.substr(0, held.rfind('\\')).c_str(), nullptr),
              ERROR_SUCCESS);
    const char releaseEvent[] = "CorvellaTestReleaseHeldFile";
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, releaseEvent);
    ASSERT_NE(release, nullptr);
    TCleanup closeEvent([&] {
        SetEvent(release);
        CloseHandle(release);
    });
    TProcess holder(BuildPath("tests\\e2e\\holder.exe"), "\"" + held + "\" " + releaseEvent);
    ASSERT_TRUE(WaitFor([&] { return IsHeld(held); }));
    Start();
    NextUntil("Ready to Install");
    Press("&Next >");

    HWND question = QuestionAbout(held);
    ASSERT_NE(question, nullptr);
    // The question goes below the wizard for the picture of the page.
    RECT wizard;
    GetWindowRect(FWindow, &wizard);
    SetWindowPos(question, nullptr, wizard.left, wizard.bottom + 4, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Screenshot(FWindow, "page5-installing-midway");
    Answer(question, "&Retry");
    question = QuestionAbout(held);
    ASSERT_NE(question, nullptr) << "asked again while the file is still held";
    ASSERT_TRUE(SetEvent(release));
    ASSERT_EQ(holder.WaitForExit(), 0u);
    Answer(question, "&Retry");
    ASSERT_TRUE(OnAssociationPage());
    EXPECT_EQ(FileBytes(held), PayloadFile(name).Data);
    EXPECT_EQ(FileDate(held), DosResolution(PayloadFile(name).Date));
}

// The destination is a small volume of its own whose space other files take once the
// component page has let the installation go on: the hyphenation module is only partly
// written.
TEST_F(Extraction, FullDiskReportsTheShortWriteAndKeepsWhatWasWritten) {
    MountSmallDrive('r', 8);
    const std::string dest = "R:\\Corvella";
    Start();
    NextUntil("Choose Destination Folder");
    SetText(FindChild(FWindow, "Edit"), dest);
    ASSERT_TRUE(NextTo("Select Components"));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(Button("&Next >")) != FALSE; }))
        << "the whole product fits on the component page";
    ASSERT_TRUE(NextTo("Ready to Install"));

    // Room for the program, its licence and less than half of the hyphenation module.
    const TPayloadFile& module = PayloadFile("Hyphenation.dat");
    const int64_t room = InPages(PayloadFile("cwp.exe").Data.size()) +
                         InPages(PayloadFile("License.txt").Data.size()) + 50 * 4096;
    const std::string ballast = "R:\\ballast.bin";
    PlantFile(ballast, std::string(static_cast<size_t>(FreeBytes("R:\\") - room), 'x'));
    ASSERT_EQ(FreeBytes("R:\\"), room);
    Press("&Next >");

    const std::string hyphenation = dest + "\\Hyphenation.dat";
    HWND question = QuestionAbout(hyphenation);
    ASSERT_NE(question, nullptr) << "the short write is reported";
    Answer(question, "&Retry");
    question = QuestionAbout(hyphenation);
    ASSERT_NE(question, nullptr) << "and again while the disk is full";
    EXPECT_FALSE(Contains(StaticTexts(FWindow), kAssociationTitle));
    // Space for the install log; the installation is given up all the same.
    ASSERT_TRUE(DeleteFileA(ballast.c_str()));
    Answer(question, "&Abort");
    EXPECT_EQ(FSetup->WaitForExit(), 0u);

    for (const char* name : {"cwp.exe", "License.txt"})
        EXPECT_EQ(FileBytes(dest + "\\" + name), PayloadFile(name).Data) << name;
    std::string part = FileBytes(hyphenation);
    EXPECT_GT(part.size(), 0u);
    EXPECT_LT(part.size(), module.Data.size());
    EXPECT_EQ(part, module.Data.substr(0, part.size())) << "what was written stays";
    std::string log = FileBytes(dest + "\\Install.log");
    EXPECT_NE(log.find("File Copy: " + dest + "\\License.txt\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("File Copy: " + hyphenation), std::string::npos) << log;
}

} // namespace
