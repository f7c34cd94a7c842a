/*
 * Builds a PE resource section for a list of resources plus one whose data is streamed in later.
 * The resources are sorted and grouped into three directory levels by type, name and language.
 * They are laid out in FHead as directories, data entries, name strings and then the other
 * resources' data. The streamed resource's data entry points just past the end of FHead, where its
 * data must follow, and its size is set afterwards through SetStreamedSize.
 */
#include "ResourceSection.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace {

constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint32_t kTableSize = 16, kEntrySize = 8, kDataEntrySize = 16, kDataAlignment = 8;

uint32_t Align(uint32_t n, uint32_t alignment) {
    return (n + alignment - 1) / alignment * alignment;
}

bool Before(const TPeResource& a, const TPeResource& b) {
    return std::tie(a.Type, a.Name, a.Language) < std::tie(b.Type, b.Name, b.Language);
}

// A directory of the tree: the ids of its entries and, for each, the run of resources below it
// (their indexes in the sorted list), and where it lies in the section.
struct TDirectory {
    std::vector<TPeResourceId> Ids;
    // Half-open index ranges [first, second) into the sorted list, one per id.
    std::vector<std::pair<size_t, size_t>> Runs;
    uint32_t At = 0;
};

// The type, name and language levels.
using TLevels = std::array<std::vector<TDirectory>, 3>;

TPeResourceId IdAt(const TPeResource& r, size_t level) {
    // The language level has only numeric ids, each with an empty name.
    return level == 0 ? r.Type : level == 1 ? r.Name : TPeResourceId{{}, r.Language};
}

// Splits a run of the sorted resources by their ids at a level.
TDirectory Split(const std::vector<TPeResource>& sorted, std::pair<size_t, size_t> run,
                 size_t level) {
    TDirectory directory;
    for (size_t i = run.first; i < run.second; ++i) {
        // Equal ids are adjacent because the list is sorted; for example, types 3, 3 and 14 give
        // ids 3 and 14 with runs [0,2) and [2,3).
        if (directory.Ids.empty() || !(IdAt(sorted[i], level) == directory.Ids.back())) {
            directory.Ids.push_back(IdAt(sorted[i], level));
            directory.Runs.push_back({i, i});
        }
        ++directory.Runs.back().second;
    }
    return directory;
}

TLevels Levels(const std::vector<TPeResource>& sorted) {
    TLevels levels;
    levels[0].push_back(Split(sorted, {0, sorted.size()}, 0));
    // Each run of a parent becomes one directory below it, in the order of the parent's entries,
    // which is the order WriteDirectories relies on to link them.
    for (size_t level = 1; level < levels.size(); ++level)
        for (const TDirectory& parent : levels[level - 1])
            for (auto run : parent.Runs)
                levels[level].push_back(Split(sorted, run, level));
    return levels;
}

class TWriter {
public:
    explicit TWriter(std::vector<uint8_t>& bytes) : FBytes(bytes) {}
    void U16(uint32_t at, uint32_t value) {
        // Little-endian; at() throws rather than write past the end of FHead.
        FBytes.at(at) = uint8_t(value);
        FBytes.at(at + 1) = uint8_t(value >> 8);
    }
    void U32(uint32_t at, uint32_t value) {
        U16(at, value & 0xFFFF);
        U16(at + 2, value >> 16);
    }

private:
    std::vector<uint8_t>& FBytes;
};

