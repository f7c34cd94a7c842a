#include "payload/InstallStatus.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

TInstallThreadStatus InstallStatus;

bool TInstallThreadStatus::Change(TInstallState from, TInstallState to) {
    // Release publishes what was written before the change, acquire takes what the other side
    // published before the state it leaves.
    if (!FState.compare_exchange_strong(from, to, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        return false;
    Changed(from, to);
    return true;
}

void TInstallThreadStatus::Nap() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TInstallState TInstallThreadStatus::Settled() {
    TInstallState state;
    // The thread is awake while its answer waits: it takes it within a nap.
    while ((state = State()) == tsAnswered)
        Nap();
    return state;
}

bool TInstallThreadStatus::RelayQuestion(const TAskUser& ask) {
    if (!Change(tsQuestion, tsPaused))
        return false;
    // The thread must get an answer on every way out, or it would wait for good.
    struct THandBack {
        TInstallThreadStatus& Status;
        ~THandBack() { Status.Change(tsPaused, tsAnswered); }
    } handBack{*this};
    FAnswer = mrAbort; // stands when ask throws
    FAnswer = ask(FQuestion, FDialogType, FButtons);
    return true;
}

bool TInstallThreadStatus::HoldForCloseQuery(const std::function<bool()>& askQuit) {
    bool held = Settled() == tsRunning && Change(tsRunning, tsPaused);
    bool quit = false;
    try {
        quit = askQuit();
    } catch (...) {
        if (held)
            Change(tsPaused, tsRunning);
        throw;
    }
    if (held)
        Change(tsPaused, quit ? tsDone : tsRunning);
    else if (quit)
        // A question of the thread was open or on its way when the query began.
        RequestStop();
    return quit;
}

void TInstallThreadStatus::RequestStop() {
    for (;;) {
        // Each failed exchange means that the thread has moved on meanwhile.
        TInstallState state = Settled();
        if (state != tsRunning && state != tsQuestion)
            return;
        if (Change(state, tsPaused)) {
            Change(tsPaused, tsDone);
            return;
        }
    }
}

void TInstallThreadStatus::AddProgress(int32_t size) {
    int64_t sum = int64_t{Progress()} + std::max(size, 0);
    FProgress.store(int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())),
                    std::memory_order_relaxed);
}

bool TInstallThreadStatus::LeaveRunning(TInstallState to) {
    while (!Change(tsRunning, to)) {
        TInstallState state = State();
        if (state == tsPaused)
            Nap();
        else if (state != tsRunning)
            return false;
    }
    return true;
}

int TInstallThreadStatus::Ask(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    // Nobody reads these before the thread sets tsQuestion.
    FQuestion = text;
    FDialogType = type;
    FButtons = buttons;
    if (!LeaveRunning(tsQuestion))
        return mrAbort;
    for (;;) {
        TInstallState state = State();
        if (state == tsAnswered) {
            int answer = FAnswer;
            Change(tsAnswered, tsRunning);
            return answer;
        }
        if (state != tsQuestion && state != tsPaused)
            return mrAbort; // withdrawn: the user quit
        Nap();
    }
}

bool TInstallThreadStatus::GoOn() {
    TInstallState state;
    while ((state = State()) == tsPaused)
        Nap();
    return state == tsRunning;
}

void TInstallThreadStatus::Finish(TInstallState end) {
    LeaveRunning(end);
}
