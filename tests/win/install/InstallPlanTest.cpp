// The data folders and the installation plan of an installation with the sample payload.
// Suites whose names start with "Portable" run with the drives of wine-drives.sh (T: is a
// removable drive).
#include "InstallationFixture.h"

#include "payload/DialogAnswers.h"
#include "utils/Dates.h"

#include <shlobj.h>

#include <cmath>

namespace {

// Component 0 holds the program files, cwp.exe and License.txt in the plans below.
const TComponentSet kProgram = ComponentBit(0);

class DataFolders : public InstallationFixture {};
// Uses the same fixture as DataFolders; only the suite name differs.
class InstallPlan : public InstallationFixture {};

// Destinations on T:, the removable drive.
class PortablePlan : public InstallationFixture {
protected:
    // The destination is deleted both before and after the test, so each test sees only what its
    // own installation writes there.
    PortablePlan() { DeleteTree(kDest); }
    ~PortablePlan() override { DeleteTree(kDest); }

    // Has no trailing backslash, so each expected path below adds one.
    const std::string kDest = "T:\\Corvella";
};

// The current directory moved to folder for a while.
class TCurrentDirectory {
public:
    // PushCurrentDir here is paired with PopCurrentDir in the destructor. Copying is deleted so
    // that only one object pops what was pushed.
    explicit TCurrentDirectory(const std::string& folder) {
        PushCurrentDir();
        SetCurrentDirectoryA(folder.c_str());
    }
    TCurrentDirectory(const TCurrentDirectory&) = delete;
    TCurrentDirectory& operator=(const TCurrentDirectory&) = delete;
    ~TCurrentDirectory() { PopCurrentDir(); }
};

// Lists the names directly inside folder, which must end in a backslash because "*.*" is appended
// to it. The . and .. entries are dropped, and a missing folder gives an empty list. Names stay in
// the order the find calls return them, and the tests compare them in that order.
TLines FolderContent(const std::string& folder) {
    TLines names;
    WIN32_FIND_DATAA item;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &item);
    if (find != INVALID_HANDLE_VALUE) {
        do
            if (std::string(item.cFileName) != "." && std::string(item.cFileName) != "..")
                names.push_back(item.cFileName);
        while (FindNextFileA(find, &item));
        FindClose(find);
    }
    return names;
}

// Writes every planned file as the extraction thread does.
void ExtractPlan() {
    // ASSERT_TRUE in a void helper returns only from the helper, so the calling test carries on
    // after a failed extraction.
    for (int component = 0; component < kComponentCount; ++component)
        for (const TFileToInstall& file : AttachedFiles->Plan(component))
            ASSERT_TRUE(AttachedFiles->ExtractFile(file.Entry, "", file.Target)) << file.Target;
}

// Returns local time as an OLE date: whole days plus the day's fraction, with milliseconds added
// as a share of the 86,400,000 in a day. This lets it bracket the stamp to the millisecond.
double LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return EncodeOleDate({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}) +
           now.wMilliseconds / 86400000.0;
}

} // namespace

TEST_F(DataFolders, AreMadeInTheAllUsersDataFolderOuterFoldersFirst) {
    // Choosing the destination and components alone makes the data folders, before any plan is
    // built.
    Choose(FScratch.Path() + "Dest", kEveryComponent);
    const std::string root = FAppData + "Corvella\\";
    EXPECT_FALSE(Installation().IsPortable());
    EXPECT_EQ(Installation().GetDataDir(dfSpellcheck), root + "Public\\Spellcheck\\");
    EXPECT_TRUE(FolderExists(root + "Public\\Spellcheck\\"));
    EXPECT_EQ(Installation().GetDataDir(dfHidden), root + "Hidden\\");
    EXPECT_EQ(Installation().GetDataDir(dfPublic), root + "Public\\");
    EXPECT_EQ(Installation().GetDataDir(dfRoot), root);
    // Outer folders are logged before the folders inside them.
    EXPECT_EQ(LogLines(), TLines({"Made Dir: " + root, "Made Dir: " + root + "Public\\",
                                  "Made Dir: " + root + "Public\\Spellcheck\\",
                                  "Made Dir: " + root + "Hidden\\"}));
    EXPECT_FALSE(FolderExists(FScratch.Path() + "Dest")) << "the destination is no data folder";
}

