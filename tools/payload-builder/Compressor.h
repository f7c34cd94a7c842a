// The two ways of compressing the archive into its one zlib stream, which goes to a sink piece
// by piece.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

using TStreamSink = std::function<void(std::span<const uint8_t>)>;

class TCompressor {
public:
    virtual ~TCompressor() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Ends the stream.
    virtual void Finish() = 0;
};

// zlib: the stream begins 0x78 0xDA, as the shipped payload does. Each megabyte of the archive
// is compressed at level 9, or stored when a quick trial shows that it does not compress, so
// that a product of already compressed files packs at the speed of copying. The same archive
// always gives the same stream.
std::unique_ptr<TCompressor> NewZlibCompressor(TStreamSink sink);

// Zopfli: the same format and header with a smaller stream, many times slower. It holds the
// whole archive in memory until Finish.
std::unique_ptr<TCompressor> NewZopfliCompressor(int iterations, TStreamSink sink);
