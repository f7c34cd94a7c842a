// Another program holding a file open without sharing, until it is told to let go.
// Usage: holder FILE EVENT: opens (or creates) FILE for reading and writing, sharing nothing,
// and closes it and ends once the named event EVENT is set.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, argv[2]);
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!release || file == INVALID_HANDLE_VALUE)
        return 1;
    WaitForSingleObject(release, INFINITE);
    CloseHandle(file);
    CloseHandle(release);
    return 0;
}