TEST_F(DataFolders, DestPathJoinsTheDestinationAndMakesNothing) {
    // With or without a trailing backslash, the destination joins to the same path without a
    // doubled separator.
    for (const std::string& dest : {FScratch.Path() + "Dest", FScratch.Path() + "Dest\\"}) {
        Choose(dest, kProgram);
        EXPECT_EQ(Installation().GetDestPath("cwp.exe"), FScratch.Path() + "Dest\\cwp.exe");
    }
    // Asking for a destination path neither makes the folder nor writes to the log.
    EXPECT_FALSE(FolderExists(FScratch.Path() + "Dest"));
    EXPECT_EQ(LogLines(), TLines());
}

TEST_F(DataFolders, FallBackToTheDocumentsFolder) {
    // Pointing the all-users data folder at a path that does not exist makes SpecialFolder return
    // empty, and the assertion confirms this before the test relies on it.
    FAppDataOverride.Set(FScratch.Path() + "Missing");
    ASSERT_EQ(SpecialFolder(CSIDL_COMMON_APPDATA), "");
    Choose(FScratch.Path() + "Dest", kProgram);
    // The data root moves under the documents folder. Only the program is chosen, so only the root
    // and Hidden are made.
    const std::string root = FDocuments + "Corvella\\";
    EXPECT_EQ(Installation().GetDataDir(dfHidden), root + "Hidden\\");
    EXPECT_EQ(LogLines(), TLines({"Made Dir: " + root, "Made Dir: " + root + "Hidden\\"}));
}

TEST_F(DataFolders, WithoutEitherFolderNothingGoesToTheCurrentDirectory) {
    FAppDataOverride.Set(FScratch.Path() + "Missing");
    FDocumentsOverride.Set(FScratch.Path() + "Missing");
    ASSERT_EQ(SpecialFolder(CSIDL_PERSONAL), "");
    const std::string here = FScratch.Path() + "Current\\";
    // The file is placed where a removal of old clip files relative to the current directory would
    // find it, to show that no such removal runs.
    const std::string oldBullet = here + "Corvella\\Clip Library\\Images\\Bullets\\Bullet 1.gif";
    ForceFolder(ParentFolder(oldBullet));
    WriteTestFile(oldBullet, "GIF89a");
    // Clearing the log here means the later empty-log check sees only what the installation logs.
    InstallLog->Clear();
    // For the rest of the test the current directory is inside the scratch folder, so any relative
    // write would land here.
    TCurrentDirectory current(here);

    // With this LastRunVer the clip-library test expects old clip files to be removed; with no
    // data root, nothing is.
    Choose(FScratch.Path() + "Dest", kEveryComponent, 20003999);
    for (TDataFolder kind : {dfRoot, dfHidden, dfPublic, dfSpellcheck})
        EXPECT_EQ(Installation().GetDataDir(kind), "") << kind;
    Installation().BuildInstallPlan();
    EXPECT_EQ(FolderContent(here), TLines{"Corvella"}) << "no install_stamp, no data folder";
    EXPECT_TRUE(FileExists(oldBullet)) << "no clean-up relative to the current directory";
    EXPECT_EQ(LogLines(), TLines());
    EXPECT_EQ(Targets(0),
              TLines({FScratch.Path() + "Dest\\cwp.exe", FScratch.Path() + "Dest\\License.txt"}));
    EXPECT_EQ(PublicLines(), TLines());

    // The data files are planned, and writing one fails as any failed write does.
    ASSERT_EQ(AttachedFiles->Plan(1).size(), 8u);
    const TFileToInstall& asc = AttachedFiles->Plan(1)[0];
    // The reply list supplies &Ignore for the error dialog and records the dialog texts. With
    // Ignore, ExtractFile returns true after the failed write.
    TDialogAnswers answers({{"&Ignore", nullptr}});
    EXPECT_TRUE(AttachedFiles->ExtractFile(asc.Entry, "", asc.Target));
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(answers.Texts()[0].rfind("Cannot create file \"English (American).asc\".", 0), 0u);
    // Even the failed write left nothing new in the current directory.
    EXPECT_EQ(FolderContent(here), TLines{"Corvella"});
}

