// A product of a few hundred MB, packed by the payload builder into a copy of setup.exe: the quit
// question holds the extraction while it is open, No lets it go on, Abort stops it after the
// file under way, which is written whole before the program ends.
#include "Installation.h"
#include "utils/Dates.h"

#include <shlobj.h>

#include <commctrl.h>

#include <cstring>

namespace {

// The large file of the test product. Each 4 KB holds 1 KB of pseudo-random bytes and three
// copies of it: the payload comes to about a quarter of the product, which the setup's first
// guess of the inflated size (five times the payload) holds without growing its block.
struct TLargeFile {
    const char* Name;
    size_t Size;
    uint64_t Seed;
    TDateTimeParts Date;
};

// The program is the large file that the extraction writes first: a Cancel pressed with Next
// falls into it whatever the scheduler does.
const TLargeFile kProgram = {"cwp.exe", 256u << 20, 0x9E3779B97F4A7C15, {2012, 2, 26, 13, 10, 44}};
constexpr size_t kBlockSize = 4u << 20;

class TLargeData {
public:
    explicit TLargeData(uint64_t seed) : FState(seed) {}
    // The next block of the file; its size is a multiple of 4 KB.
    void Next(std::string& block) {
        for (size_t at = 0; at < block.size(); at += 4096) {
            for (size_t i = 0; i < 1024; i += sizeof FState) {
                FState ^= FState << 13;
                FState ^= FState >> 7;
                FState ^= FState << 17;
                std::memcpy(&block[at + i], &FState, sizeof FState);
            }
            for (size_t copy = 1; copy < 4; ++copy)
                std::memcpy(&block[at + copy * 1024], &block[at], 1024);
        }
    }

private:
    uint64_t FState;
};

bool WriteLargeFile(const std::string& path, const TLargeFile& file) {
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    TLargeData data(file.Seed);
    std::string block(kBlockSize, '\0');
    bool written = true;
    for (size_t done = 0; written && done < file.Size; done += block.size()) {
        data.Next(block);
        DWORD n = 0;
        written = WriteFile(out, block.data(), static_cast<DWORD>(block.size()), &n, nullptr) &&
                  n == block.size();
    }
    CloseHandle(out);
    return written;
}

uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// The file has the large file's size and bytes.
bool HoldsLargeFile(const std::string& path, const TLargeFile& file) {
    if (FileSize(path) != file.Size)
        return false;
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    TLargeData data(file.Seed);
    std::string expected(kBlockSize, '\0'), read(kBlockSize, '\0');
    bool same = true;
    for (size_t done = 0; same && done < file.Size; done += kBlockSize) {
        data.Next(expected);
        DWORD n = 0;
        same = ReadFile(in, read.data(), kBlockSize, &n, nullptr) && n == kBlockSize &&
               read == expected;
    }
    CloseHandle(in);
    return same;
}

// Written whole: all its bytes there and its date set, which comes last.
bool IsComplete(const std::string& path, const TLargeFile& file) {
    return FileSize(path) == file.Size && FileDate(path) == DosResolution(EncodeOleDate(file.Date));
}

std::string ManifestDate(const TDateTimeParts& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day,
                  d.Hour, d.Minute, d.Second);
    return text;
}

class LargeProduct : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildSetup());
    }
    void TearDown() override {
        Installation::TearDown();
        DeleteFileA(FExe.c_str());
    }

    // The product (the large program, the sample's licence and sound scheme) packed by the
    // payload builder into a copy of setup.exe. Only the copy stays.
    void BuildSetup() {
        const std::string folder = BuildPath("tests\\e2e\\large-product");
        const std::string product = folder + "\\product";
        TCleanup remove([&] { DeleteAll(folder); });
        ASSERT_EQ(SHCreateDirectoryExA(nullptr, product.c_str(), nullptr), ERROR_SUCCESS);
        ASSERT_TRUE(WriteLargeFile(product + "\\" + kProgram.Name, kProgram));
        std::string manifest =
            std::string(kProgram.Name) + "\t\t" + ManifestDate(kProgram.Date) + "\n";
        for (const char* name : {"License.txt", "Basic.asn"}) {
            PlantFile(product + "\\" + name, PayloadFile(name).Data);
            TDateTimeParts date;
            DecodeOleDate(PayloadFile(name).Date, date);
            manifest += std::string(name) + "\t\t" + ManifestDate(date) + "\n";
        }
        PlantFile(folder + "\\manifest.txt", manifest);
        ASSERT_EQ(RunUnixCommand("'" CORVELLA_PAYLOAD_BUILDER "' build '" +
                                 UnixPath(folder + "\\manifest.txt") + "' '" + UnixPath(product) +
                                 "' '" + UnixPath(folder + "\\files.bin") + "'"),
                  0);
        FExe = SetupWithPayload("setup-large", FileBytes(folder + "\\files.bin"));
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

} // namespace
