// A setup signed by the payload builder with a throwaway certificate made here by openssl:
// osslsigncode verifies it with that certificate as the trusted root, it installs as the shipped
// setup does, and one byte flipped in its product fails the verification.
#include "Installation.h"

#include <shlobj.h>

#include <algorithm>

namespace {

class SignedSetup : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        DeleteAll(kFolder);
        ASSERT_EQ(SHCreateDirectoryExA(nullptr, kFolder.c_str(), nullptr), ERROR_SUCCESS);
    }
    void TearDown() override {
        Installation::TearDown();
        DeleteAll(kFolder);
    }

    // A command run in the scenario's folder; its exit code.
    int Run(const std::string& command) const {
        return RunUnixCommand("cd '" + UnixPath(kFolder) + "' && " + command);
    }
    static std::string Verify() {
        return "osslsigncode verify -CAfile cert.pem -in setup.exe > verify.txt 2>&1";
    }

    const std::string kFolder = BuildPath("tests\\e2e\\signing");
    const std::string kSetup = kFolder + "\\setup.exe";
};

TEST_F(SignedSetup, VerifiesInstallsAndFailsVerificationWhenAByteOfTheProductFlips) {
    ASSERT_EQ(Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout key.pem -out cert.pem "
                  "-subj '/CN=Corvella Test Signing' -addext extendedKeyUsage=codeSigning "
                  "-addext keyUsage=critical,digitalSignature 2> /dev/null && "
                  "echo 'throwaway password' > password.txt && "
                  "openssl pkcs12 -export -inkey key.pem -in cert.pem -passout file:password.txt "
                  "-out team.p12"),
              0);
    ASSERT_EQ(Run("'" CORVELLA_PAYLOAD_BUILDER "' setup --stub '" CORVELLA_SETUP_STUB "' "
                  "--sign-pkcs12 team.p12 --sign-password-file password.txt '" +
                  UnixPath(BuildPath("payload\\sample.manifest")) + "' '" +
                  UnixPath(BuildPath("payload\\sample")) + "' setup.exe > /dev/null"),
              0);
    EXPECT_EQ(Run(Verify()), 0) << FileBytes(kFolder + "\\verify.txt");

    Start("", kSetup);
    NextUntil("Ready to Install");
    InstallFromReadyPage();
    ExpectEveryPlannedFile(ProgramFolder());
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    Press("&Finish");
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
    FSetup.reset();

    // A byte half-way through the payload, which is the shipped one.
    std::string signedBytes = FileBytes(kSetup);
    const std::string payload = ShippedPayload();
    ASSERT_GT(payload.size(), 1000u);
    const std::string middle = payload.substr(payload.size() / 2, 64);
    const size_t at = signedBytes.find(middle);
    ASSERT_NE(at, std::string::npos);
    signedBytes[at] ^= 1;
    PlantFile(kSetup, signedBytes);
    EXPECT_NE(Run(Verify()), 0);
    EXPECT_NE(FileBytes(kFolder + "\\verify.txt").find("MISMATCH"), std::string::npos)
        << FileBytes(kFolder + "\\verify.txt");
}

} // namespace
