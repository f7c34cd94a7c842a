// The administrator's log of a run (the command line's "/LOG="): a plain-text line per step and
// per failure, each with the local time, and the exit code last. It is the administrator's record
// only; the word processor reads Install.log and Update.log, never this one.
#pragma once

#include <windows.h>

#include <string>

class TSetupLog {
public:
    TSetupLog();
    TSetupLog(const TSetupLog&) = delete;
    TSetupLog& operator=(const TSetupLog&) = delete;
    ~TSetupLog();

    // Creates or replaces the file at path and writes every later line to it at once. Without
    // a file (none asked for, or one that cannot be made) lines go nowhere.
    void Open(const std::string& path);
    // Any thread.
    void Step(const std::string& text);
    // A failure, with the system's text for error when it is not zero.
    void Failure(const std::string& text, DWORD error = 0);

private:
    HANDLE FFile = INVALID_HANDLE_VALUE;
    // The extraction thread and the main thread both write lines.
    CRITICAL_SECTION FLock;
};

// The one log, for the whole life of the program.
extern TSetupLog SetupLog;

// The system's text for an error code, without the line break it ends with.
std::string SystemErrorText(DWORD error);
