/*
 * Tests two zlib readers. TIndexedZStream takes a whole compressed buffer and inflates all of it
 * in its constructor, passing each inflated chunk and the running count of compressed bytes
 * consumed to two callbacks. It keeps restart points and then serves reads at any offset, and
 * every fault surfaces as an exception class thrown from the constructor. TZDecompressionStream
 * wraps a TMemoryStream and reads forward from the source's position when it was made, puts the
 * source back between reads, skips forward by inflating, rewinds by starting over at the source's
 * start and stores nothing on write.
 */
#include "imaging/Zlib.h"
#include "logos/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes that compress to about a fifth, so a step of the input size is well short of them.
TBytes SampleData(size_t size) {
    TBytes data(size);
    // A fixed seed gives the same bytes for the same size on every call, so a test can call
    // SampleData again for its expected value.
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        // The state wraps modulo 2^32 as a uint32_t. Every seventh byte (i = 0, 7, 14, ...) takes
        // the state's top byte, and the rest cycle through 'a' to 'e', so i = 1 gives 'b' and i =
        // 5 gives 'a'.
        state = state * 1103515245 + 12345;
        data[i] =
            i % 7 == 0 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>('a' + i % 5);
    }
    return data;
}

// zlib's own one-call compression at the given level (0 stores the data).
TBytes Compress(const TBytes& data, int level) {
    // compressBound is zlib's worst case for this input length, so the buffer is always large
    // enough for compress2.
    uLongf size = compressBound(uLong(data.size()));
    TBytes packed(size);
    compress2(packed.data(), &size, data.data(), uLong(data.size()), level);
    // compress2 wrote the real length through &size, and trimming to it leaves the check value as
    // the last bytes, which the damage tests flip.
    packed.resize(size);
    return packed;
}

TBytes ReadAll(TStream& stream, int32_t count) {
    TBytes bytes(static_cast<size_t>(count));
    // Read may return fewer bytes than asked at the end of the data. Shrinking to its count makes
    // an empty result mean nothing was left, and the piecewise loops stop on that.
    bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), count)));
    return bytes;
}

TBytes Slice(const TBytes& bytes, size_t from, size_t count) {
    // Callers keep from + count within bytes, because the iterators are not range-checked.
    return TBytes(bytes.begin() + static_cast<ptrdiff_t>(from),
                  bytes.begin() + static_cast<ptrdiff_t>(from + count));
}

} // namespace

// The one pass hands over every inflated byte in order and reports the compressed bytes taken,
// up to all of them.
TEST(IndexedZStream, ScanHandsOverTheInflatedBytesAndItsProgress) {
    const TBytes data = SampleData(1000000);
    const TBytes packed = Compress(data, 1);
    TBytes scanned;
    std::vector<int64_t> progress;
    // The constructor runs the whole pass, so both callbacks have finished and both vectors are
    // complete before the checks below.
    TIndexedZStream z(
        packed.data(), int64_t(packed.size()),
        [&](const uint8_t* bytes, size_t count) {
            scanned.insert(scanned.end(), bytes, bytes + count);
        },
        [&](int64_t consumed) { progress.push_back(consumed); });
    EXPECT_EQ(scanned, data);
    EXPECT_EQ(z.Size(), int64_t(data.size()));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // At least three reports are required, so progress must come during the pass and not only once
    // at its end.
    ASSERT_GT(progress.size(), 2u);
    // The last count equals the packed size, so the check value at the end was consumed too.
    EXPECT_EQ(progress.back(), int64_t(packed.size()));
}

