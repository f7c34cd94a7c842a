/*
 * Tests the reader of an attached payload. ArchiveOf and Compressed, or ReaderOf, build an archive
 * for the reader, and the reader checks it as it is constructed. ExtractFile then writes single
 * entries, giving them their dates, making folders and logging. Failed writes go to a dialog that
 * TDialogAnswers answers, or to AnswerInsteadOfUser where no window may show. PlanFiles fills one
 * plan per component by install mode and overwrite rule, and lists targets under the public
 * folder. Plan, PublicFiles, TotalPlannedSize and ComponentSize then read the plans back.
 */
#include "DialogAnswers.h"
#include "TestPayload.h"
#include "utils/Scratch.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

// Later tests use the indices and sizes of these entries. Entries()[1] is License.txt and
// Entries()[3] is Letter 1. The sizes in bytes are cwp.exe 11, License.txt 9, userdicen.tlx 0,
// each letter 11, Blank.rtf 7 and Basic.asn 4.
const std::vector<TTestEntry> kProduct = {
    {"cwp.exe", "MZ stand-in"},
    {"License.txt", "licence\r\n"},
    {"userdicen.tlx", ""},
    {"Templates\\Letters\\Letter 1.rtf", "{\\rtf1 one}"},
    {"Templates\\Letters\\Letter 2.rtf", "{\\rtf1 two}"},
    {"Templates\\Blank.rtf", "{\\rtf1}"},
    {"Clip Library\\Images\\Bullets\\Bullet 01.png", "\x89PNG"},
    {"Basic.asn", "RIFF"},
};

// Converts the UTC write time to local time. If the file cannot be read or a conversion fails, the
// result stays all zero, so a missing file shows year 0.
SYSTEMTIME LocalWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME time = {};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
        FileTimeToLocalFileTime(&data.ftLastWriteTime, &local))
        FileTimeToSystemTime(&local, &time);
    return time;
}

// The date goes through DOS form, so it is kept to two-second steps. Local time is turned into UTC
// before it is set. ASSERT_TRUE here only returns from this helper, so the calling test runs on
// with the file's date unchanged.
void SetLocalWriteTime(const std::string& path, double date) {
    uint16_t dosDate, dosTime;
    FILETIME local, utc;
    ASSERT_TRUE(OleDateToDosDateTime(date, dosDate, dosTime));
    DosDateTimeToFileTime(dosDate, dosTime, &local);
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(file, nullptr, nullptr, &utc);
    CloseHandle(file);
}

// Ends with a backslash, so entry paths are appended directly.
std::string PublicFolder() {
    return JoinPath(SpecialFolder(CSIDL_COMMON_APPDATA), "Corvella\\Public\\");
}

std::vector<std::string> PublicLines(const TAttachedFiles& reader) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < reader.PublicFiles.Count(); ++i)
        lines.push_back(reader.PublicFiles[i]);
    return lines;
}

std::vector<std::string> Targets(const TAttachedFiles& reader, int component) {
    std::vector<std::string> targets;
    for (const TFileToInstall& file : reader.Plan(component))
        targets.push_back(file.Target);
    return targets;
}

} // namespace

// Every case must throw while the reader is constructed; one that does not is reported as
// accepted. The class name of the exception, not only its type, is compared.
TEST(AttachedFiles, RefusesADamagedPayloadNamingTheFault) {
    auto archive = ArchiveOf({{"a.txt", "abc"}});
    std::string negative = archive;
    // Changing this one byte leaves the archive's length as it was, and the reader is expected to
    // refuse the size it then reads.
    negative[1 + 5 + 8 + 3] = '\xFF';
    std::string dotDot = archive;
    // The five bytes replaced and the five characters put in are the same length, so the archive's
    // length stays and only the name changes.
    dotDot.replace(1, 5, "..\\ab");
    struct Case {
        std::vector<uint8_t> payload;
        const char* className;
    } cases[] = {
        {{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}, "EZlibDataError"},
        {Compressed(archive.substr(0, archive.size() - 1)), "EPayloadTruncated"},
        {Compressed(negative), "EPayloadBadSize"},
        {Compressed(dotDot), "EPayloadBadName"},
        {{}, "EZlibTruncated"},
    };
    for (const Case& c : cases) {
        try {
            // The empty case passes a null-or-dangling data() with size 0 and must still raise
            // EZlibTruncated.
            TAttachedFiles reader(c.payload.data(), int64_t(c.payload.size()));
            ADD_FAILURE() << c.className << ": accepted";
        } catch (const std::exception& e) {
            EXPECT_STREQ(ExceptionClassName(e), c.className);
        }
    }
}

