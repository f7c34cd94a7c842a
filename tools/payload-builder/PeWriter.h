// Writing an executable from a stub with one more resource: the stub's bytes up to its resource
// section as they are, the resource section rebuilt with the new resource streamed in at its
// end, the base relocations moved after it, and the headers updated to match (section and
// image sizes, the resource and relocation directories, the checksum).
#pragma once

#include "Compressor.h"
#include "Files.h"
#include "payload/PeResource.h"

class EStubRefused : public Exception {
public:
    explicit EStubRefused(std::string message) : Exception("EStubRefused", std::move(message)) {}
};

// Raises EStubRefused for a stub whose resource section cannot be rewritten, before anything is
// written. Its message goes after the stub's name: "has ...", "is ...".
void CheckRewritable(std::span<const uint8_t> stub, const TPeImage& image);

// Writes the stub with added, replacing a resource of its type and name; write streams the
// added resource's data into the sink it is given. The stub must have passed CheckRewritable.
void WriteWithResource(std::span<const uint8_t> stub, const TPeImage& image,
                       const TPeResource& added,
                       const std::function<void(const TStreamSink&)>& write, TOutputFile& output);
