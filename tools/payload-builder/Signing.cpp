/*
 * Signs a written setup by running osslsigncode, which it finds by walking PATH itself.
 * CheckSigning runs before anything is written and confirms that the program and both signing
 * files are available. SignSetup builds the osslsigncode command line from the signing options and
 * turns a nonzero exit code into ESignError. Both functions search PATH independently.
 */
#include "Signing.h"

#include "Process.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What Windows shows as the signed program's name when it asks for elevation.
constexpr char kDescription[] = "Corvella Word Processor Setup";

// osslsigncode on the PATH, or empty.
fs::path FindOsslsigncode() {
    const char* path = std::getenv("PATH");
    // An unset PATH gives an empty stream, so nothing is found and an empty path is returned.
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry stands for the current directory, so in "/usr/bin::/bin" the middle
        // entry searches ".".
        fs::path program = fs::path(folder.empty() ? "." : folder) / "osslsigncode";
        if (access(program.c_str(), X_OK) == 0)
            return program;
    }
    return {};
}

void CheckReadable(const fs::path& file, const char* what) {
    if (access(file.c_str(), R_OK) != 0)
        throw ESignError("Cannot read the " + std::string(what) + " \"" + file.string() + "\"");
}

} // namespace

void CheckSigning(const TSigning& signing) {
    if (FindOsslsigncode().empty())
        throw ESignError("Signing needs osslsigncode, which is not on the PATH (Debian package "
                         "osslsigncode)");
    CheckReadable(signing.Pkcs12, "certificate file");
    CheckReadable(signing.PasswordFile, "password file");
}

void SignSetup(const TSigning& signing, const fs::path& from, const fs::path& to) {
    // -readpass takes the password from the file, so the password itself never appears among the
    // arguments.
    std::vector<std::string> args = {"sign",
                                     "-pkcs12",
                                     signing.Pkcs12.string(),
                                     "-readpass",
                                     signing.PasswordFile.string(),
                                     "-h",
                                     "sha256",
                                     "-n",
                                     kDescription};
    if (!signing.TimestampUrl.empty())
        args.insert(args.end(), {"-ts", signing.TimestampUrl});
    args.insert(args.end(), {"-in", from.string(), "-out", to.string()});
    // The program path is inserted last but goes to the front, ahead of all the other arguments.
    args.insert(args.begin(), FindOsslsigncode().string());
    if (int code = RunQuietly(args))
        throw ESignError("osslsigncode could not sign the setup (exit code " +
                         std::to_string(code) + ")");
}
