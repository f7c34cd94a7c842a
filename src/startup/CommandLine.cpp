/*
 * Turns the argument list into a TCommandLine. Each argument is tested against four forms in turn,
 * the first match decides, and the rest are dropped. A repeated -d or /LOG= replaces the earlier
 * value.
 */
#include "startup/CommandLine.h"

namespace {

// True when text begins with prefix (in capitals), ASCII letters of text taken in either case.
bool StartsWithAnyCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only text is folded, so prefix must already be in capitals: "/log=x" matches "/LOG=".
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine line;
    for (const std::string& argument : arguments) {
        // The size test keeps longer arguments such as "/Silent" from counting.
        if (argument.size() == 2 && StartsWithAnyCase(argument, "/S"))
            line.Unattended = true;
        else if (argument == "/?")
            line.Usage = true;
        else if (argument.compare(0, 2, "-d") == 0)
            line.DestDir = argument.substr(2);
        else if (StartsWithAnyCase(argument, "/LOG="))
            line.LogPath = argument.substr(5);
    }
    return line;
}
