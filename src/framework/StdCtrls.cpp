/*
 * Standard controls for forms. Each control's SetProperty takes its own form properties and passes
 * the rest to its base. Style gives the window style at creation, AfterCreate adjusts the window
 * once it exists, and Notified turns the parent's notification codes into Click and OnClick.
 * Contents and selection live in the native windows and are read and written by messages.
 * TCheckListBox also keeps check states in FStates, one per item by index, draws its rows itself
 * and toggles them on clicks in the check column and on Space.
 */
#include "framework/StdCtrls.h"

#include "framework/Graphics.h"

#include <commctrl.h>

// --- TLabel

void TLabel::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "AutoSize")
        FAutoSize = p.AsBoolean();
    else if (p.Name == "Alignment")
        FRightAligned = WordIn(p, {"Left", "Right"}) == 1;
    else
        TControl::SetProperty(p, handlers);
}

DWORD TLabel::Style() const {
    // With SS_NOPREFIX, '&' is shown literally instead of underlining the next letter.
    return WS_CHILD | (FRightAligned ? SS_RIGHT : SS_LEFT) | (FShowAccelChar ? 0 : SS_NOPREFIX);
}

void TLabel::AfterCreate(const TLayout&) {
    CaptionChanged();
}

// A label without a fixed size grows or shrinks to its text.
void TLabel::CaptionChanged() {
    if (!FAutoSize)
        return;
    // DT_CALCRECT measures without drawing: from 0, 0 the text's width and height end up in
    // r.right and r.bottom. The label's font is selected so the measure matches what is drawn.
    RECT r = {0, 0, 0, 0};
    {
        TWindowDC dc(Handle());
        TSelectObject font(dc, Font());
        DrawTextA(dc, FCaption.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    }
    // SWP_NOMOVE keeps the top left corner, so a right-aligned label's right edge moves with its
    // text.
    SetWindowPos(Handle(), nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER);
    // The parent repaints what a shorter text left behind.
    InvalidateRect(GetParent(Handle()), nullptr, TRUE);
}

// --- TButton

void TButton::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "Default")
        FDefault = p.AsBoolean();
    else if (p.Name == "Cancel")
        FCancel = p.AsBoolean();
    else if (p.Name == "OnClick")
        OnClick = handlers.Notify(p);
    else
        TControl::SetProperty(p, handlers);
}

DWORD TButton::Style() const {
    // BS_DEFPUSHBUTTON gives the default border. FDefault and FCancel also pick the button TForm
    // clicks for Enter or Esc.
    return WS_CHILD | WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::Notified(WORD code) {
    // BN_CLICKED comes for both mouse and keyboard presses.
    if (code == BN_CLICKED)
        Click();
}

void TButton::SetRoles(bool isDefault, bool isCancel) {
    // Only the fields change and no message goes to the window, so the border drawn at creation
    // stays. TForm::RoleButton sees the new roles at once.
    FDefault = isDefault;
    FCancel = isCancel;
}

void TButton::Click() {
    if (OnClick)
        OnClick(*this);
}

// --- TCheckBox

void TCheckBox::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "Checked")
        FChecked = p.AsBoolean();
    else
        TControl::SetProperty(p, handlers);
}

DWORD TCheckBox::Style() const {
    // BS_AUTOCHECKBOX flips its own check on each click.
    return WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX;
}

void TCheckBox::AfterCreate(const TLayout&) {
    // The value from the form can only be sent once the window exists.
    SetChecked(FChecked);
}

