// Signing a written setup with the team's key, by osslsigncode.
#pragma once

#include "framework/Exceptions.h"

#include <filesystem>
#include <string>

class ESignError : public Exception {
public:
    explicit ESignError(std::string message) : Exception("ESignError", std::move(message)) {}
};

struct TSigning {
    std::filesystem::path Pkcs12;       // the certificate and its key; empty: no signing
    std::filesystem::path PasswordFile; // the key's password
    std::string TimestampUrl;           // an RFC 3161 time-stamp server; empty: none
};

// Raises ESignError, before anything is written, when osslsigncode is not installed or a file
// of signing cannot be read.
void CheckSigning(const TSigning& signing);

// Signs the setup at from, writing the signed setup to to: an Authenticode signature (SHA-256)
// over the whole image, its payload included. Raises ESignError when osslsigncode fails; its
// messages go to the standard error stream.
void SignSetup(const TSigning& signing, const std::filesystem::path& from,
               const std::filesystem::path& to);
