#include "payload/InstallStatus.h"

#include "TestThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

const char* const kStateNames[] = {"Idle",   "Running",  "Paused",  "Done",
                                   "Failed", "Question", "Answered"};

const TMsgDlgButtons kAbortRetryIgnore = Buttons({mbAbort, mbRetry, mbIgnore});

// Waits until status shows state; false after ten seconds.
bool Reaches(const TInstallThreadStatus& status, TInstallState state) {
    auto end = std::chrono::steady_clock::now() + 10s;
    while (status.State() != state) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The extraction thread asking one question, in a thread of its own.
class TAsker {
public:
    explicit TAsker(TInstallThreadStatus& status)
        : FStatus(status), FThread(std::make_unique<TTestThread>([this] {
              FAnswer = FStatus.Ask("Cannot create file", mtError, kAbortRetryIgnore);
              FAnswered = true;
          })) {}
    TAsker(const TAsker&) = delete;
    TAsker& operator=(const TAsker&) = delete;
    // A test that failed before the answer withdraws the question rather than hang.
    ~TAsker() {
        if (FThread)
            FStatus.RequestStop();
    }
    // Waits for the thread's end.
    int Answer() {
        FThread.reset();
        return FAnswer;
    }
    bool Answered() const { return FAnswered; }

private:
    TInstallThreadStatus& FStatus;
    std::atomic<int> FAnswer{-1};
    std::atomic<bool> FAnswered{false};
    std::unique_ptr<TTestThread> FThread;
};

} // namespace

void PrintTo(TInstallState state, std::ostream* out) {
    *out << kStateNames[state];
}

TEST(InstallStatus, StartsOnceFromIdle) {
    TInstallThreadStatus status;
    EXPECT_EQ(status.State(), tsIdle);
    EXPECT_EQ(status.Component(), kNoComponent);
    EXPECT_EQ(status.Progress(), 0);
    EXPECT_TRUE(status.Start());
    EXPECT_EQ(status.State(), tsRunning);
    EXPECT_FALSE(status.Start());
    EXPECT_FALSE(status.TakeDone());
    EXPECT_FALSE(status.RelayQuestion([](auto&&...) { return int(mrOk); }));
}

TEST(InstallStatus, HandsAQuestionToTheWizardAndTheAnswerBack) {
    TInstallThreadStatus status;
    status.Start();
    TAsker asker(status);
    ASSERT_TRUE(Reaches(status, tsQuestion));
    std::string shown;
    TMsgDlgType type = mtWarning;
    TMsgDlgButtons buttons = 0;
    EXPECT_TRUE(status.RelayQuestion([&](const std::string& t, TMsgDlgType ty, TMsgDlgButtons b) {
        shown = t, type = ty, buttons = b;
        // The next ticks of the timer, inside the dialog, leave it alone.
        EXPECT_EQ(status.State(), tsPaused);
        EXPECT_FALSE(status.RelayQuestion([](auto&&...) { return int(mrAbort); }));
        return int(mrRetry);
    }));
    EXPECT_EQ(asker.Answer(), mrRetry);
    EXPECT_EQ(shown, "Cannot create file");
    EXPECT_EQ(type, mtError);
    EXPECT_EQ(buttons, kAbortRetryIgnore);
    EXPECT_EQ(status.State(), tsRunning);
}

TEST(InstallStatus, AQuestionAskedWhileTheCloseQueryHoldsWaitsAndIsShownWhenGoingOn) {
    TInstallThreadStatus status;
    status.Start();
    std::unique_ptr<TAsker> asker;
    EXPECT_FALSE(status.HoldForCloseQuery([&] {
        asker = std::make_unique<TAsker>(status);
        std::this_thread::sleep_for(50ms);
        // Nothing for the timer to show while the wizard holds the thread.
        EXPECT_EQ(status.State(), tsPaused);
        EXPECT_FALSE(status.RelayQuestion([](auto&&...) { return int(mrAbort); }));
        return false;
    }));
    ASSERT_TRUE(Reaches(status, tsQuestion));
    EXPECT_FALSE(asker->Answered());
    EXPECT_TRUE(status.RelayQuestion([](auto&&...) { return int(mrIgnore); }));
    EXPECT_EQ(asker->Answer(), mrIgnore);
    EXPECT_EQ(status.State(), tsRunning);
}

