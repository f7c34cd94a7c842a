// The builder's files: read whole, or written beside their final name and renamed into place.
#pragma once

#include "framework/Exceptions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Closes the file and lets transform write, from what was written, the file that takes its
    // place: transform(written, replacement).
    using TTransform =
        std::function<void(const std::filesystem::path&, const std::filesystem::path&)>;
    void Replace(const TTransform& transform);
    // Closes the file and gives it its final name.
    void Commit();

private:
    void Close();

    std::filesystem::path FPath, FTemporary;
    int FMode;
    int FFile = -1;
    bool FCommitted = false;
};
