// The payload reader: the index of the payload archive's entries, the installation plan (the
// files to extract, one list per component) and the public files planned; it writes single
// entries out as files, inflating them from the compressed payload as it goes.
#pragma once

#include "framework/MessageDialog.h"
#include "framework/StringList.h"
#include "imaging/Zlib.h"
#include "payload/Archive.h"
#include "payload/InstallModes.h"
#include "payload/InstallStatus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int kComponentCount = 6;

// What the folder of a plan request names: the folder that receives the files, or the whole
// path of the one file.
enum TPlanTarget : uint8_t { ptIntoFolder, ptFullPath };

// One planned extraction.
struct TFileToInstall {
    const TAttachedFile* Entry; // owned by the reader
    std::string Target;         // full path of the file to write
    bool Logged;                // logging was on when the file was planned
};

class TAttachedFiles {
public:
    // Told the compressed bytes of the payload inflated so far, and all of them.
    using TPrepareProgress = std::function<void(int64_t done, int64_t total)>;
    // Told the bytes of a file written so far, again from 0 when it is written again.
    using TWriteProgress = std::function<void(int64_t written)>;

    // Inflates the executable's "FILES" resource once, checking it whole, and indexes it. A
    // missing resource or a damaged payload raises an exception whose class names the fault.
    explicit TAttachedFiles(const TPrepareProgress& progress = {});
    // The same for a payload given as its compressed bytes, which outlive the reader.
    TAttachedFiles(const void* payload, int64_t size, const TPrepareProgress& progress = {});
    TAttachedFiles(const TAttachedFiles&) = delete;
    TAttachedFiles& operator=(const TAttachedFiles&) = delete;
    // Releases everything, then deletes the setup's leftover temporary files.
    ~TAttachedFiles();

    // Writes an entry (or, when entry is null, the last entry called name) to target in pieces,
    // with the entry's date as its last-write time. A failure asks the user: Abort returns
    // false, Ignore true, Retry writes the file again from its start. Main thread or extraction
    // thread, one at a time.
    bool ExtractFile(const TAttachedFile* entry, const std::string& name, const std::string& target,
                     const TWriteProgress& progress = {});
    // The space that the names and name prefixes of fileList (one per line) take on the volume
    // of destDir, each entry rounded up to whole clusters.
    int64_t ComponentSize(const std::string& fileList, const std::string& destDir) const;
    // Plans the entry called nameOrPrefix, or every entry below a prefix that ends with a
    // backslash, into folder (or, for ptFullPath, as folder itself), skipping the files that
    // mode spares unless overwrite says owAlways. True when at least one entry was planned.
    bool PlanFiles(const std::string& nameOrPrefix, const std::string& folder, int component,
                   TInstallMode mode, TOverwrite overwrite, TPlanTarget target);
    void ClearPlan(int component) { FPlans.at(size_t(component)).clear(); }
    // The bytes of every planned file, without cluster rounding.
    int64_t TotalPlannedSize() const;

    const std::vector<TAttachedFile>& Entries() const { return FEntries; }
    const std::vector<TFileToInstall>& Plan(int component) const {
        return FPlans.at(size_t(component));
    }

    // A line per planned file in the public data folder: its path, and a tab and "!" when it
    // was asked for only if missing. Read by the update log.
    TStringList PublicFiles;

private:
    TAttachedFiles(std::string_view payload, const TPrepareProgress& progress,
                   TArchiveIndexer&& indexer);
    bool WriteEntry(const TAttachedFile& entry, const std::string& target,
                    const TWriteProgress& progress);
    // Plans one entry as target; publicFolder is the all-users public data folder, whose files
    // are listed.
    bool PlanEntry(const TAttachedFile& entry, const std::string& target, int component,
                   TInstallMode mode, TInstallMode requested, const std::string& publicFolder);

    TIndexedZStream FPayload;
    std::vector<TAttachedFile> FEntries;
    std::array<std::vector<TFileToInstall>, kComponentCount> FPlans;
};

// The one reader; the start-up code creates it before the wizard and frees it after.
extern std::unique_ptr<TAttachedFiles> AttachedFiles;

// Shows text in a modal message dialog and returns the modal result of the button pressed.
// On any other thread than the main one (the extraction thread) the question is handed to the
// wizard through InstallStatus, which shows it; Abort when the user has quit meanwhile. Every
// question tells of a failure: its first line goes to the setup log with the system's error of
// the calling thread, and the answer after it.
int AskUser(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);

// Answers AskUser's questions in place of the user where no window may be shown (the unattended
// mode), on the thread that asks; while empty, the user is asked.
extern TAskUser AnswerInsteadOfUser;
