/*
 * Checks the payload archive, a run of entries each made of one name-length byte, the name, an
 * 8-byte date, a 4-byte little-endian size and the data. TArchiveWriter builds headers one entry
 * at a time, AddName before Header, and refuses names, sizes and totals the reader would not take.
 * TArchiveIndexer is fed bytes in pieces through Add, and Finish gives each entry's name, size,
 * date and data offset. Faults come out as exception classes named in the tests. EntryNameFault
 * returns null for a good name or a description of what is wrong.
 */
#include "payload/Archive.h"
#include "utils/Dates.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const double kLicenseDate = EncodeOleDate({2012, 2, 26, 12, 59, 2});

// An archive written the way the payload builder writes it.
std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::string>>& files) {
    TArchiveWriter writer;
    std::string bytes;
    for (const auto& [name, data] : files) {
        writer.AddName(name);
        // Each header is followed directly by its data, with nothing between entries.
        bytes += writer.Header(kLicenseDate, int64_t(data.size())) + data;
    }
    return {bytes.begin(), bytes.end()};
}

// One entry as raw bytes, whatever its fields say.
std::string RawEntry(std::string_view name, int32_t size, std::string_view data) {
    // One byte holds the name's length, e.g. 11 for "License.txt".
    std::string bytes(1, static_cast<char>(name.size()));
    bytes += name;
    // The date field is eight zero bytes.
    bytes.append(8, '\0');
    // Low byte first, so 0x01020304 becomes 04 03 02 01 and -1 becomes four 0xFF bytes.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>(static_cast<uint32_t>(size) >> shift & 0xFF);
    return bytes + std::string(data);
}

// Indexes exactly the given bytes, handed over in pieces of the given size, each in a block of
// its own so that the sanitizer catches any read past a piece.
std::vector<TAttachedFile> Index(const std::string& bytes, size_t pieceSize = SIZE_MAX) {
    TArchiveIndexer indexer;
    // With the default SIZE_MAX the whole string is one piece, and an empty string makes no Add
    // call at all.
    for (size_t at = 0; at < bytes.size(); at += pieceSize) {
        const std::string piece = bytes.substr(at, pieceSize);
        const std::vector<uint8_t> block(piece.begin(), piece.end());
        indexer.Add(block.data(), block.size());
    }
    return indexer.Finish();
}

} // namespace

TEST(ArchiveIndex, ReadsEveryEntryUpToTheEnd) {
    auto bytes = Archive({{"cwp.exe", "MZ-program"},
                          {"userdicen.tlx", ""},
                          {"Templates\\Letters\\Letter 1.rtf", "{\\rtf1}"}});
    TArchiveIndexer indexer;
    indexer.Add(bytes.data(), bytes.size());
    auto entries = indexer.Finish();

    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, "cwp.exe");
    EXPECT_EQ(entries[0].Size, 10);
    // One length byte, the 7 letters of "cwp.exe", then 8 date bytes and 4 size bytes.
    EXPECT_EQ(entries[0].Offset, 1 + 7 + 12);
    EXPECT_EQ(
        std::string(bytes.begin() + entries[0].Offset, bytes.begin() + entries[0].Offset + 10),
        "MZ-program");
    // An empty entry's data begins where the next entry begins.
    EXPECT_EQ(entries[1].Size, 0);
    // The first entry's 10 data bytes come next, then the second header of 1 + 13 letters + 12.
    EXPECT_EQ(entries[1].Offset, entries[0].Offset + 10 + 1 + 13 + 12);
    // A name with folders is one entry; no entry stands for a folder.
    EXPECT_EQ(entries[2].Name, "Templates\\Letters\\Letter 1.rtf");
    // The last entry's data ends exactly at the archive's end.
    EXPECT_EQ(entries[2].Offset + entries[2].Size, int32_t(bytes.size()));
    EXPECT_EQ(std::memcmp(&entries[2].Date, &kLicenseDate, 8), 0);
}

TEST(ArchiveIndex, AnEmptyArchiveHasNoEntries) {
    EXPECT_TRUE(TArchiveIndexer().Finish().empty());
}

