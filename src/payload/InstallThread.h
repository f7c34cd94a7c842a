// The extraction thread: writes every planned file of AttachedFiles, component by component,
// and reports through InstallStatus. It is never frozen; the wizard holds it through the
// status record, and it stops after its current file when asked to.
#pragma once

#include "utils/Handles.h"

class TInstallThread {
public:
    // Starts the extraction: InstallStatus goes from tsIdle to tsRunning, then the thread
    // begins. The plan must be complete; nobody changes it or frees the reader until the thread
    // has ended. Raises an exception when it cannot start (the extraction then counts as
    // failed).
    TInstallThread();
    TInstallThread(const TInstallThread&) = delete;
    TInstallThread& operator=(const TInstallThread&) = delete;
    // Waits for the thread's end (WaitFor).
    ~TInstallThread();

    // Waits until the thread has ended. A thread still extracting is asked to stop after its
    // current file first (a question it has not had shown is withdrawn): nobody relays for it
    // any more. Main thread only.
    void WaitFor();

private:
    static DWORD WINAPI Run(LPVOID);
    static void Execute();

    TThreadHandle FHandle;
};