// The reader takes no more than the payload builder writes, and says so before it reads a byte.
TEST(AttachedFiles, RefusesAPayloadOverTheLimitBeforeReadingIt) {
    const uint8_t byte = 0x78;
    EXPECT_THROW(TAttachedFiles(&byte, kMaxPayloadSize + 1), EPayloadTooLarge);
}

TEST(AttachedFiles, ExtractsAnEntryWithItsDateMakingAndLoggingFolders) {
    TScratchFolder scratch;
    TLogScope log;
    auto reader = ReaderOf(kProduct);
    // The entry is passed by pointer, so the name argument is left empty.
    const TAttachedFile& letter = reader->Entries()[3];
    std::string target = scratch.Path() + "Data\\Templates\\Letters\\Letter 1.rtf";

    // Each missing folder level is made and logged, trailing backslash included, before the file
    // itself is logged.
    ASSERT_TRUE(reader->ExtractFile(&letter, "", target));
    EXPECT_EQ(ReadTestFile(target), "{\\rtf1 one}");
    SYSTEMTIME t = LocalWriteTime(target);
    // This entry's date is kLicenseDate, and in local time it reads as 2012-02-26 12:59:02.
    EXPECT_EQ(std::vector<int>({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}),
              std::vector<int>({2012, 2, 26, 12, 59, 2}));
    EXPECT_EQ(FileWriteStamp(target), kLicenseDate);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({
                               "Made Dir: " + scratch.Path() + "Data\\",
                               "Made Dir: " + scratch.Path() + "Data\\Templates\\",
                               "Made Dir: " + scratch.Path() + "Data\\Templates\\Letters\\",
                               "File Copy: " + target,
                           }));
}

// Lookup by name ignores case, and the later of two matching entries wins, so "license.txt" yields
// "second".
TEST(AttachedFiles, ExtractsByNameTheLastEntryOfThatNameAndEmptyFiles) {
    TScratchFolder scratch;
    // Two entries that differ only in case: only a hand-made archive has them.
    auto payload = Compressed(ArchiveOf({{"License.txt", "first"}, {"userdicen.tlx", ""}}) +
                              ArchiveOf({{"LICENSE.TXT", "second"}}));
    TAttachedFiles reader(payload.data(), int64_t(payload.size()));

    ASSERT_TRUE(reader.ExtractFile(nullptr, "license.txt", scratch.Path() + "l.txt"));
    EXPECT_EQ(ReadTestFile(scratch.Path() + "l.txt"), "second");
    // An entry of zero bytes still produces a file, which exists and is empty.
    ASSERT_TRUE(reader.ExtractFile(nullptr, "userdicen.tlx", scratch.Path() + "u.tlx"));
    EXPECT_TRUE(FileExists(scratch.Path() + "u.tlx"));
    EXPECT_EQ(ReadTestFile(scratch.Path() + "u.tlx"), "");
}

TEST(AttachedFiles, LogsNothingWhileLoggingIsSuspended) {
    TScratchFolder scratch;
    TLogScope log;
    auto reader = ReaderOf(kProduct);
    // The New folder is still made, but while logging is suspended neither "Made Dir" nor "File
    // Copy" lines are written.
    SuspendLogging();
    ASSERT_TRUE(reader->ExtractFile(nullptr, "License.txt", scratch.Path() + "New\\License.txt"));
    ResumeLogging();
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AttachedFiles, KeepsTheTimeOfWritingForADateWithoutDosForm) {
    TScratchFolder scratch;
    // DOS dates begin in 1980, so 1975 has no DOS form. The entry's date is then dropped, and the
    // file keeps the time it was written, checked here by year only.
    auto reader = ReaderOf({{"old.txt", "x", EncodeOleDate({1975, 1, 1, 0, 0, 0})}});
    ASSERT_TRUE(reader->ExtractFile(nullptr, "old.txt", scratch.Path() + "old.txt"));
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(LocalWriteTime(scratch.Path() + "old.txt").wYear, now.wYear);
}