// Writes the directories, each entry pointing at a directory of the level below or, on the
// last level, at a resource's data entry; names go to the strings.
void WriteDirectories(const TLevels& levels, uint32_t dataEntries, uint32_t strings, TWriter& out) {
    for (size_t level = 0; level < levels.size(); ++level) {
        size_t child = 0; // the next directory of the level below, or the next resource
        for (const TDirectory& directory : levels[level]) {
            auto named = std::count_if(directory.Ids.begin(), directory.Ids.end(),
                                       [](auto& id) { return !id.Name.empty(); });
            // Named and numeric entries are counted at offsets 12 and 14; the rest of the header
            // stays zero.
            out.U16(directory.At + 12, uint32_t(named));
            out.U16(directory.At + 14, uint32_t(directory.Ids.size() - size_t(named)));
            for (size_t i = 0; i < directory.Ids.size(); ++i, ++child) {
                uint32_t entry = directory.At + kTableSize + kEntrySize * uint32_t(i);
                const TPeResourceId& id = directory.Ids[i];
                if (id.Name.empty()) {
                    out.U32(entry, id.Number);
                } else {
                    out.U32(entry, kHighBit | strings);
                    // A name is its UTF-16 length followed by its characters, with no terminator:
                    // "AB" at s puts 2 at s, 'A' at s+2 and 'B' at s+4, and moves strings to s+6.
                    out.U16(strings, uint32_t(id.Name.size()));
                    for (char16_t c : id.Name)
                        out.U16(strings += 2, c);
                    strings += 2;
                }
                // On the last level each entry is one resource, so child is also that resource's
                // index among the data entries.
                out.U32(entry + 4, level + 1 < levels.size()
                                       ? kHighBit | levels[level + 1][child].At
                                       : dataEntries + kDataEntrySize * uint32_t(child));
            }
        }
    }
}

} // namespace

TResourceSection::TResourceSection(std::vector<TPeResource> resources, const TPeResource& streamed,
                                   uint32_t address) {
    resources.push_back(streamed);
    std::sort(resources.begin(), resources.end(), Before);
    // In the sorted list, a neighbour that is not strictly after the one before it is equal to it.
    if (std::adjacent_find(resources.begin(), resources.end(),
                           [](auto& a, auto& b) { return !Before(a, b); }) != resources.end())
        throw EPeFormat("The executable has two resources of the same type, name and language");
    // The streamed resource is unique, so lower_bound finds that very element.
    const auto streamedAt = std::lower_bound(resources.begin(), resources.end(), streamed, Before);

    // The directories, level after level, then the data entries, the names and the data.
    TLevels levels = Levels(resources);
    uint32_t at = 0, strings = 0;
    for (auto& level : levels)
        for (TDirectory& directory : level) {
            directory.At = at;
            at += kTableSize + kEntrySize * uint32_t(directory.Ids.size());
            for (const TPeResourceId& id : directory.Ids)
                strings += id.Name.empty() ? 0 : 2 + 2 * uint32_t(id.Name.size());
        }
    const uint32_t dataEntries = at;
    const uint32_t stringsAt = dataEntries + kDataEntrySize * uint32_t(resources.size());
    // Example: data starting at 200 and other resources of 5 and 12 bytes give an end of 208 and
    // then 224, while the streamed resource takes no room here.
    uint32_t dataAt = Align(stringsAt + strings, kDataAlignment);
    uint32_t end = dataAt;
    for (auto r = resources.begin(); r != resources.end(); ++r)
        end = r == streamedAt ? end : Align(end + uint32_t(r->Data.size()), kDataAlignment);
    FHead.assign(end, 0);
    TWriter out(FHead);
    WriteDirectories(levels, dataEntries, stringsAt, out);

    for (auto r = resources.begin(); r != resources.end(); ++r) {
        uint32_t entry = dataEntries + kDataEntrySize * uint32_t(r - resources.begin());
        // Each address is the section's address plus an offset; the streamed data goes at end,
        // right after FHead.
        out.U32(entry, address + (r == streamedAt ? end : dataAt));
        // For the streamed resource, this size stands only until SetStreamedSize replaces it.
        out.U32(entry + 4, uint32_t(r->Data.size()));
        out.U32(entry + 8, r->CodePage);
        if (r == streamedAt) {
            FStreamedEntry = entry;
        } else {
            std::copy(r->Data.begin(), r->Data.end(), FHead.begin() + dataAt);
            dataAt = Align(dataAt + uint32_t(r->Data.size()), kDataAlignment);
        }
    }
}

void TResourceSection::SetStreamedSize(uint32_t size) {
    TWriter(FHead).U32(FStreamedEntry + 4, size);
}
