// The payload reader's start-up work, the one pass that inflates the payload, checks it, keeps
// its restart points and indexes its entries, against zlib's own one-call uncompress of the same
// stream into fresh pages; and the extraction's reading of every entry in archive order, a
// piece at a time, against copying the same bytes from memory. The payload is the sample product
// packed as payload-builder packs it (zlib level 9); its "cwp.exe" is the file given as the
// argument, or this program. The runs alternate, so that other work on the machine slows both
// alike, and the medians are printed.
#include "Timing.h"
#include "imaging/Zlib.h"
#include "payload/Archive.h"
#include "sample-product/SampleProduct.h"
#include "utils/Dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TBytes SampleArchive(const std::string& cwp) {
    TArchiveWriter writer;
    std::string archive;
    const double date = EncodeOleDate({2012, 2, 26, 12, 59, 2});
    writer.AddName("cwp.exe");
    archive += writer.Header(date, int64_t(cwp.size())) + cwp;
    for (const TSampleFile& file : SampleFiles()) {
        std::string content = SampleContent(file);
        writer.AddName(file.Name);
        archive += writer.Header(date, int64_t(content.size())) + content;
    }
    return {archive.begin(), archive.end()};
}

} // namespace

int main(int argc, char** argv) {
    // Without a fixed threshold glibc keeps blocks of the size last freed in its heap, so runs
    // after the first would reuse pages that are already mapped, unlike the setup's one run.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const char* cwpPath = argc > 1 ? argv[1] : argv[0];
    const std::string cwp = ReadFile(cwpPath);
    const TBytes archive = SampleArchive(cwp);
    const TBytes packed = Compress(archive);
    const auto packedSize = static_cast<int32_t>(packed.size());
    std::printf("sample payload (cwp.exe from %s): %zu bytes inflated, %d compressed\n", cwpPath,
                archive.size(), packedSize);

    std::unique_ptr<TIndexedZStream> payload;
    std::vector<TAttachedFile> entries;
    const std::function<void()> readPayload = [&] {
        TArchiveIndexer indexer;
        payload = std::make_unique<TIndexedZStream>(
            packed.data(), packedSize,
            [&](const uint8_t* bytes, size_t count) { indexer.Add(bytes, count); }, [](int64_t) {});
        entries = indexer.Finish();
    };
    TBytes result;
    const std::function<void()> uncompress = [&] {
        uLongf size = archive.size();
        result = TBytes();
        result.resize(size);
        ::uncompress(result.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
    };
    // Each entry in pieces of at most 1 MiB, as the extraction writes it.
    TBytes piece(1 << 20);
    // Read after each piece, so that no piece is optimised away.
    volatile uint8_t last = 0;
    auto readEntries =
        [&](const std::function<void(const TAttachedFile&, int32_t, int32_t)>& read) {
            for (const TAttachedFile& entry : entries)
                for (int32_t done = 0; done < entry.Size;) {
                    const int32_t count =
                        std::min<int32_t>(entry.Size - done, int32_t(piece.size()));
                    read(entry, done, count);
                    last = piece[size_t(count) - 1];
                    done += count;
                }
        };
    const std::function<void()> extract = [&] {
        readEntries([&](const TAttachedFile& entry, int32_t done, int32_t count) {
            payload->Read(entry.Offset + done, piece.data(), size_t(count));
        });
    };
    const std::function<void()> copy = [&] {
        readEntries([&](const TAttachedFile& entry, int32_t done, int32_t count) {
            std::memcpy(piece.data(), result.data() + entry.Offset + done, size_t(count));
        });
    };
    readPayload();
    uncompress();
    if (result != archive || payload->Size() != int64_t(archive.size())) {
        std::fprintf(stderr, "payload_bench: the result differs from the archive\n");
        return 1;
    }
    std::printf("%zu entries, %zu restart points\n", entries.size(), payload->RestartPointCount());

    std::vector<double> scans, uncompresses, extracts, copies;
    for (int round = 0; round < 21; ++round) {
        scans.push_back(Milliseconds(readPayload));
        uncompresses.push_back(Milliseconds(uncompress));
        extracts.push_back(Milliseconds(extract));
        copies.push_back(Milliseconds(copy));
    }
    const double a = Median(scans), b = Median(uncompresses);
    std::printf("the reader's pass (inflate, check, index): %7.2f ms (median of %zu)\n", a,
                scans.size());
    std::printf("zlib's uncompress:                         %7.2f ms\n", b);
    std::printf("the pass takes %+.1f%% of uncompress's time\n", (a / b - 1) * 100);
    std::printf("every entry read in archive order:         %7.2f ms\n", Median(extracts));
    std::printf("the same bytes copied from memory:         %7.2f ms\n", Median(copies));
    return 0;
}
