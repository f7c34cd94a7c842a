// payload-builder setup packing a product of a gibibyte: files that are already compressed
// (pseudo-random bytes), and files that compress to about a quarter (each 4 KB one KB of
// pseudo-random bytes and three copies, as the end-to-end tests' large products have). Prints
// the time and the peak memory (the largest resident set) of each run, for the optimised builder
// of this tree and for the host tree's, which runs under the sanitizers, with the product's and
// the setup's sizes. Figure to reach: seconds, and memory far below the product's size.
#include "Process.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kProductSize = uint64_t{1} << 30;

void WriteProduct(const fs::path& folder, bool compressible) {
    fs::create_directories(folder);
    std::ofstream(folder / "manifest.txt") << "cwp.exe\t\t2012-02-26 13:10:44\n";
    std::ofstream file(folder / "cwp.exe", std::ios::binary);
    uint64_t state = 0x9E3779B97F4A7C15;
    std::vector<char> block(4096);
    for (uint64_t done = 0; done < kProductSize; done += block.size()) {
        for (size_t i = 0; i < (compressible ? 1024 : block.size()); i += sizeof state) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(&block[i], &state, sizeof state);
        }
        for (size_t copy = 1; compressible && copy < 4; ++copy)
            std::memcpy(&block[copy * 1024], &block[0], 1024);
        file.write(block.data(), std::streamsize(block.size()));
    }
}

// Runs the builder with its output dropped; false when it fails.
bool Pack(const std::string& builder, const fs::path& folder, double& seconds, long& peakKb) {
    const auto start = std::chrono::steady_clock::now();
    rusage usage{};
    int code =
        RunQuietly({builder, "setup", "--stub", CORVELLA_STUB, (folder / "manifest.txt").string(),
                    folder.string(), (folder / "setup.exe").string()},
                   &usage);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKb = usage.ru_maxrss;
    return code == 0;
}

} // namespace

int main() {
    if (!fs::exists(CORVELLA_STUB)) {
        std::fprintf(stderr, "builder_bench: no stub at %s: build the win32 tree first\n",
                     CORVELLA_STUB);
        return 1;
    }
    const fs::path work = CORVELLA_WORK;
    std::printf("product: one file of %llu MiB; the stub: %s\n",
                static_cast<unsigned long long>(kProductSize >> 20), CORVELLA_STUB);
    for (bool compressible : {false, true}) {
        const fs::path folder = work / (compressible ? "quarter" : "packed");
        WriteProduct(folder, compressible);
        for (const char* builder : {CORVELLA_BUILDER, CORVELLA_HOST_BUILDER}) {
            double seconds;
            long peakKb;
            if (!Pack(builder, folder, seconds, peakKb)) {
                std::fprintf(stderr, "builder_bench: %s failed\n", builder);
                return 1;
            }
            std::printf("%-24s %-16s %6.1f s, peak %6.1f MB, setup %7.1f MiB\n",
                        compressible ? "compresses to a quarter:" : "already compressed:",
                        builder == std::string(CORVELLA_BUILDER) ? "optimised" : "host tree's",
                        seconds, double(peakKb) / 1024,
                        double(fs::file_size(folder / "setup.exe")) / (1 << 20));
        }
        fs::remove_all(folder);
    }
    return 0;
}
