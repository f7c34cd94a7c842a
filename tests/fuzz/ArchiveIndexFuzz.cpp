// The archive indexer on any bytes, handed over in pieces whose sizes the first byte picks: it
// refuses a damaged archive with one of its exceptions, and the entries of an archive it
// accepts, written again by the archive writer, give back exactly the bytes it read.
#include "payload/Archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t pieceSize = size_t{data[0]} + 1;
    ++data;
    --size;
    const std::vector<uint8_t> archive(data, data + size);
    std::vector<TAttachedFile> entries;
    try {
        TArchiveIndexer indexer;
        // Each piece in a block of exactly its size, so that the sanitizer sees any read past it.
        for (size_t at = 0; at < size; at += pieceSize) {
            const std::vector<uint8_t> piece(data + at, data + std::min(size, at + pieceSize));
            indexer.Add(piece.data(), piece.size());
        }
        entries = indexer.Finish();
    } catch (const EPayloadTruncated&) {
        return 0;
    } catch (const EPayloadBadSize&) {
        return 0;
    } catch (const EPayloadBadName&) {
        return 0;
    }
    TArchiveWriter writer;
    std::string written;
    try {
        for (const TAttachedFile& entry : entries) {
            writer.AddName(entry.Name);
            written += writer.Header(entry.Date, entry.Size);
            if (entry.Offset != int32_t(written.size()))
                __builtin_trap();
            written.append(reinterpret_cast<const char*>(archive.data()) + entry.Offset,
                           size_t(entry.Size));
        }
    } catch (const EEntryRefused&) {
        // Names equal but for letter case: the index takes them, the writer does not.
        return 0;
    }
    if (written.size() != size || std::memcmp(written.data(), data, size) != 0)
        __builtin_trap();
    return 0;
}
