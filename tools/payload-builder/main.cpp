// payload-builder: packs a product tree into a finished setup or into the payload alone, and
// lists a payload.
#include "Build.h"
#include "List.h"
#include "Setup.h"

#include "framework/Exceptions.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// This text is printed on stderr for any command line that cannot be parsed.
const char kUsage[] =
    "usage: payload-builder setup [--zopfli[=ITERATIONS]] [--stub STUB]\n"
    "                             [--sign-pkcs12 FILE --sign-password-file FILE\n"
    "                              [--timestamp-url URL]] MANIFEST PRODUCT_DIR OUTPUT.exe\n"
    "       payload-builder build [--zopfli[=ITERATIONS]] MANIFEST PRODUCT_DIR OUTPUT\n"
    "       payload-builder list FILE\n"
    "\n"
    "setup  writes the setup program STUB (default: setup-stub.exe beside payload-builder)\n"
    "       with the files MANIFEST lists, in its order, packed as its \"FILES\" resource:\n"
    "       one zlib stream (level 9, or Zopfli with 15 or the given iterations).\n"
    "       A MANIFEST line is NAME[<tab>SOURCE[<tab>YYYY-MM-DD HH:MM:SS]]; SOURCE is\n"
    "       relative to PRODUCT_DIR (default: NAME with slashes), the date is local time\n"
    "       (default: the file's modification time).\n"
    "       With --sign-pkcs12, osslsigncode signs the whole setup with the certificate and\n"
    "       key of FILE, whose password is the first line of the password file, and has the\n"
    "       signature time-stamped by the RFC 3161 server at URL.\n"
    "build  writes the zlib stream alone to OUTPUT.\n"
    "list   prints the entries of a payload, or of the \"FILES\" resource of a setup.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    // Exit code 2 marks a usage error, as opposed to 1 for a failed build.
    return 2;
}

// "--zopfli" or "--zopfli=N"; 0 when the argument is neither.
int ZopfliIterations(const std::string& argument) {
    if (argument == "--zopfli")
        return 15;
    if (argument.rfind("--zopfli=", 0) != 0)
        return 0;
    char* end;
    // The 9 skips "--zopfli=". For an empty value, strtol leaves end at the start of the string,
    // so *end is '\0' but n is 0, which the range test then refuses.
    long n = std::strtol(argument.c_str() + 9, &end, 10);
    return *end == '\0' && n > 0 && n <= 1000 ? int(n) : 0;
}

// An option of setup that takes a value.
bool ValueOption(const std::string& option, const std::string& value, TSetupOptions& options) {
    if (option == "--stub")
        options.Stub = value;
    else if (option == "--sign-pkcs12")
        options.Signing.Pkcs12 = value;
    else if (option == "--sign-password-file")
        options.Signing.PasswordFile = value;
    else if (option == "--timestamp-url")
        options.Signing.TimestampUrl = value;
    else
        return false;
    return true;
}

// The arguments of build and setup: options first, then the three paths. False when they are
// not understood.
bool ParseArguments(const std::vector<std::string>& args, bool setup, TSetupOptions& options) {
    size_t i = 0;
    // Options are read only up to the first argument that does not start with "--". A repeated
    // --zopfli keeps its last value.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (args[i].rfind("--zopfli", 0) == 0) {
            options.Pack.ZopfliIterations = ZopfliIterations(args[i]);
            if (options.Pack.ZopfliIterations == 0)
                return false;
        } else if (setup && i + 1 < args.size() && ValueOption(args[i], args[i + 1], options)) {
            ++i;
        } else {
            return false;
        }
    }
    // Signing needs the key's password; a time stamp needs a signature.
    if (args.size() - i != 3 ||
        options.Signing.Pkcs12.empty() != options.Signing.PasswordFile.empty() ||
        (options.Signing.Pkcs12.empty() && !options.Signing.TimestampUrl.empty()))
        return false;
    options.Pack.Manifest = args[i];
    options.Pack.ProductDir = args[i + 1];
    options.Output = args[i + 2];
    return true;
}

int Run(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    // When argc is 0 or 1, both bounds are argv + argc, so args is empty.
    std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    // A "list" with the wrong number of arguments falls through to the usage text, because "list"
    // is neither build nor setup.
    if (command == "list" && args.size() == 1) {
        ListPayload(args[0]);
        return 0;
    }
    TSetupOptions options;
    if ((command != "build" && command != "setup") ||
        !ParseArguments(args, command == "setup", options))
        return Usage();
    if (command == "setup")
        BuildSetup(options);
    else
        BuildPayload(options.Pack, options.Output);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // Any std::exception that escapes is reported as "payload-builder: <class>: <message>",
        // using ExceptionClassName for the class name, with exit code 1.
        std::fprintf(stderr, "payload-builder: %s: %s\n", ExceptionClassName(e), e.what());
        return 1;
    }
}
