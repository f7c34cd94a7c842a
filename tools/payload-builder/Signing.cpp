#include "Signing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// What Windows shows as the signed program's name when it asks for elevation.
constexpr char kDescription[] = "Corvella Word Processor Setup";

// osslsigncode on the PATH, or empty.
fs::path FindOsslsigncode() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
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

// Runs the program with its standard output dropped; its exit code, or -1.
int Run(const fs::path& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int status = 0;
    bool ran = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
               waitpid(child, &status, 0) == child;
    posix_spawn_file_actions_destroy(&actions);
    return ran && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    if (int code = Run(FindOsslsigncode(), args))
        throw ESignError("osslsigncode could not sign the setup (exit code " +
                         std::to_string(code) + ")");
}
