// GoogleTest's thread helper for compilers without std::mutex (MinGW's win32 thread model,
// which the shipped program is built with): the same notification on a Windows event.
// Force-included into GoogleTest and everything that includes it.
#pragma once

#include <windows.h>

namespace testing::internal {

class Notification {
public:
    Notification() : FEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    ~Notification() { CloseHandle(FEvent); }

    void Notify() { SetEvent(FEvent); }
    void WaitForNotification() { WaitForSingleObject(FEvent, INFINITE); }

private:
    HANDLE FEvent;
};

} // namespace testing::internal

#define GTEST_HAS_NOTIFICATION_ 1
