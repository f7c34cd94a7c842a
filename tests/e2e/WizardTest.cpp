// The wizard's navigation, its close question, the running-instance check, the refusal of old
// systems and the "-d" option, driven through setup.exe's windows.
#include "Wizard.h"
#include "imaging/PNG.h"
#include "support/Bitness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

TEST_F(Wizard, WelcomePageLeadsToTheLicenceAndBack) {
    Start();
    ASSERT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    EXPECT_TRUE(Contains(StaticTexts(FWindow),
                         "This program will install Corvella Word Processor (version 3.3.2.0) on "
                         "your computer.\r\r\r\r\rClick Next to continue. Click Cancel to quit "
                         "Setup."));
    // Button looks for a child of that caption, so this passes only when the welcome page has no
    // Back button to find.
    EXPECT_EQ(Button("< &Back"), nullptr) << "Back is hidden on the welcome page";
    ASSERT_NE(Button("&Next >"), nullptr);
    ASSERT_NE(Button("Cancel"), nullptr);
    Screenshot(FWindow, "page0-welcome");

    Press("&Next >");
    ASSERT_TRUE(OnPage("License Agreement"));
    ASSERT_NE(Button("< &Back"), nullptr);
    Screenshot(FWindow, "page1-licence");
    Press("< &Back");
    EXPECT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
}

// A taller dialog font scales the whole window; the standard one keeps 492 x 351.
TEST_F(Wizard, WindowScalesWithTheDialogFont) {
    const char desktop[] = "Control Panel\\Desktop";
    for (DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        SetDwordValue(HKEY_CURRENT_USER, desktop, "LogPixels", dpi);
        Start();
        RECT client;
        GetClientRect(FWindow, &client);
        // The standard window is sized for 13-pixel dialog text and never shrinks below that: a
        // text height of 19.5 would give a scale of 1.5 and a client area of 738 by 527, as lround
        // takes 526.5 up.
        double scale = std::max(1.0, DialogTextHeight(static_cast<int>(dpi)) / 13.0);
        EXPECT_EQ(client.right, std::lround(492 * scale));
        EXPECT_EQ(client.bottom, std::lround(351 * scale));
        if (dpi == 96)
            EXPECT_EQ(scale, 1.0) << "Wine's dialog text is under 13 pixels high";
        else
            EXPECT_GT(scale, 1.0);
        Screenshot(FWindow, "page0-at-" + std::to_string(dpi) + "dpi");
        FSetup.reset();
    }
    // Clean removes only the product's key and Wine's per-program key, so the desktop DPI is set
    // back here to keep later scenarios at the standard size.
    SetDwordValue(HKEY_CURRENT_USER, desktop, "LogPixels", 96);
}

TEST_F(Wizard, DecliningTheLicenceAsksBeforeEnding) {
    Start();
    Press("&Next >");
    ASSERT_TRUE(OnPage("License Agreement"));
    HWND accept =
        FindChild(FWindow, "Button", "I &accept all the terms of the above License Agreement");
    // The box starts ticked, so one click leaves the licence declined and the following Next
    // raises the question.
    ASSERT_TRUE(IsChecked(accept)) << "the licence starts accepted";
    Click(accept);
    ASSERT_TRUE(WaitFor([&] { return !IsChecked(accept); }));
    const char decline[] = "To install this program, you need to agree to all the terms\r\nof the "
                           "Corvella Word Processor License Agreement.\r\nDo you really want to "
                           "cancel the Corvella install?";
    Press("&Next >");
    HWND question = WaitForDialog("Information");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(Contains(StaticTexts(question), decline));
    Answer(question, "&No");
    EXPECT_TRUE(OnPage("License Agreement"));

    // The box is still unticked after No, so a second Next asks again; this time Yes ends the
    // setup with exit code 0.
    Press("&Next >");
    question = WaitForDialog("Information");
    ASSERT_NE(question, nullptr);
    Click(FindChild(question, "Button", "&Yes"));
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
    EXPECT_FALSE(KeyHasValues(HKEY_CURRENT_USER, kInstallKey));
}

