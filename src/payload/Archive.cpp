/*
 * Reads and writes the payload archive's entries. The indexer takes inflated bytes in pieces of
 * any size. It gathers each header in FHeader until the name-length byte tells the header's full
 * size, checks that header in ReadHeader, and then counts the entry's data down in FDataLeft;
 * Finish reports a header or data cut short. On the writing side, AddName checks and records a
 * name, and Header then checks the size limits and returns the bytes that go before the data, so
 * each Header call must follow its AddName. Both sides apply EntryNameFault, so any name written
 * is one the indexer accepts.
 */
#include "payload/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Dates go through memcpy in both directions, so the double's bytes equal the stored little-endian
// form only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "dates are copied as they are stored");

namespace {

// The name in quotes, with bytes that would garble a message written as \xNN.
std::string Quoted(std::string_view name) {
    std::string text = "\"";
    for (unsigned char c : name) {
        // Only control characters and DEL are escaped, and bytes from 0x80 up pass unchanged: byte
        // 0x1B gives \x1B.
        if (c < 0x20 || c == 0x7F) {
            // By hand: the formatted-print machinery would add kilobytes to setup.exe.
            const char digits[] = "0123456789ABCDEF";
            text += {'\\', 'x', digits[c >> 4], digits[c & 15]};
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "\"";
}

bool IsForbiddenChar(unsigned char c) {
    // A zero byte stops at c < 0x20 and never reaches strchr, which would otherwise match the
    // string's terminator.
    return c < 0x20 || std::strchr("<>\"|?*", c) != nullptr;
}

const char* ComponentFault(std::string_view component) {
    if (component.empty())
        return "an empty component (two backslashes in a row)";
    if (component == "." || component == "..")
        return "a \".\" or \"..\" component";
    // Windows drops a trailing dot or blank, so the file would land under another name.
    if (component.back() == '.' || component.back() == ' ')
        return "a component that ends with a dot or a blank";
    return nullptr;
}

int32_t ReadInt32(const uint8_t* p) {
    // Assembled low byte first, whatever the host order: FF FF FF FF gives -1.
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

std::string AtOffset(int64_t offset) {
    return "Payload entry at offset " + std::to_string(offset);
}

void AppendInt32(std::string& out, uint32_t value) {
    // Low byte first: 300 (0x12C) appends 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

} // namespace

void CheckPayloadSize(int64_t size) {
    // The limit is 3 << 29 = 1610612736 bytes, and a payload of exactly that size passes.
    if (size > kMaxPayloadSize)
        throw EPayloadTooLarge("The payload passes " + std::to_string(kMaxPayloadSize) +
                               " bytes (1.5 GiB), the most that a setup can carry");
}

const char* EntryNameFault(std::string_view name) {
    if (name.empty())
        return "an empty name";
    if (name.size() > kMaxNameLength)
        return "a name longer than 255 bytes";
    if (name.front() == '\\' || name.front() == '/')
        return "an absolute name (leading backslash)";
    if (name.back() == '\\')
        return "a trailing backslash";
    if (name.find(':') != std::string_view::npos)
        return "a drive or stream (colon)";
    if (name.find('/') != std::string_view::npos)
        return "a forward slash (components are separated by backslashes)";
    for (unsigned char c : name)
        if (IsForbiddenChar(c))
            return "a character that Windows does not allow in file names";
    // start <= size lets the part after the last backslash be checked. For "a\b", "a" and then "b"
    // are checked, and start ends at size + 1. "a\\b" yields an empty component.
    for (size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find('\\', start), name.size());
        if (const char* fault = ComponentFault(name.substr(start, end - start)))
            return fault;
        start = end + 1;
    }
    return nullptr;
}

void TArchiveIndexer::Add(const uint8_t* bytes, size_t count) {
    // The whole piece is checked up front, so FPosition never passes kMaxArchiveSize, which
    // ReadHeader relies on when it narrows the offset to 32 bits.
    if (int64_t(count) > kMaxArchiveSize - FPosition)
        throw EPayloadBadSize(AtOffset(FPosition) + ": the archive passes its limit of " +
                              std::to_string(kMaxArchiveSize) + " bytes");
    while (count > 0) {
        size_t taken;
        bool headerComplete = false;
        if (FDataLeft > 0) {
            taken = static_cast<size_t>(std::min<int64_t>(FDataLeft, int64_t(count)));
            FDataLeft -= int64_t(taken);
        } else {
            // The name's length comes first and tells the header's length.
            const size_t headerSize =
                FHeader.empty() ? 1 : kEntryHeaderSize + static_cast<uint8_t>(FHeader[0]);
            taken = std::min(headerSize - FHeader.size(), count);
            FHeader.append(reinterpret_cast<const char*>(bytes), taken);
            // The size > 1 test matters because, right after the length byte, headerSize was
            // computed as 1 and would match.
            headerComplete = FHeader.size() > 1 && FHeader.size() == headerSize;
        }
        bytes += taken;
        count -= taken;
        FPosition += int64_t(taken);
        // FPosition has already moved past the header, so it is the data's start when ReadHeader
        // runs.
        if (headerComplete)
            ReadHeader();
    }
}

// The header is complete in FHeader, and the entry's data begin at FPosition.
void TArchiveIndexer::ReadHeader() {
    // The entry's start is the offset of its name-length byte.
    const int64_t start = FPosition - int64_t(FHeader.size());
    const auto* p = reinterpret_cast<const uint8_t*>(FHeader.data());
    const int nameLength = p[0];
    TAttachedFile entry;
    entry.Name.assign(FHeader, 1, static_cast<size_t>(nameLength));
    if (const char* fault = EntryNameFault(entry.Name))
        throw EPayloadBadName(AtOffset(start) + " " + Quoted(entry.Name) + ": " + fault);
    std::memcpy(&entry.Date, p + 1 + nameLength, sizeof entry.Date);
    entry.Size = ReadInt32(p + 1 + nameLength + 8);
    if (entry.Size < 0)
        throw EPayloadBadSize(AtOffset(start) + " " + Quoted(entry.Name) + ": negative size " +
                              std::to_string(entry.Size));
    // Add keeps the archive within its limit, so the offset has 32 bits.
    entry.Offset = static_cast<int32_t>(FPosition);
    // A zero size leaves FDataLeft at 0, so the next byte begins the next header.
    FDataLeft = entry.Size;
    FEntries.push_back(std::move(entry));
    FHeader.clear();
}

std::vector<TAttachedFile> TArchiveIndexer::Finish() {
    if (!FHeader.empty())
        throw EPayloadTruncated(AtOffset(FPosition - int64_t(FHeader.size())) +
                                ": its header runs past the end");
    if (FDataLeft > 0) {
        // FDataLeft is positive only after a ReadHeader, so FEntries is not empty here. Offset
        // minus 13 minus the name's length gives the same start that ReadHeader reported.
        const TAttachedFile& last = FEntries.back();
        throw EPayloadTruncated(
            AtOffset(last.Offset - kEntryHeaderSize - int64_t(last.Name.size())) + " " +
            Quoted(last.Name) + ": its data runs past the end");
    }
    return std::move(FEntries);
}

void TArchiveWriter::AddName(std::string_view name) {
    if (const char* fault = EntryNameFault(name))
        throw EEntryRefused(Quoted(name) + ": " + fault);
    std::string folded(name);
    // Only a–z is folded: "Readme.TXT" clashes with "README.txt", while other bytes are compared
    // as they are.
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The folded name stays in the set even if Header later refuses the entry.
    if (!FFoldedNames.insert(std::move(folded)).second)
        throw EEntryRefused(Quoted(name) + ": the name of an earlier entry, letter case aside");
    FName = name;
}

std::string TArchiveWriter::Header(double date, int64_t size) {
    if (size < 0 || size > INT32_MAX)
        throw EEntryRefused(Quoted(FName) + ": a file of 2 GiB or more");
    // The total counts the 13 fixed header bytes, the name and the data.
    int64_t archiveSize = FArchiveSize + kEntryHeaderSize + int64_t(FName.size()) + size;
    if (archiveSize > kMaxArchiveSize)
        throw EEntryRefused(Quoted(FName) + ": the archive would reach 2 GiB, over its limit of " +
                            std::to_string(kMaxArchiveSize) + " bytes");
    // The size is updated only after both checks pass.
    FArchiveSize = archiveSize;

    // EntryNameFault caps the name at 255 bytes, so one byte holds its length.
    std::string header(1, static_cast<char>(FName.size()));
    header += FName;
    header.append(reinterpret_cast<const char*>(&date), sizeof date);
    AppendInt32(header, static_cast<uint32_t>(size));
    return header;
}