// A quit while the thread wants to ask, or before its question was shown: the question is
// never shown, the thread gets Abort, and ending as failed keeps the stop request.
TEST(InstallStatus, QuittingStopsAQuestionThatWasNotShown) {
    for (bool askedFirst : {false, true}) {
        SCOPED_TRACE(askedFirst ? "question waiting for the timer" : "question while held");
        TInstallThreadStatus status;
        status.Start();
        std::unique_ptr<TAsker> asker;
        if (askedFirst) {
            asker = std::make_unique<TAsker>(status);
            ASSERT_TRUE(Reaches(status, tsQuestion));
        }
        EXPECT_TRUE(status.HoldForCloseQuery([&] {
            if (!asker)
                asker = std::make_unique<TAsker>(status);
            std::this_thread::sleep_for(20ms);
            return true;
        }));
        EXPECT_EQ(asker->Answer(), mrAbort);
        EXPECT_EQ(status.State(), tsDone);
        status.Finish(tsFailed);
        EXPECT_EQ(status.State(), tsDone);
        EXPECT_FALSE(status.RelayQuestion([](auto&&...) { return int(mrRetry); }));
    }
}

TEST(InstallStatus, TheThreadWaitsWhileHeldThenGoesOnOrStops) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "go on");
        TInstallThreadStatus status;
        status.Start();
        std::atomic<int> goOn{-1};
        std::unique_ptr<TTestThread> thread;
        EXPECT_EQ(status.HoldForCloseQuery([&] {
            thread = std::make_unique<TTestThread>([&] { goOn = status.GoOn(); });
            std::this_thread::sleep_for(30ms);
            EXPECT_EQ(goOn, -1);
            return quit;
        }),
                  quit);
        thread.reset();
        EXPECT_EQ(goOn, quit ? 0 : 1);
        EXPECT_EQ(status.State(), quit ? tsDone : tsRunning);
    }
}

TEST(InstallStatus, EndsDoneOrFailedAndKeepsAStopRequest) {
    struct Case {
        bool stopFirst;
        TInstallState end, expected;
        bool movesOn;
    } cases[] = {
        {false, tsDone, tsDone, true},
        {false, tsFailed, tsFailed, false},
        {true, tsDone, tsDone, true},
        {true, tsFailed, tsDone, true},
    };
    for (const Case& c : cases) {
        TInstallThreadStatus status;
        status.Start();
        if (c.stopFirst)
            status.RequestStop();
        status.Finish(c.end);
        EXPECT_EQ(status.State(), c.expected);
        EXPECT_EQ(status.TakeDone(), c.movesOn);
        // Nothing stops an extraction that has ended.
        status.RequestStop();
        EXPECT_EQ(status.State(), c.movesOn ? tsIdle : tsFailed);
    }
}