// Started from a download folder that holds DLLs named like system ones, the setup loads none
// of them, even when Wine is told to prefer such DLLs to its own.
TEST_F(Wizard, PlantedLibrariesBesideTheProgramAreNeverLoaded) {
    std::string folder = BuildPath("tests\\e2e\\planted");
    CreateDirectoryA(folder.c_str(), nullptr);
    const char* const planted[] = {"shell32", "shfolder", "mpr"};
    // Wine disables a library given an empty value or d, and each planted name is added with n,b
    // so that Wine would take a native copy before its own.
    std::string overrides = "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d";
    for (const char* name : planted) {
        std::string dll = folder + "\\" + name + ".dll";
        ASSERT_TRUE(CopyFileA(BuildPath("tests\\e2e\\marker.dll").c_str(), dll.c_str(), FALSE));
        // A .loaded file beside a DLL is read as proof that it was loaded, so one left by an
        // earlier run is deleted first.
        DeleteFileA((dll + ".loaded").c_str());
        overrides += std::string(";") + name + "=n,b";
    }
    ASSERT_TRUE(CopyFileA(BuildPath("src\\startup\\setup.exe").c_str(),
                          (folder + "\\setup.exe").c_str(), FALSE));
    // Started from the copy in the planted folder, so the program's own folder is where the
    // planted DLLs lie; the overrides go in as its environment.
    FSetup = std::make_unique<TProcess>(folder + "\\setup.exe", "", std::vector{overrides});
    FWindow = FSetup->WaitForWizard();
    ASSERT_NE(FWindow, nullptr);
    Press("&Next >");
    ASSERT_TRUE(OnPage("License Agreement"));
    Press("&Next >");
    ASSERT_TRUE(OnPage("Choose Destination Folder"));
    // The markers are checked only once the destination page shows, so loads made up to that page
    // are covered.
    for (const char* name : planted)
        EXPECT_EQ(GetFileAttributesA((folder + "\\" + name + ".dll.loaded").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << name << ".dll beside the program was loaded";
}

TEST_F(Wizard, KeyboardWorksAsInADialog) {
    Start();
    ASSERT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    PressKey(Thread(), VK_RETURN);
    ASSERT_TRUE(OnPage("License Agreement")) << "Enter presses Next";
    HWND memo = FindChild(FWindow, "Edit");
    HWND accept =
        FindChild(FWindow, "Button", "I &accept all the terms of the above License Agreement");
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(WaitFor([&] { return FocusOf(Thread()) == memo; })) << "the licence has the focus";
    PressKey(Thread(), VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return FocusOf(Thread()) == accept; })) << "Tab moves on";
    // The box starts ticked, so the access key is seen to work when the box turns unticked.
    PressAccessKey(Thread(), 'a');
    EXPECT_TRUE(WaitFor([&] { return !IsChecked(accept); })) << "Alt+A toggles the box";
    PressAccessKey(Thread(), 'b');
    EXPECT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup")) << "Alt+B presses Back";
}

