#include "LargeProduct.h"

#include "Installation.h"

#include <shlobj.h>

#include <cstring>

namespace {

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

std::string ManifestDate(const TDateTimeParts& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day,
                  d.Hour, d.Minute, d.Second);
    return text;
}

std::string Quoted(const std::string& windowsPath) {
    return "'" + UnixPath(windowsPath) + "'";
}

} // namespace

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

bool IsComplete(const std::string& path, const TLargeFile& file) {
    return FileSize(path) == file.Size && FileDate(path) == DosResolution(EncodeOleDate(file.Date));
}

std::string WriteLargeSetup(const std::string& name, const std::vector<TLargeFile>& files) {
    const std::string folder = BuildPath("tests\\e2e\\" + name);
    const std::string product = folder + "\\product";
    const std::string exe = folder + ".exe";
    TCleanup remove([&] { DeleteAll(folder); });
    if (SHCreateDirectoryExA(nullptr, product.c_str(), nullptr) != ERROR_SUCCESS)
        return "";
    std::string manifest;
    for (const TLargeFile& file : files) {
        if (!WriteLargeFile(product + "\\" + file.Name, file))
            return "";
        manifest += std::string(file.Name) + "\t\t" + ManifestDate(file.Date) + "\n";
    }
    for (const char* sample : {"License.txt", "Basic.asn"}) {
        PlantFile(product + "\\" + sample, PayloadFile(sample).Data);
        TDateTimeParts date;
        DecodeOleDate(PayloadFile(sample).Date, date);
        manifest += std::string(sample) + "\t\t" + ManifestDate(date) + "\n";
    }
    PlantFile(folder + "\\manifest.txt", manifest);
    int built =
        RunUnixCommand("'" CORVELLA_PAYLOAD_BUILDER "' setup --stub '" CORVELLA_SETUP_STUB "' " +
                           Quoted(folder + "\\manifest.txt") + " " + Quoted(product) + " " +
                           Quoted(exe) + " > /dev/null",
                       5min);
    return built == 0 ? exe : "";
}
