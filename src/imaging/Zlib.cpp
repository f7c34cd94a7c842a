#include "imaging/Zlib.h"

#include <algorithm>

namespace {

// Raises the failures of inflate; what is left is progress, the end, or no way on.
void CheckInflateResult(int result) {
    if (result == Z_MEM_ERROR)
        throw EOutOfMemory();
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_STREAM_ERROR)
        throw EZlibDataError();
}

// The pieces the scan inflates at a time.
constexpr size_t kScanPiece = 256 * 1024;

} // namespace

TZState::TZState(int windowBits) : z_stream{} {
    // inflateInit fails only when it cannot allocate its state.
    if (inflateInit2(this, windowBits) != Z_OK)
        throw EOutOfMemory();
}

TIndexedZStream::TIndexedZStream(const void* data, int64_t size, const TSink& sink,
                                 const TProgress& progress)
    : FData(static_cast<const uint8_t*>(data)), FDataSize(size) {
    Scan(sink, progress);
}

void TIndexedZStream::Scan(const TSink& sink, const TProgress& progress) {
    if (FDataSize <= 0)
        throw EZlibTruncated();
    // zlib takes its input in 32-bit counts; no 32-bit process holds more anyway.
    if (FDataSize > UINT32_MAX)
        throw EOutOfMemory();
    const auto piece = std::make_unique<uint8_t[]>(kScanPiece);
    TZState z;
    z.next_in = FData;
    z.avail_in = static_cast<uInt>(FDataSize);
    for (;;) {
        z.next_out = piece.get();
        z.avail_out = kScanPiece;
        // When a restart point is due, Z_BLOCK stops at the next block boundary (the first is
        // after the header); otherwise inflate fills the piece.
        const bool due = FPoints.empty() || FSize - FPoints.back().Out >= FGap;
        const int result = inflate(&z, due ? Z_BLOCK : Z_NO_FLUSH);
        CheckInflateResult(result);
        // Counted here: zlib's totals have 32 bits on Windows.
        const size_t inflated = kScanPiece - z.avail_out;
        sink(piece.get(), inflated);
        FSize += static_cast<int64_t>(inflated);
        progress(FDataSize - z.avail_in);
        if (result == Z_STREAM_END)
            break;
        // With room for output and nothing inflated, the input has run out.
        if (result == Z_BUF_ERROR)
            throw EZlibTruncated();
        const bool atBoundary = (z.data_type & 128) && !(z.data_type & 64);
        if (due && atBoundary)
            AddRestartPoint(z, FSize);
    }
    if (z.avail_in > 0)
        throw EZlibTrailingData();
}

void TIndexedZStream::AddRestartPoint(TZState& z, int64_t out) {
    if (FPoints.size() == kMaxRestartPoints) {
        // Every other point goes, the first (the start) stays.
        for (size_t i = 1; 2 * i < FPoints.size(); ++i)
            FPoints[i] = std::move(FPoints[2 * i]);
        FPoints.resize((FPoints.size() + 1) / 2);
        FGap *= 2;
        if (out - FPoints.back().Out < FGap)
            return;
    }
    TRestartPoint point{out, FDataSize - z.avail_in, z.data_type & 7, nullptr, 0};
    inflateGetDictionary(&z, nullptr, &point.WindowSize);
    if (point.WindowSize > 0) {
        point.Window.reset(new uint8_t[point.WindowSize]);
        inflateGetDictionary(&z, point.Window.get(), &point.WindowSize);
    }
    FPoints.push_back(std::move(point));
}

void TIndexedZStream::RestartAt(const TRestartPoint& point) {
    inflateReset(&FCursor);
    FCursor.next_in = FData + point.In;
    FCursor.avail_in = static_cast<uInt>(FDataSize - point.In);
    if (point.Bits > 0)
        inflatePrime(&FCursor, point.Bits, FData[point.In - 1] >> (8 - point.Bits));
    if (point.WindowSize > 0)
        inflateSetDictionary(&FCursor, point.Window.get(), point.WindowSize);
    FPosition = point.Out;
}

