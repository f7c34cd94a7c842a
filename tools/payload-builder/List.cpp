/*
 * Lists the entries of a payload, given on its own or inside a setup executable's "FILES"
 * resource. The zlib stream is inflated into an indexer, and then each entry's size, date and name
 * is printed, followed by a line of totals.
 */
#include "List.h"

#include "Files.h"
#include "imaging/Zlib.h"
#include "payload/Archive.h"
#include "payload/PeResource.h"
#include "utils/Dates.h"

#include <cstdio>

namespace {

// The payload inside a setup executable, or the whole file when it is none.
std::span<const uint8_t> Payload(const std::vector<uint8_t>& file) {
    if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z')
        return file;
    // The span points into file, which ListPayload keeps alive while the payload is read.
    auto resource = FindPeResource(file, "FILES", "FILES");
    if (!resource)
        throw EPeFormat("The executable has no \"FILES\" resource");
    return *resource;
}

std::string DateText(double date) {
    TDateTimeParts p;
    if (!DecodeOleDate(date, p))
        return "(no date)          ";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day,
                  p.Hour, p.Minute, p.Second);
    return text;
}

} // namespace

void ListPayload(const std::filesystem::path& path) {
    auto file = ReadFileBytes(path);
    auto payload = Payload(file);
    if (payload.size() > INT32_MAX)
        throw EStreamError("The payload is larger than 2 GiB");
    TArchiveIndexer indexer;
    const TIndexedZStream archive(
        payload.data(), int64_t(payload.size()),
        [&](const uint8_t* bytes, size_t count) { indexer.Add(bytes, count); }, [](int64_t) {});
    const auto entries = indexer.Finish();

    int64_t dataSize = 0;
    for (const TAttachedFile& entry : entries) {
        std::printf("%10d  %s  %s\n", entry.Size, DateText(entry.Date).c_str(), entry.Name.c_str());
        dataSize += entry.Size;
    }
    std::printf("%zu entries, %lld bytes of data, %lld bytes inflated, %zu bytes compressed\n",
                entries.size(), static_cast<long long>(dataSize),
                static_cast<long long>(archive.Size()), payload.size());
}
