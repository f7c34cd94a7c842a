#include "payload/InstallThread.h"

#include "framework/Exceptions.h"
#include "payload/AttachFiles.h"
#include "payload/InstallStatus.h"
#include "utils/InstUtils.h"

#include <optional>

namespace {

// Writes a planned file, moving the progress as its pieces are written. A file written again
// after a failure counts once, and an ignored one counts whole.
bool ExtractPlanned(const TFileToInstall& file) {
    // A file planned while logging was suspended is extracted with logging suspended again.
    std::optional<TLoggingSuspended> quiet;
    if (!file.Logged)
        quiet.emplace();
    int64_t counted = 0;
    const bool goOn = AttachedFiles->ExtractFile(file.Entry, "", file.Target, [&](int64_t written) {
        if (written > counted) {
            InstallStatus.AddProgress(int32_t(written - counted));
            counted = written;
        }
    });
    if (goOn)
        InstallStatus.AddProgress(int32_t(file.Entry->Size - counted));
    return goOn;
}

// What the handler of a window would show for a failure that ended the extraction.
std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

} // namespace

TInstallThread::TInstallThread() {
    if (!InstallStatus.Start())
        throw Exception("EThread", "The installation has been started already.");
    FHandle.Reset(StartThread(Run, nullptr));
    if (!FHandle.Valid()) {
        // No thread to end it: the wizard closes as after a failed extraction.
        InstallStatus.Finish(tsFailed);
        throw Exception("EThread", "The installation could not be started.");
    }
}

TInstallThread::~TInstallThread() {
    WaitFor();
}

void TInstallThread::WaitFor() {
    if (!FHandle.Valid())
        return;
    do
        InstallStatus.RequestStop();
    while (WaitForSingleObject(FHandle.Get(), 20) == WAIT_TIMEOUT);
    FHandle.Reset();
}

DWORD WINAPI TInstallThread::Run(LPVOID) {
    // Nothing may leave a thread procedure: a failure ends the extraction, after telling the
    // user why through the wizard.
    try {
        Execute();
    } catch (...) {
        try {
            AskUser(FailureText(std::current_exception()), mtError, Buttons({mbOK}));
        } catch (...) {
        }
        InstallStatus.Finish(tsFailed);
    }
    return 0;
}

void TInstallThread::Execute() {
    for (int component = 0; component < kComponentCount; ++component) {
        for (const TFileToInstall& file : AttachedFiles->Plan(component)) {
            InstallStatus.SetComponent(uint8_t(component));
            if (!ExtractPlanned(file)) {
                InstallStatus.Finish(tsFailed);
                return;
            }
            if (!InstallStatus.GoOn())
                return; // asked to stop: the request stays
        }
    }
    InstallStatus.Finish(tsDone);
}