TEST_F(InstallPlan, FirstInstallationPlansEveryChosenComponent) {
    const std::string dest = FScratch.Path() + "Dest";
    const std::string pub = FAppData + "Corvella\\Public\\", spell = pub + "Spellcheck\\";
    Choose(dest, kEveryComponent);
    Installation().BuildInstallPlan();

    EXPECT_EQ(Targets(0), TLines({dest + "\\cwp.exe", dest + "\\License.txt"}));
    // The spellchecker files go to Public\Spellcheck, and every chosen component has its own plan.
    EXPECT_EQ(Targets(1),
              TLines({spell + "English (American).asc", spell + "English (American).cache",
                      spell + "English (British).asc", spell + "English (British).cache",
                      spell + "english.zlx", spell + "us.zlx", spell + "uk.zlx",
                      spell + "userdicen.tlx"}));
    ASSERT_EQ(AttachedFiles->Plan(1).size(), 8u);
    // The British cache target is written from the American cache's entry, so one payload entry
    // fills two targets.
    EXPECT_EQ(AttachedFiles->Plan(1)[3].Entry->Name, "English (American).cache");
    EXPECT_EQ(Targets(2), TLines({dest + "\\Hyphenation.dat"}));
    // Templates and clip-library targets mirror the payload names under the Public folder, with
    // the prefix kept.
    EXPECT_EQ(Targets(3), PayloadTargets("Templates\\", pub));
    EXPECT_EQ(Targets(3).size(), 19u);
    EXPECT_EQ(Targets(4), PayloadTargets("Clip Library\\", pub));
    EXPECT_EQ(Targets(4).size(), 242u);
    EXPECT_EQ(Targets(5), TLines({pub + "Basic.asn"}));
    // Only the files of components 0, 2 and 5 are logged: the program, Hyphenation.dat and
    // Basic.asn.
    for (int component = 0; component < kComponentCount; ++component)
        for (const TFileToInstall& file : AttachedFiles->Plan(component))
            EXPECT_EQ(file.Logged, component == 0 || component == 2 || component == 5)
                << file.Target;

    // Every entry once, and the American cache a second time as the British one.
    int64_t payload = 0;
    for (const TAttachedFile& entry : AttachedFiles->Entries())
        payload += entry.Size;
    // The planned size counts the American cache entry twice, once for each of its targets.
    EXPECT_EQ(AttachedFiles->TotalPlannedSize(), payload + AttachedFiles->Plan(1)[3].Entry->Size);
    // The data folders were made quietly for the spellchecker; only the stamp's was logged.
    EXPECT_EQ(LogLines(), TLines({"Made Dir: " + FAppData + "Corvella\\Hidden\\"}));
    // Nothing falls back to the documents folder while the all-users folder exists.
    EXPECT_EQ(FolderContent(FDocuments), TLines());
}

TEST_F(InstallPlan, PublicFilesMarkWhatWasAskedForOnlyIfMissing) {
    const std::string pub = FAppData + "Corvella\\Public\\", spell = pub + "Spellcheck\\";
    Choose(FScratch.Path() + "Dest", kEveryComponent);
    Installation().BuildInstallPlan();
    // A trailing tab and ! marks a target that is written only if missing: every spellchecker file
    // except the three .zlx files, and every template and clip file. Basic.asn is not marked.
    TLines expected = {spell + "English (American).asc\t!",
                       spell + "English (American).cache\t!",
                       spell + "English (British).asc\t!",
                       spell + "English (British).cache\t!",
                       spell + "english.zlx",
                       spell + "us.zlx",
                       spell + "uk.zlx",
                       spell + "userdicen.tlx\t!"};
    // The public lines follow the plan's order: spellchecker, templates, clip library, then
    // Basic.asn.
    for (const char* prefix : {"Templates\\", "Clip Library\\"})
        for (const std::string& target : PayloadTargets(prefix, pub))
            expected.push_back(target + "\t!");
    expected.push_back(pub + "Basic.asn");
    EXPECT_EQ(PublicLines(), expected);
}

