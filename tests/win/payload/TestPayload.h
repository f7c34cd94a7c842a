// Payloads made by the tests from given entries, and the install log of one test.
#pragma once

#include "payload/AttachFiles.h"
#include "utils/Dates.h"

#include <memory>
#include <string>
#include <vector>

// The date of the sample product's licence, 26 February 2012 12:59:02.
extern const double kLicenseDate;

struct TTestEntry {
    std::string Name, Data;
    double Date = kLicenseDate;
};

// The archive of the entries, in the builder's format.
std::string ArchiveOf(const std::vector<TTestEntry>& entries);
// The archive as the payload carries it: zlib-compressed.
std::vector<uint8_t> Compressed(const std::string& archive);
// A reader of the entries' payload, which lives as long as the tests.
std::unique_ptr<TAttachedFiles> ReaderOf(const std::vector<TTestEntry>& entries);

// The question a target that cannot be written gets.
std::string CannotCreate(const std::string& target);

// The install log for one test, with logging on.
class TLogScope {
public:
    TLogScope();
    TLogScope(const TLogScope&) = delete;
    TLogScope& operator=(const TLogScope&) = delete;
    ~TLogScope();
    std::vector<std::string> Lines() const;
};
