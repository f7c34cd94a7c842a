// Setups written by payload-builder from the stub that the win32 build puts beside it: the
// structure of what it writes, checked against the stub byte for byte, and its refusals.
#include "Setup.h"

#include "payload/PeResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The builder and the work directory come from compile definitions. The stub is looked for beside
// the builder (kStub), and each test's SetUp deletes and refills kWork first.
const fs::path kBuilder = CORVELLA_PAYLOAD_BUILDER;
const fs::path kWork = CORVELLA_WORK;

using TBytes = std::vector<uint8_t>;

TBytes Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads little-endian through at(), so an offset past the end throws std::out_of_range instead of
// reading beyond the vector. Bytes 34 12 give 0x1234.
uint32_t U16(const TBytes& b, uint64_t at) {
    return b.at(at) | uint32_t{b.at(at + 1)} << 8;
}

// The low half comes first: bytes 78 56 34 12 give 0x12345678.
uint32_t U32(const TBytes& b, uint64_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Stores value little-endian with its lowest byte at at. Each byte goes through at(), so a field
// past the end throws.
void Put32(TBytes& b, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b.at(at + uint64_t(i)) = uint8_t(value >> 8 * i);
}

// Rounds n up to a multiple of alignment, which must not be zero: Align(5000, 4096) is 8192 and
// Align(4096, 4096) stays 4096.
uint64_t Align(uint64_t n, uint64_t alignment) {
    return (n + alignment - 1) / alignment * alignment;
}

// The optional header's checksum as Windows computes it: 16-bit words, the checksum field left
// out, each sum folded at once, then the file's length.
uint32_t CheckSum(const TBytes& file, uint64_t field) {
    uint32_t sum = 0;
    for (uint64_t i = 0; i < file.size(); i += 2) {
        // field is the offset of the 4-byte checksum, so the words at field and field + 2 are
        // skipped and the stored value never feeds into its own sum.
        if (i == field || i == field + 2)
            continue;
        // A file of odd length ends with a word whose high byte is zero.
        sum += file[i] | (i + 1 < file.size() ? file[i + 1] << 8 : 0);
        // Folding the carry back in keeps sum within 17 bits: 0xFFFF + 0x0002 gives 0x10001, which
        // folds to 0x0002.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // The length is added after the last fold, so the result may exceed 16 bits, as the stored
    // field can.
    return sum + uint32_t(file.size());
}

// The command's exit code; its standard output in output.
int RunCommand(const std::string& command, std::string* output = nullptr) {
    // popen runs the command through the shell, so paths go through Quoted, and callers can add
    // redirections, "cd" or environment assignments.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    // All output is read before pclose, so a child that writes much never blocks on a full pipe.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    if (output)
        *output = text;
    int status = pclose(pipe);
    // pclose returns a wait status. A command ended by a signal yields -1, as a failed popen does,
    // so it never matches an expected exit code of 0, 1 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes let the shell take paths with spaces or shell characters as one word.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// An order of resource ids written out apart from the builder's: names, by their code units,
// before numbers.
bool IdBefore(const TPeResourceId& a, const TPeResourceId& b) {
    // Named ids come before numbered ones. Two names compare by UTF-16 code units with no case
    // folding, and two numbers by value, so u"FILES" sorts before any number.
    if (a.Name.empty() != b.Name.empty())
        return !a.Name.empty();
    return a.Name.empty() ? a.Number < b.Number
                          : std::lexicographical_compare(a.Name.begin(), a.Name.end(),
                                                         b.Name.begin(), b.Name.end());
}

// Resources are ordered by type, then name, then language. The test expects setup.Resources to be
// in this order.
bool ResourceBefore(const TPeResource& a, const TPeResource& b) {
    if (!(a.Type == b.Type))
        return IdBefore(a.Type, b.Type);
    if (!(a.Name == b.Name))
        return IdBefore(a.Name, b.Name);
    return a.Language < b.Language;
}

// Returns Sections.size() when no section has the name. The first test's check that rsrc + 2
// equals the count also fails in that case, before anything is indexed.
size_t SectionIndex(const TPeImage& image, const std::string& name) {
    for (size_t i = 0; i < image.Sections.size(); ++i)
        if (image.Sections[i].Name == name)
            return i;
    return image.Sections.size();
}

class SetupWriter : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs. The files written below are a
        // 14-byte licence and a 70000-byte template, which the listing check later finds as 70014
        // bytes.
        ASSERT_TRUE(fs::exists(kStub)) << kStub << " is missing: the win32 build puts it there";
        fs::remove_all(kWork);
        fs::create_directories(kWork / "product" / "Templates");
        Write(kWork / "product" / "License.txt", "licence text\r\n");
        Write(kWork / "product" / "Templates" / "Letter.rtf", std::string(70000, 'l'));
        // The second manifest line names its file with a backslash, as the listing later prints
        // it.
        Write(kWork / "manifest.txt", "License.txt\t\t2012-02-26 12:59:02\n"
                                      "Templates\\Letter.rtf\t\t2011-09-05 10:00:02\n");
    }

    // Writes a setup from stub through the builder's code, as payload-builder setup does.
    void BuildFrom(const fs::path& stub) {
        // BuildSetup runs in this process, so a refusal arrives as a C++ exception the test can
        // inspect. The command-line tests see only the exit code and the text.
        TSetupOptions options;
        options.Pack = {kWork / "manifest.txt", kWork / "product", 0};
        options.Stub = stub;
        options.Output = kOutput;
        BuildSetup(options);
    }

    const fs::path kStub = kBuilder.parent_path() / "setup-stub.exe";
    const fs::path kOutput = kWork / "setup.exe";
};

// The setup is compared with the stub it came from and with a bare payload built from the same
// inputs.
TEST_F(SetupWriter, KeepsTheStubAndRebuildsItsResourceSectionAroundTheProduct) {
    const std::string paths =
        Quoted(kWork / "manifest.txt") + " " + Quoted(kWork / "product") + " ";
    // The same manifest and product go to "setup" and "build", so the FILES resource in the setup
    // can be checked byte for byte against files.bin.
    ASSERT_EQ(RunCommand(Quoted(kBuilder) + " setup " + paths + Quoted(kOutput)), 0);
    ASSERT_EQ(RunCommand(Quoted(kBuilder) + " build " + paths + Quoted(kWork / "files.bin")), 0);
    const TBytes stubBytes = Read(kStub), setupBytes = Read(kOutput);
    const TPeImage stub = ReadPeImage(stubBytes), setup = ReadPeImage(setupBytes);

    // The section table: the same sections; those before the resources untouched; the
    // resources from a page boundary, read-only, as large as their directory says; the
    // relocations after them, the file ending with them.
    ASSERT_EQ(setup.Sections.size(), stub.Sections.size());
    const size_t rsrc = SectionIndex(stub, ".rsrc");
    // The stub must have exactly one section after .rsrc. The checks below require it to be
    // .reloc.
    ASSERT_EQ(rsrc + 2, stub.Sections.size());
    for (size_t i = 0; i < rsrc; ++i) {
        const TPeSection &a = stub.Sections[i], &b = setup.Sections[i];
        EXPECT_EQ(std::tie(a.Name, a.VirtualAddress, a.VirtualSize, a.RawOffset, a.RawSize),
                  std::tie(b.Name, b.VirtualAddress, b.VirtualSize, b.RawOffset, b.RawSize));
    }
    const TPeSection& resources = setup.Sections[rsrc];
    const TPeSection& relocations = setup.Sections[rsrc + 1];
    EXPECT_EQ(resources.Name, ".rsrc");
    EXPECT_EQ(resources.VirtualAddress, stub.Sections[rsrc].VirtualAddress);
    // The new resource section starts on a 4096 boundary at or after the stub's, less than 4096
    // bytes later. A stub .rsrc at raw offset 0x5200 gives 0x6000.
    EXPECT_EQ(resources.RawOffset % 4096, 0u);
    EXPECT_GE(resources.RawOffset, stub.Sections[rsrc].RawOffset);
    EXPECT_LT(resources.RawOffset, stub.Sections[rsrc].RawOffset + 4096);
    // The virtual size equals the resource directory's size exactly. The raw size is that size
    // rounded up to the file alignment.
    EXPECT_EQ(resources.VirtualSize, setup.Directories[pdResources].Size);
    EXPECT_EQ(resources.RawSize, Align(resources.VirtualSize, setup.FileAlignment));
    EXPECT_EQ(resources.Characteristics, 0x40000040u) << "initialized data, read only";
    EXPECT_EQ(setup.Directories[pdResources].Address, resources.VirtualAddress);
    EXPECT_EQ(relocations.Name, ".reloc");
    // .reloc moves to the first section-aligned address after the resources, and in the file it
    // starts straight after their raw bytes.
    EXPECT_EQ(relocations.VirtualAddress,
              Align(resources.VirtualAddress + resources.VirtualSize, setup.SectionAlignment));
    EXPECT_EQ(relocations.RawOffset, resources.RawOffset + resources.RawSize);
    EXPECT_EQ(setup.Directories[pdBaseRelocations].Address, relocations.VirtualAddress);
    EXPECT_EQ(setup.Directories[pdBaseRelocations].Size, stub.Directories[pdBaseRelocations].Size);
    // SizeOfImage ends at the aligned end of .reloc, and the file ends at .reloc's raw end, so
    // nothing may follow it.
    EXPECT_EQ(setup.ImageSize,
              Align(relocations.VirtualAddress + relocations.VirtualSize, setup.SectionAlignment));
    EXPECT_EQ(setupBytes.size(), relocations.RawOffset + relocations.RawSize);
    const TPeSection& stubRelocations = stub.Sections[rsrc + 1];
    // The relocation data are moved, not rewritten: the setup's .reloc bytes equal the stub's.
    EXPECT_TRUE(std::equal(stubBytes.begin() + stubRelocations.RawOffset,
                           stubBytes.begin() + stubRelocations.RawOffset + stubRelocations.RawSize,
                           setupBytes.begin() + relocations.RawOffset));

    // The headers and the sections before the resources are the stub's bytes but for the
    // fields of the new layout; the checksum is right.
    TBytes expected(stubBytes.begin(), stubBytes.begin() + stub.Sections[rsrc].RawOffset);
    // PE optional-header offsets: 64 is CheckSum, 56 is SizeOfImage and 8 is
    // SizeOfInitializedData. Only the fields patched below may differ from the stub, so any other
    // change fails the comparison at the end.
    const uint64_t opt = setup.OptionalHeader, checksum = opt + 64;
    // The checksum is copied from the setup here; it is checked on its own at the end of this
    // block.
    Put32(expected, checksum, U32(setupBytes, checksum));
    Put32(expected, opt + 56, setup.ImageSize);
    // SizeOfInitializedData changes by the change in .rsrc's raw size. With 0x8000, and a
    // 0x1000-byte .rsrc becoming 0x3000, it becomes 0xA000.
    Put32(expected, opt + 8,
          U32(stubBytes, opt + 8) - stub.Sections[rsrc].RawSize + resources.RawSize);
    // Each directory entry is an address and then a size. The resources keep their address and
    // change size; the relocations change address and keep size, as checked above.
    Put32(expected, setup.DirectoryTable + 8 * pdResources + 4, resources.VirtualSize);
    Put32(expected, setup.DirectoryTable + 8 * pdBaseRelocations, relocations.VirtualAddress);
    // A section header is 40 bytes. Bytes 8 to 24 hold the virtual size, virtual address, raw size
    // and raw offset, and 36 holds the characteristics. All of these come from the setup, and the
    // name must still be the stub's.
    for (size_t i : {rsrc, rsrc + 1}) {
        const uint64_t header = setup.SectionTable + 40 * i;
        std::copy(setupBytes.begin() + header + 8, setupBytes.begin() + header + 24,
                  expected.begin() + header + 8);
        Put32(expected, header + 36, setup.Sections[i].Characteristics);
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), setupBytes.begin()));
    // The gap between the stub's last kept byte and the new resource section must be zero padding.
    EXPECT_TRUE(std::all_of(setupBytes.begin() + expected.size(),
                            setupBytes.begin() + resources.RawOffset, [](auto b) { return !b; }));
    EXPECT_EQ(U32(setupBytes, checksum), CheckSum(setupBytes, checksum));

    // Every resource of the stub with its bytes, and the payload as build writes it, each in
    // the resource section, none on another, in the loader's order.
    std::vector<TPeResource> wanted = stub.Resources;
    // The payload is a resource whose type and name are both the string FILES, with language 0x409
    // and the bytes of files.bin.
    wanted.push_back({{u"FILES", 0}, {u"FILES", 0}, 0x409, 0, {}});
    const TBytes payload = Read(kWork / "files.bin");
    wanted.back().Data = payload;
    ASSERT_EQ(setup.Resources.size(), wanted.size());
    for (const TPeResource& w : wanted) {
        // Resources are matched on type, name and language together. Each must also keep its code
        // page and data.
        auto found = std::find_if(setup.Resources.begin(), setup.Resources.end(), [&](auto& r) {
            return r.Type == w.Type && r.Name == w.Name && r.Language == w.Language;
        });
        ASSERT_NE(found, setup.Resources.end());
        EXPECT_EQ(found->CodePage, w.CodePage);
        EXPECT_TRUE(
            std::equal(found->Data.begin(), found->Data.end(), w.Data.begin(), w.Data.end()));
    }
    EXPECT_TRUE(std::is_sorted(setup.Resources.begin(), setup.Resources.end(), ResourceBefore));
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const TPeResource& r : setup.Resources) {
        // Data points into setupBytes, so subtracting the buffer start gives the resource's file
        // offset.
        uint64_t at = uint64_t(r.Data.data() - setupBytes.data());
        EXPECT_GE(at, resources.RawOffset);
        // Each resource's bytes lie within the section's directory-sized part, not in its
        // alignment padding.
        EXPECT_LE(at + r.Data.size(), resources.RawOffset + resources.VirtualSize);
        spans.push_back({at, at + r.Data.size()});
    }
    // Once sorted by start, adjacent spans may touch but not overlap.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first);
    EXPECT_EQ(spans.back().second, resources.RawOffset + resources.VirtualSize)
        << "the payload comes last";

    // The listing reads the product back.
    std::string fromSetup, fromPayload;
    // "list" must read the product from the setup exactly as it does from the bare payload.
    ASSERT_EQ(RunCommand(Quoted(kBuilder) + " list " + Quoted(kOutput), &fromSetup), 0);
    ASSERT_EQ(RunCommand(Quoted(kBuilder) + " list " + Quoted(kWork / "files.bin"), &fromPayload),
              0);
    EXPECT_EQ(fromSetup, fromPayload);
    // 70014 is the licence's 14 bytes plus the template's 70000.
    EXPECT_NE(fromSetup.find("  Templates\\Letter.rtf\n2 entries, 70014 bytes of data"),
              std::string::npos)
        << fromSetup;
}

