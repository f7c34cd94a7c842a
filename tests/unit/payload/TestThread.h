// A thread for the tests of the portable code, joined when it goes. On the host it is a
// std::thread; the Windows build uses the system's threads, since the product's compiler (the
// Win32 thread model) has no std::thread. The body must not throw.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

class TTestThread {
public:
    explicit TTestThread(std::function<void()> body) : FBody(std::move(body)) {
#ifdef _WIN32
        FHandle = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        if (!FHandle) {
            std::fputs("The test cannot start a thread.\n", stderr);
            std::abort();
        }
#else
        FThread = std::thread(FBody);
#endif
    }
    TTestThread(const TTestThread&) = delete;
    TTestThread& operator=(const TTestThread&) = delete;
    ~TTestThread() {
#ifdef _WIN32
        if (FHandle) {
            WaitForSingleObject(FHandle, INFINITE);
            CloseHandle(FHandle);
        }
#else
        FThread.join();
#endif
    }

private:
    std::function<void()> FBody;
#ifdef _WIN32
    static DWORD WINAPI Run(LPVOID self) {
        static_cast<TTestThread*>(self)->FBody();
        return 0;
    }
    HANDLE FHandle;
#else
    std::thread FThread;
#endif
};