// The bytes arrive as the inflater hands them over: any cut, even inside a header, gives the
// same entries.
TEST(ArchiveIndex, PiecesOfAnySizeGiveTheSameEntries) {
    const auto bytes = Archive({{"cwp.exe", "MZ-program"},
                                {"userdicen.tlx", ""},
                                {"Templates\\Letters\\Letter 1.rtf", "{\\rtf1}"}});
    const std::string archive(bytes.begin(), bytes.end());
    const auto whole = Index(archive);
    // Pieces of 1, 2, 13 and 21 bytes cut inside length bytes, names, dates and sizes.
    for (size_t piece : {1u, 2u, 13u, 21u}) {
        const auto pieces = Index(archive, piece);
        ASSERT_EQ(pieces.size(), whole.size()) << piece;
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(pieces[i].Name, whole[i].Name) << piece;
            EXPECT_EQ(pieces[i].Size, whole[i].Size) << piece;
            EXPECT_EQ(pieces[i].Offset, whole[i].Offset) << piece;
        }
    }
}

TEST(ArchiveIndex, CopiesTheDateBytesUnchanged) {
    // A NaN with a payload survives only a byte copy.
    const uint8_t date[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF8, 0x7F};
    std::string bytes = RawEntry("a", 0, "");
    // Offset 2 is just past the length byte and the one-letter name, where the date field starts.
    std::memcpy(bytes.data() + 2, date, 8);
    auto entries = Index(bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::memcmp(&entries[0].Date, date, 8), 0);
}

TEST(ArchiveIndex, RefusesADamagedArchiveNamingTheFault) {
    // good is 1 + 11 + 8 + 4 + 3 = 27 bytes. Its size field takes bytes 20 to 23, so a cut at 22
    // falls inside it, and 14 bytes of a second copy end inside that copy's date.
    const std::string good = RawEntry("License.txt", 3, "abc");
    struct Case {
        const char* what;
        std::string bytes;
        const char* className;
    } cases[] = {
        {"name past the end", good.substr(0, 5), "EPayloadTruncated"},
        {"size field past the end", good.substr(0, 1 + 11 + 10), "EPayloadTruncated"},
        {"data past the end", good.substr(0, good.size() - 1), "EPayloadTruncated"},
        {"second entry cut short", good + good.substr(0, 14), "EPayloadTruncated"},
        {"largest size", RawEntry("a", INT32_MAX, "abc"), "EPayloadTruncated"},
        {"negative size", RawEntry("a", -1, "abc"), "EPayloadBadSize"},
        {"smallest size", good + RawEntry("a", INT32_MIN, ""), "EPayloadBadSize"},
        {"empty name", RawEntry("", 0, "") + good, "EPayloadBadName"},
        {"leading backslash", RawEntry("\\Windows\\x.dll", 0, ""), "EPayloadBadName"},
        {"drive", RawEntry("C:x.dll", 0, ""), "EPayloadBadName"},
        {"dot-dot component", RawEntry("a\\..\\..\\x.dll", 0, ""), "EPayloadBadName"},
        {"dot component", RawEntry(".\\x.dll", 0, ""), "EPayloadBadName"},
        {"dot-dot behind a slash", RawEntry("a/../../x.dll", 0, ""), "EPayloadBadName"},
        {"trailing backslash", RawEntry("Templates\\", 0, ""), "EPayloadBadName"},
    };
    // A size larger than the bytes left counts as truncation, and a negative size as a bad size.
    for (const Case& c : cases) {
        // Each case is fed whole and a byte at a time, and the same class is expected both ways.
        for (size_t piece : {size_t{1}, SIZE_MAX}) {
            try {
                Index(c.bytes, piece);
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.ClassName(), c.className) << c.what << ": " << e.Message();
            }
        }
    }
}

TEST(ArchiveIndex, RefusesAnArchiveOverItsLimit) {
    TArchiveIndexer indexer;
    // The header is 1 + 7 + 12 = 20 bytes, so the declared data brings this entry to INT32_MAX
    // bytes in all.
    const std::string entry = RawEntry("big.dat", INT32_MAX - 20, "");
    indexer.Add(reinterpret_cast<const uint8_t*>(entry.data()), entry.size());
    // Whatever the bytes, only the count matters once the data run.
    static const std::vector<uint8_t> zeros(1 << 20);
    int64_t added = int64_t(entry.size());
    // Megabytes of zeros go in while they keep the total at or under kMaxArchiveSize.
    for (; added + int64_t(zeros.size()) <= kMaxArchiveSize; added += int64_t(zeros.size()))
        indexer.Add(zeros.data(), zeros.size());
    // The remainder brings the total to exactly kMaxArchiveSize, which is still accepted.
    indexer.Add(zeros.data(), size_t(kMaxArchiveSize - added));
    EXPECT_THROW(indexer.Add(zeros.data(), 1), EPayloadBadSize);
}