TEST(AttachedFiles, AsksOnAFailedWriteAbortRetryOrIgnore) {
    TScratchFolder scratch;
    TLogScope log;
    auto reader = ReaderOf(kProduct);
    std::string target = scratch.Path() + "License.txt";
    WriteTestFile(target, "kept");
    // The file is in use: opened elsewhere without sharing.
    HANDLE busy = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    {
        // Retry tries again and fails again, and Abort then ends with false. The same message was
        // shown both times.
        TDialogAnswers answers({{"&Retry", nullptr}, {"&Abort", nullptr}});
        EXPECT_FALSE(reader->ExtractFile(nullptr, "License.txt", target));
        EXPECT_EQ(answers.Texts(), std::vector<std::string>(2, CannotCreate(target)));
    }
    {
        // Ignore returns true although nothing was written, so the caller goes on.
        TDialogAnswers answers({{"&Ignore", nullptr}});
        EXPECT_TRUE(reader->ExtractFile(nullptr, "License.txt", target));
        EXPECT_EQ(answers.Texts().size(), 1u);
    }
    // A failed write logs no "File Copy" line.
    EXPECT_TRUE(log.Lines().empty());
    {
        // Retry starts over: once the file is free it is written.
        TDialogAnswers answers({{"&Retry", [&] { CloseHandle(busy); }}});
        EXPECT_TRUE(reader->ExtractFile(nullptr, "License.txt", target));
        EXPECT_EQ(answers.Texts().size(), 1u);
    }
    EXPECT_EQ(ReadTestFile(target), "licence\r\n");
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"File Copy: " + target}));
}

// Where no window may show, the answers come from AnswerInsteadOfUser; no dialog appears.
TEST(AttachedFiles, AnswersInPlaceOfTheUserWhereNoWindowMayShow) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    std::string target = scratch.Path() + "License.txt";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr)) << "a folder in its way";
    std::vector<std::string> asked;
    // The callback sees the error type and the Abort, Retry and Ignore buttons. asked.size() after
    // the push is 1 and 2 for Retry, then 3 for Abort, so there are exactly three asks.
    AnswerInsteadOfUser = [&](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
        EXPECT_EQ(type, mtError);
        EXPECT_EQ(buttons, Buttons({mbAbort, mbRetry, mbIgnore}));
        asked.push_back(text);
        return asked.size() < 3 ? mrRetry : mrAbort;
    };
    {
        // An answer is ready in case a dialog does show, and an empty list of texts proves none
        // did.
        TDialogAnswers shown({{"&Abort", nullptr}});
        EXPECT_FALSE(reader->ExtractFile(nullptr, "License.txt", target));
        EXPECT_EQ(shown.Texts(), std::vector<std::string>());
    }
    // The callback is cleared before the checks so that later tests get dialogs again.
    AnswerInsteadOfUser = nullptr;
    EXPECT_EQ(asked, std::vector<std::string>(3, CannotCreate(target)));
}

// An entry the payload lacks gets the same "cannot create" message as a failed write. Retry cannot
// help, and Ignore returns true without making the file.
TEST(AttachedFiles, AsksForAnEntryItDoesNotHaveAndRetryFailsAgain) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    std::string target = scratch.Path() + "missing.txt";
    TDialogAnswers answers({{"&Retry", nullptr}, {"&Ignore", nullptr}});
    EXPECT_TRUE(reader->ExtractFile(nullptr, "missing.txt", target));
    EXPECT_EQ(answers.Texts(), std::vector<std::string>(2, CannotCreate(target)));
    EXPECT_FALSE(FileExists(target));
}

TEST(AttachedFiles, NeverWritesRelativeToTheCurrentDirectory) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    PushCurrentDir();
    // With the current directory at the scratch folder, any relative write would land inside it,
    // where the count below would catch it.
    SetCurrentDirectoryA(scratch.Path().c_str());
    // The targets are a bare name, a relative subfolder, a path rooted without a drive, and a
    // drive-relative path. Each one is refused and then ignored.
    const std::vector<std::string> targets = {"License.txt", "Data\\License.txt",
                                              "\\corvella-relative.txt", "C:corvella-relative.txt"};
    {
        TDialogAnswers answers(std::vector<TDialogAnswer>(targets.size(), {"&Ignore", nullptr}));
        for (const std::string& target : targets)
            EXPECT_TRUE(reader->ExtractFile(nullptr, "License.txt", target));
        std::vector<std::string> texts;
        for (const std::string& target : targets)
            texts.push_back(CannotCreate(target));
        EXPECT_EQ(answers.Texts(), texts);
    }
    PopCurrentDir();
    EXPECT_FALSE(FileExists("C:\\corvella-relative.txt"));
    WIN32_FIND_DATAA item;
    // The count includes the first match, so an empty folder gives exactly 2.
    HANDLE find = FindFirstFileA((scratch.Path() + "*").c_str(), &item);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int entries = 0;
    do
        ++entries; // "." and ".." only
    while (FindNextFileA(find, &item));
    FindClose(find);
    EXPECT_EQ(entries, 2);
}

