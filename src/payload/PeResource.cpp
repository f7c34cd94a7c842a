/*
 * Parses a Windows executable held in memory. ReadPeImage checks the two signatures, records where
 * the headers lie, and reads the data directory table and the section table. It then walks the
 * resource tree. Every read goes through TBytes, which throws EPeFormat rather than step outside
 * the given span. Resource addresses are image addresses, so Map turns them into file offsets
 * through the section table. TResourceReader appends one TPeResource per leaf, and their Data
 * spans point into the caller's bytes. FindPeResource reads the whole image and then searches its
 * resources.
 */
#include "payload/PeResource.h"

#include <algorithm>

namespace {

constexpr uint32_t kHighBit = 0x80000000u;
// A directory of a few hundred resources is ordinary. Damaged entries that point back at the
// same directories would multiply the walk without end.
constexpr size_t kMaxEntriesVisited = 1 << 16;
constexpr int kLanguageLevel = 2;

// Little-endian reads that refuse to leave the bytes they were given.
class TBytes {
public:
    explicit TBytes(std::span<const uint8_t> bytes) : FBytes(bytes) {}

    std::span<const uint8_t> Slice(uint64_t offset, uint64_t length) const {
        // Offset is tested first, so the subtraction cannot wrap. For 100 bytes, offset 98 with
        // length 4 fails because only 2 bytes remain.
        if (offset > FBytes.size() || length > FBytes.size() - offset)
            throw EPeFormat("The executable's headers point outside the file");
        return FBytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    }
    uint32_t U16(uint64_t offset) const {
        auto b = Slice(offset, 2);
        // The widening to uint32_t makes the shift happen on an unsigned 32-bit value.
        return b[0] | uint32_t{b[1]} << 8;
    }
    uint32_t U32(uint64_t offset) const { return U16(offset) | U16(offset + 2) << 16; }

private:
    std::span<const uint8_t> FBytes;
};

EPeFormat Damaged() {
    return EPeFormat("The executable's resource directory is damaged");
}

// The file's bytes at an address of the loaded image, which must lie in a section's raw data.
std::span<const uint8_t> Map(const TPeImage& image, const TBytes& file, uint32_t address,
                             uint32_t length) {
    const TPeSection* section = image.SectionAt(address);
    // SectionAt already guarantees that address is at least VirtualAddress. The sum is 64-bit, so
    // a large length cannot wrap. A range that reaches past the raw data into a section's
    // zero-filled virtual tail is refused, because the file holds no bytes there.
    if (!section || uint64_t{address} - section->VirtualAddress + length > section->RawSize)
        throw EPeFormat("The executable's resources lie outside its sections");
    return file.Slice(uint64_t{section->RawOffset} + (address - section->VirtualAddress), length);
}

class TResourceReader {
public:
    TResourceReader(TPeImage& image, const TBytes& file, std::span<const uint8_t> directory)
        : FImage(image), FFile(file), FDirectory(directory) {}

    // Reads the directory at offset, one level of the tree (type, name, language), with what
    // the levels above have fixed in resource.
    void Read(uint32_t offset, int level, TPeResource& resource) {
        // Each directory has a 16-byte header whose last two 16-bit fields count its named and
        // numbered entries. The entries of both kinds follow it, 8 bytes each.
        uint32_t count = FDirectory.U16(offset + 12) + FDirectory.U16(offset + 14);
        for (uint32_t i = 0; i < count; ++i) {
            // The count runs across the whole walk, not per directory, so repeated or looping
            // subdirectories are also bounded.
            if (++FVisited > kMaxEntriesVisited)
                throw EPeFormat("The executable's resource directory has too many entries");
            uint64_t entry = offset + 16 + 8 * uint64_t{i};
            TPeResourceId id = Id(FDirectory.U32(entry));
            uint32_t target = FDirectory.U32(entry + 4);
            if (level < kLanguageLevel) {
                (level == 0 ? resource.Type : resource.Name) = id;
                // Above the language level, every entry must point to a subdirectory (high bit
                // set). The offset is taken from the start of the resource directory.
                if (!(target & kHighBit))
                    throw Damaged();
                Read(target & ~kHighBit, level + 1, resource);
            } else {
                // A leaf must have a numeric language and point to a data entry: its address at
                // +0, its size at +4 and its code page at +8.
                if (!id.Name.empty() || (target & kHighBit))
                    throw Damaged();
                resource.Language = id.Number;
                resource.CodePage = FDirectory.U32(uint64_t{target} + 8);
                resource.Data = Map(FImage, FFile, FDirectory.U32(target),
                                    FDirectory.U32(uint64_t{target} + 4));
                FImage.Resources.push_back(resource);
            }
        }
    }

private:
    TPeResourceId Id(uint32_t field) const {
        if (!(field & kHighBit)) {
            // A numeric id must fit in 16 bits.
            if (field > 0xFFFF)
                throw Damaged();
            return {{}, static_cast<uint16_t>(field)};
        }
        uint32_t at = field & ~kHighBit;
        // A name holds a 16-bit count of UTF-16 units followed by the units themselves. An empty
        // name is refused, because an empty Name marks a numeric id.
        auto bytes = FDirectory.Slice(uint64_t{at} + 2, 2 * uint64_t{FDirectory.U16(at)});
        if (bytes.empty())
            throw Damaged();
        std::u16string name;
        for (size_t i = 0; i < bytes.size(); i += 2)
            name += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        return {name, 0};
    }

