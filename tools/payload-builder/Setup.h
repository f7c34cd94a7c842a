// Writing a finished setup: the setup program built without a product (the stub) with the
// product packed as its "FILES" resource.
#pragma once

#include "Build.h"
#include "Signing.h"

#include <filesystem>

struct TSetupOptions {
    TPackOptions Pack;
    std::filesystem::path Stub; // empty: setup-stub.exe beside payload-builder
    std::filesystem::path Output;
    TSigning Signing;
};

// Checks the manifest's entries, the stub and what signing needs before anything is written,
// then writes the setup and signs it when a certificate is given: a refusal or a failure leaves
// no output behind. Prints the payload's summary on stdout.
void BuildSetup(const TSetupOptions& options);
