#include "startup/Preparation.h"

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/StdCtrls.h"

#include <algorithm>

namespace {

// How long preparing may take before its window shows, in milliseconds.
constexpr DWORD kWindowDelay = 500;
constexpr UINT_PTR kProgressTimer = 1;

// The setup's icon and title, a line of text and a bar that follows the inflated bytes; no
// buttons, and no way to close it but the end of the preparation.
class TPreparationForm : public TForm {
public:
    TPreparationForm(const std::atomic<int64_t>& done, const std::atomic<int64_t>& total,
                     HANDLE thread)
        : FDone(done), FTotal(total), FThread(thread) {
        SetCaption(Application.Title());
        PrepareLayout();
        CreateForm(360, 82);
        if (HICON icon = Application.Icon())
            SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);

        auto label = std::make_unique<TLabel>();
        label->SetCaption("Preparing the Corvella Word Processor setup...");
        label->SetDesignBounds(16, 16, 328, 13);
        Add(std::move(label), this);
        auto bar = std::make_unique<TProgressBar>();
        bar->SetDesignBounds(16, 44, 328, 20);
        FBar = Add(std::move(bar), this);
        ShowProgress();
        SetTimer(Handle(), kProgressTimer, 50, nullptr);
    }

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CLOSE)
            return 0;
        return TForm::WndProc(message, wParam, lParam);
    }

    void WMTimer(UINT_PTR) override {
        if (WaitForSingleObject(FThread, 0) != WAIT_TIMEOUT)
            SetModalResult(mrOk);
        else
            ShowProgress();
    }

private:
    void ShowProgress() {
        // The payload is smaller than 2 GiB, so the bar's 32-bit range holds it.
        FBar->SetMax(int32_t(std::min<int64_t>(FTotal.load(), INT32_MAX)));
        FBar->SetPosition(int32_t(std::min<int64_t>(FDone.load(), INT32_MAX)));
    }

    const std::atomic<int64_t>& FDone;
    const std::atomic<int64_t>& FTotal;
    HANDLE FThread;
    TProgressBar* FBar;
};

} // namespace

TPreparation::TPreparation() : FStarted(GetTickCount()) {
    FThread.Reset(StartThread(Run, this));
    if (!FThread.Valid())
        throw Exception("EThread", "The setup could not be prepared.");
}

TPreparation::~TPreparation() {
    if (FThread.Valid())
        WaitForSingleObject(FThread.Get(), INFINITE);
}

DWORD WINAPI TPreparation::Run(LPVOID self) {
    auto& preparation = *static_cast<TPreparation*>(self);
    // Nothing may leave a thread procedure: the failure passes on from Wait.
    try {
        preparation.FReader = std::make_unique<TAttachedFiles>([&](int64_t done, int64_t total) {
            preparation.FTotal.store(total);
            preparation.FDone.store(done);
        });
    } catch (...) {
        preparation.FFailure = std::current_exception();
    }
    return 0;
}

std::unique_ptr<TAttachedFiles> TPreparation::Wait(bool mayShowWindow) {
    const DWORD elapsed = GetTickCount() - FStarted;
    const DWORD delay = elapsed < kWindowDelay ? kWindowDelay - elapsed : 0;
    if (WaitForSingleObject(FThread.Get(), delay) == WAIT_TIMEOUT) {
        if (mayShowWindow)
            TPreparationForm(FDone, FTotal, FThread.Get()).ShowModal();
        WaitForSingleObject(FThread.Get(), INFINITE);
    }
    FThread.Reset();
    if (FFailure)
        std::rethrow_exception(FFailure);
    return std::move(FReader);
}
