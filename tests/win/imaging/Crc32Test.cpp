// The crc32 that stands in for zlib's in the Windows programs gives zlib's results.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc32, GivesTheCheckValuesOfZlibsOwn) {
    const auto* digits = reinterpret_cast<const Bytef*>("123456789");
    EXPECT_EQ(crc32(0, nullptr, 0), 0u);
    EXPECT_EQ(crc32(0, digits, 9), 0xCBF43926u);
    // In pieces, each going on from the last.
    EXPECT_EQ(crc32(crc32(0, digits, 4), digits + 4, 5), 0xCBF43926u);
    const Bytef zeros[32] = {};
    EXPECT_EQ(crc32(0, zeros, sizeof zeros), 0x190A55ADu);
}
