#include "startup/Unattended.h"

#include "install/Installation.h"
#include "install/ResConst.h"
#include "payload/AttachFiles.h"
#include "payload/InstallStatus.h"
#include "utils/InstUtils.h"
#include "utils/SetupLog.h"

#include <vector>

namespace {

// How often, and how long apart, an unattended run tries a write again.
constexpr int kRetries = 5;
constexpr DWORD kRetryPause = 1000;

// The answers to AskUser's questions in place of a user, on the extraction thread: a file that
// cannot be written is tried again a second later, 5 times, and then given up with Abort, which
// ends the installation. Ignore is never chosen: it would leave a file out silently. A report of
// a failure, which offers no retry, is acknowledged.
class TUnattendedAnswers {
public:
    int Answer(const std::string& question, TMsgDlgButtons buttons) {
        if (!(buttons & Buttons({mbRetry})))
            return mrOk;
        // The same question again: the retry failed.
        if (question != FQuestion) {
            FQuestion = question;
            FRetries = 0;
        }
        if (FRetries < kRetries) {
            ++FRetries;
            Sleep(kRetryPause);
            return mrRetry;
        }
        FAborted = true;
        return mrAbort;
    }
    // Read once the extraction has ended.
    bool Aborted() const { return FAborted; }

private:
    std::string FQuestion;
    int FRetries = 0;
    bool FAborted = false;
};

TUnattendedAnswers Answers;

// True when the destination is an absolute path that the system takes as it is, and an existing
// folder or one that can be made; otherwise the setup log says why. Folders made to find out are
// removed again: the installation makes them in its own order, and logs them.
bool CheckDestination(const std::string& destDir) {
    std::string folder = destDir;
    AddBackslash(folder);
    if (!IsCanonicalAbsolutePath(folder)) {
        SetupLog.Failure("The destination \"" + destDir + "\" is not an absolute folder path.");
        return false;
    }
    std::vector<std::string> missing;
    for (; !FolderExists(folder); folder = ParentFolder(folder)) {
        if (IsRootPath(folder)) {
            SetupLog.Failure("The destination \"" + destDir + "\" cannot be made: there is no " +
                             folder + ".");
            return false;
        }
        missing.push_back(folder);
    }
    std::vector<std::string> made;
    DWORD error = 0;
    for (auto it = missing.rbegin(); it != missing.rend() && !error; ++it) {
        if (CreateDirectoryA(it->c_str(), nullptr))
            made.push_back(*it);
        else
            error = GetLastError();
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        RemoveDirectoryA(it->c_str());
    if (error)
        SetupLog.Failure("The destination \"" + destDir + "\" cannot be made.", error);
    return !error;
}

// True when the destination's drive has room for the components chosen, in its clusters;
// otherwise the setup log says how much is missing.
bool CheckFreeSpace(const TInstallation& installation) {
    int64_t required = 0;
    for (int component = 0; component < kComponentCount; ++component)
        if (installation.Components() & ComponentBit(component))
            required += installation.ComponentSize(component);
    std::optional<int64_t> available = installation.AvailableSpace();
    if (available && *available >= required)
        return true;
    SetupLog.Failure("Not enough free space for \"" + installation.DestDir() +
                     "\": the components chosen need " + FormatSize(required) + ", and " +
                     (available ? FormatSize(*available) + " are free."
                                : "the drive does not tell its free space."));
    return false;
}

// Waits until the extraction thread has dealt with every planned file; false when it failed.
bool ExtractionCompleted() {
    for (;;) {
        TInstallState state = InstallStatus.State();
        if (state == tsDone)
            return InstallStatus.TakeDone();
        if (state == tsFailed)
            return false;
        Sleep(20);
    }
}

// Update.log, written again a second later while it cannot be, 5 times; false when it could
// not be written. The word processor is not started.
bool Finish(TInstallation& installation) {
    for (int retries = 0;; ++retries) {
        try {
            installation.Finish(false);
            return true;
        } catch (const std::exception& e) {
            SetupLog.Failure(e.what(), GetLastError());
            if (retries == kRetries)
                return false;
        }
        SetupLog.Step("Retrying in a second");
        Sleep(kRetryPause);
    }
}

} // namespace

TExitCode InstallUnattended(TInstallation& installation) {
    if (!CheckDestination(installation.DestDir()))
        return ecBadDestination;
    if (!CheckFreeSpace(installation))
        return ecNoSpace;
    if (IsProgramRunning()) {
        SetupLog.Failure("A copy of Corvella Word Processor is running; it must be closed first.");
        return ecProgramRunning;
    }
    AnswerInsteadOfUser = [](const std::string& question, TMsgDlgType, TMsgDlgButtons buttons) {
        return Answers.Answer(question, buttons);
    };
    try {
        installation.StartInstallation();
    } catch (const std::exception& e) {
        SetupLog.Failure(e.what());
        return ecFailure;
    }
    if (!ExtractionCompleted()) {
        SetupLog.Step("The installation stops");
        return Answers.Aborted() ? ecWriteFailed : ecFailure;
    }
    SetupLog.Step("Every file extracted");
    installation.Integrate(ChosenDocumentTypes(installation.Extensions()));
    return Finish(installation) ? ecOk : ecWriteFailed;
}
