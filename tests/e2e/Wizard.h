// The fixture of the end-to-end tests: setup.exe started and driven through its windows, with
// the product's registry key cleared before and after.
#pragma once

#include "Driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

inline const char kProductKey[] = "Software\\Corvella Word Processor";
inline const char kInstallKey[] = "Software\\Corvella Word Processor\\Install";
inline const char kQuitText[] =
    "Setup is not complete. If you quit this setup program now,\r\nCorvella will not be "
    "correctly installed.\r\n\r\nYou may relaunch the setup program at a later time\r\nto "
    "complete the installation of Corvella.\r\n\r\nTo continue installing, click No.\r\nTo quit "
    "this setup program, click Abort.";

// Wine's per-program settings of setup.exe (the Windows version it reports).
inline const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\setup.exe";

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class Wizard : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        FSetup.reset();
        for (const auto& [letter, folder] : FSmallDrives) {
            UnplugDrive(letter);
            RunUnixCommand("umount '" + folder + "'; rmdir '" + folder + "'");
        }
        Clean();
    }
    // Nothing a scenario wrote reaches the next one, not even when it stopped half-way.
    static void Clean() {
        DeleteKeyTree(HKEY_CURRENT_USER, kProductKey);
        DeleteKeyTree(HKEY_CURRENT_USER, kAppDefaults);
    }

    // Starts the shipped setup.exe, or the setup of this path, and waits for the wizard.
    void Start(const std::string& arguments = "", const std::string& exe = "") {
        FSetup = std::make_unique<TProcess>(
            exe.empty() ? BuildPath("src\\startup\\setup.exe") : exe, arguments);
        FWindow = FSetup->WaitForWizard();
        ASSERT_NE(FWindow, nullptr)
            << "the wizard did not appear; the program shows: " << WindowCaptions();
    }

    std::string WindowCaptions() const {
        std::string captions;
        for (HWND w : FSetup->Windows())
            captions += "\"" + WindowText(w) + "\" ";
        return captions;
    }

    // From the welcome page on, Next until the page of this title shows.
    void NextUntil(const std::string& title) {
        const char* const titles[] = {
            "Welcome to the Corvella Word Processor Setup",
            "License Agreement",
            "Choose Destination Folder",
            "Select Components",
            "Ready to Install",
            "Installing",
            "Associate With Document Types",
            "Installation Complete",
        };
        for (const char* page : titles) {
            ASSERT_TRUE(OnPage(page)) << "waiting for " << page;
            if (page == title)
                return;
            Press("&Next >");
        }
        FAIL() << "no page " << title;
    }

    HWND Button(const std::string& caption) const { return FindChild(FWindow, "Button", caption); }
    void Press(const std::string& caption) {
        HWND button = Button(caption);
        ASSERT_NE(button, nullptr) << "no button " << caption;
        Click(button);
    }
    // Waits until the title band shows this page title.
    bool OnPage(const std::string& title) const {
        return WaitFor([&] { return Contains(StaticTexts(FWindow), title); });
    }
    // Presses Next and waits for the page of this title.
    bool NextTo(const std::string& title) {
        Press("&Next >");
        return OnPage(title);
    }
    HWND WaitForDialog(const std::string& caption) const {
        return FSetup->WaitForWindow(caption, 10s);
    }
    // Presses a dialog's button and waits until the dialog has gone.
    void Answer(HWND dialog, const std::string& button) {
        HWND b = FindChild(dialog, "Button", button);
        ASSERT_NE(b, nullptr) << "no button " << button;
        Click(b);
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(dialog); }));
    }
    DWORD Thread() const { return GetWindowThreadProcessId(FWindow, nullptr); }

    // A small volume of its own as the drive of this letter: a tmpfs of this many MB (so the
    // scenario runs as root), mounted under the build tree and removed after the scenario.
    void MountSmallDrive(char letter, int megabytes) {
        std::string folder = UnixPath(BuildPath(std::string("tests\\e2e\\small-drive-") + letter));
        FSmallDrives.push_back({letter, folder});
        ASSERT_EQ(RunUnixCommand("mkdir -p '" + folder + "' && mount -t tmpfs -o size=" +
                                 std::to_string(megabytes) + "m tmpfs '" + folder + "'"),
                  0);
        ASSERT_TRUE(PlugDrive(letter, folder));
    }

    std::unique_ptr<TProcess> FSetup;
    HWND FWindow = nullptr;
    std::vector<std::pair<char, std::string>> FSmallDrives;
};
