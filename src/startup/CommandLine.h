// What the setup's command line asks for. The arguments are taken as the C runtime splits the
// command line, quotation marks removed (so /LOG="C:\My Logs\setup.log" is one argument); they
// may stand in any order, and any other argument is ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
    // "/S" in any letter case: the installation runs without any window.
    bool Unattended = false;
    // "/?": the usage is shown, and nothing else happens.
    bool Usage = false;
    // "-d" (case counts) and a folder, as one argument: the destination, over the saved one.
    // The last such argument counts.
    std::optional<std::string> DestDir;
    // "/LOG=" in any letter case and a file: the administrator's log. Empty without one.
    std::string LogPath;
};

// The arguments after the program's own name.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
