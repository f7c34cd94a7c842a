#include "PeWriter.h"

#include "ResourceSection.h"

#include <algorithm>
#include <cstring>

namespace {

// Wine maps a section straight from the file only when its data begins on a page; otherwise
// it reads the whole section into memory when the program starts.
constexpr uint32_t kPageSize = 4096;
// Initialized data, readable: Windows charges no commit for a read-only mapping of a large
// resource, as it would for a writable copy.
constexpr uint32_t kReadOnlyData = 0x40000040;

uint64_t Align(uint64_t n, uint64_t alignment) {
    return (n + alignment - 1) / alignment * alignment;
}

void Put32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(size_t(at) + size_t(i)) = uint8_t(value >> 8 * i);
}

uint32_t Get32(std::span<const uint8_t> bytes, uint64_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes[size_t(at) + size_t(i)];
    return value;
}

// The checksum of the optional header: the 16-bit words of the file (the checksum field taken
// as zero) added with end-around carry, plus the file's length. The sum is taken over 32-bit
// words, which folds to the same.
class TPeChecksum {
public:
    void Add(uint64_t offset, std::span<const uint8_t> bytes) {
        const uint8_t* p = bytes.data();
        const uint8_t* end = p + bytes.size();
        if (offset % 2 && p < end)
            FSum += uint64_t{*p++} << 8;
        for (; end - p >= 4; p += 4)
            FSum +=
                uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        for (int shift = 0; p < end; ++p, shift ^= 8)
            FSum += uint64_t{*p} << shift;
    }
    uint32_t Value(uint64_t fileSize) const {
        uint64_t sum = FSum;
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return uint32_t(sum + fileSize);
    }

private:
    uint64_t FSum = 0;
};

EStubRefused Refused(const std::string& why) {
    return EStubRefused("has a resource section that cannot be rewritten: " + why);
}

size_t ResourceSectionIndex(const TPeImage& image) {
    if (image.Directories.size() <= pdResources || image.Directories[pdResources].Address == 0)
        throw Refused("it has no resources");
    uint32_t address = image.Directories[pdResources].Address;
    for (size_t i = 0; i < image.Sections.size(); ++i)
        if (image.Sections[i].VirtualAddress == address)
            return i;
    throw Refused("its resource directory does not begin a section");
}

bool IsBaseRelocations(const TPeImage& image, const TPeSection& section) {
    return image.Directories.size() > pdBaseRelocations &&
           image.Directories[pdBaseRelocations].Address == section.VirtualAddress;
}

// The sections after the resource section, which move with its new end.
std::span<const TPeSection> MovedSections(const TPeImage& image) {
    return std::span(image.Sections).subspan(ResourceSectionIndex(image) + 1);
}

// Writes the image section by section: the headers and every section before the resource
// section as they were, but for the fields that follow from the new layout, which come last.
class TImageWriter {
public:
    TImageWriter(std::span<const uint8_t> stub, const TPeImage& image, TOutputFile& output)
        : FStub(stub), FImage(image), FOutput(output),
          FResources(image.Sections[ResourceSectionIndex(image)]),
          FHead(stub.begin(), stub.begin() + ptrdiff_t(FResources.RawOffset)) {}

    const TPeSection& Resources() const { return FResources; }

    // The directory and the stub's resources, then the added one streamed in at the end, all
    // from a page boundary.
    void WriteResources(TResourceSection section,
                        const std::function<void(const TStreamSink&)>& write) {
        const uint64_t start =
            Align(FResources.RawOffset, std::max(kPageSize, FImage.FileAlignment));
        uint64_t at = start + section.Head().size();
        write([&](std::span<const uint8_t> bytes) {
            Write(at, bytes);
            at += bytes.size();
        });
        const uint64_t size = at - start;
        if (size > INT32_MAX - FResources.VirtualAddress)
            throw EPeFormat("The setup would be larger than a Windows image can be");
        section.SetStreamedSize(uint32_t(size - section.Head().size()));
        Write(start, section.Head());
        FRaw = Align(at, FImage.FileAlignment);
        FNext = Align(FResources.VirtualAddress + size, FImage.SectionAlignment);
        const uint64_t header = SectionHeader(FResources);
        Put32(FHead, header + PeField::kVirtualSize, uint32_t(size));
        Put32(FHead, header + PeField::kRawSize, uint32_t(FRaw - start));
        Put32(FHead, header + PeField::kRawOffset, uint32_t(start));
        Put32(FHead, header + PeField::kCharacteristics, kReadOnlyData);
        Put32(FHead, FImage.DirectoryTable + 8 * pdResources + 4, uint32_t(size));
        const uint64_t initialized = FImage.OptionalHeader + PeField::kInitializedDataSize;
        Put32(FHead, initialized,
              uint32_t(Get32(FStub, initialized) - FResources.RawSize + (FRaw - start)));
    }