void TIndexedZStream::Read(int64_t offset, void* buffer, size_t count) {
    if (offset < 0 || offset > FSize || count > static_cast<uint64_t>(FSize - offset))
        throw EZlibTruncated();
    // The last point at or before offset; the first point is the start of the data.
    auto point = std::upper_bound(FPoints.begin(), FPoints.end(), offset,
                                  [](int64_t at, const TRestartPoint& p) { return at < p.Out; });
    --point;
    if (FPosition < 0 || offset < FPosition || point->Out > FPosition)
        RestartAt(*point);
    auto* out = static_cast<uint8_t*>(buffer);
    // Skipping inflates into the caller's buffer, or a small one of its own.
    uint8_t scratch[4096];
    uint8_t* skipBuffer = count >= sizeof scratch ? out : scratch;
    const size_t skipPiece = std::max(count, sizeof scratch);
    while (FPosition < offset)
        Inflate(skipBuffer, static_cast<size_t>(std::min<int64_t>(offset - FPosition, skipPiece)));
    Inflate(out, count);
}

void TIndexedZStream::Inflate(uint8_t* buffer, size_t count) {
    const int64_t from = FPosition;
    FPosition = -1; // unknown until the bytes have arrived
    FCursor.next_out = buffer;
    FCursor.avail_out = 0;
    for (size_t left = count; left > 0 || FCursor.avail_out > 0;) {
        if (FCursor.avail_out == 0) {
            FCursor.avail_out = static_cast<uInt>(std::min<size_t>(left, UINT32_MAX));
            left -= FCursor.avail_out;
        }
        const int result = inflate(&FCursor, Z_NO_FLUSH);
        CheckInflateResult(result);
        if (result != Z_OK && FCursor.avail_out > 0)
            throw EZlibTruncated();
    }
    FPosition = from + static_cast<int64_t>(count);
}

TZDecompressionStream::TZDecompressionStream(TStream& source) : TCustomZStream(source) {
    FZState.next_in = FInputBuffer;
    FZState.avail_in = 0;
}

int32_t TZDecompressionStream::Read(void* buffer, int32_t count) {
    const int32_t wanted = std::max(count, 0);
    FZState.next_out = static_cast<Bytef*>(buffer);
    FZState.avail_out = static_cast<uInt>(wanted);
    // Other code may have moved the source since the last read.
    if (FSource.Position() != FSourcePosition)
        FSource.SetPosition(FSourcePosition);
    while (FZState.avail_out > 0) {
        // At the end of the source zlib may still hold output that an earlier read had no
        // room for, so it is asked all the same.
        if (FZState.avail_in == 0)
            Refill();
        // Anything but progress is the end of the data, damaged data, or no way on.
        if (inflate(&FZState, Z_NO_FLUSH) != Z_OK)
            break;
    }
    return wanted - static_cast<int32_t>(FZState.avail_out);
}

// Takes the next compressed bytes from the source, none at its end.
void TZDecompressionStream::Refill() {
    const int32_t wanted = std::min(InputBufferSize, InputLimit - FInputTaken);
    const int32_t taken = std::max(FSource.Read(FInputBuffer, wanted), 0);
    FZState.avail_in = static_cast<uInt>(taken);
    FInputTaken += taken;
    if (taken == 0)
        return;
    FZState.next_in = FInputBuffer;
    FSourcePosition = FSource.Position();
}

int32_t TZDecompressionStream::Seek(int32_t offset, TSeekOrigin origin) {
    const int64_t position = FZState.total_out;
    if (origin == soBeginning && offset == 0)
        Rewind();
    else if (origin == soCurrent && offset >= 0)
        Skip(offset);
    else if (origin == soBeginning && offset > position)
        Skip(offset - position);
    // The length is unknown, so a seek from the end reports the position too.
    return static_cast<int32_t>(FZState.total_out);
}

void TZDecompressionStream::Rewind() {
    inflateReset(&FZState);
    FZState.next_in = FInputBuffer;
    FZState.avail_in = 0;
    FSource.SetPosition(0);
    FSourcePosition = 0;
}

// Reads and drops distance bytes; raises EAbort if the data end first.
void TZDecompressionStream::Skip(int64_t distance) {
    constexpr int32_t blockSize = 4096;
    uint8_t scratch[blockSize];
    for (; distance >= blockSize; distance -= blockSize)
        ReadExact(scratch, blockSize);
    ReadExact(scratch, static_cast<int32_t>(distance));
}