TEST_F(InstallPlan, LogsTheDataFoldersMadeWhileLoggingIsOn) {
    // The folders the plan made and logged, below the data root.
    struct Case {
        TComponentSet components;
        int32_t lastRunVer;
        TLines made;
    } cases[] = {
        {kProgram | ComponentBit(2), INT32_MAX, {"", "Hidden\\"}},
        {kProgram | ComponentBit(5), 20004000, {"", "Public\\", "Hidden\\"}},
        // The spellchecker's, the templates' and the clip library's folders are made quietly.
        {kProgram | ComponentBit(1) | ComponentBit(5), INT32_MAX, {"Hidden\\"}},
        {kProgram | ComponentBit(3) | ComponentBit(5), INT32_MAX, {"Hidden\\"}},
        {kProgram, 20003999, {"Hidden\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.components) << " " << c.lastRunVer);
        // Each case starts from a deleted data root, a cleared log and a fresh installation, so
        // the expected lines are only those this plan logs.
        DeleteTree(FAppData + "Corvella");
        InstallLog->Clear();
        Restart();
        Choose(FScratch.Path() + "Dest", c.components, c.lastRunVer);
        Installation().BuildInstallPlan();
        TLines expected;
        for (const std::string& folder : c.made)
            expected.push_back("Made Dir: " + FAppData + "Corvella\\" + folder);
        EXPECT_EQ(LogLines(), expected);
    }
}

TEST_F(InstallPlan, EveryFileIsWrittenAlwaysButTheUsersDictionary) {
    const std::string dest = FScratch.Path() + "Dest";
    const std::string spell = FAppData + "Corvella\\Public\\Spellcheck\\";
    Choose(dest, kEveryComponent);
    Installation().BuildInstallPlan();
    TLines first[kComponentCount];
    for (int component = 0; component < kComponentCount; ++component)
        first[component] = Targets(component);
    ExtractPlan();
    EXPECT_EQ(ReadTestFile(spell + "English (British).cache"),
              ReadTestFile(spell + "English (American).cache"));
    // Overwriting the user's dictionary gives the next installation something of the user's to
    // keep or lose.
    WriteTestFile(spell + "userdicen.tlx", "corvella\r\n");

    // The next installation: every file is there with the payload's date.
    Restart();
    Choose(dest, kEveryComponent);
    Installation().BuildInstallPlan();
    // The user's dictionary is the last spellchecker target, and it is the only file left out once
    // it exists.
    first[1].pop_back();
    // Every other target is planned again in the same order, even though the files are already
    // present with the payload's date.
    for (int component = 0; component < kComponentCount; ++component)
        EXPECT_EQ(Targets(component), first[component]) << component;
    EXPECT_EQ(ReadTestFile(spell + "userdicen.tlx"), "corvella\r\n");
    // The dictionary gets no public-files line either.
    for (const std::string& line : PublicLines())
        EXPECT_EQ(line.find("userdicen.tlx"), std::string::npos);
}

TEST_F(InstallPlan, InstallStampHoldsThePlansLocalTimeAsEightBytes) {
    const std::string stampFile = FAppData + "Corvella\\Hidden\\install_stamp";
    Choose(FScratch.Path() + "Dest", kProgram);
    double before = LocalNow();
    Installation().BuildInstallPlan();
    double after = LocalNow();
    // The stamp file holds the eight bytes of the OLE date value that the installation reports.
    EXPECT_EQ(ReadTestFile(stampFile), OleDateBytes(Installation().InstallStamp()));
    // The stamp falls between the local times read just before and just after the build.
    EXPECT_GE(Installation().InstallStamp(), before);
    EXPECT_LE(Installation().InstallStamp(), after);
    // The day's fraction times 86,400,000 gives milliseconds, so a result within 0.01 of a whole
    // number shows millisecond rounding; for example, a fraction of 0.5 gives 43,200,000.
    double ms =
        (Installation().InstallStamp() - std::floor(Installation().InstallStamp())) * 86400000;
    EXPECT_NEAR(ms, std::round(ms), 0.01) << "to the millisecond";

    // A later installation replaces the file whole.
    WriteTestFile(stampFile, "longer than eight bytes");
    Restart();
    Choose(FScratch.Path() + "Dest", kProgram);
    Installation().BuildInstallPlan();
    EXPECT_EQ(ReadTestFile(stampFile), OleDateBytes(Installation().InstallStamp()));
}

TEST_F(InstallPlan, LastRunVerRulesTheClipLibraryAndTheRemovalOfOldClipFiles) {
    const std::string images = FDocuments + "Corvella\\Clip Library\\Images\\";
    const std::string outside = FScratch.Path() + "Outside\\";
    CreateDirectoryA(outside.c_str(), nullptr);
    WriteTestFile(outside + "keep.txt", "kept");
    // Old clip files expected to go whenever the removal runs, next to look-alike names that are
    // expected to stay in every case.
    const TLines removable = {"Checkmarks\\Check 1.gif", "Checkmarks\\Small\\Check 2.gif",
                              "Bullets\\Bullet 1.gif",   "Bullets\\Bullet 9.gif",
                              "Bullets\\Bullet 32.gif",  "Bullets\\Target.gif"};
    const TLines kept = {"Bullets\\Bullet 33.gif", "Bullets\\Bullet 01.gif",
                         "Bullets\\Bullet 01.png", "Arrows\\Arrow 1.gif"};
    // chosen selects the clip library; planned expects its 242 files in Plan(4); removed expects
    // the removable files gone. For example, 20003999 plans the library without it being chosen,
    // while 30000000 plans it but removes nothing.
    struct Case {
        int32_t lastRunVer;
        bool chosen, planned, removed;
    } cases[] = {
        {20003999, false, true, true},    {20004000, true, true, true},
        {25000000, false, false, false},  {29999999, true, true, true},
        {30000000, true, true, false},    {INT32_MAX, true, true, false},
        {INT32_MAX, false, false, false},
    };
    // The link inside Checkmarks points at a folder outside the clip library, and keep.txt must
    // survive the removal.
    const std::string link = images + "Checkmarks\\Linked";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastRunVer << (c.chosen ? " chosen" : ""));
        // The previous case's link goes before the tree, and both are rebuilt, so every case
        // starts from the same files.
        RemoveUnixEntry(link);
        DeleteTree(FDocuments + "Corvella");
        for (const TLines* files : {&removable, &kept})
            for (const std::string& file : *files) {
                ForceFolder(ParentFolder(images + file));
                WriteTestFile(images + file, "GIF89a");
            }
        ASSERT_TRUE(MakeUnixLink(link, outside));
        Restart();
        // ComponentBit(4) is the clip library, whose plan is read back as Plan(4).
        Choose(FScratch.Path() + "Dest", kProgram | (c.chosen ? ComponentBit(4) : 0), c.lastRunVer);
        Installation().BuildInstallPlan();

        EXPECT_EQ(AttachedFiles->Plan(4).size(), c.planned ? 242u : 0u);
        for (const std::string& file : removable)
            EXPECT_EQ(FileExists(images + file), !c.removed) << file;
        for (const std::string& file : kept)
            EXPECT_TRUE(FileExists(images + file)) << file;
        // Windows removes the link and then the folder. Wine 8 cannot remove a link itself:
        // the link, and so the folder, may stay.
        TLines checkmarks = FolderContent(images + "Checkmarks\\");
        // An empty list also covers a Checkmarks folder that no longer exists, because
        // FolderContent gives nothing when the search fails.
        if (c.removed)
            EXPECT_TRUE(checkmarks.empty() || checkmarks == TLines{"Linked"});
        else
            EXPECT_EQ(checkmarks, TLines({"Check 1.gif", "Linked", "Small"}));
        EXPECT_EQ(FolderContent(outside), TLines{"keep.txt"});
        EXPECT_EQ(ReadTestFile(outside + "keep.txt"), "kept");
    }
    // Removes the last case's link so that it does not outlast the test.
    RemoveUnixEntry(link);
}

