/*
 * Builds a modal window from form text and runs it. ReadForm parses the text into a node tree. The
 * root node's properties set the form's client size and close-query handler, and the dialog font's
 * height gives FLayout its scale. The window is then created and centred, and each child control
 * is created depth-first into the flat FControls list, which owns them. ShowModal runs its own
 * message loop until SetModalResult requests a close and CloseQuery agrees. WndProc turns the
 * close box, Enter and Esc into that request or into a click on the form's Default or Cancel
 * button.
 */
#include "framework/Form.h"

#include "framework/Application.h"
#include "framework/ControlClasses.h"
#include "framework/MessageDialog.h"
#include "framework/ResourceStream.h"
#include "framework/StdCtrls.h"

#include <algorithm>

namespace {

// Layouts are designed for a dialog font whose text is 13 pixels high.
constexpr double kDesignTextHeight = 13.0;

} // namespace

void TForm::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "ClientSize") {
        // AsIntegers(2) throws EFormError unless exactly two numbers are given; they are design
        // units, scaled only in FitAndCentre.
        auto& size = p.AsIntegers(2);
        FClientWidth = size[0];
        FClientHeight = size[1];
    } else if (p.Name == "OnCloseQuery") {
        OnCloseQuery = handlers.CloseQuery(p);
    } else {
        TControl::SetProperty(p, handlers);
    }
}

void TForm::Load(const std::string& resourceName, THandlerResolver& handlers) {
    LoadFromText(ProgramResource(resourceName, RT_RCDATA), handlers);
}

void TForm::LoadFromText(std::string_view text, THandlerResolver& handlers) {
    // A malformed text throws here, before any window is created.
    std::unique_ptr<TFormNode> root = ReadForm(text);
    SetName(root->Name);
    for (const TFormProperty& p : root->Properties)
        SetProperty(p, handlers);
    // Must come before CreateForm and CreateChildren, which both pass FLayout to CreateHandle.
    PrepareLayout();
    CreateForm(FClientWidth, FClientHeight);
    CreateChildren(*root, this, handlers);
    // Loaded runs only once the whole tree exists, in creation order, parents before their
    // children.
    for (const auto& control : FControls)
        control->Loaded(*this);
}

