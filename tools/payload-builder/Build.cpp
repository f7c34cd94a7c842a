/*
 * Reads the manifest, plans one archive entry per line, then streams each entry's header and file
 * contents through a zlib or Zopfli compressor into a sink. PlanPayload runs first: it refuses a
 * missing source or an invalid date and sums the sizes. PackPayload reads every file again and
 * refuses one whose size has changed since planning. BuildPayload writes the compressed stream at
 * increasing offsets into an output file and commits it only once packing has returned.
 */
#include "Build.h"

#include "Files.h"
#include "payload/Archive.h"
#include "payload/Manifest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw EFOpenError(path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

fs::path SourcePath(const TManifestLine& line, const fs::path& productDir) {
    std::string source = line.Source;
    // With no source given, the entry name is used with its backslashes turned into slashes, so
    // "docs\a.txt" becomes productDir/docs/a.txt.
    if (source.empty()) {
        source = line.Name;
        for (char& c : source)
            if (c == '\\')
                c = '/';
    }
    return productDir / source;
}

// The file's modification time as local wall-clock time.
TDateTimeParts ModificationTime(const struct stat& status) {
    std::tm t{};
    localtime_r(&status.st_mtime, &t);
    // tm_sec can be 60 on a leap second and is clamped to 59, so the date stays valid.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59)};
}

TPlannedEntry PlanEntry(const TManifestLine& line, const fs::path& productDir,
                        TArchiveWriter& writer) {
    writer.AddName(line.Name);
    std::string entry = "\"" + line.Name + "\": ";
    fs::path source = SourcePath(line, productDir);
    struct stat status;
    if (stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        throw EEntryRefused(entry + "missing source file " + source.string());
    // A date in the manifest takes precedence over the file's modification time.
    TDateTimeParts date = line.Date ? *line.Date : ModificationTime(status);
    if (!IsValidDateTime(date))
        throw EEntryRefused(entry + "a modification time outside the years 100 to 9999");
    // Even whole seconds, so that a file the setup wrote matches its entry at DOS resolution.
    date.Second -= date.Second % 2;
    return {source, writer.Header(EncodeOleDate(date), status.st_size), status.st_size};
}

std::vector<TPlannedEntry> PlanEntries(const std::vector<TManifestLine>& lines,
                                       const fs::path& productDir) {
    TArchiveWriter writer;
    std::vector<TPlannedEntry> entries;
    for (const TManifestLine& line : lines) {
        try {
            entries.push_back(PlanEntry(line, productDir, writer));
        } catch (const EEntryRefused& e) {
            // The first refused line stops planning, and its message is prefixed with that line's
            // manifest number.
            throw EEntryRefused("manifest line " + std::to_string(line.Number) + ": " +
                                e.Message());
        }
    }
    return entries;
}

void PackFile(const TPlannedEntry& entry, TCompressor& compressor) {
    std::ifstream file(entry.Source, std::ios::binary);
    if (!file)
        throw EFOpenError(entry.Source.string());
    int64_t packed = 0;
    std::vector<char> chunk(1 << 20);
    // The last read sets failbit on a partial chunk while gcount stays above zero, so the tail is
    // still written; the loop ends when a read yields nothing.
    while (file.read(chunk.data(), std::streamsize(chunk.size())) || file.gcount() > 0) {
        compressor.Write({chunk.data(), size_t(file.gcount())});
        packed += file.gcount();
    }
    // Compares the bytes read with the size recorded by stat during planning.
    if (packed != entry.Size)
        throw EStreamError(entry.Source.string() + " changed while it was packed");
}

// A progress line on a terminal, redrawn a few times a second.
class TProgress {
public:
    TProgress(size_t entries, int64_t bytes) : FEntries(entries), FBytes(bytes) {}

    void Step(int64_t bytes) {
        ++FDone;
        FDoneBytes += bytes;
        auto now = std::chrono::steady_clock::now();
        // Redraws on the first step, after 200 ms without a redraw, and on the last entry, so the
        // final counts are always shown; the leading \r overwrites the previous line.
        if (!FShown || now - FLastShown > std::chrono::milliseconds(200) || FDone == FEntries) {
            std::fprintf(stderr, "\rpacking: %zu/%zu entries, %.1f of %.1f MB", FDone, FEntries,
                         double(FDoneBytes) / 1e6, double(FBytes) / 1e6);
            FLastShown = now;
            FShown = true;
        }
    }
    ~TProgress() {
        if (FShown)
            std::fputc('\n', stderr);
    }

private:
    size_t FEntries, FDone = 0;
    int64_t FBytes, FDoneBytes = 0;
    bool FShown = false;
    std::chrono::steady_clock::time_point FLastShown;
};

} // namespace

TPayloadPlan PlanPayload(const TPackOptions& options) {
    TPayloadPlan plan;
    plan.Entries = PlanEntries(ParseManifest(ReadText(options.Manifest)), options.ProductDir);
    for (const TPlannedEntry& entry : plan.Entries) {
        plan.DataSize += entry.Size;
        plan.ArchiveSize += int64_t(entry.Header.size()) + entry.Size;
    }
    plan.ZopfliIterations = options.ZopfliIterations;
    return plan;
}

void PackPayload(const TPayloadPlan& plan, const TStreamSink& sink) {
    int64_t packed = 0;
    // Every compressed chunk is counted and its running total checked with CheckPayloadSize before
    // it reaches the sink.
    auto counted = [&](std::span<const uint8_t> bytes) {
        packed += int64_t(bytes.size());
        CheckPayloadSize(packed);
        sink(bytes);
    };
    auto compressor = plan.ZopfliIterations > 0
                          ? NewZopfliCompressor(plan.ZopfliIterations, counted)
                          : NewZlibCompressor(counted);
    bool terminal = isatty(STDERR_FILENO);
    {
        // Scoped to this block so that its destructor ends the progress line before the Zopfli
        // notice and the summary are printed.
        std::optional<TProgress> progress;
        if (terminal)
            progress.emplace(plan.Entries.size(), plan.DataSize);
        for (const TPlannedEntry& entry : plan.Entries) {
            compressor->Write(entry.Header);
            PackFile(entry, *compressor);
            if (progress)
                progress->Step(entry.Size);
        }
    }
    if (terminal && plan.ZopfliIterations > 0)
        std::fputs("compressing with Zopfli...\n", stderr);
    compressor->Finish();
    // The percentage is compressed bytes over header plus data bytes, and it is 0 when the archive
    // is empty.
    std::printf("%zu entries, %lld bytes of data, %lld bytes inflated, %lld bytes compressed "
                "(%.1f%%)\n",
                plan.Entries.size(), static_cast<long long>(plan.DataSize),
                static_cast<long long>(plan.ArchiveSize), static_cast<long long>(packed),
                plan.ArchiveSize ? 100.0 * double(packed) / double(plan.ArchiveSize) : 0.0);
}

void BuildPayload(const TPackOptions& options, const fs::path& output) {
    TPayloadPlan plan = PlanPayload(options);
    TOutputFile file(output);
    uint64_t written = 0;
    // Each chunk is written at the running offset, so the chunks land back to back in the file.
    PackPayload(plan, [&](std::span<const uint8_t> bytes) {
        file.WriteAt(written, bytes);
        written += bytes.size();
    });
    // Reached only if packing returned without throwing.
    file.Commit();
}
