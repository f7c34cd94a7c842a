// The version information of the shipped setup.exe, read back as Windows reads it for the file's
// properties, names the setup and the version that its wizard shows.
#include "Wizard.h"

#include <winver.h>

#include <gtest/gtest.h>

namespace {

class VersionInfo : public Wizard {
protected:
    void SetUp() override {
        Wizard::SetUp();
        const std::string exe = BuildPath("src\\startup\\setup.exe");
        DWORD handle = 0;
        // GetFileVersionInfoSizeA gives zero when the file has no version resource, which leaves
        // FBlock empty and fails the next assertion; the handle it writes is not used again.
        FBlock.resize(GetFileVersionInfoSizeA(exe.c_str(), &handle));
        ASSERT_FALSE(FBlock.empty()) << "setup.exe has no version information";
        ASSERT_TRUE(
            GetFileVersionInfoA(exe.c_str(), 0, static_cast<DWORD>(FBlock.size()), FBlock.data()));
    }

    // A value of the block, or null.
    const void* Value(const std::string& path) {
        void* value = nullptr;
        UINT length = 0;
        // A value found with zero length counts as absent too, so an empty string reads as
        // "(none)" in Text rather than as an empty text.
        return VerQueryValueA(FBlock.data(), path.c_str(), &value, &length) && length ? value
                                                                                      : nullptr;
    }
    std::string Text(const std::string& name) {
        // The key names language 0409 and code page 04B0, which is 1200 in hex: the same pair that
        // the translation entry must list in the test.
        auto text = static_cast<const char*>(Value("\\StringFileInfo\\040904B0\\" + name));
        return text ? text : "(none)";
    }

    // The whole version resource as read from setup.exe; Value returns pointers into it, so they
    // are usable only while it stays unchanged.
    std::vector<char> FBlock;
};

TEST_F(VersionInfo, NamesTheSetupAndTheVersionTheWizardShows) {
    // The root path yields the fixed part, whose version words each pack two numbers, high half
    // first: 0x00030003 is 3.3 and 0x00020000 is 2.0, giving 3.3.2.0.
    auto fixed = static_cast<const VS_FIXEDFILEINFO*>(Value("\\"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00030003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00020000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00030003u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));

    // The strings of the one language listed, US English in Unicode.
    auto translation = static_cast<const WORD*>(Value("\\VarFileInfo\\Translation"));
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation[0], 0x409);
    EXPECT_EQ(translation[1], 1200);
    EXPECT_EQ(Text("FileDescription"), "Corvella Word Processor Setup");
    EXPECT_EQ(Text("ProductName"), "Corvella Word Processor");
    EXPECT_EQ(Text("FileVersion"), "3.3.2.0");
    EXPECT_EQ(Text("ProductVersion"), "3.3.2.0");
    EXPECT_EQ(Text("OriginalFilename"), "setup.exe");

    Start();
    ASSERT_TRUE(OnPage("Welcome to the Corvella Word Processor Setup"));
    // The welcome text is built from the resource's ProductVersion, so the page and the file's
    // properties must show the same version.
    EXPECT_TRUE(Contains(StaticTexts(FWindow),
                         "This program will install Corvella Word Processor (version " +
                             Text("ProductVersion") +
                             ") on your computer.\r\r\r\r\rClick Next to continue. Click Cancel "
                             "to quit Setup."));
}

} // namespace
