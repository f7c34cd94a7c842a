// The payload archive: the inflated payload, a flat sequence of entries. Each entry is a name
// length (1 byte), the name, an OLE Automation date (8 bytes), a size (signed 32-bit) and the
// file's bytes; all numbers little-endian, nothing aligned, no header and no table.
#pragma once

#include "framework/Exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// One indexed entry. Its data lies at Offset in the inflated archive.
struct TAttachedFile {
    std::string Name;
    int32_t Size = 0;
    double Date = 0; // its 8 bytes copied from the archive unchanged
    int32_t Offset = 0;
};

// A damaged payload; the class names tell the faults apart.
class EPayloadTruncated : public Exception {
public:
    explicit EPayloadTruncated(std::string message)
        : Exception("EPayloadTruncated", std::move(message)) {}
};

class EPayloadBadSize : public Exception {
public:
    explicit EPayloadBadSize(std::string message)
        : Exception("EPayloadBadSize", std::move(message)) {}
};

class EPayloadBadName : public Exception {
public:
    explicit EPayloadBadName(std::string message)
        : Exception("EPayloadBadName", std::move(message)) {}
};

// A payload larger than a setup can carry.
class EPayloadTooLarge : public Exception {
public:
    explicit EPayloadTooLarge(std::string message)
        : Exception("EPayloadTooLarge", std::move(message)) {}
};

// An entry the archive writer will not take.
class EEntryRefused : public Exception {
public:
    explicit EEntryRefused(std::string message) : Exception("EEntryRefused", std::move(message)) {}
};

// Offsets and sizes are signed 32-bit, so the inflated archive stays below 2 GiB.
constexpr int64_t kMaxArchiveSize = INT32_MAX;
// The largest payload, the compressed stream, that a setup carries. It is mapped with the
// program's image, which must fit in the 2 GB of a 32-bit process beside the system's
// libraries, the heaps and the stacks; 1.5 GiB leaves them half a gigabyte.
constexpr int64_t kMaxPayloadSize = int64_t{3} << 29;
// Raises EPayloadTooLarge, naming the limit, for a payload of more than kMaxPayloadSize bytes.
void CheckPayloadSize(int64_t size);
constexpr size_t kMaxNameLength = 255;
constexpr int kEntryHeaderSize = 13; // besides the name

// What makes a name unfit for an entry, or null when it is fit. A fit name is a relative
// Windows path: 1 to 255 bytes, components separated by single backslashes, no drive, no "."
// or ".." component, no character that Windows refuses in a file name.
const char* EntryNameFault(std::string_view name);

// Indexes the inflated archive as its bytes arrive, in pieces of any size. A damaged archive
// raises EPayloadTruncated, EPayloadBadSize or EPayloadBadName; nothing outside a piece is
// read.
class TArchiveIndexer {
public:
    void Add(const uint8_t* bytes, size_t count);
    // The entries, once every byte has been added. Raises EPayloadTruncated when the bytes
    // ended inside an entry.
    std::vector<TAttachedFile> Finish();

private:
    void ReadHeader();

    std::vector<TAttachedFile> FEntries;
    // The header of the entry under way, as far as it has come.
    std::string FHeader;
    // The archive offset of the next byte.
    int64_t FPosition = 0;
    // Bytes of the last entry's data still to come.
    int64_t FDataLeft = 0;
};

// Builds the archive's entries one at a time, refusing (EEntryRefused, naming the entry) what
// the index would reject or the reader could not hold: an unfit name, two names equal without
// regard to ASCII letter case, a file of 2 GiB or more, an archive over its limit.
class TArchiveWriter {
public:
    // Takes the next entry's name.
    void AddName(std::string_view name);
    // The bytes that go before the data of the entry just named.
    std::string Header(double date, int64_t size);
    // Inflated bytes so far.
    int64_t ArchiveSize() const { return FArchiveSize; }

private:
    std::unordered_set<std::string> FFoldedNames;
    std::string FName;
    int64_t FArchiveSize = 0;
};
