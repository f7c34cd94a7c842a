// The wizard's logic on a hidden form: the page table, the association page that a portable
// installation skips, the destination clean-up, the pages by tag and the running-instance check.
#include "WizardFixture.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

// Shown by its own style: the hidden form's controls are never visible on the screen.
bool Shown(HWND window) {
    // Reads WS_VISIBLE from the style rather than calling IsWindowVisible, which reports false for
    // every child of a hidden parent and so could not tell the active sheet from the others.
    return (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The wizard with the destination and the shared data folders in the test's own folder.
class Wizard : public WizardFixture {
protected:
    // Removes the shortcut from all four shell folders, common and per-user, start menu and
    // desktop, so a test that reaches the completion page leaves none behind; a missing file only
    // makes DeleteFileA fail, which is ignored.
    ~Wizard() override {
        // The shortcuts that the completion page made.
        for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                          CSIDL_DESKTOPDIRECTORY})
            DeleteFileA(JoinPath(SpecialFolder(csidl), "Corvella Word Processor.lnk").c_str());
    }
};

// Row p is the state expected after the forward step from page p-1 to p: Back is hidden only on
// the welcome page, Next is disabled only while installing, and Cancel is disabled only on the
// completion page, where Next reads Finish.
TEST_F(Wizard, EveryPageSetsItsTitleButtonsAndSheet) {
    struct Page {
        const char* Title;
        bool BackVisible, BackEnabled, NextEnabled;
        const char* NextCaption;
        bool CancelEnabled;
    } pages[] = {
        {"Welcome to the Corvella Word Processor Setup", false, true, true, "&Next >", true},
        {"License Agreement", true, true, true, "&Next >", true},
        {"Choose Destination Folder", true, true, true, "&Next >", true},
        {"Select Components", true, true, true, "&Next >", true},
        {"Ready to Install", true, true, true, "&Next >", true},
        {"Installing", true, false, false, "&Next >", true},
        {"Associate With Document Types", true, false, true, "&Next >", true},
        {"Installation Complete", true, false, true, "&Finish", false},
    };
    for (uint8_t p = 0; p < 8; ++p) {
        SCOPED_TRACE(static_cast<int>(p));
        // This is the step that leaves the destination page, so the destination is set here first;
        // the installation that starts on page 5 then writes inside the test's scratch folder.
        if (p == 3)
            Control<TEdit>("DestDirEdt")->SetText(FScratch.Path() + "Program");
        if (p > 0)
            Form().ChangePage(static_cast<TPage>(p - 1), static_cast<TPage>(p));
        const Page& e = pages[p];
        EXPECT_EQ(Control<TLabel>("TopLbl")->Caption(), e.Title);
        auto* back = Control<TButton>("BackBtn");
        auto* next = Control<TButton>("NextBtn");
        auto* cancel = Control<TButton>("CancelBtn");
        EXPECT_EQ(Shown(back->Handle()), e.BackVisible);
        EXPECT_EQ(back->Enabled(), e.BackEnabled);
        EXPECT_EQ(back->Caption(), "< &Back");
        EXPECT_EQ(next->Enabled(), e.NextEnabled);
        EXPECT_EQ(next->Caption(), e.NextCaption);
        EXPECT_EQ(cancel->Enabled(), e.CancelEnabled);
        EXPECT_EQ(cancel->Caption(), "Cancel");
        auto* pages = Control<TPageControl>("PgCtrl");
        EXPECT_EQ(pages->ActivePage(), Form().FindPageByTag(p));
        // Exactly one sheet may be shown, the active one, and it must be the sheet whose tag is
        // the page number.
        for (TTabSheet* sheet : pages->Pages())
            EXPECT_EQ(Shown(sheet->Handle()), sheet == pages->ActivePage());
    }
    // The test starts no word processor.
    Control<TCheckBox>("FinishChkBx")->SetChecked(false);
    Form().ChangePage(pgComplete, pgFinish);
    EXPECT_EQ(Form().ModalResult(), 1) << "Finish ends the wizard with OK";
}

