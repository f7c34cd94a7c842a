// Writing a finished setup: the setup program built without a product (the stub) with the
// product packed as its "FILES" resource.
#pragma once

#include "Build.h"

#include <filesystem>

struct TSetupOptions {
    TPackOptions Pack;
    std::filesystem::path Stub; // empty: setup-stub.exe beside payload-builder
    std::filesystem::path Output;
};

// Checks the manifest's entries and the stub before anything is written: a refusal leaves no
// output behind. Prints the payload's summary on stdout.
void BuildSetup(const TSetupOptions& options);