    TPeImage& FImage;
    const TBytes& FFile;
    TBytes FDirectory;
    size_t FVisited = 0;
};

void ReadSections(TPeImage& image, const TBytes& file, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // Section headers lie back to back, 40 bytes each, starting at the table that follows the
        // optional header.
        uint64_t header = image.SectionTable + PeField::kSectionHeaderSize * uint64_t{i};
        auto name = file.Slice(header, 8);
        TPeSection section;
        // The 8-byte name ends at its first zero byte, or after all 8 bytes when there is none.
        section.Name.assign(name.begin(), std::find(name.begin(), name.end(), 0));
        section.VirtualSize = file.U32(header + PeField::kVirtualSize);
        section.VirtualAddress = file.U32(header + PeField::kVirtualAddress);
        section.RawSize = file.U32(header + PeField::kRawSize);
        section.RawOffset = file.U32(header + PeField::kRawOffset);
        section.Characteristics = file.U32(header + PeField::kCharacteristics);
        image.Sections.push_back(section);
    }
}

void ReadDirectories(TPeImage& image, const TBytes& file, uint32_t optionalHeaderSize) {
    // The number of directory entries is the 4-byte field just before the table.
    uint32_t count = file.U32(image.DirectoryTable - 4);
    // For a PE32 image with 16 entries, the table ends 96 + 128 = 224 bytes into the optional
    // header, so the declared size must be at least 224.
    if (image.DirectoryTable + 8 * uint64_t{count} > image.OptionalHeader + optionalHeaderSize)
        throw EPeFormat("The executable's optional header is damaged");
    for (uint32_t i = 0; i < count; ++i)
        image.Directories.push_back(
            {file.U32(image.DirectoryTable + 8 * i), file.U32(image.DirectoryTable + 8 * i + 4)});
}

bool NameIs(const TPeResourceId& id, std::string_view wanted) {
    // Numeric ids have an empty Name, so a non-empty wanted never matches a number, while an empty
    // wanted matches any numbered id.
    if (id.Name.size() != wanted.size())
        return false;
    // Only ASCII letters are folded. Each byte of wanted is compared with one UTF-16 unit.
    auto upper = [](uint32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    for (size_t i = 0; i < wanted.size(); ++i)
        if (upper(id.Name[i]) != upper(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

} // namespace

bool operator<(const TPeResourceId& a, const TPeResourceId& b) {
    bool aNamed = !a.Name.empty(), bNamed = !b.Name.empty();
    // When only one of the two is named, the named one sorts first.
    if (aNamed != bNamed)
        return aNamed;
    return aNamed ? a.Name < b.Name : a.Number < b.Number;
}

const TPeSection* TPeImage::SectionAt(uint32_t address) const {
    for (const TPeSection& section : Sections)
        if (address >= section.VirtualAddress &&
            address - section.VirtualAddress < std::max(section.VirtualSize, section.RawSize))
            return &section;
    return nullptr;
}

TPeImage ReadPeImage(std::span<const uint8_t> bytes) {
    TBytes file(bytes);
    if (file.U16(0) != 0x5A4D)
        throw EPeFormat("Not a Windows executable (no MZ header)");
    // The 32-bit field at 0x3C gives the offset of the PE signature.
    uint32_t pe = file.U32(0x3C);
    if (file.U32(pe) != 0x00004550)
        throw EPeFormat("Not a PE image (no PE signature)");
    TPeImage image;
    image.FileHeader = uint64_t{pe} + 4;
    // The COFF file header is 20 bytes long, and the optional header follows it.
    image.OptionalHeader = image.FileHeader + 20;
    uint32_t magic = file.U16(image.OptionalHeader);
    if (magic != 0x10B && magic != 0x20B)
        throw EPeFormat("Not a 32-bit or 64-bit PE image");
    image.Pe32Plus = magic == 0x20B;
    image.SectionAlignment = file.U32(image.OptionalHeader + PeField::kSectionAlignment);
    image.FileAlignment = file.U32(image.OptionalHeader + PeField::kFileAlignment);
    image.ImageSize = file.U32(image.OptionalHeader + PeField::kImageSize);
    image.HeadersSize = file.U32(image.OptionalHeader + PeField::kHeadersSize);
    // The data directory table starts 16 bytes later in PE32+ images, whose optional header has
    // wider fields before it.
    image.DirectoryTable = image.OptionalHeader + (image.Pe32Plus ? 112 : 96);
    uint32_t optionalHeaderSize = file.U16(image.FileHeader + PeField::kOptionalHeaderSize);
    ReadDirectories(image, file, optionalHeaderSize);
    // The section table is placed by the declared size of the optional header, not by a fixed
    // size.
    image.SectionTable = image.OptionalHeader + optionalHeaderSize;
    ReadSections(image, file, file.U16(image.FileHeader + PeField::kSectionCount));

    // An image without a resource directory is returned with no resources.
    if (image.Directories.size() <= pdResources || image.Directories[pdResources].Address == 0)
        return image;
    const TPeDirectory& resources = image.Directories[pdResources];
    auto directory = Map(image, file, resources.Address, resources.Size);
    TPeResource resource;
    TResourceReader(image, file, directory).Read(0, 0, resource);
    return image;
}

std::optional<std::span<const uint8_t>>
FindPeResource(std::span<const uint8_t> bytes, std::string_view type, std::string_view name) {
    TPeImage image = ReadPeImage(bytes);
    // The first match in directory order wins, and with it the first language listed under that
    // name.
    for (const TPeResource& resource : image.Resources)
        if (NameIs(resource.Type, type) && NameIs(resource.Name, name))
            return resource.Data;
    return std::nullopt;
}
