// Large test products: files of pseudo-random blocks that a scenario writes, packs into a setup
// with the payload builder, and checks after an installation, none of them held whole in
// memory.
#pragma once

#include "utils/Dates.h"

#include <cstdint>
#include <string>
#include <vector>

// A large file of a test product. Each 4 KB holds 1 KB of pseudo-random bytes and three copies
// of it, so that the payload comes to about a quarter of the product, or 4 KB of them when it is
// incompressible. Its size is a multiple of 4 MB.
struct TLargeFile {
    const char* Name;
    size_t Size;
    uint64_t Seed;
    TDateTimeParts Date;
    bool Incompressible = false;
};

// Writes the file; its SHA-1 digest, computed as it is written, in hex, or empty when it could
// not be written.
std::string WriteLargeFile(const std::string& path, const TLargeFile& file);
// The SHA-1 digest of a file in hex, empty when it cannot be read.
std::string FileDigest(const std::string& path);
// The file has the large file's size and bytes.
bool HoldsLargeFile(const std::string& path, const TLargeFile& file);
uint64_t FileSize(const std::string& path);
// Written whole: all its bytes there and its date set, which comes last.
bool IsComplete(const std::string& path, const TLargeFile& file);

// A setup, name.exe in the e2e folder of the build, written by the payload builder from the
// tree's stub and a product of these large files (in this order) followed by the sample's
// licence and sound scheme. Only the setup stays; the files' digests go to digests when given.
// Empty when it cannot be made.
std::string WriteLargeSetup(const std::string& name, const std::vector<TLargeFile>& files,
                            std::vector<std::string>* digests = nullptr);

// Flips one bit of the byte this far before the end of a setup's payload; false when the setup
// has no payload to damage.
bool DamagePayload(const std::string& exe, int64_t fromEnd);