// Stops forward at the ready page so no installation starts, then steps back one page at a time;
// after each step the active sheet's tag is the page before, down to 0.
TEST_F(Wizard, BackReturnsThePagesInOrder) {
    for (uint8_t p = 1; p <= 4; ++p)
        Form().ChangePage(static_cast<TPage>(p - 1), static_cast<TPage>(p));
    for (uint8_t p = 4; p > 0; --p) {
        Form().ChangePage(static_cast<TPage>(p), static_cast<TPage>(p - 1));
        EXPECT_EQ(Control<TPageControl>("PgCtrl")->ActivePage()->Tag, p - 1);
    }
}

TEST_F(Wizard, FindPageByTagTakesTheTagAsOneByte) {
    const char* const names[] = {"WelcomeTabSheet", "LicenseTabSheet", "DestDirTabSheet",
                                 "SelCompTabSheet", "StartTabSheet",   "InstallingTabSheet",
                                 "AssocTabSheet",   "FinishTabSheet"};
    for (uint8_t p = 0; p < 8; ++p)
        EXPECT_EQ(Form().FindPageByTag(p), Control<TTabSheet>(names[p]));
    // Tags 0 to 7 map to the sheets in page order; 8 and the largest one-byte value, 255, map to
    // no sheet.
    EXPECT_EQ(Form().FindPageByTag(8), nullptr);
    EXPECT_EQ(Form().FindPageByTag(255), nullptr);
}

TEST_F(Wizard, NormalizeDestDirCleansTheTypedFolder) {
    std::string programFiles = SpecialFolder(CSIDL_PROGRAM_FILES);
    std::string lowerProgramFiles = programFiles;
    // CharLowerA lowers the buffer in place, so the fifth case checks that the program files
    // folder is recognised whatever its case.
    CharLowerA(lowerProgramFiles.data());
    // Surrounding spaces and a trailing backslash are dropped; a bare drive and the program files
    // folder get \Corvella added; a relative, empty, blank or driveless path, a server without a
    // share, and a path led by a tab all fall back to c:\Corvella.
    const std::pair<std::string, std::string> cases[] = {
        {"  D:\\Apps\\Editor\\  ", "D:\\Apps\\Editor"},
        {"D:\\", "D:\\Corvella"},
        {"D:", "D:\\Corvella"},
        {programFiles, programFiles + "\\Corvella"},
        {lowerProgramFiles + "\\", lowerProgramFiles + "\\Corvella"},
        {"Editor", "c:\\Corvella"},
        {"", "c:\\Corvella"},
        {"    ", "c:\\Corvella"},
        {"\\Apps", "c:\\Corvella"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\\\server\\", "c:\\Corvella"},
        {"\tD:\\Tab", "c:\\Corvella"},
    };
    auto* edit = Control<TEdit>("DestDirEdt");
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        edit->SetText(typed);
        Form().NormalizeDestDir();
        EXPECT_EQ(edit->Text(), expected);
    }
}

TEST_F(Wizard, LeavingTheDestinationPageFixesTheDestination) {
    Form().ChangePage(pgWelcome, pgLicense);
    Form().ChangePage(pgLicense, pgDestination);
    Control<TEdit>("DestDirEdt")->SetText(" E:\\Target\\ ");
    Form().ChangePage(pgDestination, pgComponents);
    EXPECT_EQ(Installation().DestDir(), "E:\\Target");
}

// The box, the gap after it and the caption in the control's font fit the control's width.
TEST_F(Wizard, EveryCheckBoxShowsItsWholeCaption) {
    const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    for (const char* name : {"LicenseChkBx", "InstallToAllChkBx", "AssocChkBx1", "AssocChkBx2",
                             "AssocChkBx3", "AssocChkBx4", "FinishChkBx"}) {
        SCOPED_TRACE(name);
        HWND check = Control<TCheckBox>(name)->Handle();
        HDC dc = GetDC(check);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(check, WM_GETFONT, 0, 0)));
        std::string caption = Control<TCheckBox>(name)->Caption();
        RECT text = {0, 0, 0, 0};
        // DT_CALCRECT only measures, setting text.right to the caption's width; the control's own
        // font is selected first, because the DC's default font would give a different width.
        DrawTextA(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(check, dc);
        RECT client;
        GetClientRect(check, &client);
        EXPECT_LE(box + text.right, client.right) << caption;
    }
}

