// zlib's inflate refers to crc32 for the check of gzip data, which this program never reads: its
// streams are in zlib's own format or raw deflate. zlib's crc32 would bring 8 KB of code and
// tables into setup.exe; this one, a bit at a time, stands in for it with the same results.
#include <zlib.h>

#include <cstdint>

uLong crc32(uLong crc, const Bytef* bytes, uInt count) {
    if (!bytes)
        return 0;
    uint32_t c = ~static_cast<uint32_t>(crc);
    while (count-- > 0) {
        c ^= *bytes++;
        for (int bit = 0; bit < 8; ++bit)
            c = c >> 1 ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