    // A section after the resources, moved to follow their new end: the base relocations.
    void Move(const TPeSection& section) {
        Write(FRaw, FStub.subspan(section.RawOffset, section.RawSize));
        const uint64_t header = SectionHeader(section);
        Put32(FHead, header + PeField::kVirtualAddress, uint32_t(FNext));
        Put32(FHead, header + PeField::kRawOffset, uint32_t(FRaw));
        Put32(FHead, FImage.DirectoryTable + 8 * pdBaseRelocations, uint32_t(FNext));
        FRaw = Align(FRaw + section.RawSize, FImage.FileAlignment);
        FNext =
            Align(FNext + std::max(section.VirtualSize, section.RawSize), FImage.SectionAlignment);
    }

    // The image's size, then the checksum over everything, then the headers themselves. The
    // file ends on the file alignment, the last section padded with zeros.
    void WriteHeaders() {
        if (FNext > INT32_MAX)
            throw EPeFormat("The setup would be larger than a Windows image can be");
        const uint64_t opt = FImage.OptionalHeader;
        Put32(FHead, opt + PeField::kImageSize, uint32_t(FNext));
        FOutput.SetSize(FRaw);
        Put32(FHead, opt + PeField::kCheckSum, 0);
        FChecksum.Add(0, FHead);
        Put32(FHead, opt + PeField::kCheckSum, FChecksum.Value(FRaw));
        FOutput.WriteAt(0, FHead);
    }

private:
    void Write(uint64_t at, std::span<const uint8_t> bytes) {
        FOutput.WriteAt(at, bytes);
        FChecksum.Add(at, bytes);
    }
    uint64_t SectionHeader(const TPeSection& section) const {
        return FImage.SectionTable +
               PeField::kSectionHeaderSize * uint64_t(&section - FImage.Sections.data());
    }

    std::span<const uint8_t> FStub;
    const TPeImage& FImage;
    TOutputFile& FOutput;
    const TPeSection& FResources;
    std::vector<uint8_t> FHead;
    TPeChecksum FChecksum;
    uint64_t FRaw = 0;  // where the next section's data goes in the file
    uint64_t FNext = 0; // and its address
};

} // namespace

void CheckRewritable(std::span<const uint8_t> stub, const TPeImage& image) {
    const TPeSection& resources = image.Sections[ResourceSectionIndex(image)];
    if (image.Directories.size() > pdCertificates && image.Directories[pdCertificates].Size)
        throw EStubRefused("is signed: give the unsigned stub, and sign the setup");
    if (Get32(stub, image.FileHeader + PeField::kSymbolTable))
        throw Refused("it has a symbol table at its end");
    if (image.SectionTable + PeField::kSectionHeaderSize * image.Sections.size() >
        image.HeadersSize)
        throw Refused("its section table lies outside its headers");
    uint32_t alignment = image.FileAlignment;
    if (alignment < 512 || alignment > 65536 || (alignment & (alignment - 1)) ||
        image.SectionAlignment < alignment || image.SectionAlignment % alignment)
        throw Refused("its alignments are not those of a Windows image");
    uint64_t end = image.HeadersSize, virtualEnd = 0;
    for (const TPeSection& section : image.Sections) {
        if (section.VirtualAddress < virtualEnd)
            throw Refused("its sections are not in the order of their addresses");
        virtualEnd = uint64_t{section.VirtualAddress} + section.VirtualSize;
        if (section.RawSize == 0)
            continue;
        if (section.RawOffset < end)
            throw Refused("the data of its sections is not in their order");
        end = uint64_t{section.RawOffset} + section.RawSize;
        if (end > stub.size())
            throw Refused("the data of its sections runs past the end of the file");
    }
    if (resources.RawSize == 0)
        throw Refused("its resource section is empty");
    if (Align(end, alignment) < stub.size())
        throw Refused("it has data after its last section");
    for (const TPeSection& section : MovedSections(image))
        if (!IsBaseRelocations(image, section))
            throw Refused("it is followed by the section \"" + section.Name +
                          "\", which cannot be moved");
    for (size_t i = 0; i < image.Directories.size(); ++i)
        if (i != pdResources && i != pdBaseRelocations && image.Directories[i].Size &&
            image.Directories[i].Address >= resources.VirtualAddress)
            throw Refused("the table of data directory " + std::to_string(i) +
                          " lies in or after it");
}

void WriteWithResource(std::span<const uint8_t> stub, const TPeImage& image,
                       const TPeResource& added,
                       const std::function<void(const TStreamSink&)>& write, TOutputFile& output) {
    std::vector<TPeResource> kept;
    for (const TPeResource& r : image.Resources)
        if (!(r.Type == added.Type && r.Name == added.Name))
            kept.push_back(r);
    TImageWriter writer(stub, image, output);
    writer.WriteResources(TResourceSection(kept, added, writer.Resources().VirtualAddress), write);
    for (const TPeSection& section : MovedSections(image))
        writer.Move(section);
    writer.WriteHeaders();
}