// The logos are drawn with the colours of their own palettes, pixel for pixel.
TEST_F(Wizard, LogosShowTheirPaletteColours) {
    Start();
    ASSERT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    ASSERT_TRUE(WaitUntilPainted(FWindow));
    // The file, and the size of the image control that shows it.
    for (const auto& [file, width, height] :
         {std::tuple{"logo.png", 120, 260}, std::tuple{"logosmall.png", 34, 34}}) {
        SCOPED_TRACE(file);
        std::ifstream in(std::string(CORVELLA_SOURCE_DIR "/src/resources/") + file,
                         std::ios::binary);
        TMemoryStream png(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        TPNGImage logo;
        logo.LoadFromStream(png);
        HWND picture = nullptr;
        for (HWND w : VisibleChildren(FWindow)) {
            RECT r;
            GetClientRect(w, &r);
            // When several children match, the last one found is used.
            if (ClassOf(w) == "CorvellaWindow" && r.right == width && r.bottom == height)
                picture = w;
        }
        ASSERT_NE(picture, nullptr);
        // Read back from the screen: another program's window has no device context here.
        POINT origin = {0, 0};
        ClientToScreen(picture, &origin);
        HDC screen = GetDC(nullptr);
        int mismatches = 0;
        // Every fifth column of every seventh row is sampled: for a 120 by 260 image that is 24 by
        // 38, or 912 pixels, and for a 34 by 34 one 7 by 5, or 35.
        for (int y = 0; y < logo.Height(); y += 7)
            for (int x = 0; x < logo.Width(); x += 5) {
                // Each scan line byte is taken as an index into the logo's palette, and a mismatch
                // adds one through the comparison's bool.
                TPaletteEntry c = logo.Palette()[logo.ScanLine(y)[x]];
                mismatches +=
                    GetPixel(screen, origin.x + x, origin.y + y) != RGB(c.Red, c.Green, c.Blue);
            }
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(Wizard, EveryWayOfClosingAsksTheQuitQuestion) {
    Start();
    ASSERT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    // Each way must raise the same Confirm question, and No must leave the wizard on its page with
    // the process still running.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Cancel", [&] { Press("Cancel"); }},
        {"Esc", [&] { PressKey(Thread(), VK_ESCAPE); }},
        {"close box", [&] { PostMessageA(FWindow, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        close();
        HWND question = WaitForDialog("Confirm");
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(Contains(StaticTexts(question), kQuitText));
        Answer(question, "&No");
        EXPECT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
        // With no wait, STILL_ACTIVE as the result shows that the process has not ended.
        EXPECT_EQ(FSetup->WaitForExit(0ms), static_cast<DWORD>(STILL_ACTIVE));
    }

    // Only after the loop does Abort end the setup, with exit code 0 and no values under the
    // Install key.
    Press("Cancel");
    HWND question = WaitForDialog("Confirm");
    ASSERT_NE(question, nullptr);
    Screenshot(question, "quit-question");
    Click(FindChild(question, "Button", "&Abort"));
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
    EXPECT_FALSE(KeyHasValues(HKEY_CURRENT_USER, kInstallKey));
}

TEST_F(Wizard, RunningWordProcessorHoldsTheWizardOnTheWelcomePage) {
    // The word processor's window must be up before setup.exe starts, so that the running-instance
    // check meets it on the first Next.
    TProcess wordProcessor(BuildPath("tools\\cwp.exe"), "");
    ASSERT_NE(wordProcessor.WaitForWindow("Corvella Word Processor (stand-in)"), nullptr);
    Start();
    Press("&Next >");
    HWND notice = WaitForDialog("Information");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(Contains(StaticTexts(notice),
                         "A copy of Corvella Word Processor is already running on your "
                         "system.\r\nPlease close any running instance(s) of Corvella Word "
                         "Processor, then click OK in this dialog."));
    Answer(notice, "OK");
    EXPECT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    // The licence title must not be among the wizard's texts, so the OK answer did not let the
    // wizard move on.
    EXPECT_FALSE(Contains(StaticTexts(FWindow), "License Agreement"));
}

TEST_F(Wizard, OlderSystemsGetOnlyTheRefusal) {
    for (const char* version : {"win98", "nt40"}) {
        SCOPED_TRACE(version);
        // Wine reports this Windows version to setup.exe; the Clean in TearDown deletes the key
        // again, so later scenarios see the default.
        SetStringValue(HKEY_CURRENT_USER, kAppDefaults, "Version", version);
        TProcess setup(BuildPath("src\\startup\\setup.exe"), "");
        HWND box = setup.WaitForWindow("Error");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(Contains(StaticTexts(box), "This program requires Windows 2000 or later."));
        // No window of kCaption may be open beside the refusal at that moment.
        EXPECT_EQ(setup.WaitForWindow(kCaption, 0ms), nullptr);
        Click(FindChild(box, "Button", "OK"));
        EXPECT_EQ(setup.WaitForExit(), 0u);
        // Not even the product key is created when the system is refused.
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
    }
}

// With nothing saved, the destination is a Corvella folder in the programs' folder: on 64-bit
// Windows, the folder of 32-bit programs.
TEST_F(Wizard, FirstRunProposesCorvellaInTheProgramFilesFolder) {
    Start();
    NextUntil("Choose Destination Folder");
    HWND edit = FindChild(FWindow, "Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), RunsOn64BitWindows() ? "C:\\Program Files (x86)\\Corvella"
                                                     : "C:\\Program Files\\Corvella");
    Screenshot(FWindow, "page2-first-run");
}

TEST_F(Wizard, DestinationOptionOverridesTheSavedFolder) {
    // A saved folder is planted first, so that the test can tell the option's folder from the
    // saved one.
    SetStringValue(HKEY_CURRENT_USER, kInstallKey, "MAINDIR", "C:\\windows");
    // The whole option is quoted as one argument because its path holds spaces, with the folder
    // written straight after -d.
    Start("\"-dC:\\Some Place\\Corvella Test\"");
    NextUntil("Choose Destination Folder");
    HWND edit = FindChild(FWindow, "Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), "C:\\Some Place\\Corvella Test");
    Screenshot(FWindow, "page2-destination");
    Press("&Next >");
    ASSERT_TRUE(OnPage("Select Components"));
    Screenshot(FWindow, "page3-components");
    Press("&Next >");
    ASSERT_TRUE(OnPage("Ready to Install"));
    Screenshot(FWindow, "page4-ready");
}

} // namespace