TEST_F(PortablePlan, DataFoldersAreTheDestination) {
    Choose(kDest, kEveryComponent);
    EXPECT_TRUE(Installation().IsPortable());
    // In a portable installation the root, hidden and public folders are all the destination
    // itself, and only the spellchecker gets a subfolder.
    EXPECT_EQ(Installation().GetDataDir(dfSpellcheck), kDest + "\\Spellcheck\\");
    for (TDataFolder kind : {dfRoot, dfHidden, dfPublic})
        EXPECT_EQ(Installation().GetDataDir(kind), kDest + "\\") << kind;
    EXPECT_EQ(LogLines(),
              TLines({"Made Dir: " + kDest + "\\", "Made Dir: " + kDest + "\\Spellcheck\\"}));
    // Nothing is made under the all-users data folder.
    EXPECT_EQ(FolderContent(FAppData), TLines());
}

TEST_F(PortablePlan, SparesTheUsersFilesAndUnchangedFilesAndWritesNoStamp) {
    const std::string spell = kDest + "\\Spellcheck\\";
    const std::string oldBullet = kDest + "\\Clip Library\\Images\\Bullets\\Bullet 1.gif";
    Choose(kDest, kEveryComponent);
    Installation().BuildInstallPlan();
    EXPECT_EQ(Targets(3), PayloadTargets("Templates\\", kDest + "\\"));
    EXPECT_EQ(Targets(4), PayloadTargets("Clip Library\\", kDest + "\\"));
    EXPECT_EQ(Targets(5), TLines({kDest + "\\Basic.asn"}));
    ExtractPlan();
    // The user's words and template, a program file and a dictionary of another date, a
    // missing file, and a bullet of an old clip library.
    WriteTestFile(spell + "userdicen.tlx", "corvella\r\n");
    WriteTestFile(kDest + "\\Templates\\Letters\\Letter 1.rtf", "{\\rtf1 mine}");
    WriteTestFile(kDest + "\\Hyphenation.dat", "older");
    WriteTestFile(spell + "us.zlx", "older");
    DeleteFileA((kDest + "\\License.txt").c_str());
    WriteTestFile(oldBullet, "GIF89a");

    Restart();
    Choose(kDest, kEveryComponent, 20003999);
    Installation().BuildInstallPlan();
    // License.txt was deleted, so it is planned again, while the unchanged cwp.exe is not.
    EXPECT_EQ(Targets(0), TLines({kDest + "\\License.txt"}));
    // The changed us.zlx is replaced, while the user's changed dictionary is left alone.
    EXPECT_EQ(Targets(1), TLines({spell + "us.zlx"}));
    EXPECT_EQ(Targets(2), TLines({kDest + "\\Hyphenation.dat"}));
    // The user's template is kept and the unchanged files are skipped, so components 3 to 5 plan
    // nothing.
    for (int component : {3, 4, 5})
        EXPECT_EQ(Targets(component), TLines()) << component;
    EXPECT_EQ(ReadTestFile(spell + "userdicen.tlx"), "corvella\r\n");
    EXPECT_EQ(ReadTestFile(kDest + "\\Templates\\Letters\\Letter 1.rtf"), "{\\rtf1 mine}");
    EXPECT_FALSE(FileExists(oldBullet));
    // A portable installation keeps a zero stamp and writes neither a stamp file nor a Hidden
    // folder.
    EXPECT_EQ(Installation().InstallStamp(), 0.0);
    EXPECT_FALSE(FileExists(kDest + "\\install_stamp"));
    EXPECT_FALSE(FolderExists(kDest + "\\Hidden"));
    EXPECT_EQ(FolderContent(FAppData), TLines());
    EXPECT_EQ(PublicLines(), TLines());
}