TEST(EntryName, AcceptsRelativeWindowsPaths) {
    // A 255-byte name, leading dots and bytes above 127 are all accepted.
    const std::string names[] = {"cwp.exe",
                                 "English (American).cache",
                                 "a\\b\\c",
                                 "...x",
                                 "Clip Library\\Images\\Bullets\\Bullet 01.png",
                                 std::string(255, 'n'),
                                 "\xC4nderung.txt"};
    for (const std::string& name : names)
        EXPECT_EQ(EntryNameFault(name), nullptr) << name;
}

TEST(EntryName, NamesWhatIsWrong) {
    struct Case {
        std::string name;
        const char* fault;
    } cases[] = {
        {"", "an empty name"},
        {std::string(256, 'n'), "a name longer than 255 bytes"},
        {"\\x", "an absolute name (leading backslash)"},
        {"/x", "an absolute name (leading backslash)"},
        {"\\\\server\\share\\x", "an absolute name (leading backslash)"},
        {"C:\\x", "a drive or stream (colon)"},
        {"x.txt:stream", "a drive or stream (colon)"},
        {"Templates\\", "a trailing backslash"},
        {"a/b", "a forward slash (components are separated by backslashes)"},
        {"a\\\\b", "an empty component (two backslashes in a row)"},
        {"..", "a \".\" or \"..\" component"},
        {"a\\.\\b", "a \".\" or \"..\" component"},
        {"a\\..", "a \".\" or \"..\" component"},
        {"a.\\b", "a component that ends with a dot or a blank"},
        {"a\\b ", "a component that ends with a dot or a blank"},
        {"a?.txt", "a character that Windows does not allow in file names"},
        {std::string("a\tb"), "a character that Windows does not allow in file names"},
    };
    for (const Case& c : cases) {
        const char* fault = EntryNameFault(c.name);
        // ASSERT_NE ends the test before EXPECT_STREQ could compare a null pointer.
        ASSERT_NE(fault, nullptr) << c.name;
        EXPECT_STREQ(fault, c.fault) << c.name;
    }
}

TEST(ArchiveWriter, WritesTheEntryHeader) {
    TArchiveWriter writer;
    writer.AddName("ab");
    std::string header = writer.Header(kLicenseDate, 0x01020304);
    // 1 length byte, 2 letters, 8 date bytes and 4 size bytes.
    ASSERT_EQ(header.size(), 15u);
    EXPECT_EQ(header.substr(0, 3), "\x02"
                                   "ab");
    EXPECT_EQ(std::memcmp(header.data() + 3, &kLicenseDate, 8), 0);
    EXPECT_EQ(header.substr(11), "\x04\x03\x02\x01");
    // ArchiveSize counts the header and the declared data size, though no data was given to the
    // writer.
    EXPECT_EQ(writer.ArchiveSize(), 15 + 0x01020304);
}

TEST(ArchiveWriter, RefusesWhatTheReaderCouldNotHoldNamingTheEntry) {
    TArchiveWriter writer;
    writer.AddName("Clip Library\\Bullet.png");
    // After this entry ArchiveSize is 1 + 23 + 12 + 10 = 46.
    writer.Header(0, 10);
    // Returns the refusal's message, or "accepted" when both calls pass.
    auto refusal = [&](std::string_view name, int64_t size) -> std::string {
        try {
            writer.AddName(name);
            writer.Header(0, size);
        } catch (const EEntryRefused& e) {
            return e.Message();
        }
        return "accepted";
    };
    // Names are compared ignoring letter case.
    EXPECT_EQ(refusal("CLIP LIBRARY\\bullet.PNG", 1),
              "\"CLIP LIBRARY\\bullet.PNG\": the name of an earlier entry, letter case aside");
    EXPECT_EQ(refusal("big.dat", int64_t{INT32_MAX} + 1), "\"big.dat\": a file of 2 GiB or more");
    EXPECT_EQ(refusal("a\\..\\b", 1), "\"a\\..\\b\": a \".\" or \"..\" component");

    // Entries up to the limit fit; one byte more does not.
    int64_t room = kMaxArchiveSize - writer.ArchiveSize() - 13 - 5;
    EXPECT_EQ(refusal("x.dat", room - 100), "accepted");
    // After x.dat, 100 bytes remain, and y.dat's 18-byte header plus 83 bytes is one too many.
    EXPECT_EQ(refusal("y.dat", 100 - 13 - 5 + 1).find("\"y.dat\": the archive would reach 2 GiB"),
              0u);
    // 82 bytes fill the remaining 100 exactly, so the refused y.dat added nothing to the size.
    EXPECT_EQ(refusal("z.dat", 100 - 13 - 5), "accepted");
    EXPECT_EQ(writer.ArchiveSize(), kMaxArchiveSize);
}
