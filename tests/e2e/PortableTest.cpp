// A portable installation: the destination on a removable drive (the drives fixture's T:, a
// Wine "floppy") holds every file, spares the user's own files there, and nothing is written
// anywhere else.
#include "Installation.h"
#include "utils/Dates.h"

#include <shlobj.h>

#include <algorithm>
#include <iterator>

namespace {

const char kDest[] = "T:\\Corvella";

const char* const kSpellchecker[] = {"English (American).asc",
                                     "English (American).cache",
                                     "English (British).asc",
                                     "english.zlx",
                                     "us.zlx",
                                     "uk.zlx",
                                     "userdicen.tlx"};

// Where each entry lands on a portable destination, as (entry name, target) pairs: everything
// in the destination, the spellchecker in its own folder there.
std::vector<std::pair<std::string, std::string>> PortableTargets() {
    const std::string dest = std::string(kDest) + "\\";
    std::vector<std::pair<std::string, std::string>> targets = {
        {"English (American).cache", dest + "Spellcheck\\English (British).cache"}};
    for (const TPayloadFile& file : PayloadFiles()) {
        bool spellchecker = std::find(std::begin(kSpellchecker), std::end(kSpellchecker),
                                      file.Name) != std::end(kSpellchecker);
        targets.push_back({file.Name, dest + (spellchecker ? "Spellcheck\\" : "") + file.Name});
    }
    return targets;
}

// The last-write time that the setup gives a file of this date, in UTC.
FILETIME WriteTimeOf(double date) {
    uint16_t dosDate, dosTime;
    FILETIME local = {}, utc = {};
    OleDateToDosDateTime(date, dosDate, dosTime);
    DosDateTimeToFileTime(dosDate, dosTime, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

FILETIME Later(FILETIME time, int64_t hundredNanoseconds) {
    ULARGE_INTEGER t = {{time.dwLowDateTime, time.dwHighDateTime}};
    t.QuadPart += static_cast<uint64_t>(hundredNanoseconds);
    return {t.LowPart, t.HighPart};
}

bool SetWriteTime(const std::string& path, const FILETIME& time) {
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool set = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return set;
}

uint64_t WriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return ULARGE_INTEGER{{data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime}}
        .QuadPart;
}

// Named for the drives fixture, which gives the prefix its removable drive T:.
class PortableInstallation : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        DeleteAll(kDest);
    }
    void TearDown() override {
        Installation::TearDown();
        DeleteAll(kDest);
    }
};

TEST_F(PortableInstallation, FillsTheDestinationAloneAndSparesTheFilesThere) {
    const std::string dest = kDest;
    // A copy of the program as it came, a second and a half past its entry's date, which is
    // the same at the resolution of the payload's dates; a licence of the day before; the
    // user's dictionary and one of the templates with the user's own words.
    const std::string program = dest + "\\cwp.exe";
    const std::string licence = dest + "\\License.txt";
    const std::string dictionary = dest + "\\Spellcheck\\userdicen.tlx";
    const std::string letter = dest + "\\Templates\\Letters\\Letter 1.rtf";
    PlantFile(program, PayloadFile("cwp.exe").Data);
    ASSERT_TRUE(SetWriteTime(program, Later(WriteTimeOf(PayloadFile("cwp.exe").Date), 15000000)));
    const uint64_t programTime = WriteTime(program);
    PlantFile(licence, PayloadFile("License.txt").Data);
    ASSERT_TRUE(
        SetWriteTime(licence, Later(WriteTimeOf(PayloadFile("License.txt").Date), -864000000000)));
    PlantFile(dictionary, "corvellaism\r\nzelkova\r\n");
    PlantFile(letter, "{\\rtf1 Dear reader, my own letter.}");

    Start();
    NextUntil("Choose Destination Folder");
    SetText(FindChild(FWindow, "Edit"), dest);
    ASSERT_TRUE(NextTo("Select Components"));
    ASSERT_TRUE(NextTo("Ready to Install"));
    EXPECT_EQ(Button("Install for &anyone who uses this computer"), nullptr);
    InstallFromReadyPage("Installation Complete");
    Screenshot(FWindow, "page7-portable");

    EXPECT_EQ(WriteTime(program), programTime) << "the unchanged program is not written again";
    EXPECT_EQ(FileDate(licence), DosResolution(PayloadFile("License.txt").Date)) << "rewritten";
    EXPECT_EQ(FileBytes(dictionary), "corvellaism\r\nzelkova\r\n");
    EXPECT_EQ(FileBytes(letter), "{\\rtf1 Dear reader, my own letter.}");
    auto targets = PortableTargets();
    EXPECT_EQ(targets.size(), 273u);
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(FileExists(target));
        if (target != dictionary && target != letter) {
            EXPECT_EQ(FileBytes(target), PayloadFile(name).Data);
            EXPECT_EQ(FileDate(target), DosResolution(PayloadFile(name).Date));
        }
    }
    // No time stamp, no data folder elsewhere.
    EXPECT_FALSE(FileExists(dest + "\\install_stamp"));
    EXPECT_FALSE(IsFolder(dest + "\\Hidden"));
    EXPECT_FALSE(IsFolder(ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella"));
    EXPECT_FALSE(IsFolder(ShellFolder(CSIDL_PERSONAL) + "\\Corvella"));

    // Finished without starting the program from the drive.
    HWND launch = FindChild(FWindow, "Button", "&Launch Corvella Word Processor");
    ASSERT_NE(launch, nullptr);
    Click(launch);
    ASSERT_TRUE(WaitFor([&] { return !IsChecked(launch); }));
    Press("&Finish");
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
}

} // namespace
