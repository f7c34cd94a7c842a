// The unattended installation ("/S"): the saved or default choices installed with no window at
// all, and an exit code that tells the outcome.
#pragma once

class TInstallation;

// The exit codes of the unattended mode. The wizard ends with ecOk however the user ends it, or
// with ecFailure after a failure that nothing handles.
enum TExitCode : int {
    ecOk = 0,             // installed
    ecFailure = 1,        // a failure that nothing handles (a damaged payload, ...)
    ecWriteFailed = 2,    // a file could not be written, also when tried again
    ecProgramRunning = 3, // the word processor runs
    ecNoSpace = 4,        // the destination's drive lacks the space the components need
    ecBadDestination = 5, // the destination is no usable absolute path or cannot be made
    ecOldWindows = 6,     // Windows is older than the setup supports
};

// Installs what installation holds, as the wizard does when the user goes through every page
// without a change and does not start the word processor at the end; every step and failure
// goes to the setup log. Questions about files that cannot be written are answered Retry, a
// second apart, 5 times for a file, then Abort. What the run did is saved afterwards, by End.
TExitCode InstallUnattended(TInstallation& installation);