// The installing page hands the rows and the scope to the installation, which starts with them.
TEST_F(Wizard, TheInstallationStartsWithTheChoicesOfThePages) {
    Form().ChangePage(pgWelcome, pgLicense);
    Form().ChangePage(pgLicense, pgDestination);
    Control<TEdit>("DestDirEdt")->SetText(FScratch.Path() + "Program");
    Form().ChangePage(pgDestination, pgComponents);
    // Unchecking row 3 clears bit 3 from the component mask, so the plan for component 3 must hold
    // no files.
    Control<TCheckListBox>("SelCompLstBx")->SetState(3, cbUnchecked);
    Form().ChangePage(pgComponents, pgReady);
    // Clearing this box makes the installation per-user, which InstallToAll then reports as false.
    Control<TCheckBox>("InstallToAllChkBx")->SetChecked(false);
    Form().ChangePage(pgReady, pgInstalling);
    EXPECT_EQ(Installation().Components(), kEveryComponent & ~ComponentBit(3));
    EXPECT_FALSE(Installation().InstallToAll());
    EXPECT_TRUE(InstallStarted);
    EXPECT_EQ(AttachedFiles->Plan(3).size(), 0u) << "no templates planned";
    EXPECT_EQ(AttachedFiles->Plan(4).size(), 242u);
}

// The association page shows the saved document types; the completion page takes them as the
// boxes stand.
TEST_F(Wizard, DocumentTypesAreShownAsSavedAndTakenAsChecked) {
    // Jumps from installing straight to the associations page; the saved types check only the
    // second box.
    Form().ChangePage(pgInstalling, pgAssociations);
    const char* const boxes[] = {"AssocChkBx1", "AssocChkBx2", "AssocChkBx3", "AssocChkBx4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Control<TCheckBox>(boxes[i])->Checked(), i == 1) << boxes[i];
    Control<TCheckBox>(boxes[0])->SetChecked(true);
    Control<TCheckBox>(boxes[1])->SetChecked(false);
    Control<TCheckBox>(boxes[3])->SetChecked(true);
    // With boxes 1 and 4 checked and box 2 cleared, the completion page stores "AD", one letter
    // per checked box in box order.
    Form().ChangePage(pgAssociations, pgComplete);
    EXPECT_EQ(Installation().Extensions(), "AD");
}

// On T:, the removable drive, the completion page follows the installing page directly.
class PortableWizard : public Wizard {
protected:
    // The destination is chosen on T: with every component before the test runs, so the
    // installation reports itself portable.
    PortableWizard() { Choose("T:\\Corvella", kEveryComponent); }
};

TEST_F(PortableWizard, SkipsTheDocumentTypes) {
    ASSERT_TRUE(Installation().IsPortable());
    // Asking for the associations page lands on the completion page instead, and no shortcut is
    // made in any of the four folders.
    Form().ChangePage(pgInstalling, pgAssociations);
    EXPECT_EQ(Control<TPageControl>("PgCtrl")->ActivePage(), Form().FindPageByTag(pgComplete));
    EXPECT_EQ(Control<TLabel>("TopLbl")->Caption(), "Installation Complete");
    for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                      CSIDL_DESKTOPDIRECTORY})
        EXPECT_FALSE(FileExists(JoinPath(SpecialFolder(csidl), "Corvella Word Processor.lnk")))
            << csidl;
}

// The check depends on no other top-level window already carrying the marker; a marker counts only
// while its value is nonzero, so one reset to null is ignored.
TEST(IsProgramRunning, LooksForTheMarkerOnTopLevelWindows) {
    EXPECT_FALSE(IsProgramRunning());
    HWND window = CreateWindowA("STATIC", "marked", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    SetPropA(window, "1.x Birch Gale", reinterpret_cast<HANDLE>(1));
    EXPECT_TRUE(IsProgramRunning());
    RemovePropA(window, "1.x Birch Gale");
    SetPropA(window, "1.x Birch Gale", nullptr);
    EXPECT_FALSE(IsProgramRunning()) << "a marker of value zero does not count";
    DestroyWindow(window);
}

} // namespace
