// Reading a Windows executable held in memory: its headers, section table and resources, so
// that the tools can inspect the payload of a built setup without running it, and write a
// setup from a stub.
#pragma once

#include "framework/Exceptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class EPeFormat : public Exception {
public:
    explicit EPeFormat(std::string message) : Exception("EPeFormat", std::move(message)) {}
};

// Where the fields that the tools read and write lie: in the file header (after the "PE"
// signature), the optional header and a section header.
namespace PeField {
constexpr uint32_t kSectionCount = 2, kTimeStamp = 4, kSymbolTable = 8, kOptionalHeaderSize = 16;
constexpr uint32_t kInitializedDataSize = 8, kSectionAlignment = 32, kFileAlignment = 36,
                   kImageSize = 56, kHeadersSize = 60, kCheckSum = 64;
constexpr uint32_t kVirtualSize = 8, kVirtualAddress = 12, kRawSize = 16, kRawOffset = 20,
                   kCharacteristics = 36, kSectionHeaderSize = 40;
} // namespace PeField

// The data directories the tools look at.
enum TPeDirectoryIndex { pdResources = 2, pdCertificates = 4, pdBaseRelocations = 5 };

// A resource's type or name: a number, or a name when Name is not empty. Names are kept as the
// image stores them, in UTF-16 code units.
struct TPeResourceId {
    std::u16string Name;
    uint16_t Number = 0;
    bool operator==(const TPeResourceId&) const = default;
};

// The order of a resource directory, in which the loader searches it: names before numbers,
// names by their code units, numbers ascending.
bool operator<(const TPeResourceId& a, const TPeResourceId& b);

struct TPeResource {
    TPeResourceId Type, Name;
    uint16_t Language = 0;
    uint32_t CodePage = 0;
    std::span<const uint8_t> Data;
};

struct TPeSection {
    std::string Name;
    uint32_t VirtualSize = 0, VirtualAddress = 0, RawSize = 0, RawOffset = 0, Characteristics = 0;
};

struct TPeDirectory {
    uint32_t Address = 0, Size = 0;
};

struct TPeImage {
    bool Pe32Plus = false;
    uint64_t FileHeader = 0; // the COFF file header, after the "PE" signature
    uint64_t OptionalHeader = 0;
    uint64_t DirectoryTable = 0;
    uint64_t SectionTable = 0;
    uint32_t SectionAlignment = 0, FileAlignment = 0, HeadersSize = 0, ImageSize = 0;
    std::vector<TPeSection> Sections;
    std::vector<TPeDirectory> Directories;
    // Every resource, in the order of the resource directory.
    std::vector<TPeResource> Resources;

    // The section whose addresses hold this address, or null.
    const TPeSection* SectionAt(uint32_t address) const;
};

// Reads the headers, the section table and the resource directory. Raises EPeFormat for bytes
// that are not a PE image or whose tables point outside the file; nothing outside the image is
// read. The resources' data points into image.
TPeImage ReadPeImage(std::span<const uint8_t> image);

// The bytes of the resource whose type and name are the given names (not numbers), compared
// without regard to ASCII letter case, in the first language it has. Empty when the image has
// no such resource. Raises EPeFormat as ReadPeImage does.
std::optional<std::span<const uint8_t>>
FindPeResource(std::span<const uint8_t> image, std::string_view type, std::string_view name);
