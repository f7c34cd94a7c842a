/*
 * Builds in-memory payloads for the tests. ArchiveOf lays the entries out one after another, each
 * as the writer's header followed by its raw bytes. Compressed packs that archive with zlib, and
 * ReaderOf keeps the packed bytes and hands out a TAttachedFiles reading them. A TLogScope
 * installs a fresh InstallLog and zeroes LogSuppressCount both when it starts and when it ends.
 */
#include "TestPayload.h"

#include "utils/InstUtils.h"

#include <list>

const double kLicenseDate = EncodeOleDate({2012, 2, 26, 12, 59, 2});

std::string ArchiveOf(const std::vector<TTestEntry>& entries) {
    TArchiveWriter writer;
    std::string archive;
    for (const TTestEntry& e : entries) {
        writer.AddName(e.Name);
        archive += writer.Header(e.Date, int64_t(e.Data.size())) + e.Data;
    }
    return archive;
}

// compressBound gives the worst-case output size; compress2 writes the real length back into size,
// and the buffer is trimmed to it. Level 9 is zlib's strongest compression.
std::vector<uint8_t> Compressed(const std::string& archive) {
    uLongf size = compressBound(uLong(archive.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(archive.data()),
              uLong(archive.size()), 9);
    packed.resize(size);
    return packed;
}

std::unique_ptr<TAttachedFiles> ReaderOf(const std::vector<TTestEntry>& entries) {
    // The reader inflates from the compressed bytes whenever it writes a file, so they stay for
    // the life of the tests, as a setup's resource stays for the life of the setup.
    static std::list<std::vector<uint8_t>> payloads;
    // A std::list never moves its elements when another is added, so the data pointer held by an
    // earlier reader stays valid while more payloads are made.
    const auto& payload = payloads.emplace_back(Compressed(ArchiveOf(entries)));
    return std::make_unique<TAttachedFiles>(payload.data(), int64_t(payload.size()));
}

std::string CannotCreate(const std::string& target) {
    return "Cannot create file \"" + target +
           "\".\rAnother application might already be using this file.\r\rPlease make sure "
           "that the setup of Corvella Word Processor is not blocked by your security software "
           "(firewall/antivirus) in any way.\rYou might want to temporarily disable your "
           "security software and try again.";
}

TLogScope::TLogScope() {
    InstallLog = std::make_unique<TStringList>();
    LogSuppressCount = 0;
}

TLogScope::~TLogScope() {
    InstallLog.reset();
    LogSuppressCount = 0;
}

std::vector<std::string> TLogScope::Lines() const {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < InstallLog->Count(); ++i)
        lines.push_back((*InstallLog)[i]);
    return lines;
}
