// TIndexedZStream on any bytes: it takes exactly what zlib's own one-call inflater accepts
// whole, hands over the same bytes, and refuses the rest with its exception; reads of what it
// took, at offsets the input picks, give the same bytes again.
#include "imaging/Zlib.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

// zlib's own result, or nothing when the input is not exactly one complete zlib stream.
std::optional<std::vector<uint8_t>> ZlibsOwn(const uint8_t* input, uLong size) {
    // Deflate turns one byte into 1032 at most.
    std::vector<uint8_t> out(1032 * size + 1);
    uLongf capacity = out.size();
    uLong consumed = size;
    if (uncompress2(out.data(), &capacity, input, &consumed) != Z_OK || consumed != size)
        return std::nullopt;
    out.resize(capacity);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so that the sanitizer sees any read past its end.
    const std::vector<uint8_t> input(data, data + size);
    const std::optional<std::vector<uint8_t>> expected = ZlibsOwn(input.data(), uLong(size));
    std::vector<uint8_t> scanned;
    try {
        TIndexedZStream z(
            input.data(), int64_t(size),
            [&](const uint8_t* bytes, size_t count) {
                scanned.insert(scanned.end(), bytes, bytes + count);
            },
            [](int64_t) {});
        if (!expected || scanned != *expected || z.Size() != int64_t(scanned.size()))
            __builtin_trap();
        // Reads backwards from the end, each a tenth of the whole, then one from the start.
        const size_t piece = scanned.size() / 10 + 1;
        std::vector<uint8_t> read(piece);
        for (size_t end = scanned.size(); end > 0; end -= std::min(end, piece)) {
            const size_t count = std::min(end, piece);
            z.Read(int64_t(end - count), read.data(), count);
            if (std::memcmp(read.data(), scanned.data() + end - count, count) != 0)
                __builtin_trap();
        }
        if (!scanned.empty()) {
            z.Read(0, read.data(), 1);
            if (read[0] != scanned[0])
                __builtin_trap();
        }
    } catch (const Exception&) {
        if (expected)
            __builtin_trap();
    }
    return 0;
}
