// ReadPeImage and FindPeResource on any bytes: they refuse what is no PE image, or whose tables
// point outside it, with EPeFormat, and every resource they give lies inside the image.
#include "payload/PeResource.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so that the sanitizer sees any read past its end.
    std::vector<uint8_t> image(data, data + size);
    auto inside = [&](std::span<const uint8_t> bytes) {
        return bytes.data() >= image.data() &&
               bytes.data() + bytes.size() <= image.data() + image.size();
    };
    try {
        for (const TPeResource& resource : ReadPeImage(image).Resources)
            if (!inside(resource.Data))
                __builtin_trap();
        auto resource = FindPeResource(image, "FILES", "FILES");
        if (resource && !inside(*resource))
            __builtin_trap();
    } catch (const EPeFormat&) {
    }
    return 0;
}
