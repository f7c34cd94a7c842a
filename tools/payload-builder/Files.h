// The builder's files: read whole, or written beside their final name and renamed into place.
#pragma once

#include "framework/Exceptions.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Raises EFOpenError when the file cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

class EWriteError : public Exception {
public:
    explicit EWriteError(std::string message) : Exception("EWriteError", std::move(message)) {}
};

// A file written beside its final name and renamed into place when complete, so that a
// failure leaves neither a half-written file nor the temporary one.
class TOutputFile {
public:
    // mode: the permissions of the new file.
    explicit TOutputFile(std::filesystem::path path, int mode = 0644);
    // Removes the temporary file unless it was committed.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Cuts the file or extends it with zeros.
    void SetSize(uint64_t size);
    // Closes the file and gives it its final name.
    void Commit();
    const std::filesystem::path& TemporaryPath() const { return FTemporary; }

private:
    std::filesystem::path FPath, FTemporary;
    int FFile = -1;
};
