/*
 * Compresses the archive into one zlib stream, either with deflate fed in 1 MiB chunks or with
 * Zopfli over the whole archive at once. The deflate path buffers Write calls into a chunk and
 * runs a trial on each full chunk, and on the tail at Finish. It switches its one z_stream between
 * level 9 and storing to match, and hands each filled output buffer to the sink. Chunk boundaries
 * depend only on the byte count, not on how Write splits its input, so the same archive always
 * meets the same trials.
 */
#include "Compressor.h"

#include "framework/Exceptions.h"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kChunkSize = 1 << 20;
// The trial: a few slices of each chunk deflated at level 1, at a small fraction of level 9's
// cost. A chunk whose slices shrink by less than a 32nd is stored.
constexpr size_t kTrialSlices = 4, kTrialSliceSize = 16 << 10;

void Check(int result) {
    if (result == Z_STREAM_ERROR || result == Z_MEM_ERROR)
        throw EStreamError("zlib refused to compress");
}

// Deflates samples of a chunk on their own to see whether it compresses.
class TTrial {
public:
    TTrial() {
        // Raw deflate (negative window bits) writes no header or checksum, since only the size of
        // each sample matters; level 1 keeps the trial cheap.
        if (deflateInit2(&FStream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EOutOfMemory();
        // Sized for the largest single sample, a whole chunk of up to 64 KiB, so each Z_FINISH
        // below completes in one call.
        FOutput.resize(deflateBound(&FStream, kTrialSliceSize * kTrialSlices));
    }
    ~TTrial() { deflateEnd(&FStream); }
    TTrial(const TTrial&) = delete;
    TTrial& operator=(const TTrial&) = delete;

    bool Compresses(std::span<const uint8_t> chunk) {
        size_t sampled = 0, packed = 0;
        auto sample = [&](std::span<const uint8_t> slice) {
            // Resetting deflates each slice on its own, with no history shared with earlier slices
            // or chunks.
            Check(deflateReset(&FStream));
            FStream.next_in = const_cast<Bytef*>(slice.data());
            FStream.avail_in = static_cast<uInt>(slice.size());
            FStream.next_out = FOutput.data();
            FStream.avail_out = static_cast<uInt>(FOutput.size());
            Check(deflate(&FStream, Z_FINISH));
            sampled += slice.size();
            packed += FOutput.size() - FStream.avail_out;
        };
        // A chunk of at most 64 KiB is sampled whole; a larger one gives four 16 KiB slices spread
        // evenly, for 1 MiB at 0, 256, 512 and 768 KiB.
        if (chunk.size() <= kTrialSlices * kTrialSliceSize) {
            sample(chunk);
        } else {
            for (size_t i = 0; i < kTrialSlices; ++i)
                sample(chunk.subspan(i * (chunk.size() / kTrialSlices), kTrialSliceSize));
        }
        // Example: 65536 sampled bytes must pack below 65536 - 2048 = 63488 bytes for the chunk to
        // count as compressible.
        return packed < sampled - sampled / 32;
    }

private:
    z_stream FStream{};
    std::vector<uint8_t> FOutput;
};

class TZlibCompressor : public TCompressor {
public:
    explicit TZlibCompressor(TStreamSink sink) : FSink(std::move(sink)) {
        if (deflateInit(&FStream, FLevel) != Z_OK)
            throw EOutOfMemory();
    }
    ~TZlibCompressor() override { deflateEnd(&FStream); }
    TZlibCompressor(const TZlibCompressor&) = delete;
    TZlibCompressor& operator=(const TZlibCompressor&) = delete;

    void Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            size_t taken = std::min(bytes.size(), kChunkSize - FFilled);
            std::memcpy(FChunk.data() + FFilled, bytes.data(), taken);
            FFilled += taken;
            bytes.remove_prefix(taken);
            if (FFilled == kChunkSize)
                DeflateChunk(Z_NO_FLUSH);
        }
    }

    // Deflates whatever is buffered, possibly nothing, and writes the end of the stream.
    void Finish() override { DeflateChunk(Z_FINISH); }

private:
    void DeflateChunk(int flush) {
        std::span<const uint8_t> chunk(FChunk.data(), FFilled);
        // An empty tail keeps the current level; the level is chosen before deflate sees the
        // chunk, so it applies to the whole chunk.
        if (!chunk.empty())
            SetLevel(FTrial.Compresses(chunk) ? Z_BEST_COMPRESSION : Z_NO_COMPRESSION);
        FStream.next_in = FChunk.data();
        FStream.avail_in = static_cast<uInt>(FFilled);
        Deflate(flush);
        // Deflate has taken all of FChunk by now, so it can be refilled from the start.
        FFilled = 0;
    }

    // What was written before is compressed at the old level first; deflateParams asks for
    // more room until it has all gone out.
    void SetLevel(int level) {
        if (level == FLevel)
            return;
        int result;
        do {
            FStream.next_out = FOutput;
            FStream.avail_out = sizeof FOutput;
            result = deflateParams(&FStream, level, Z_DEFAULT_STRATEGY);
            Check(result);
            // Z_BUF_ERROR with the output buffer untouched means no progress, and retrying would
            // loop forever.
            if (result == Z_BUF_ERROR && FStream.avail_out == sizeof FOutput)
                throw EStreamError("zlib cannot change the compression level");
            Emit();
        } while (result == Z_BUF_ERROR);
        FLevel = level;
    }

    // Runs the deflater until it has taken all input (and, to finish, written the end).
    void Deflate(int flush) {
        int result;
        do {
            FStream.next_out = FOutput;
            FStream.avail_out = sizeof FOutput;
            result = deflate(&FStream, flush);
            Check(result);
            Emit();
        } while (flush == Z_FINISH ? result != Z_STREAM_END : FStream.avail_out == 0);
    }

    void Emit() {
        // The span points into FOutput, which the next deflate call overwrites, so the sink must
        // use or copy the bytes before it returns.
        if (size_t produced = sizeof FOutput - FStream.avail_out)
            FSink({FOutput, produced});
    }

    TStreamSink FSink;
    z_stream FStream{};
    int FLevel = Z_BEST_COMPRESSION;
    TTrial FTrial;
    std::vector<uint8_t> FChunk = std::vector<uint8_t>(kChunkSize);
    size_t FFilled = 0;
    uint8_t FOutput[1 << 16];
};

class TZopfliCompressor : public TCompressor {
public:
    TZopfliCompressor(int iterations, TStreamSink sink)
        : FIterations(iterations), FSink(std::move(sink)) {}

    void Write(std::string_view bytes) override {
        FArchive.insert(FArchive.end(), bytes.begin(), bytes.end());
    }

    void Finish() override {
        ZopfliOptions options;
        ZopfliInitOptions(&options);
        options.numiterations = FIterations;
        unsigned char* out = nullptr;
        size_t outSize = 0;
        ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB,
                       reinterpret_cast<const unsigned char*>(FArchive.data()), FArchive.size(),
                       &out, &outSize);
        // Owned before the sink runs, so the buffer Zopfli allocated is freed even if the sink
        // throws.
        std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
        FSink({out, outSize});
    }

private:
    int FIterations;
    TStreamSink FSink;
    std::vector<char> FArchive;
};

} // namespace

std::unique_ptr<TCompressor> NewZlibCompressor(TStreamSink sink) {
    return std::make_unique<TZlibCompressor>(std::move(sink));
}

std::unique_ptr<TCompressor> NewZopfliCompressor(int iterations, TStreamSink sink) {
    return std::make_unique<TZopfliCompressor>(iterations, std::move(sink));
}