// Reads anywhere, in any order, give the stream's bytes: forward within a gap, across restart
// points and back. Stored blocks restart on whole bytes, compressed ones mostly within a byte.
// The stream is long enough for the restart points to be thinned out more than once.
TEST(IndexedZStream, ReadsAnyBytesInAnyOrder) {
    const TBytes data = SampleData(40u << 20);
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        const TBytes packed = Compress(data, level);
        TIndexedZStream z(
            packed.data(), int64_t(packed.size()), [](const uint8_t*, size_t) {}, [](int64_t) {});
        // For both levels the test expects the count to stay between half of kMaxRestartPoints and
        // kMaxRestartPoints.
        EXPECT_GE(z.RestartPointCount(), TIndexedZStream::kMaxRestartPoints / 2);
        EXPECT_LE(z.RestartPointCount(), TIndexedZStream::kMaxRestartPoints);
        const size_t end = data.size();
        // The reads jump about: the start, the last bytes, back near the start, the middle, back
        // to a third, a nearby read and one 5 MiB on, a zero-length read at the very end and the
        // whole stream. With end = 40 MiB, end / 2 + 3 MiB still ends inside.
        struct Read {
            size_t offset, count;
        } reads[] = {
            {0, 10},
            {10, 5000},
            {6000, 1},
            {end - 3, 3},
            {end - 1, 1},
            {3, 70000},
            {end / 2, 3 << 20},
            {end / 3, 100},
            {end / 3 + 200, 100},
            {end / 3 + (5 << 20), 4096},
            {1 << 20, 1 << 20},
            {end, 0},
            {0, end},
        };
        for (const Read& r : reads) {
            SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.count));
            // One guard byte of 0xEE past the count shows any write beyond it. For the zero-length
            // read it is the only byte.
            TBytes got(r.count + 1, 0xEE);
            z.Read(int64_t(r.offset), got.data(), r.count);
            EXPECT_EQ(got.back(), 0xEE) << "nothing written past the count";
            got.pop_back();
            // Using == inside EXPECT_TRUE keeps a failure from printing vectors of up to 40 MiB,
            // as EXPECT_EQ would.
            EXPECT_TRUE(got == Slice(data, r.offset, r.count));
        }
    }
}

TEST(IndexedZStream, RefusesReadsOutsideTheStream) {
    const TBytes packed = Compress(SampleData(1000), 6);
    TIndexedZStream z(
        packed.data(), int64_t(packed.size()), [](const uint8_t*, size_t) {}, [](int64_t) {});
    uint8_t byte;
    // The stream holds 1000 bytes, so an offset of 1000, a negative offset and a read ending one
    // byte past 999 are all refused.
    EXPECT_THROW(z.Read(1000, &byte, 1), EZlibTruncated);
    EXPECT_THROW(z.Read(-1, &byte, 1), EZlibTruncated);
    EXPECT_THROW(z.Read(999, &byte, 2), EZlibTruncated);
    z.Read(999, &byte, 1);
    EXPECT_EQ(byte, SampleData(1000).back());
}

TEST(IndexedZStream, RefusesADamagedStream) {
    const TBytes good = Compress(SampleData(300000), 9);
    TBytes badHeader = good;
    // Flipping every bit of the first byte breaks the two-byte zlib header.
    badHeader[0] ^= 0xFF;
    TBytes badCheck = good;
    // The last byte belongs to the four-byte Adler-32 check value that ends a zlib stream.
    badCheck.back() ^= 1;
    TBytes badData = good;
    badData[good.size() / 2] ^= 0x55;
    TBytes trailing = good;
    trailing.push_back(0);
    // The header asks for a preset dictionary, which a payload never has.
    TBytes dictionary = {0x78, 0xBB, 0, 0, 0, 1, 3, 0};
    // Cutting 4 bytes removes exactly the check value, and cutting 9 removes it and 5 data bytes.
    // Every cut counts as truncation, while altered bytes count as data errors.
    struct Case {
        const char* what;
        TBytes input;
        const char* className;
    } cases[] = {
        {"empty", {}, "EZlibTruncated"},
        {"cut short", Slice(good, 0, good.size() - 9), "EZlibTruncated"},
        {"cut at the end of its data", Slice(good, 0, good.size() - 4), "EZlibTruncated"},
        {"header only", Slice(good, 0, 2), "EZlibTruncated"},
        {"damaged header", badHeader, "EZlibDataError"},
        {"damaged data", badData, "EZlibDataError"},
        {"wrong check value", badCheck, "EZlibDataError"},
        {"a preset dictionary", dictionary, "EZlibDataError"},
        {"bytes after the end", trailing, "EZlibTrailingData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Only construction is tried, since the whole stream is checked there. Catching the
            // base Exception and comparing ClassName tells the three classes apart.
            TIndexedZStream z(
                c.input.data(), int64_t(c.input.size()), [](const uint8_t*, size_t) {},
                [](int64_t) {});
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.ClassName(), c.className);
        }
    }
}

