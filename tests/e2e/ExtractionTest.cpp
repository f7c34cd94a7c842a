// Files that cannot be written while the extraction thread runs: read-only, held open by another
// program, or short for want of disk space. Each puts Abort, Retry and Ignore to the user through
// the wizard, and the installation follows the answer.
#include "Installation.h"

#include <shlobj.h>

#include <commctrl.h>

namespace {

const char kAssociationTitle[] = "Associate With Document Types";

// Wine keeps the read-only attribute in the Unix permissions, which do not hold the tests' root
// user back; the file is made immutable as well, which nobody may write, as Windows enforces the
// attribute.
bool MakeReadOnly(const std::string& path) {
    return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY) &&
           RunUnixCommand("chattr +i '" + UnixPath(path) + "'") == 0;
}

bool ClearReadOnly(const std::string& path) {
    return RunUnixCommand("chattr -i '" + UnixPath(path) + "'") == 0 &&
           SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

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

TEST_F(Extraction, ReadOnlyTargetsAreIgnoredOrRetriedAndTheRestIsInstalled) {
    const std::string dest = ProgramFolder();
    const std::string licence = dest + "\\License.txt";
    const std::string hyphenation = dest + "\\Hyphenation.dat";
    PlantFile(licence, "an older licence");
    PlantFile(hyphenation, "an older hyphenation module");
    TCleanup writable([&] {
        ClearReadOnly(licence);
        ClearReadOnly(hyphenation);
    });
    ASSERT_TRUE(MakeReadOnly(licence));
    ASSERT_TRUE(MakeReadOnly(hyphenation));
    Start();
    NextUntil("Ready to Install");
    EXPECT_NE(Button("Install for &anyone who uses this computer"), nullptr) << "not portable";
    Press("&Next >");

    HWND question = QuestionAbout(licence);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WaitUntilPainted(question));
    Screenshot(question, "extraction-cannot-create");
    Answer(question, "&Ignore");
    question = QuestionAbout(hyphenation);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(ClearReadOnly(hyphenation));
    Answer(question, "&Retry");
    ASSERT_TRUE(OnAssociationPage());

    HWND progress = FindDescendant(FWindow, PROGRESS_CLASSA);
    EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0),
              SendMessageA(progress, PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(FileBytes(licence), "an older licence") << "the ignored file is left as it was";
    for (const auto& [name, target] : PlannedTargets(dest)) {
        if (target == licence)
            continue;
        SCOPED_TRACE(target);
        EXPECT_EQ(FileBytes(target), PayloadFile(name).Data);
        EXPECT_EQ(FileDate(target), DosResolution(PayloadFile(name).Date));
    }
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

TEST_F(Extraction, FileHeldOpenByAnotherProgramIsRetriedUntilItLetsGo) {
    const std::string dest = ProgramFolder();
    const std::string hyphenation = dest + "\\Hyphenation.dat";
    ASSERT_TRUE(SHCreateDirectoryExA(nullptr, dest.c_str(), nullptr) == ERROR_SUCCESS);
    const char releaseEvent[] = "CorvellaTestReleaseHeldFile";
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, releaseEvent);
    ASSERT_NE(release, nullptr);
    TCleanup closeEvent([&] {
        SetEvent(release);
        CloseHandle(release);
    });
    TProcess holder(BuildPath("tests\\e2e\\holder.exe"), "\"" + hyphenation + "\" " + releaseEvent);
    ASSERT_TRUE(WaitFor([&] { return IsHeld(hyphenation); }));
    Start();
    NextUntil("Ready to Install");
    Press("&Next >");

    HWND question = QuestionAbout(hyphenation);
    ASSERT_NE(question, nullptr);
    Answer(question, "&Retry");
    question = QuestionAbout(hyphenation);
    ASSERT_NE(question, nullptr) << "asked again while the file is still held";
    ASSERT_TRUE(SetEvent(release));
    ASSERT_EQ(holder.WaitForExit(), 0u);
    Answer(question, "&Retry");
    ASSERT_TRUE(OnAssociationPage());
    EXPECT_EQ(FileBytes(hyphenation), PayloadFile("Hyphenation.dat").Data);
    EXPECT_EQ(FileDate(hyphenation), DosResolution(PayloadFile("Hyphenation.dat").Date));
}

// The destination is a small volume of its own whose space other files take once the
// component page has let the installation go on: the hyphenation module is only partly
// written.
TEST_F(Extraction, FullDiskReportsTheShortWriteAndKeepsWhatWasWritten) {
    const std::string folder = UnixPath(BuildPath("tests\\e2e\\full-drive"));
    TCleanup remove([&] {
        FSetup.reset();
        UnplugDrive('r');
        RunUnixCommand("umount '" + folder + "'; rmdir '" + folder + "'");
    });
    ASSERT_EQ(RunUnixCommand("mkdir -p '" + folder + "' && mount -t tmpfs -o size=8m tmpfs '" +
                             folder + "'"),
              0);
    ASSERT_TRUE(PlugDrive('r', folder));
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
    ASSERT_LT(room - InPages(PayloadFile("cwp.exe").Data.size()), module.Data.size() / 2);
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
