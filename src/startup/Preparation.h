// The payload reader, made on a thread of its own: its one pass over the payload inflates and
// checks it whole, which takes a while for a large product. The main thread goes on meanwhile
// and then waits; when preparing takes longer than about half a second, a small window shows
// how far it has come until the reader is ready.
#pragma once

#include "payload/AttachFiles.h"
#include "utils/Handles.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>

class TPreparation {
public:
    // Starts preparing. Raises an exception when the thread cannot start.
    TPreparation();
    TPreparation(const TPreparation&) = delete;
    TPreparation& operator=(const TPreparation&) = delete;
    // Waits for the thread's end when nobody has.
    ~TPreparation();

    // Waits until the reader is made and hands it over; while preparing takes long, the
    // preparation window shows, unless mayShowWindow is false. A failure of the preparation
    // passes on from here, once the window has gone.
    std::unique_ptr<TAttachedFiles> Wait(bool mayShowWindow);

private:
    static DWORD WINAPI Run(LPVOID self);

    // The payload's compressed bytes inflated so far, and all of them.
    std::atomic<int64_t> FDone{0};
    std::atomic<int64_t> FTotal{0};
    // What the thread made, read once it has ended.
    std::unique_ptr<TAttachedFiles> FReader;
    std::exception_ptr FFailure;
    DWORD FStarted;
    TThreadHandle FThread;
};