// Each case damages a fresh copy of the good stub. The builder must throw EStubRefused with a
// message naming the stub, and leave neither the output nor its temporary file.
TEST_F(SetupWriter, RefusesStubsItCannotWriteASetupFromAndLeavesNoOutput) {
    const TBytes stub = Read(kStub);
    const TPeImage image = ReadPeImage(stub);
    const TPeSection& rsrc = image.Sections[SectionIndex(image, ".rsrc")];
    // The wizard's form under another name.
    auto renameForm = [](TBytes& b) {
        const std::u16string form = u"TMAINDLGFORM";
        TBytes name;
        for (char16_t c : form)
            name.insert(name.end(), {uint8_t(c), 0});
        auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
        ASSERT_NE(at, b.end());
        at[0] = 'X';
    };
    const struct {
        const char* What;
        std::function<void(TBytes&)> Damage;
        const char* Message;
    } cases[] = {
        {"a text file",
         [](TBytes& b) {
             // A stub of four bytes, too short even for the MZ header.
             b.assign({'t', 'e', 'x', 't'});
         },
         "is not a setup program: Not a Windows executable (no MZ header)"},
        {"cut short", [](TBytes& b) { b.resize(1000); }, "is not a setup program: "},
        {"no wizard form", renameForm, "is not a setup program: it has no wizard form"},
        {"signed", [&](TBytes& b) { Put32(b, image.DirectoryTable + 8 * pdCertificates + 4, 8); },
         "is signed: give the unsigned stub, and sign the setup"},
        {"data after the last section", [](TBytes& b) { b.resize(b.size() + 4096, 1); },
         "has a resource section that cannot be rewritten: it has data after its last section"},
        {"relocations no longer a directory",
         [&](TBytes& b) { Put32(b, image.DirectoryTable + 8 * pdBaseRelocations, 0); },
         "cannot be rewritten: it is followed by the section \".reloc\", which cannot be moved"},
        {"a symbol table", [&](TBytes& b) { Put32(b, image.FileHeader + 8, 0x1000); },
         "cannot be rewritten: it has a symbol table at its end"},
        {"the debug directory in the resources",
         [&](TBytes& b) {
             // Entry 6 is the debug directory. Pointing it 16 bytes into .rsrc with a size of 28
             // places a table the builder would have to move.
             Put32(b, image.DirectoryTable + 8 * 6, rsrc.VirtualAddress + 16);
             Put32(b, image.DirectoryTable + 8 * 6 + 4, 28);
         },
         "cannot be rewritten: the table of data directory 6 lies in or after it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A stub damaged by one case never carries over to the next.
        TBytes damaged = stub;
        c.Damage(damaged);
        // The path has a space, which must appear as written in the start of the message.
        const fs::path path = kWork / "damaged stub.exe";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
        try {
            BuildFrom(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            // Only the exception's class name is compared, and every kind of damage must give the
            // same one.
            EXPECT_EQ(std::string(ExceptionClassName(e)), "EStubRefused");
            const std::string start = "The stub \"" + path.string() + "\" ";
            // rfind(start, 0) == 0 tests that the message begins with start.
            EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(kOutput));
        EXPECT_FALSE(fs::exists(kOutput.string() + ".tmp"));
    }
}

TEST_F(SetupWriter, RefusesTheManifestAsBuildDoesAndLeavesNoOutput) {
    Write(kWork / "manifest.txt", "License.txt\nmissing.txt\n");
    std::string error;
    const std::string command = Quoted(kBuilder) + " setup " + Quoted(kWork / "manifest.txt") +
                                " " + Quoted(kWork / "product") + " " + Quoted(kOutput);
    EXPECT_EQ(RunCommand(command + " 2>&1", &error), 1);
    EXPECT_NE(error.find("payload-builder: EEntryRefused: manifest line 2: \"missing.txt\": "
                         "missing source file"),
              std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(kOutput));
    EXPECT_FALSE(fs::exists(kOutput.string() + ".tmp"));
}

TEST_F(SetupWriter, NamesTheMissingStub) {
    // A copy of the builder with no stub beside it.
    const fs::path alone = kWork / "alone" / "payload-builder";
    fs::create_directories(alone.parent_path());
    fs::copy_file(kBuilder, alone);
    std::string error;
    const std::string command = Quoted(alone) + " setup " + Quoted(kWork / "manifest.txt") + " " +
                                Quoted(kWork / "product") + " " + Quoted(kOutput) + " 2>&1";
    EXPECT_EQ(RunCommand(command, &error), 1);
    EXPECT_NE(error.find("No stub: \"" + (alone.parent_path() / "setup-stub.exe").string() +
                         "\" is missing"),
              std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(kOutput));
}

TEST_F(SetupWriter, RefusesToSignWithoutWhatSigningNeedsAndLeavesNoOutput) {
    const std::string in = "cd " + Quoted(kWork) + " && ";
    // Makes a self-signed certificate and a PKCS #12 file whose password is in right.txt.
    // wrong.txt holds a different password.
    ASSERT_EQ(RunCommand(in + "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout key.pem "
                              "-out cert.pem -subj /CN=Test 2> /dev/null && "
                              "echo right > right.txt && echo wrong > wrong.txt && "
                              "openssl pkcs12 -export -inkey key.pem -in cert.pem "
                              "-passout file:right.txt -out team.p12"),
              0);
    fs::create_directories(kWork / "empty");
    const struct {
        const char* What;
        std::string Environment, Options;
        const char* Message;
    } cases[] = {
        {"no osslsigncode", "PATH=" + (kWork / "empty").string(),
         "--sign-pkcs12 team.p12 --sign-password-file right.txt",
         "ESignError: Signing needs osslsigncode, which is not on the PATH (Debian package "
         "osslsigncode)"},
        {"no certificate", "", "--sign-pkcs12 missing.p12 --sign-password-file right.txt",
         "ESignError: Cannot read the certificate file \"missing.p12\""},
        {"no password", "", "--sign-pkcs12 team.p12 --sign-password-file missing.txt",
         "ESignError: Cannot read the password file \"missing.txt\""},
        {"another password", "", "--sign-pkcs12 team.p12 --sign-password-file wrong.txt",
         "ESignError: osslsigncode could not sign the setup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::string error;
        EXPECT_EQ(RunCommand(in + c.Environment + " " + Quoted(kBuilder) + " setup " + c.Options +
                                 " manifest.txt product setup.exe 2>&1",
                             &error),
                  1);
        EXPECT_NE(error.find("payload-builder: " + std::string(c.Message)), std::string::npos)
            << error;
        // A refused signing may leave none of the three file names behind.
        for (const char* left : {"setup.exe", "setup.exe.tmp", "setup.exe.next.tmp"})
            EXPECT_FALSE(fs::exists(kWork / left)) << left;
    }
    // A certificate without its password, a time stamp without a signature.
    for (const char* options :
         {"--sign-pkcs12 team.p12", "--sign-password-file right.txt",
          "--timestamp-url http://127.0.0.1:9/ --sign-password-file right.txt"})
        EXPECT_EQ(RunCommand(in + Quoted(kBuilder) + " setup " + options +
                             " manifest.txt product setup.exe 2> /dev/null"),
                  2)
            << options;
}

TEST_F(SetupWriter, TakesItsTimeStampFromSourceDateEpochOrTheStub) {
    const std::string in = "cd " + Quoted(kWork) + " && ";
    const std::string setup = Quoted(kBuilder) + " setup manifest.txt product setup.exe";
    const TBytes stubBytes = Read(kStub);
    // TimeDateStamp is at offset 4 of the file header.
    const uint64_t timeStamp = ReadPeImage(stubBytes).FileHeader + 4;
    const struct {
        std::string Environment;
        uint32_t TimeStamp;
    } cases[] = {
        {"", U32(stubBytes, timeStamp)},
        {"SOURCE_DATE_EPOCH=", U32(stubBytes, timeStamp)},
        {"SOURCE_DATE_EPOCH=1330261142", 1330261142},
        {"SOURCE_DATE_EPOCH=4294967295", 4294967295},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Environment);
        // env -u drops any inherited SOURCE_DATE_EPOCH before the case's own assignment. An empty
        // value keeps the stub's time stamp, and 4294967295, the largest 32-bit value, is
        // accepted.
        ASSERT_EQ(RunCommand(in + "env -u SOURCE_DATE_EPOCH " + c.Environment + " " + setup), 0);
        EXPECT_EQ(U32(Read(kOutput), timeStamp), c.TimeStamp);
    }
    // The setup is removed so that the check below shows that a refusal writes none.
    fs::remove(kOutput);
    // Refused values: a negative number, one past the 32-bit range, trailing text and a leading
    // space. Each must exit with 1 and write no output.
    for (const char* epoch : {"-1", "4294967296", "12x", " 12"}) {
        std::string error;
        EXPECT_EQ(RunCommand(in + "SOURCE_DATE_EPOCH='" + epoch + "' " + setup + " 2>&1", &error),
                  1);
        EXPECT_NE(error.find("ESourceDateEpoch: SOURCE_DATE_EPOCH \"" + std::string(epoch) +
                             "\" is not a time"),
                  std::string::npos)
            << error;
        EXPECT_FALSE(fs::exists(kOutput));
    }
}

} // namespace