TEST(AttachedFiles, PlansByModeAndListsPublicFiles) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    const std::string dest = scratch.Path() + "Dest";
    const std::string pub = PublicFolder();
    CreateDirectoryA(dest.c_str(), nullptr);
    WriteTestFile(dest + "\\cwp.exe", "old");
    WriteTestFile(dest + "\\License.txt", "old");
    WriteTestFile(dest + "\\userdicen.tlx", "mine");
    SetLocalWriteTime(dest + "\\cwp.exe", kLicenseDate);
    SetLocalWriteTime(dest + "\\License.txt", kLicenseDate + 2.0 / 86400);

    // Unchanged date: not planned; two seconds apart: planned. Existing and if missing: not.
    EXPECT_FALSE(reader->PlanFiles("cwp.exe", dest, 0, imIfChanged, owByMode, ptIntoFolder));
    EXPECT_TRUE(reader->PlanFiles("LICENSE.TXT", dest, 0, imIfChanged, owByMode, ptIntoFolder));
    EXPECT_FALSE(reader->PlanFiles("userdicen.tlx", dest, 1, imIfMissing, owByMode, ptIntoFolder));
    EXPECT_FALSE(reader->PlanFiles("nothing.txt", dest, 1, imAlways, owByMode, ptIntoFolder));
    // dest has no trailing backslash, and one is added between it and the entry name.
    EXPECT_EQ(Targets(*reader, 0), std::vector<std::string>({dest + "\\License.txt"}));
    EXPECT_TRUE(reader->Plan(1).empty());

    // A prefix plans its entries in archive order, folders kept; public targets are listed.
    EXPECT_TRUE(reader->PlanFiles("templates\\", pub, 3, imIfMissing, owByMode, ptIntoFolder));
    EXPECT_EQ(Targets(*reader, 3), std::vector<std::string>({
                                       pub + "Templates\\Letters\\Letter 1.rtf",
                                       pub + "Templates\\Letters\\Letter 2.rtf",
                                       pub + "Templates\\Blank.rtf",
                                   }));
    EXPECT_TRUE(reader->PlanFiles("Basic.asn", pub, 5, imIfChanged, owByMode, ptIntoFolder));
    // Only targets under the public folder are listed, so License.txt under dest is not. Entries
    // planned with imIfMissing carry "\t!", and the imIfChanged one does not.
    EXPECT_EQ(PublicLines(*reader), std::vector<std::string>({
                                        pub + "Templates\\Letters\\Letter 1.rtf\t!",
                                        pub + "Templates\\Letters\\Letter 2.rtf\t!",
                                        pub + "Templates\\Blank.rtf\t!",
                                        pub + "Basic.asn",
                                    }));
    // This adds License.txt 9, the templates 11 + 11 + 7 and Basic.asn 4, for 42 in all. Clearing
    // component 3 drops the templates and leaves 13.
    EXPECT_EQ(reader->TotalPlannedSize(), 9 + 11 + 11 + 7 + 4);
    reader->ClearPlan(3);
    EXPECT_EQ(reader->TotalPlannedSize(), 9 + 4);
}