TEST(ZDecompressionStream, ReadsInPiecesAndSurvivesMovesOfTheSource) {
    const TBytes data = SampleData(600000);
    TMemoryStream source(Deflate(data));
    ASSERT_GT(source.Size(), 65536) << "the source must take more than one refill";
    TZDecompressionStream z(source);
    EXPECT_EQ(ReadAll(z, 0), TBytes{});
    EXPECT_EQ(ReadAll(z, 70000), Slice(data, 0, 70000));
    // Other code moves the source between reads.
    source.SetPosition(3);
    // The read continues at byte 70000 although the source was moved, so the stream keeps its own
    // place in the source.
    EXPECT_EQ(ReadAll(z, 500000), Slice(data, 70000, 500000));
    // A read of nothing only puts the source back where the inflater left it.
    const int32_t left = source.Position();
    source.SetPosition(5);
    EXPECT_EQ(z.Read(nullptr, 0), 0);
    EXPECT_EQ(source.Position(), left);
    EXPECT_EQ(z.Position(), 570000);
    // A read past the end gives what there is, then nothing.
    EXPECT_EQ(ReadAll(z, 100000), Slice(data, 570000, 30000));
    EXPECT_EQ(ReadAll(z, 10), TBytes{});
}

// Once all the input is taken zlib may still hold output, as in a run of zeros cut short: reads
// in pieces get all of it, as one read does.
TEST(ZDecompressionStream, GivesWhatTheInflaterHoldsAfterTheLastInput) {
    // 700 zeros deflate into a short stream. Cuts of 5, 7 and 9 bytes each remove the 4-byte check
    // value, and the longer cuts remove data bytes as well.
    const TBytes packed = Deflate(TBytes(700, 0));
    for (size_t cut : {5u, 7u, 9u}) {
        SCOPED_TRACE(cut);
        const TBytes shortened(packed.begin(), packed.end() - static_cast<ptrdiff_t>(cut));
        TMemoryStream whole(shortened);
        TZDecompressionStream once(whole);
        // The expected output is whatever one 1000-byte read gets, since the cut stream may end
        // before all 700 zeros.
        const TBytes expected = ReadAll(once, 1000);
        EXPECT_FALSE(expected.empty());
        for (int32_t piece : {1, 97}) {
            TMemoryStream source(shortened);
            TZDecompressionStream z(source);
            TBytes read;
            // The loop stops at the first empty read, so an empty read while zlib still held
            // output would cut the result short and fail the comparison.
            for (TBytes part; !(part = ReadAll(z, piece)).empty();)
                read.insert(read.end(), part.begin(), part.end());
            EXPECT_EQ(read, expected) << piece;
        }
    }
}

TEST(ZDecompressionStream, StartsAtTheSourcesPositionWhenMade) {
    const TBytes data = SampleData(1000);
    TBytes bytes = {'j', 'u', 'n', 'k'};
    const TBytes packed = Deflate(data);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    TMemoryStream source(bytes);
    source.SetPosition(4);
    // Made at position 4, the stream reads past the four junk bytes. A rewind, as
    // RewindRestartsAtTheSourcesStart shows, goes to 0 instead.
    TZDecompressionStream z(source);
    EXPECT_EQ(ReadAll(z, 2000), data);
}

