// A stub of any bytes: the payload builder refuses it (EPeFormat, EStubRefused) or writes a setup
// from it in which the reader finds every resource of the stub and the payload, whole.
#include "PeWriter.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path output =
        std::filesystem::temp_directory_path() /
        ("SetupStubFuzz-" + std::to_string(getpid()) + ".exe");
    static const std::vector<uint8_t> payload = {'p', 'a', 'y', 'l', 'o', 'a', 'd'};
    const TPeResource added{{u"FILES", 0}, {u"FILES", 0}, 0x409, 0, {}};
    // A block of exactly the input's size, so that the sanitizer sees any read past its end.
    std::vector<uint8_t> stub(data, data + size);
    try {
        TPeImage image = ReadPeImage(stub);
        CheckRewritable(stub, image);
        {
            TOutputFile file(output);
            WriteWithResource(
                stub, image, added, [&](const TStreamSink& sink) { sink(payload); }, file);
            file.Commit();
        }
        const std::vector<uint8_t> setup = ReadFileBytes(output);
        std::filesystem::remove(output);
        auto found = FindPeResource(setup, "FILES", "FILES");
        if (!found || !std::equal(found->begin(), found->end(), payload.begin(), payload.end()))
            __builtin_trap();
        auto kept = std::count_if(image.Resources.begin(), image.Resources.end(), [&](auto& r) {
            return !(r.Type == added.Type && r.Name == added.Name);
        });
        if (ReadPeImage(setup).Resources.size() != size_t(kept) + 1)
            __builtin_trap();
    } catch (const EPeFormat&) {
    } catch (const EStubRefused&) {
    }
    return 0;
}