TEST(AttachedFiles, OverwritingAlwaysPlansExistingFilesAndKeepsTheRequestedModeInPublicLines) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    const std::string pub = PublicFolder();
    WriteTestFile(scratch.Path() + "cwp.exe", "old");
    SetLocalWriteTime(scratch.Path() + "cwp.exe", kLicenseDate);
    // owAlways plans cwp.exe even though its date is unchanged. The scratch path ends in a
    // backslash, and no second one is added.
    EXPECT_TRUE(
        reader->PlanFiles("cwp.exe", scratch.Path(), 0, imIfChanged, owAlways, ptIntoFolder));
    // Even with owAlways, the public line keeps "\t!" because the requested mode was imIfMissing.
    EXPECT_TRUE(reader->PlanFiles("userdicen.tlx", pub + "Spellcheck\\", 1, imIfMissing, owAlways,
                                  ptIntoFolder));
    EXPECT_EQ(Targets(*reader, 0), std::vector<std::string>({scratch.Path() + "cwp.exe"}));
    EXPECT_EQ(PublicLines(*reader),
              std::vector<std::string>({pub + "Spellcheck\\userdicen.tlx\t!"}));
}

TEST(AttachedFiles, PlansTheFolderItselfAsAFullPathAndMarksLogging) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    std::string target = scratch.Path() + "Spellcheck\\English (British).cache";
    // With ptFullPath the given path is the target itself, whatever the entry's own name.
    EXPECT_TRUE(reader->PlanFiles("License.txt", target, 1, imIfMissing, owByMode, ptFullPath));
    SuspendLogging();
    // Logged records whether logging was on when the file was planned, not when it is later
    // written.
    EXPECT_TRUE(
        reader->PlanFiles("cwp.exe", scratch.Path(), 1, imIfMissing, owByMode, ptIntoFolder));
    ResumeLogging();
    ASSERT_EQ(reader->Plan(1).size(), 2u);
    EXPECT_EQ(reader->Plan(1)[0].Target, target);
    EXPECT_EQ(reader->Plan(1)[0].Entry, &reader->Entries()[1]);
    EXPECT_TRUE(reader->Plan(1)[0].Logged);
    EXPECT_FALSE(reader->Plan(1)[1].Logged);
}

TEST(AttachedFiles, SizesComponentsInClustersOfTheDestination) {
    TScratchFolder scratch;
    auto reader = ReaderOf(kProduct);
    const std::string dest = scratch.Path();
    auto clusters = [&](int64_t size) { return RoundToClusters(dest, size); };

    // Each file is rounded up to whole clusters of the destination on its own. Templates are two
    // letters of 11 bytes and Blank.rtf of 7, and the empty dictionary counts 0.
    EXPECT_EQ(reader->ComponentSize("Templates\\", dest), 2 * clusters(11) + clusters(7));
    EXPECT_EQ(reader->ComponentSize("userdicen.tlx", dest), 0);
    // Lines end with CR, LF or both; unknown names add nothing.
    EXPECT_EQ(reader->ComponentSize("cwp.exe\rLICENSE.txt\nnothing\r\nBasic.asn", dest),
              clusters(11) + clusters(9) + clusters(4));
    EXPECT_EQ(reader->ComponentSize("", dest), 0);
}

TEST(AttachedFiles, SumsSizesPast2GiB) {
    TScratchFolder scratch;
    const std::string megabyte(1 << 20, 'x');
    auto reader = ReaderOf({{"big.dat", megabyte}});
    std::string list;
    // 2100 planned files of 1 MiB make 2,202,009,600 bytes, which is past INT32_MAX
    // (2,147,483,647). They are spread over components 0 to 5, each to its own full path.
    for (int i = 0; i < 2100; ++i) {
        reader->PlanFiles("big.dat", scratch.Path() + std::to_string(i), i % 6, imAlways, owByMode,
                          ptFullPath);
        list += "big.dat\r";
    }
    // The expected value is computed in int64_t, so the test's own product cannot overflow.
    EXPECT_EQ(reader->TotalPlannedSize(), 2100 * int64_t{1 << 20});
    EXPECT_EQ(reader->ComponentSize(list, scratch.Path()),
              2100 * RoundToClusters(scratch.Path(), 1 << 20));
}

TEST(AttachedFiles, DeletesTheSetupsTemporaryFilesWhenItGoes) {
    TScratchFolder scratch;
    // With the temporary folder pointed at scratch, NewTempFileName gives a file the test can
    // watch.
    TTempFolderOverride temp(scratch.Path());
    std::string licence = NewTempFileName();
    {
        auto reader = ReaderOf(kProduct);
        ASSERT_TRUE(reader->ExtractFile(nullptr, "License.txt", licence));
        EXPECT_TRUE(FileExists(licence));
    }
    // The reader was destroyed at the end of the block, and with it went the temporary file it had
    // extracted.
    EXPECT_FALSE(FileExists(licence));
}