TEST(InstallStatus, ADialogThatFailsAnswersAbort) {
    TInstallThreadStatus status;
    status.Start();
    TAsker asker(status);
    ASSERT_TRUE(Reaches(status, tsQuestion));
    EXPECT_THROW(status.RelayQuestion([](auto&&...) -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(asker.Answer(), mrAbort);
}

TEST(InstallStatus, ACloseQueryThatFailsLetsTheExtractionGoOn) {
    TInstallThreadStatus status;
    status.Start();
    EXPECT_THROW(status.HoldForCloseQuery([]() -> bool { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(status.State(), tsRunning);
    EXPECT_TRUE(status.GoOn());
}

TEST(InstallStatus, ProgressOnlyGrowsAndStopsAtTheLargest32BitValue) {
    TInstallThreadStatus status;
    status.SetComponent(3);
    status.AddProgress(5);
    status.AddProgress(-7);
    EXPECT_EQ(status.Progress(), 5);
    status.AddProgress(std::numeric_limits<int32_t>::max() - 6);
    EXPECT_EQ(status.Progress(), std::numeric_limits<int32_t>::max() - 1);
    status.AddProgress(2);
    EXPECT_EQ(status.Progress(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(status.Component(), 3);
}

// Random interleavings of both sides with real threads: the extraction of a random plan with
// failing files, and the wizard's timer, close queries (with timer ticks inside the quit
// question), answers, quits and the program's end. Every change of the state is recorded and
// checked against the table of changes, and what each side saw against what the other did.
namespace {

enum TSide : uint8_t { sdMain, sdThread };
thread_local TSide Side = sdMain;

struct TChange {
    TInstallState From, To;
    bool operator==(const TChange&) const = default;
};

// The changes of state each side may make.
const std::vector<TChange> kMainChanges = {
    {tsIdle, tsRunning},   {tsQuestion, tsPaused}, {tsPaused, tsAnswered}, {tsRunning, tsPaused},
    {tsPaused, tsRunning}, {tsPaused, tsDone},     {tsDone, tsIdle},
};
const std::vector<TChange> kThreadChanges = {
    {tsRunning, tsQuestion},
    {tsAnswered, tsRunning},
    {tsRunning, tsDone},
    {tsRunning, tsFailed},
};

class TRecordingStatus : public TInstallThreadStatus {
public:
    // Each side writes only its own list; both are read after the run.
    std::array<std::vector<TChange>, 2> Made;

protected:
    // The interleavings matter here, not the length of a nap.
    void Nap() override { std::this_thread::yield(); }
    void Changed(TInstallState from, TInstallState to) override {
        Made[Side].push_back({from, to});
    }
};

struct TFile {
    int32_t Size;
    int Failures; // failed writes before one succeeds
    int Work;     // how long the write takes, in yields
};
using TPlan = std::array<std::vector<TFile>, 6>;

// What the extraction thread did; read by the main side only where atomic, or after the run.
struct TThreadSide {
    std::vector<int> Answers;
    int32_t Dealt = 0;
    bool Completed = false;
    std::atomic<int> Started{0};
    std::atomic<bool> Ended{false};
};

struct TMainSide {
    std::vector<int> Answers;
    int StartedAtQuit = -1; // files the thread had begun when the user quit
    bool MovedOn = false, Closed = false, Quit = false;
    int NestedRelays = 0;
    int32_t LastProgress = 0;
    std::string Faults;
};

void Yields(int count) {
    for (int i = 0; i < count; ++i)
        std::this_thread::yield();
}

TPlan RandomPlan(std::mt19937& random) {
    TPlan plan;
    for (auto& list : plan) {
        for (int n = random() % 3 == 0 ? 0 : 1 + random() % 4; n > 0; --n) {
            int failures = random() % 10 < 7 ? 0 : 1 + random() % 2;
            list.push_back({int32_t(1 + random() % 1000), failures, int(random() % 20)});
        }
    }
    return plan;
}

// The extraction: the thread's body with a write that fails a given number of times.
bool Write(TInstallThreadStatus& status, const TFile& file, TThreadSide& side) {
    Yields(file.Work);
    for (int failure = 0; failure < file.Failures; ++failure) {
        int answer = status.Ask("Cannot create file", mtError, kAbortRetryIgnore);
        side.Answers.push_back(answer);
        if (answer == mrAbort)
            return false;
        if (answer == mrIgnore)
            return true;
    }
    return true;
}

void Extract(TInstallThreadStatus& status, const TPlan& plan, TThreadSide& side) {
    Side = sdThread;
    for (uint8_t component = 0; component < plan.size(); ++component) {
        for (const TFile& file : plan[component]) {
            status.SetComponent(component);
            ++side.Started;
            if (!Write(status, file, side)) {
                status.Finish(tsFailed);
                side.Ended = true;
                return;
            }
            status.AddProgress(file.Size);
            side.Dealt += file.Size;
            if (!status.GoOn()) {
                side.Ended = true;
                return;
            }
        }
    }
    side.Completed = true;
    status.Finish(tsDone);
    side.Ended = true;
}

// The wizard: timer ticks and now and then a close query, until it moves on, closes or the
// user quits; then the program's end, which stops whatever still runs.
void Drive(TInstallThreadStatus& status, const TPlan& plan, const TThreadSide& thread,
           TMainSide& main, std::mt19937& random) {
    auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    int nesting = 0;
    TAskUser ask = [&](const std::string&, TMsgDlgType, TMsgDlgButtons) {
        main.NestedRelays += nesting;
        Yields(random() % 8);
        int answer = chance(50) ? mrRetry : chance(60) ? mrIgnore : mrAbort;
        main.Answers.push_back(answer);
        return answer;
    };
    auto tick = [&] {
        TInstallState state = status.State();
        if (state == tsRunning) {
            int32_t progress = status.Progress();
            uint8_t component = status.Component();
            if (progress < main.LastProgress)
                main.Faults += "the progress went back; ";
            if (component != kNoComponent && (component >= plan.size() || plan[component].empty()))
                main.Faults += "the component is one without files; ";
            main.LastProgress = progress;
        } else if (status.RelayQuestion(ask)) {
        } else if (state == tsDone && status.TakeDone()) {
            main.MovedOn = true;
        } else if (state == tsFailed) {
            main.Closed = true;
        }
    };
    // The dice for a close query are rolled as the extraction moves on (a file begun, a question
    // asked), not at every turn of this loop, so that the mix of runs does not depend on how
    // the system schedules the two threads.
    int rolledAtFile = -1;
    TInstallState rolledInState = tsIdle;
    while (!main.MovedOn && !main.Closed && !main.Quit) {
        TInstallState state = status.State();
        bool movedOn = thread.Started != rolledAtFile || state != rolledInState;
        rolledAtFile = thread.Started;
        rolledInState = state;
        // More often while a question waits for the timer: the quit question then races it.
        if (movedOn && chance(state == tsQuestion ? 30 : 10)) {
            main.Quit = status.HoldForCloseQuery([&] {
                ++nesting;
                for (int i = random() % 3; i > 0; --i) {
                    tick();
                    Yields(random() % 8);
                }
                --nesting;
                return chance(20);
            });
            if (main.Quit)
                main.StartedAtQuit = thread.Started;
        } else {
            tick();
        }
        Yields(random() % 4);
    }
    while (!thread.Ended) {
        status.RequestStop();
        Yields(1);
    }
}

int Count(const std::vector<TChange>& changes, TChange change) {
    return int(std::count(changes.begin(), changes.end(), change));
}

// What went wrong in a run, empty when nothing did.
std::string Check(const TRecordingStatus& status, const TPlan& plan, const TThreadSide& thread,
                  const TMainSide& main) {
    std::ostringstream faults;
    faults << main.Faults;
    // Every change is one of its side's, and together they lead from Idle to the final state.
    TInstallState final = status.State();
    std::array<int, 7> balance{};
    for (TSide side : {sdMain, sdThread}) {
        const auto& allowed = side == sdMain ? kMainChanges : kThreadChanges;
        for (TChange change : status.Made[side]) {
            if (std::find(allowed.begin(), allowed.end(), change) == allowed.end())
                faults << (side == sdMain ? "the wizard" : "the thread") << " changed "
                       << kStateNames[change.From] << " to " << kStateNames[change.To] << "; ";
            --balance[change.From];
            ++balance[change.To];
        }
    }
    for (int state = 0; state < 7; ++state)
        if (balance[state] != (state == final) - (state == tsIdle))
            faults << "the changes do not lead from Idle to " << kStateNames[final] << "; ";
    // A stop request is never overwritten; failing takes an Abort, finishing every file or a
    // stop.
    bool stopped = Count(status.Made[sdMain], {tsPaused, tsDone}) > 0;
    if (stopped && final != tsDone)
        faults << "the stop request became " << kStateNames[final] << "; ";
    if (final == tsFailed && (main.Answers.empty() || main.Answers.back() != mrAbort))
        faults << "failed without Abort; ";
    if ((final == tsDone || final == tsIdle) && !thread.Completed && !stopped)
        faults << "ended unfinished without a stop; ";
    if (final != tsDone && final != tsIdle && final != tsFailed)
        faults << "ended " << kStateNames[final] << "; ";
    // No question is lost: each answer shown reached the thread, and only a stop answers
    // without the user, once, with Abort.
    std::vector<int> expected = main.Answers;
    if (thread.Answers.size() == expected.size() + 1 && stopped)
        expected.push_back(mrAbort);
    if (thread.Answers != expected)
        faults << "the thread got other answers than the user gave; ";
    // After a quit only the file under way is completed.
    if (stopped && thread.Started > main.StartedAtQuit + 1)
        faults << "files begun after the quit; ";
    int32_t total = 0;
    for (const auto& list : plan)
        for (const TFile& file : list)
            total += file.Size;
    if (status.Progress() != thread.Dealt || (thread.Completed && thread.Dealt != total))
        faults << "the progress is not the sum of the files dealt with; ";
    return faults.str();
}

// The run, for a failure's message.
std::string Describe(const TRecordingStatus& status, const TThreadSide& thread,
                     const TMainSide& main) {
    std::ostringstream text;
    for (TSide side : {sdMain, sdThread}) {
        text << (side == sdMain ? "\nthe wizard changed:" : "\nthe thread changed:");
        for (TChange change : status.Made[side])
            text << ' ' << kStateNames[change.From] << '>' << kStateNames[change.To];
    }
    text << "\nanswers given:";
    for (int answer : main.Answers)
        text << ' ' << answer;
    text << "\nanswers taken:";
    for (int answer : thread.Answers)
        text << ' ' << answer;
    return text.str();
}

// Ends the process, saying where, when a run has made no progress for twenty seconds: one of
// the sides waits for good, and the test would hang.
class TWatchdog {
public:
    TWatchdog() : FThread(std::make_unique<TTestThread>([this] { Watch(); })) {}
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;
    ~TWatchdog() {
        FStop = true;
        FThread.reset();
    }
    void Begin(uint32_t seed, const TInstallThreadStatus* status) {
        FStatus = status;
        FSeed = seed;
    }

private:
    void Watch() {
        uint32_t seed = FSeed;
        auto since = std::chrono::steady_clock::now();
        while (!FStop) {
            std::this_thread::sleep_for(20ms);
            if (FSeed != seed) {
                seed = FSeed;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > 20s) {
                std::fprintf(stderr,
                             "The run of seed %u has not ended in 20 s, in state %s: "
                             "one side waits for good.\n",
                             unsigned(seed), kStateNames[FStatus.load()->State()]);
                std::abort();
            }
        }
    }

    std::atomic<bool> FStop{false};
    std::atomic<uint32_t> FSeed{0};
    std::atomic<const TInstallThreadStatus*> FStatus{nullptr};
    std::unique_ptr<TTestThread> FThread;
};

} // namespace

TEST(InstallStatus, RandomInterleavingsKeepToTheTableAndLoseNothing) {
    const uint32_t kRuns = 10000;
    TWatchdog watchdog;
    // How the runs ended and which races they met, so that a mix gone one-sided shows.
    int natural = 0, failed = 0, stopsWhileRunning = 0, withdrawn = 0, abortsAfterStop = 0,
        nested = 0;
    for (uint32_t seed = 1; seed <= kRuns; ++seed) {
        std::mt19937 random(seed);
        TPlan plan = RandomPlan(random);
        TRecordingStatus status;
        watchdog.Begin(seed, &status);
        TThreadSide thread;
        TMainSide main;
        ASSERT_TRUE(status.Start());
        {
            TTestThread extraction([&] { Extract(status, plan, thread); });
            Drive(status, plan, thread, main, random);
        }
        std::string faults = Check(status, plan, thread, main);
        ASSERT_EQ(faults, "") << "seed " << seed << Describe(status, thread, main);
        const auto& made = status.Made[sdMain];
        natural += thread.Completed && status.State() == tsIdle;
        failed += status.State() == tsFailed;
        stopsWhileRunning +=
            Count(made, {tsRunning, tsPaused}) > Count(made, {tsPaused, tsRunning});
        withdrawn += Count(made, {tsQuestion, tsPaused}) > Count(made, {tsPaused, tsAnswered});
        abortsAfterStop += thread.Answers.size() > main.Answers.size();
        nested += main.NestedRelays > 0;
    }
    std::printf("%u runs: %d finished, %d failed, %d stops while running, %d questions withdrawn, "
                "%d questions after a stop, %d relayed inside a close query\n",
                unsigned(kRuns), natural, failed, stopsWhileRunning, withdrawn, abortsAfterStop,
                nested);
    for (int count : {natural, failed, stopsWhileRunning, withdrawn, abortsAfterStop, nested})
        EXPECT_GT(count, 0);
}
