/*
 * Writes and checks the large pseudo-random files of the e2e tests and builds setups from them,
 * always in 4 MB blocks so that no file is held whole in memory. TLargeData regenerates a file's
 * bytes from its seed, so WriteLargeFile and HoldsLargeFile each build their own generator and see
 * the same stream. TDigest hashes the blocks as they are written, and FileDigest hashes a file
 * read back from disk. WriteLargeSetup writes the files and two sample files into a temporary
 * product folder, adds a manifest of names and dates, and runs the payload builder on it.
 * TImageFile walks a built setup's resource directory to find the payload, so that DamagePayload
 * can flip one of its bits in place.
 */
#include "LargeProduct.h"

#include "Installation.h"

#include <shlobj.h>
#include <wincrypt.h>

#include <cstring>

namespace {

// Blocks of 4 MB (4 << 20 bytes). The writer and the checker both step by this size, so a
// TLargeFile's Size is expected to be a whole number of blocks: WriteLargeFile always writes whole
// blocks, and HoldsLargeFile needs each read to fill one.
constexpr size_t kBlockSize = 4u << 20;

// Generates a large file's bytes from its seed, one block per call. The state carries over from
// one call to the next, so two generators made from the same TLargeFile produce the same stream.
class TLargeData {
public:
    // A compressible file gets 1024 random bytes in each 4 KB page; an incompressible one gets all
    // 4096.
    explicit TLargeData(const TLargeFile& file)
        : FState(file.Seed), FRandom(file.Incompressible ? 4096 : 1024) {}
    // The next block of the file; its size is a multiple of 4 KB.
    void Next(std::string& block) {
        // Works page by page. The block's size must be a multiple of 4096, or the writes for the
        // last page run past its end.
        for (size_t at = 0; at < block.size(); at += 4096) {
            // Fills the first FRandom bytes of the page 8 at a time, with one xorshift step of the
            // 64-bit state per 8 bytes: 1024 bytes take 128 steps.
            for (size_t i = 0; i < FRandom; i += sizeof FState) {
                FState ^= FState << 13;
                FState ^= FState >> 7;
                FState ^= FState << 17;
                std::memcpy(&block[at + i], &FState, sizeof FState);
            }
            // Repeats the random bytes across the rest of the page. With FRandom 1024 they are
            // copied to offsets 1024, 2048 and 3072; with 4096 the loop does not run.
            for (size_t copy = FRandom; copy < 4096; copy += FRandom)
                std::memcpy(&block[at + copy], &block[at], FRandom);
        }
    }

private:
    uint64_t FState;
    size_t FRandom; // pseudo-random bytes in each 4 KB
};

// SHA-1 through the system's cryptographic provider.
class TDigest {
public:
    // Acquires a verify-only context, which needs no key container, and then a SHA-1 hash. When
    // either call fails its handle stays 0; Add then returns false and Hex returns empty.
    TDigest() {
        if (CryptAcquireContextA(&FProvider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            CryptCreateHash(FProvider, CALG_SHA1, 0, 0, &FHash);
    }
    TDigest(const TDigest&) = delete;
    TDigest& operator=(const TDigest&) = delete;
    ~TDigest() {
        if (FHash)
            CryptDestroyHash(FHash);
        if (FProvider)
            CryptReleaseContext(FProvider, 0);
    }
    // Feeds more bytes to the hash. Returns false when there is no hash or when the provider
    // refuses the bytes.
    bool Add(const std::string& bytes) {
        return FHash && CryptHashData(FHash, reinterpret_cast<const BYTE*>(bytes.data()),
                                      DWORD(bytes.size()), 0);
    }
    // The digest in hex; empty when it could not be computed.
    std::string Hex() const {
        // SHA-1 yields 20 bytes, so the hex string has 40 characters, two per byte with the high
        // nibble first.
        BYTE value[20];
        DWORD size = sizeof value;
        // Reading HP_HASHVAL finishes a CryptoAPI hash, so Hex must be called after the last Add.
        if (!FHash || !CryptGetHashParam(FHash, HP_HASHVAL, value, &size, 0))
            return "";
        std::string hex;
        for (DWORD i = 0; i < size; ++i)
            hex += "0123456789abcdef"[value[i] >> 4], hex += "0123456789abcdef"[value[i] & 15];
        return hex;
    }

private:
    HCRYPTPROV FProvider = 0;
    HCRYPTHASH FHash = 0;
};

// Formats the date as "YYYY-MM-DD hh:mm:ss" with zero padding, which is the date form used in a
// manifest line.
std::string ManifestDate(const TDateTimeParts& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day,
                  d.Hour, d.Minute, d.Second);
    return text;
}

// Wraps the Unix form of a Windows path in single quotes for the shell command in WriteLargeSetup.
std::string Quoted(const std::string& windowsPath) {
    return "'" + UnixPath(windowsPath) + "'";
}

} // namespace

// Creates or truncates the file and shares it with no one; returns empty when the file cannot be
// opened.
std::string WriteLargeFile(const std::string& path, const TLargeFile& file) {
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return "";
    TLargeData data(file);
    TDigest digest;
    std::string block(kBlockSize, '\0');
    bool written = true;
    // Each pass writes and hashes one whole block. The loop stops at the first short write or
    // failed hash, and the digest is returned only when every block went through.
    for (size_t done = 0; written && done < file.Size; done += block.size()) {
        data.Next(block);
        DWORD n = 0;
        written = WriteFile(out, block.data(), static_cast<DWORD>(block.size()), &n, nullptr) &&
                  n == block.size() && digest.Add(block);
    }
    CloseHandle(out);
    return written ? digest.Hex() : "";
}

// Hashes the file kBlockSize bytes at a time. substr limits a short last read to its n bytes, and
// a read of 0 bytes at the end of the file ends the loop.
std::string FileDigest(const std::string& path) {
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return "";
    TDigest digest;
    std::string block(kBlockSize, '\0');
    DWORD n = 0;
    bool read = true;
    while (read && ReadFile(in, block.data(), kBlockSize, &n, nullptr) && n > 0)
        read = digest.Add(block.substr(0, n));
    CloseHandle(in);
    return read ? digest.Hex() : "";
}

// Joins the high and low 32-bit halves of the size. A file that does not exist reads as 0 bytes.
uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

bool HoldsLargeFile(const std::string& path, const TLargeFile& file) {
    // The size is checked first, so a file that is too short or too long fails before any read.
    if (FileSize(path) != file.Size)
        return false;
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    // A fresh generator from the same seed regenerates the expected bytes block by block, so
    // neither the expected data nor the file's data is ever held whole.
    TLargeData data(file);
    std::string expected(kBlockSize, '\0'), read(kBlockSize, '\0');
    bool same = true;
    for (size_t done = 0; same && done < file.Size; done += kBlockSize) {
        data.Next(expected);
        DWORD n = 0;
        // Each read must fill a whole block and equal the regenerated one; the first difference
        // ends the loop.
        same = ReadFile(in, read.data(), kBlockSize, &n, nullptr) && n == kBlockSize &&
               read == expected;
    }
    CloseHandle(in);
    return same;
}

bool IsComplete(const std::string& path, const TLargeFile& file) {
    // The size test comes first and short-circuits. The expected date goes through EncodeOleDate
    // and DosResolution before it is compared with the value from FileDate.
    return FileSize(path) == file.Size && FileDate(path) == DosResolution(EncodeOleDate(file.Date));
}

std::string WriteLargeSetup(const std::string& name, const std::vector<TLargeFile>& files,
                            std::vector<std::string>* digests) {
    // The product goes into a folder of the build named after the setup, with the manifest beside
    // it and the setup written next to the folder as name.exe.
    const std::string folder = BuildPath("tests\\e2e\\" + name);
    const std::string product = folder + "\\product";
    const std::string exe = folder + ".exe";
    // Removes the whole folder on every return, whether the build failed or not, so that only the
    // setup is left.
    TCleanup remove([&] { DeleteAll(folder); });
    if (SHCreateDirectoryExA(nullptr, product.c_str(), nullptr) != ERROR_SUCCESS)
        return "";
    std::string manifest;
    // Writes one manifest line per file: its name, two tabs and its date. The large files come
    // first, in the order given.
    for (const TLargeFile& file : files) {
        const std::string digest = WriteLargeFile(product + "\\" + file.Name, file);
        if (digest.empty())
            return "";
        // Digests are pushed in the order of files, so digests[i] belongs to files[i].
        if (digests)
            digests->push_back(digest);
        manifest += std::string(file.Name) + "\t\t" + ManifestDate(file.Date) + "\n";
    }
    // The two sample files come from the shipped payload, and their dates are decoded from the OLE
    // form.
    for (const char* sample : {"License.txt", "Basic.asn"}) {
        PlantFile(product + "\\" + sample, PayloadFile(sample).Data);
        TDateTimeParts date;
        DecodeOleDate(PayloadFile(sample).Date, date);
        manifest += std::string(sample) + "\t\t" + ManifestDate(date) + "\n";
    }
    PlantFile(folder + "\\manifest.txt", manifest);
    // Runs the builder through the Unix shell with a five-minute limit and its output discarded.
    // Exit code 0 is the only success.
    int built =
        RunUnixCommand("'" CORVELLA_PAYLOAD_BUILDER "' setup --stub '" CORVELLA_SETUP_STUB "' " +
                           Quoted(folder + "\\manifest.txt") + " " + Quoted(product) + " " +
                           Quoted(exe) + " > /dev/null",
                       5min);
    return built == 0 ? exe : "";
}

namespace {

// Reads a setup a piece at a time: a large one does not fit in a 32-bit test's address space.
class TImageFile {
public:
    // Opens the file for reading and writing, shared with no one. A failed open leaves
    // INVALID_HANDLE_VALUE, so every Read returns empty and every Number returns 0.
    explicit TImageFile(const std::string& path)
        : FFile(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    TImageFile(const TImageFile&) = delete;
    TImageFile& operator=(const TImageFile&) = delete;
    ~TImageFile() {
        if (FFile != INVALID_HANDLE_VALUE)
            CloseHandle(FFile);
    }

    // The bytes at offset, or fewer where the file ends.
    std::string Read(int64_t offset, size_t count) const {
        std::string bytes(count, '\0');
        DWORD n = 0;
        // A failed seek or read counts as 0 bytes read.
        if (!Seek(offset) || !ReadFile(FFile, bytes.data(), DWORD(count), &n, nullptr))
            n = 0;
        bytes.resize(n);
        return bytes;
    }
    // Reads little-endian: the last byte is shifted in first, so the bytes 34 12 give 0x1234. A
    // read cut short at the end of the file leaves the upper bytes 0.
    uint32_t Number(int64_t offset, size_t width) const {
        const std::string bytes = Read(offset, width);
        uint32_t value = 0;
        for (size_t i = bytes.size(); i-- > 0;)
            value = value << 8 | uint8_t(bytes[i]);
        return value;
    }
    // Overwrites one byte in place.
    bool Write(int64_t offset, char byte) const {
        DWORD n = 0;
        return Seek(offset) && WriteFile(FFile, &byte, 1, &n, nullptr) && n == 1;
    }

    // The file offset and size of the "FILES" resource of type "FILES", by the resource
    // directory of the image; offset -1 when there is none.
    void FindPayload(int64_t& offset, uint32_t& size) const {
        offset = -1;
        // Follows the PE layout: the DOS header holds the offset of the PE header at 60, and the
        // section count and optional header size sit 6 and 20 bytes after the signature.
        const uint32_t pe = Number(60, 4);
        const uint32_t sections = Number(pe + 6, 2), headerSize = Number(pe + 20, 2);
        // The address of the resource table, which is the third data directory of a PE32 optional
        // header.
        const uint32_t resources = Number(pe + 24 + 96 + 2 * 8, 4); // a PE32 image
        int64_t fileOfAddress = 0; // file offset minus address in the resource section
        // Finds the section whose address range holds that address. For example, a section at
        // address 0x5000 with raw data at 0x3000 gives -0x2000, so address 0x5010 lies at file
        // offset 0x3010. With no such section the difference stays 0.
        for (uint32_t i = 0; i < sections; ++i) {
            const int64_t section = pe + 24 + headerSize + 40 * i;
            const uint32_t address = Number(section + 12, 4), raw = Number(section + 20, 4);
            if (resources >= address && resources - address < Number(section + 8, 4))
                fileOfAddress = int64_t(raw) - address;
        }
        const int64_t root = fileOfAddress + resources;
        // Looks up the type named "FILES" at the root, then the name "FILES" in that type's
        // subdirectory. The high bit of an entry's offset marks a subdirectory and is masked off.
        int64_t entry = Named(root, root, "FILES");
        entry = entry < 0 ? -1 : Named(root, root + (Number(entry + 4, 4) & 0x7FFFFFFF), "FILES");
        if (entry < 0)
            return;
        // The first language of the name, then its data entry.
        const int64_t languages = root + (Number(entry + 4, 4) & 0x7FFFFFFF);
        // The first entry of the language directory starts after the directory's 16-byte header;
        // the entry's second field is the data entry's offset from the root.
        const int64_t data = root + Number(languages + 16 + 4, 4);
        // The data entry holds an address, which is turned into a file offset, followed by the
        // size.
        offset = fileOfAddress + Number(data, 4);
        size = Number(data + 4, 4);
    }

private:
    // Moves FFile to an offset from the start of the file; returns false when the move fails.
    bool Seek(int64_t offset) const {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        return SetFilePointerEx(FFile, at, nullptr, FILE_BEGIN);
    }
    // The entry of a directory whose name is this ASCII name, or -1.
    int64_t Named(int64_t root, int64_t directory, const std::string& name) const {
        // Scans only the named entries. Their count is at offset 12, and they come before the ID
        // entries, 8 bytes each after the 16-byte header.
        const uint32_t named = Number(directory + 12, 2);
        for (uint32_t i = 0; i < named; ++i) {
            const int64_t entry = directory + 16 + 8 * i;
            // A name is a 16-bit length followed by 16-bit characters. Only the low byte of each
            // character is kept, which is enough to match an ASCII name.
            const int64_t text = root + (Number(entry, 4) & 0x7FFFFFFF);
            std::string found;
            for (uint32_t c = 0, length = Number(text, 2); c < length; ++c)
                found += char(Number(text + 2 + 2 * c, 2));
            if (found == name)
                return entry;
        }
        return -1;
    }

    HANDLE FFile;
};

} // namespace

// fromEnd counts back from the payload's end: with 100, the byte at offset + size - 100 is read
// and written back with bit 4 flipped (XOR 0x10). Returns false when no payload is found, when the
// distance is larger than the payload, or when the read or write fails.
bool DamagePayload(const std::string& exe, int64_t fromEnd) {
    const TImageFile file(exe);
    int64_t offset;
    uint32_t size = 0;
    file.FindPayload(offset, size);
    if (offset < 0 || fromEnd > size)
        return false;
    const std::string byte = file.Read(offset + size - fromEnd, 1);
    return byte.size() == 1 && file.Write(offset + size - fromEnd, char(byte[0] ^ 0x10));
}
