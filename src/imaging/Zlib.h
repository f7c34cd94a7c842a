// Inflating data in the zlib format: a stream held in memory, read at any offset of its
// inflated bytes, or a stream that inflates the compressed bytes of another stream on demand.
// Nothing here compresses.
#pragma once

#include "framework/Exceptions.h"
#include "framework/Stream.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EZlibDataError : public Exception {
public:
    EZlibDataError() : Exception("EZlibDataError", "The compressed data are damaged") {}
};

class EZlibTruncated : public Exception {
public:
    EZlibTruncated() : Exception("EZlibTruncated", "The compressed data end too soon") {}
};

class EZlibTrailingData : public Exception {
public:
    EZlibTrailingData()
        : Exception("EZlibTrailingData", "Bytes follow the end of the compressed data") {}
};

// zlib's inflater with its default allocators, started when made and ended when destroyed.
// MAX_WBITS reads the zlib format; -MAX_WBITS reads raw deflate data (no header, no check).
struct TZState : z_stream {
    explicit TZState(int windowBits = MAX_WBITS);
    ~TZState() { inflateEnd(this); }
    TZState(const TZState&) = delete;
    TZState& operator=(const TZState&) = delete;
};

// One complete zlib stream held in memory by someone else (the payload, mapped with the
// program), read at any offset of its inflated bytes without ever holding them all.
//
// Making it inflates the whole stream once: the stream is checked (deflate data, Adler-32,
// nothing after its end), every inflated piece is handed to a sink, and restart points are
// kept at block boundaries, each the position in the compressed bytes to the bit with the
// 32 KiB inflated before it. When kMaxRestartPoints are used up every other one goes and the
// gap between them doubles, so their memory is bounded whatever the size of the stream.
//
// Read inflates on from where the last read ended when its bytes lie ahead with no restart
// point between, and otherwise from the nearest point before them: reading in order never
// goes back, and a jump back costs at most one gap. One thread reads at a time.
class TIndexedZStream {
public:
    static constexpr size_t kMaxRestartPoints = 16;
    // The gap between restart points until they are first used up.
    static constexpr int64_t kFirstGap = int64_t{1} << 20;

    using TSink = std::function<void(const uint8_t* bytes, size_t count)>;
    // The compressed bytes taken so far.
    using TProgress = std::function<void(int64_t consumed)>;

    // Raises EZlibDataError, EZlibTruncated or EZlibTrailingData for a damaged stream, and
    // passes on what the sink raises.
    TIndexedZStream(const void* data, int64_t size, const TSink& sink, const TProgress& progress);
    TIndexedZStream(const TIndexedZStream&) = delete;
    TIndexedZStream& operator=(const TIndexedZStream&) = delete;

    // The inflated size.
    int64_t Size() const { return FSize; }
    size_t RestartPointCount() const { return FPoints.size(); }
    // Inflates the count bytes at offset into buffer; raises EZlibTruncated when they are not
    // all within the stream.
    void Read(int64_t offset, void* buffer, size_t count);

private:
    struct TRestartPoint {
        int64_t Out; // inflated bytes before the point
        int64_t In;  // compressed bytes taken up to the point
        int Bits;    // bits of the last byte taken that belong after the point
        std::unique_ptr<uint8_t[]> Window; // what was inflated just before the point
        uInt WindowSize;
    };

    void Scan(const TSink& sink, const TProgress& progress);
    void AddRestartPoint(TZState& z, int64_t out);
    void RestartAt(const TRestartPoint& point);
    // Inflates the next count bytes at the cursor.
    void Inflate(uint8_t* buffer, size_t count);

    const uint8_t* FData;
    int64_t FDataSize;
    int64_t FSize = 0;
    int64_t FGap = kFirstGap;
    std::vector<TRestartPoint> FPoints;
    TZState FCursor{-MAX_WBITS};
    // The inflated offset the cursor has reached; -1 before the first read and after a failed
    // one, when it is not known.
    int64_t FPosition = -1;
};

class TCustomZStream : public TStream {
protected:
    explicit TCustomZStream(TStream& source)
        : FSource(source), FSourcePosition(source.Position()) {}

    TStream& FSource; // not owned; it outlives this stream
    int32_t FSourcePosition;
    TZState FZState;
    // Compressed bytes taken from FSource that the inflater has not consumed yet.
    static constexpr int32_t InputBufferSize = 65536;
    uint8_t FInputBuffer[InputBufferSize];
};

// A forward-only, read-only stream of the bytes inflated from its source. It rewinds only to
// 0 (restarting at the source's own position 0) and skips forward by reading.
class TZDecompressionStream : public TCustomZStream {
public:
    explicit TZDecompressionStream(TStream& source);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int32_t Seek(int32_t offset, TSeekOrigin origin) override;

private:
    static constexpr int32_t InputLimit = INT32_MAX;

    void Refill();
    void Rewind();
    void Skip(int64_t distance);

    int32_t FInputTaken = 0;
};
