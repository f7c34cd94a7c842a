// The status record that the extraction thread and the wizard share, and the protocol around
// it. State hands everything else over: each side changes it only from a state it owns, with
// one compare-and-exchange, and publishes its fields before the change that hands them over.
//
// Who moves State, and from where:
//   wizard (main thread):  Idle -> Running                  starting
//                          Question -> Paused -> Answered   relaying a question
//                          Running -> Paused -> Running     the close query, going on
//                          Running -> Paused -> Done        quitting (close query, program end)
//                          Question -> Paused -> Done       quitting withdraws an unseen question
//                          Done -> Idle                     moving on after the extraction
//   extraction thread:     Running -> Question              asking
//                          Answered -> Running              taking the answer
//                          Running -> Done / Failed         the end of the lists / Abort
// Only the wizard leaves Idle, Question, Paused and Done, only the thread leaves Answered;
// Running is the one state both leave, so a thread that finds it held waits and tries again.
// Done set by the wizard is a stop request that the thread keeps: it completes the file under
// way, starts no other and asks nothing more (a question it meant to ask is answered Abort).
// Nobody is frozen: the thread waits at its own waiting points, napping between looks.
#pragma once

#include "framework/MessageDialog.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

enum TInstallState : uint8_t {
    tsIdle = 0,     // no extraction runs
    tsRunning = 1,  // the thread extracts
    tsPaused = 2,   // the wizard holds the extraction while it shows a dialog
    tsDone = 3,     // the thread has finished, or the wizard asks it to stop after its file
    tsFailed = 4,   // the user chose Abort after a failed extraction
    tsQuestion = 5, // the thread waits for its question to be shown
    tsAnswered = 6, // the wizard has stored the user's choice
};

// Shows a question and returns the modal result of the button pressed (MessageDlg).
using TAskUser =
    std::function<int(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)>;

constexpr uint8_t kNoComponent = 255;

class TInstallThreadStatus {
public:
    TInstallThreadStatus() = default;
    TInstallThreadStatus(const TInstallThreadStatus&) = delete;
    TInstallThreadStatus& operator=(const TInstallThreadStatus&) = delete;
    virtual ~TInstallThreadStatus() = default;

    // Either side. The component and the progress may be one file old.
    TInstallState State() const { return FState.load(std::memory_order_acquire); }
    // The component whose files are being extracted; kNoComponent before the first file.
    uint8_t Component() const { return FComponent.load(std::memory_order_relaxed); }
    // The bytes of the planned files dealt with so far.
    int32_t Progress() const { return FProgress.load(std::memory_order_relaxed); }

    // The wizard's side, all on the main thread.
    // Idle -> Running, before the thread starts. False when an extraction was started before.
    bool Start() { return Change(tsIdle, tsRunning); }
    // When the thread waits with a question: shows it with ask and hands the answer back
    // (Abort when ask throws, which then passes on). False when there was no question.
    bool RelayQuestion(const TAskUser& ask);
    // Done -> Idle: true once, when the thread has finished (or was stopped) and the wizard
    // moves on.
    bool TakeDone() { return Change(tsDone, tsIdle); }
    // Holds a running extraction while askQuit asks whether to quit. Quitting asks the thread
    // to stop after its current file (see RequestStop); otherwise it goes on. Returns what
    // askQuit returned; when askQuit throws, the extraction goes on.
    bool HoldForCloseQuery(const std::function<bool()>& askQuit);
    // Asks the thread to stop after its current file: Running -> Paused -> Done, or, when its
    // question has not been shown yet, Question -> Paused -> Done, which withdraws it (the thread
    // takes it as Abort). Does nothing once the extraction has ended.
    void RequestStop();

    // The extraction thread's side.
    void SetComponent(uint8_t component) { FComponent.store(component, std::memory_order_relaxed); }
    // Adds the size of a file dealt with; the sum stops at the largest 32-bit value.
    void AddProgress(int32_t size);
    // Hands a question to the wizard and waits for its answer. Abort, without anything shown,
    // when the wizard has asked the thread to stop.
    int Ask(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
    // The waiting point between files: waits while the wizard holds the extraction, then true
    // when it may go on, false when it is to stop.
    bool GoOn();
    // Ends the extraction with end (tsDone or tsFailed); a stop request already made stays.
    void Finish(TInstallState end);

protected:
    // A brief sleep while waiting for the other side.
    virtual void Nap();
    // Told of every change of State, on the thread that made it.
    virtual void Changed(TInstallState, TInstallState) {}

private:
    bool Change(TInstallState from, TInstallState to);
    // Leaves Running for to, waiting while the wizard holds the extraction. False when the
    // wizard asked the thread to stop meanwhile.
    bool LeaveRunning(TInstallState to);
    // The state, once the thread has taken an answer that it was given.
    TInstallState Settled();

    std::atomic<TInstallState> FState{tsIdle};
    std::atomic<uint8_t> FComponent{kNoComponent};
    std::atomic<int32_t> FProgress{0};
    // The question goes from the thread to the wizard, the answer back; State hands them over.
    std::string FQuestion;
    TMsgDlgType FDialogType = mtWarning;
    TMsgDlgButtons FButtons = 0;
    int32_t FAnswer = mrNone;

    static_assert(std::atomic<TInstallState>::is_always_lock_free);
    static_assert(std::atomic<int32_t>::is_always_lock_free);
};

// The one status record, for the whole life of the program.
extern TInstallThreadStatus InstallStatus;
