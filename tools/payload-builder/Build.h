// Packing a product tree into the payload, as its manifest lists it.
#pragma once

#include "Compressor.h"

#include <filesystem>
#include <string>
#include <vector>

struct TPackOptions {
    std::filesystem::path Manifest;
    std::filesystem::path ProductDir;
    int ZopfliIterations = 0; // 0: zlib
};

struct TPlannedEntry {
    std::filesystem::path Source;
    std::string Header;
    int64_t Size;
};

struct TPayloadPlan {
    std::vector<TPlannedEntry> Entries;
    int64_t DataSize = 0;
    int64_t ArchiveSize = 0;
    int ZopfliIterations = 0;
};

// Checks every entry before anything is packed: a refusal is an exception naming the manifest
// line and the entry.
TPayloadPlan PlanPayload(const TPackOptions& options);

// Compresses the planned archive into sink, reading the files as it goes. Prints a summary on
// stdout and, on a terminal, progress on stderr.
void PackPayload(const TPayloadPlan& plan, const TStreamSink& sink);

// The payload alone, written to output; a refusal leaves no output behind.
void BuildPayload(const TPackOptions& options, const std::filesystem::path& output);
