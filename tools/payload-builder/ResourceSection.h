// A resource section laid out afresh: the resource directory (the loader's three levels of
// type, name and language, each sorted as it searches them), then the resources' data, with one
// resource, written later piece by piece, at the end.
#pragma once

#include "payload/PeResource.h"

#include <vector>

class TResourceSection {
public:
    // Lays out the resources and, after them, the streamed one, for a section at the given
    // address. Raises EPeFormat when two resources have the same type, name and language.
    TResourceSection(std::vector<TPeResource> resources, const TPeResource& streamed,
                     uint32_t address);

    // The directory and the data of every resource but the streamed one, whose data follows.
    const std::vector<uint8_t>& Head() const { return FHead; }
    void SetStreamedSize(uint32_t size);

private:
    std::vector<uint8_t> FHead;
    uint32_t FStreamedEntry = 0; // where the streamed resource's data entry lies
};
