/*
 * Loads small forms from text into a test form that also resolves the handler names in that text,
 * then drives the created controls with system messages. TTestForm resolves only the handler name
 * Clicked, for notify events. Any other name, or a close-query or draw-item event, throws
 * EFormError, and the error-message test relies on this. The fixture registers the control classes
 * on its first SetUp and never again, before any form is loaded. The tests cover client-size
 * scaling, window parents, click routing to handlers, the check list box's states and hit area,
 * and the wording of load errors.
 */
#include "framework/Form.h"
#include "framework/Exceptions.h"
#include "framework/StdCtrls.h"
#include "wizard/MainDlg.h"

#include <gtest/gtest.h>

namespace {

class TTestForm : public TForm, public THandlerResolver {
public:
    // Counts every call of the Clicked handler, including calls that then throw.
    int Clicks = 0;
    // When set, the handler throws EAbort after counting, so a test can see whether the abort
    // stops more than that one handler call.
    bool Throw = false;

    // The returned lambda captures this form, so a test reads the count back from the same object
    // that it loaded.
    TNotifyEvent Notify(const TFormProperty& p) override {
        if (p.AsWord() != "Clicked")
            throw EFormError("no handler " + p.AsWord());
        return [this](TControl&) {
            ++Clicks;
            if (Throw)
                throw EAbort();
        };
    }
    // No test form uses these events, so a reference to one fails the load with the handler's name
    // in the message.
    TCloseQueryEvent CloseQuery(const TFormProperty& p) override {
        throw EFormError("no handler " + p.AsWord());
    }
    TDrawItemEvent DrawItem(const TFormProperty& p) override {
        throw EFormError("no handler " + p.AsWord());
    }
};

class Form : public ::testing::Test {
protected:
    void SetUp() override {
        // The function-local static is initialised once, so RegisterControlClasses runs only on
        // the first SetUp in the process.
        static bool registered = (RegisterControlClasses(), true);
        (void)registered;
    }
};

// A 200 by 100 form with a panel across the top that holds one button; the button's OnClick names
// the Clicked handler, and the nesting makes the panel the button's parent.
const char kForm[] = "TTestForm F {\n"
                     "    ClientSize = 200 100\n"
                     "    TPanel P {\n"
                     "        Bounds = 0 0 200 50\n"
                     "        TButton B {\n"
                     "            Bounds = 1 2 80 22\n"
                     "            Caption = \"&Go\"\n"
                     "            OnClick = Clicked\n"
                     "        }\n"
                     "    }\n"
                     "}\n";

TEST_F(Form, CreatesControlsAndSendsTheirNotificationsToTheirHandlers) {
    TTestForm form;
    form.LoadFromText(kForm, form);
    RECT client;
    GetClientRect(form.Handle(), &client);
    // Sizes in the text are unscaled, and the client area is that size times Scale(), rounded to
    // the nearest pixel: at a scale of 1.25, 200 gives 250.5 truncated to 250.
    EXPECT_EQ(client.right, static_cast<LONG>(200 * form.Scale() + 0.5));
    EXPECT_EQ(client.bottom, static_cast<LONG>(100 * form.Scale() + 0.5));

    auto* button = form.Find<TButton>("B");
    EXPECT_EQ(button->Caption(), "&Go");
    // The panel, not the form, is the button's window parent, as in the nesting of the text.
    EXPECT_EQ(GetParent(button->Handle()), form.Find<TControl>("P")->Handle());
    // The click travels from the system's button through its parent panel.
    SendMessageA(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form.Clicks, 1);
}

TEST_F(Form, AnAbortInAHandlerEndsOnlyTheHandler) {
    TTestForm form;
    form.LoadFromText(kForm, form);
    form.Throw = true;
    // A second click after the first one threw must still reach the handler.
    SendMessageA(form.Find<TButton>("B")->Handle(), BM_CLICK, 0, 0);
    SendMessageA(form.Find<TButton>("B")->Handle(), BM_CLICK, 0, 0);
    // Both clicks count because the handler increments before it throws.
    EXPECT_EQ(form.Clicks, 2);
}

// Rows keep three states; a click on a row's box or Space checks an unchecked row, unchecks any
// other, and tells the handler.
TEST_F(Form, CheckListBoxRowsHaveThreeStates) {
    TTestForm form;
    form.LoadFromText("TTestForm F {\n"
                      "    ClientSize = 200 100\n"
                      "    TCheckListBox L {\n"
                      "        Bounds = 0 0 200 100\n"
                      "        ItemHeight = 16\n"
                      "        OnClickCheck = Clicked\n"
                      "    }\n"
                      "}\n",
                      form);
    auto* list = form.Find<TCheckListBox>("L");
    for (const char* row : {"zero", "one", "two"})
        list->Add(row);
    // Row 0 starts grayed, so the click below can show that a grayed box goes to unchecked rather
    // than checked.
    list->SetState(0, cbGrayed);
    list->SetState(1, cbChecked);
    EXPECT_EQ(list->State(0), cbGrayed);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(list->State(2), cbUnchecked);
    EXPECT_EQ(list->State(3), cbUnchecked) << "no row 3";

    RECT row;
    // LB_GETITEMRECT with index 0 fills in row 0's rectangle, and all later points are offsets
    // from it.
    SendMessageA(list->Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // Three pixels in from the row's left edge lies inside the check box area.
    LPARAM box = MAKELPARAM(row.left + 3, row.top + 3);
    SendMessageA(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, box);
    SendMessageA(list->Handle(), WM_LBUTTONUP, 0, box);
    EXPECT_EQ(list->State(0), cbUnchecked) << "a grayed box becomes unchecked";
    EXPECT_EQ(form.Clicks, 1);

    // Near the row's right edge lies on the text, outside the box's area.
    LPARAM text = MAKELPARAM(row.right - 3, row.top + 3);
    SendMessageA(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, text);
    SendMessageA(list->Handle(), WM_LBUTTONUP, 0, text);
    EXPECT_EQ(list->State(0), cbUnchecked) << "a click on the text only selects";
    EXPECT_EQ(list->ItemIndex(), 0);

    // Space acts on the selected row, which the click on the text made row 0; each press toggles
    // and notifies.
    SendMessageA(list->Handle(), WM_CHAR, ' ', 0);
    EXPECT_EQ(list->State(0), cbChecked);
    EXPECT_EQ(form.Clicks, 2);
    SendMessageA(list->Handle(), WM_CHAR, ' ', 0);
    EXPECT_EQ(list->State(0), cbUnchecked);
    EXPECT_EQ(form.Clicks, 3);

    // The box's area ends 2 pixels after the box.
    const int side = GetSystemMetrics(SM_CXMENUCHECK);
    // The hit area is the system check-mark width plus 2. With a 13-pixel mark it is 15 wide, so x
    // = 14 toggles and x = 15 only selects.
    EXPECT_EQ(list->CheckWidth(), side + 2);
    for (auto [x, toggles] : {std::pair{side + 1, true}, std::pair{side + 2, false}}) {
        SCOPED_TRACE(x);
        TCheckBoxState before = list->State(1);
        // Adding one row height to row 0's top moves the point into row 1, because rows of equal
        // ItemHeight follow one another.
        LPARAM at = MAKELPARAM(row.left + x, row.top + 3 + (row.bottom - row.top));
        SendMessageA(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list->Handle(), WM_LBUTTONUP, 0, at);
        // Comparing against the state read just before keeps the check independent of what the
        // previous iteration left in row 1.
        EXPECT_EQ(list->State(1) != before, toggles);
    }
}

TEST_F(Form, ErrorsNameWhatIsUnknown) {
    struct Case {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"TTestForm F {\n TWidget W {\n }\n}", "unknown class TWidget"},
        {"TTestForm F {\n TButton B {\n  Colour = #000000\n }\n}", "B has no property Colour"},
        {"TTestForm F {\n TButton B {\n  OnClick = Nope\n }\n}", "no handler Nope"},
        {"TTestForm F {\n TPanel P {\n  BevelOuter = Sideways\n }\n}",
         "unknown setting Sideways of BevelOuter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TTestForm form;
        try {
            // Every text in the table must fail to load.
            form.LoadFromText(c.Text, form);
            ADD_FAILURE() << "accepted";
        } catch (const EFormError& e) {
            // A substring search lets the message carry more context around the name.
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
        }
    }
    TTestForm form;
    form.LoadFromText(kForm, form);
    // Find checks the type as well as the name: B exists but is a TButton, not a TLabel.
    EXPECT_THROW(form.Find<TLabel>("B"), EFormError);
    EXPECT_THROW(form.Find<TButton>("Missing"), EFormError);
}

} // namespace