bool TCheckBox::Checked() const {
    // Reads the window, so user clicks show here; FChecked changes only through SetChecked.
    return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    FChecked = checked;
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- TEdit

DWORD TEdit::Style() const {
    return WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL;
}

void TEdit::AfterCreate(const TLayout&) {
    // An edit box is as high as its font plus the room of its border.
    TEXTMETRICA tm;
    {
        TWindowDC dc(Handle());
        TSelectObject font(dc, Font());
        GetTextMetricsA(dc, &tm);
    }
    RECT r;
    GetWindowRect(Handle(), &r);
    // The width is kept and the height becomes text height plus 8, e.g. 13 + 8 = 21 pixels.
    SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, tm.tmHeight + 8,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// --- TMemo

DWORD TMemo::Style() const {
    return WS_CHILD | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
}

HBRUSH TMemo::ControlColor(HDC dc) {
    // Gives the read-only text window colours and the matching brush.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

// Tab and Enter belong to the window (next control, default button), not to the read-only
// text; and arriving by Tab does not select the whole text.
LRESULT TMemo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = TControl::WndProc(message, wParam, lParam);
    if (message == WM_GETDLGCODE)
        result &= ~(DLGC_WANTALLKEYS | DLGC_HASSETSEL);
    return result;
}

void TMemo::SetLines(const TStringList& lines) {
    std::string text;
    // Lines are joined by CRLF with none after the last: three lines get two.
    for (int32_t i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    SetCaption(text);
}

int TMemo::LineCount() const {
    // The control reports one line even when empty, hence the length test.
    return GetWindowTextLengthA(Handle()) == 0
               ? 0
               : static_cast<int>(SendMessageA(Handle(), EM_GETLINECOUNT, 0, 0));
}

// --- TListBox

void TListBox::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "ItemHeight")
        FItemHeight = p.AsInteger();
    else if (p.Name == "OnClick")
        OnClick = handlers.Notify(p);
    else
        TControl::SetProperty(p, handlers);
}

DWORD TListBox::Style() const {
    // LBS_NOTIFY is needed for LBN_SELCHANGE. LBS_NOINTEGRALHEIGHT keeps the height the form gives
    // instead of rounding it to whole rows.
    return WS_CHILD | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
}

void TListBox::AfterCreate(const TLayout& layout) {
    // Zero or less keeps the control's own item height.
    if (FItemHeight > 0)
        SendMessageA(Handle(), LB_SETITEMHEIGHT, 0, layout.Scaled(FItemHeight));
}

void TListBox::Notified(WORD code) {
    if (code == LBN_SELCHANGE)
        Click();
}

void TListBox::Click() {
    if (OnClick)
        OnClick(*this);
}

void TListBox::SetItemColors(const DRAWITEMSTRUCT& item) {
    // The selection colours go into the device context, where FillBackground, DrawTextA and
    // OnDrawItem pick them up.
    bool selected = item.itemState & ODS_SELECTED;
    SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

int TListBox::Count() const {
    return static_cast<int>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
}

int TListBox::Add(const std::string& item, LPARAM data) {
    // A negative answer is an error, and the data is then not set. Otherwise the data goes to the
    // index actually returned.
    auto index = static_cast<int>(
        SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
    if (index >= 0)
        SendMessageA(Handle(), LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return index;
}

void TListBox::Insert(int index, const std::string& item, LPARAM data) {
    LRESULT at = SendMessageA(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index),
                              reinterpret_cast<LPARAM>(item.c_str()));
    if (at >= 0)
        SendMessageA(Handle(), LB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

void TListBox::Clear() {
    SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
}

std::string TListBox::Item(int index) const {
    // A bad index gives LB_ERR and an empty string. The buffer has one extra byte for the
    // terminator, cut off afterwards.
    LRESULT length = SendMessageA(Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(Handle(), LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TListBox::ItemIndex() const {
    // -1 when nothing is selected.
    return static_cast<int>(SendMessageA(Handle(), LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int index) {
    SendMessageA(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// --- TCheckListBox

void TCheckListBox::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "OnClickCheck")
        OnClickCheck = handlers.Notify(p);
    else if (p.Name == "OnDrawItem")
        OnDrawItem = handlers.DrawItem(p);
    else
        TListBox::SetProperty(p, handlers);
}

DWORD TCheckListBox::Style() const {
    // Rows of one height, drawn by DrawItem; LBS_HASSTRINGS keeps the texts so Item still works.
    return TListBox::Style() | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

int TCheckListBox::Add(const std::string& item) {
    int index = TListBox::Add(item);
    // A new state is inserted at the item's index, keeping FStates aligned with the items; new
    // items start unchecked.
    if (index >= 0)
        FStates.insert(FStates.begin() + index, cbUnchecked);
    return index;
}

TCheckBoxState TCheckListBox::State(int index) const {
    // Any index outside FStates, such as -1, reads as unchecked.
    return index >= 0 && index < static_cast<int>(FStates.size()) ? FStates[index] : cbUnchecked;
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
    if (index < 0 || index >= static_cast<int>(FStates.size()))
        return;
    FStates[index] = state;
    RECT r;
    // Repaints only that row, without erasing, since DrawItem paints the whole row.
    if (SendMessageA(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(Handle(), &r, FALSE);
}

namespace {

// The side of a row's check box, in screen pixels.
int CheckBoxSize() {
    // A system metric in screen pixels, not scaled by the form's layout.
    return GetSystemMetrics(SM_CXMENUCHECK);
}

} // namespace

int TCheckListBox::CheckWidth() const {
    // One pixel each side of the box: a 15-pixel box gives a 17-pixel column.
    return CheckBoxSize() + 2;
}

void TCheckListBox::Toggle(int index) {
    if (index < 0 || index >= static_cast<int>(FStates.size()))
        return;
    // A greyed row toggles to unchecked.
    SetState(index, FStates[index] == cbUnchecked ? cbChecked : cbUnchecked);
    if (OnClickCheck)
        OnClickCheck(*this);
}

LRESULT TCheckListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        // Hit-testing comes before the base handler, which then moves the selection. A nonzero
        // high word means the point is below the last row. The two presses of a double-click each
        // toggle.
        LRESULT hit = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, lParam);
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        if (HIWORD(hit) == 0 && static_cast<short>(LOWORD(lParam)) < CheckWidth())
            Toggle(LOWORD(hit));
        return result;
    }
    if (message == WM_CHAR && wParam == ' ') {
        // Toggle ignores -1, so Space with no selection does nothing. Returning 0 keeps the base
        // handler from acting on the key.
        Toggle(ItemIndex());
        return 0;
    }
    return TListBox::WndProc(message, wParam, lParam);
}

void TCheckListBox::DrawCheck(HDC dc, const RECT& row, TCheckBoxState state) const {
    int size = CheckBoxSize();
    // The box is centred vertically and placed one pixel from the row's left edge.
    int top = row.top + (row.bottom - row.top - size) / 2;
    RECT box = {row.left + 1, top, row.left + 1 + size, top + size};
    UINT flags = DFCS_BUTTONCHECK | DFCS_FLAT;
    // A greyed row is drawn both checked and inactive.
    if (state != cbUnchecked)
        flags |= DFCS_CHECKED;
    if (state == cbGrayed)
        flags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, flags);
}

bool TCheckListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    // An itemID of -1 comes for an empty list; nothing is drawn.
    if (item.itemID == static_cast<UINT>(-1))
        return true;
    int index = static_cast<int>(item.itemID);
    RECT text = item.rcItem;
    // The text area starts after the check column.
    text.left += CheckWidth();
    // Colours are set first, so OnDrawItem draws with the selection colours.
    SetItemColors(item);
    if (OnDrawItem) {
        OnDrawItem(*this, index, text, item.itemState, item.hDC);
    } else {
        FillBackground(item.hDC, text);
        std::string caption = Item(index);
        // Two pixels between the check column and the text.
        RECT margin = {text.left + 2, text.top, text.right, text.bottom};
        DrawTextA(item.hDC, caption.c_str(), -1, &margin, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &text);
    RECT check = item.rcItem;
    check.right = check.left + CheckWidth();
    // The check column is always in the window colour, so the selection highlight never covers the
    // box.
    FillRect(item.hDC, &check, GetSysColorBrush(COLOR_WINDOW));
    DrawCheck(item.hDC, check, State(index));
    return true;
}

// --- TComboBox

void TComboBox::SetProperty(const TFormProperty& p, THandlerResolver& handlers) {
    if (p.Name == "OnClick")
        OnClick = handlers.Notify(p);
    else if (p.Name == "OnChange")
        OnChange = handlers.Notify(p);
    else
        TControl::SetProperty(p, handlers);
}

DWORD TComboBox::Style() const {
    // A list without an edit part: only the items can be chosen.
    return WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
}

// The form gives the height of the closed box; the window's height holds the dropped list too.
void TComboBox::AfterCreate(const TLayout&) {
    // The closed height plus eight items plus 2: with 21 and 15 the window is 21 + 120 + 2 = 143
    // high.
    constexpr int kDroppedItems = 8;
    RECT r;
    GetWindowRect(Handle(), &r);
    auto itemHeight = static_cast<int>(SendMessageA(Handle(), CB_GETITEMHEIGHT, 0, 0));
    SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left,
                 r.bottom - r.top + kDroppedItems * itemHeight + 2, SWP_NOMOVE | SWP_NOZORDER);
}

void TComboBox::Notified(WORD code) {
    // Only a selection change is handled; OnChange runs only when Change is called.
    if (code == CBN_SELCHANGE)
        Click();
}

void TComboBox::Click() {
    if (OnClick)
        OnClick(*this);
}

void TComboBox::Change() {
    if (OnChange)
        OnChange(*this);
}

int TComboBox::Count() const {
    return static_cast<int>(SendMessageA(Handle(), CB_GETCOUNT, 0, 0));
}

int TComboBox::Add(const std::string& item, LPARAM data) {
    auto index = static_cast<int>(
        SendMessageA(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
    if (index >= 0)
        SetData(index, data);
    return index;
}

void TComboBox::SetData(int index, LPARAM data) {
    SendMessageA(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

void TComboBox::Clear() {
    SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
}

std::string TComboBox::Item(int index) const {
    LRESULT length = SendMessageA(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

LPARAM TComboBox::Data(int index) const {
    LRESULT data = SendMessageA(Handle(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // An error reads as 0, the same as data 0.
    return data == CB_ERR ? 0 : data;
}

int TComboBox::ItemIndex() const {
    // -1 when nothing is selected.
    return static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// --- TProgressBar

int32_t TProgressBar::Max() const {
    // With FALSE, PBM_GETRANGE returns the upper limit.
    return static_cast<int32_t>(SendMessageA(Handle(), PBM_GETRANGE, FALSE, 0));
}

void TProgressBar::SetMax(int32_t max) {
    // The range becomes 0 to max; PBM_SETRANGE32 takes limits beyond 65535.
    SendMessageA(Handle(), PBM_SETRANGE32, 0, max);
}

void TProgressBar::SetPosition(int32_t position) {
    SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}