TEST(ZDecompressionStream, StopsAtBadDataWithWhatItHas) {
    const TBytes data = SampleData(50000);
    const TBytes packed = Deflate(data);
    TBytes badHeader = packed;
    badHeader[0] ^= 0xFF;
    TBytes badCheck = packed;
    badCheck.back() ^= 1;
    TBytes trailing = packed;
    trailing.insert(trailing.end(), 100000, 0);
    struct Case {
        const char* what;
        TBytes input;
        bool whole;
    } cases[] = {
        {"empty", {}, false},
        {"cut short", Slice(packed, 0, packed.size() / 2), false},
        {"damaged header", badHeader, false},
        {"wrong check value", badCheck, true},
        {"bytes after the end", trailing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream source(c.input);
        TZDecompressionStream z(source);
        // 60000 is more than the 50000 there are, so a full result shows as exactly data.size().
        const TBytes got = ReadAll(z, 60000);
        // zlib compares the check value only after the last data byte, and trailing bytes lie past
        // the stream, so those two cases give everything.
        EXPECT_EQ(got.size() == data.size(), c.whole);
        EXPECT_EQ(got, Slice(data, 0, got.size()));
        EXPECT_EQ(ReadAll(z, 10), TBytes{});
    }
}

TEST(ZDecompressionStream, SeeksForwardAndRewindsOnly) {
    const TBytes data = SampleData(20000);
    const TBytes packed = Deflate(data);
    // Each case starts at position 40 after a 40-byte read. Backward targets other than 0, and
    // soEnd, leave the position as it is and return it. Forward targets skip by inflating, e.g.
    // 10000 = 2 × 4096 + 1808 is two whole blocks and a part.
    struct Case {
        const char* what;
        int32_t offset;
        TSeekOrigin origin;
        int32_t expected;
    } cases[] = {
        {"to 100 from the beginning skips 60", 100, soBeginning, 100},
        {"to 20 from the beginning changes nothing", 20, soBeginning, 40},
        {"to the current position changes nothing", 40, soBeginning, 40},
        {"by -5 from the current position changes nothing", -5, soCurrent, 40},
        {"by 0 from the current position reports it", 0, soCurrent, 40},
        {"by 0 from the end reports the position", 0, soEnd, 40},
        {"by -10 from the end changes nothing", -10, soEnd, 40},
        {"by 10000 from the current position skips whole blocks and a part", 10000, soCurrent,
         10040},
        {"by exactly one block", 4096, soCurrent, 4136},
        {"to 0 rewinds", 0, soBeginning, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream source(packed);
        TZDecompressionStream z(source);
        ASSERT_EQ(ReadAll(z, 40), Slice(data, 0, 40));
        EXPECT_EQ(z.Seek(c.offset, c.origin), c.expected);
        // The next bytes must match the data at the returned position, so a right return value
        // alone cannot pass.
        EXPECT_EQ(ReadAll(z, 10), Slice(data, static_cast<size_t>(c.expected), 10));
    }
}

TEST(ZDecompressionStream, RewindRestartsAtTheSourcesStart) {
    const TBytes data = SampleData(100000);
    TMemoryStream source(Deflate(data));
    TZDecompressionStream z(source);
    ASSERT_EQ(ReadAll(z, 90000), Slice(data, 0, 90000));
    source.SetPosition(7);
    z.SetPosition(0);
    // Rewinding puts the source at 0, not at the 7 it was moved to.
    EXPECT_EQ(source.Position(), 0);
    // 100001 asks for one byte more than exists and returns exactly the data.
    EXPECT_EQ(ReadAll(z, 100001), data);
}

TEST(ZDecompressionStream, SkippingPastTheEndAborts) {
    const TBytes data = SampleData(5000);
    TMemoryStream source(Deflate(data));
    for (int32_t target : {5001, 9000}) {
        SCOPED_TRACE(target);
        TZDecompressionStream z(source);
        // The source is shared across iterations, and the previous skip left it at its end.
        // SetPosition(0) puts it back at 0 before the seek.
        z.SetPosition(0);
        EXPECT_THROW(z.Seek(target, soBeginning), EAbort);
        // The failed skip has inflated everything, so the position is the end.
        EXPECT_EQ(z.Position(), 5000);
    }
}

TEST(ZDecompressionStream, WriteStoresNothing) {
    TMemoryStream source(Deflate(SampleData(10)));
    TZDecompressionStream z(source);
    // Write returns 0, and the following read gives the data unchanged.
    EXPECT_EQ(z.Write("abc", 3), 0);
    EXPECT_EQ(ReadAll(z, 20), SampleData(10));
}