void TForm::PrepareLayout() {
    TWindowDC screen;
    // An 8-point font: the negative height asks for that character height in pixels, e.g.
    // MulDiv(8, 96, 72) = 11 at 96 dots per inch. Reset deletes any font held before.
    FDefaultFont.Reset(CreateFontA(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0,
                                   FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg 2"));
    TEXTMETRICA tm;
    {
        // The inner scope puts the screen's old font back before the device context is released.
        TSelectObject font(screen, FDefaultFont.Get());
        GetTextMetricsA(screen, &tm);
    }
    // Taller dialog fonts scale the whole layout; it is never shrunk.
    FLayout = {std::max(1.0, tm.tmHeight / kDesignTextHeight), FDefaultFont.Get()};
}

void TForm::CreateForm(int clientWidth, int clientHeight) {
    FClientWidth = clientWidth;
    FClientHeight = clientHeight;
    // The form stays hidden from creation; only ShowModal shows it.
    SetVisible(false);
    CreateHandle(nullptr, FLayout);
    FitAndCentre();
}

void TForm::CreateChildren(const TFormNode& node, TControl* parent, THandlerResolver& handlers) {
    for (const auto& child : node.Children) {
        std::unique_ptr<TControl> control = CreateControlOfClass(child->ClassName, child->Line);
        control->SetName(child->Name);
        // Properties go in before CreateHandle, so the values they set are in place when the
        // window is made.
        for (const TFormProperty& p : child->Properties)
            control->SetProperty(p, handlers);
        control->CreateHandle(parent, FLayout);
        // The pointer is taken before the move empties control; it becomes the parent of this
        // child's own children.
        TControl* created = control.get();
        FControls.push_back(std::move(control));
        CreateChildren(*child, created, handlers);
    }
}

void TForm::FitAndCentre() {
    RECT r = {0, 0, FLayout.Scaled(FClientWidth), FLayout.Scaled(FClientHeight)};
    // Grows the scaled client rectangle by the frame and caption of the form's styles.
    AdjustWindowRectEx(&r, Style(), FALSE, ExStyle());
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    // Centres in the work area: a work area 1920 wide and a window 400 wide give a left edge of
    // 760. A window larger than the work area starts before its edge.
    SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first match in creation order, or nullptr when no control has the name.
TControl* TForm::FindControl(const std::string& name) const {
    for (const auto& control : FControls)
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

// The first visible, enabled button in creation order with the asked role, or nullptr, in which
// case Enter or Esc does nothing.
TButton* TForm::RoleButton(bool cancel) const {
    for (const auto& control : FControls)
        if (auto* button = dynamic_cast<TButton*>(control.get()))
            if ((cancel ? button->IsCancel() : button->IsDefault()) && button->Visible() &&
                button->Enabled())
                return button;
    return nullptr;
}

// Nothing closes here: RunModalLoop sees the flag before it takes the next message.
void TForm::SetModalResult(int result) {
    FModalResult = result;
    FCloseRequested = true;
}

int TForm::ShowModal() {
    // Cleared so that a result from an earlier showing is not returned again.
    FModalResult = 0;
    FCloseRequested = false;
    {
        TModalScope modal(Handle());
        ShowWindow(Handle(), SW_SHOW);
        SetForegroundWindow(Handle());
        // Focus goes to the active control if one is set, otherwise to the first tab stop.
        if (FActiveControl)
            FActiveControl->SetFocus();
        else
            ::SetFocus(GetNextDlgTabItem(Handle(), nullptr, FALSE));
        RunModalLoop();
    }
    // The other windows are enabled again first, so that one of them becomes active.
    ShowWindow(Handle(), SW_HIDE);
    return FModalResult;
}

void TForm::RunModalLoop() {
    MSG msg;
    for (;;) {
        if (FCloseRequested) {
            if (CloseQuery())
                return;
            // CloseQuery refused, so the result is dropped and the loop goes on.
            FModalResult = 0;
            FCloseRequested = false;
        }
        int got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessage returns 0 for WM_QUIT and -1 on error. A quit is posted again so the
            // outer loop ends too, and the form reports mrCancel.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            FModalResult = mrCancel;
            return;
        }
        // IsDialogMessage handles Tab, the arrow keys, Enter and Esc; the last two come back as
        // the WM_COMMAND handled in WndProc.
        if (!IsDialogMessageA(Handle(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// Like a dialog, the form keeps the focused control while another window is active.
void TForm::Activated(bool active) {
    HWND focus = GetFocus();
    if (!active) {
        // Losing activation: remember which of the form's controls had focus.
        if (focus && IsChild(Handle(), focus))
            FLastFocus = focus;
        return;
    }
    // The remembered control is used only if it still exists and can take focus. Otherwise focus
    // moves to the first tab stop, unless it is already inside the form.
    if (FLastFocus && IsWindow(FLastFocus) && IsWindowVisible(FLastFocus) &&
        IsWindowEnabled(FLastFocus))
        ::SetFocus(FLastFocus);
    else if (!focus || !IsChild(Handle(), focus))
        ::SetFocus(GetNextDlgTabItem(Handle(), nullptr, FALSE));
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (!OnCloseQuery)
        return canClose;
    // A throwing handler is reported and counts as a refusal, so the form stays open.
    try {
        OnCloseQuery(*this, canClose);
    } catch (...) {
        Application.HandleException(std::current_exception());
        canClose = false;
    }
    return canClose;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The close box becomes a cancel request, so it passes through CloseQuery like any other
        // close.
        SetModalResult(mrCancel);
        return 0;
    case DM_GETDEFID:
        // Tells the dialog manager that IDOK is the default, so Enter arrives as WM_COMMAND with
        // IDOK.
        return MAKELONG(IDOK, DC_HASDEFID);
    case WM_COMMAND:
        // Enter and Esc, as the dialog manager reports them.
        if (lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            // A zero lParam means the command came from no control window. The key is taken even
            // when no button has the role.
            if (TButton* button = RoleButton(LOWORD(wParam) == IDCANCEL))
                button->Click();
            return 0;
        }
        break;
    case WM_TIMER:
        WMTimer(wParam);
        return 0;
    case WM_ACTIVATE:
        Activated(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_ACTIVATEAPP:
        // No return here: the base handler also sees this message.
        WMActivateApp(wParam != 0);
        break;
    }
    return TControl::WndProc(message, wParam, lParam);
}
