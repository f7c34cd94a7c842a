/*
 * Writes the administrator's log. Open creates the file, Step stamps each text with the local time
 * and appends it under a lock, and Failure prefixes "Error: " and, for a nonzero code, adds the
 * code and its system text from SystemErrorText. Until Open has made a file, Step returns at once,
 * so every earlier line is lost rather than kept.
 */
#include "utils/SetupLog.h"

#include "utils/Texts.h"

TSetupLog SetupLog;

TSetupLog::TSetupLog() {
    // The lock exists from construction on, so Step may be called from either thread before or
    // after Open.
    InitializeCriticalSection(&FLock);
}

TSetupLog::~TSetupLog() {
    if (FFile != INVALID_HANDLE_VALUE)
        CloseHandle(FFile);
    // The lock is deleted only after the handle is closed, at the end of the program's life.
    DeleteCriticalSection(&FLock);
}

void TSetupLog::Open(const std::string& path) {
    // Readable while the setup runs, so that a deployment tool can follow it.
    FFile = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void TSetupLog::Failure(const std::string& text, DWORD error) {
    Step("Error: " + text +
         (error ? " Windows error " + std::to_string(error) + ": " + SystemErrorText(error) : ""));
}

void TSetupLog::Step(const std::string& text) {
    // No file: the line is dropped without formatting it.
    if (FFile == INVALID_HANDLE_VALUE)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Not formatted by printf: the C library's formatter would bring 26 KB into the program.
    std::string line = ZeroPadded(now.wYear, 4) + '-' + ZeroPadded(now.wMonth, 2) + '-' +
                       ZeroPadded(now.wDay, 2) + ' ' + ZeroPadded(now.wHour, 2) + ':' +
                       ZeroPadded(now.wMinute, 2) + ':' + ZeroPadded(now.wSecond, 2) + ' ' + text +
                       "\r\n";
    DWORD written;
    EnterCriticalSection(&FLock);
    // The lock keeps the single write of each whole line from interleaving with a line from the
    // other thread; the write's result is not checked.
    WriteFile(FFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    LeaveCriticalSection(&FLock);
}

std::string SystemErrorText(DWORD error) {
    char* text = nullptr;
    DWORD size = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    // When FormatMessageA fails, text stays null and size is zero, so the message is empty and
    // becomes "(no text)".
    std::string message(text ? text : "", size);
    LocalFree(text);
    // Both line-break characters are stripped from the end, however many there are.
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
        message.pop_back();
    return message.empty() ? "(no text)" : message;
}
