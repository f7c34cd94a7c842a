#include "payload/AttachFiles.h"

#include "framework/ResourceStream.h"
#include "payload/InstallStatus.h"
#include "utils/Dates.h"
#include "utils/Handles.h"
#include "utils/InstUtils.h"
#include "utils/SetupLog.h"

#include <shlobj.h>

std::unique_ptr<TAttachedFiles> AttachedFiles;
TAskUser AnswerInsteadOfUser;

namespace {

// The pieces in which files are inflated and written.
constexpr int32_t kPieceSize = 1 << 20;

// Static initialisation runs on the thread that starts the process, before anything can ask.
const DWORD MainThreadId = GetCurrentThreadId();

// Five lines joined by single carriage returns.
std::string CannotCreateMessage(const std::string& target) {
    return "Cannot create file \"" + target +
           "\".\r"
           "Another application might already be using this file.\r"
           "\r"
           "Please make sure that the setup of Corvella Word Processor is not blocked by your "
           "security software (firewall/antivirus) in any way.\r"
           "You might want to temporarily disable your security software and try again.";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return TextsEqual(text.substr(0, prefix.size()), prefix);
}

bool IsPrefix(const std::string& name) {
    return !name.empty() && name.back() == '\\';
}

// The date at DOS resolution, taken as local time; a date without a DOS form is not set.
void SetLastWriteTime(HANDLE file, double date) {
    uint16_t dosDate, dosTime;
    FILETIME local, utc;
    if (OleDateToDosDateTime(date, dosDate, dosTime) &&
        DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file, nullptr, nullptr, &utc);
}

// The payload's size, once it is known to be within the limit.
int64_t Checked(std::string_view payload) {
    CheckPayloadSize(int64_t(payload.size()));
    return int64_t(payload.size());
}

// The name of the button that gave a modal result, for the setup log.
const char* AnswerName(int result) {
    switch (result) {
    case mrOk:
        return "OK";
    case mrAbort:
        return "Abort";
    case mrRetry:
        return "Retry";
    case mrIgnore:
        return "Ignore";
    default:
        return "with no choice";
    }
}

// Lines ending with CR, LF or both.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

} // namespace

TAttachedFiles::TAttachedFiles(const TPrepareProgress& progress)
    : TAttachedFiles(ProgramResource("FILES", "FILES"), progress, TArchiveIndexer()) {}

TAttachedFiles::TAttachedFiles(const void* payload, int64_t size, const TPrepareProgress& progress)
    : TAttachedFiles(std::string_view(static_cast<const char*>(payload), size_t(size)), progress,
                     TArchiveIndexer()) {}

// The indexer reads the archive as the one pass over the payload inflates it.
TAttachedFiles::TAttachedFiles(std::string_view payload, const TPrepareProgress& progress,
                               TArchiveIndexer&& indexer)
    : FPayload(
          payload.data(), Checked(payload),
          [&](const uint8_t* bytes, size_t count) { indexer.Add(bytes, count); },
          [&](int64_t done) {
              if (progress)
                  progress(done, int64_t(payload.size()));
          }),
      FEntries(indexer.Finish()) {}

TAttachedFiles::~TAttachedFiles() {
    PublicFiles.Clear();
    for (auto& plan : FPlans)
        plan.clear();
    FEntries.clear();
    DeleteTempLeftovers();
}

bool TAttachedFiles::WriteEntry(const TAttachedFile& entry, const std::string& target,
                                const TWriteProgress& progress) {
    // A target without an absolute folder (a data folder that could not be found) would land
    // in the current directory: it is a failed write.
    std::string folder = target.substr(0, target.rfind('\\') + 1);
    if (!IsCanonicalAbsolutePath(folder))
        return false;
    ForceFolder(folder);
    // Made as a new file, and only replaced when that fails (a file is there): Wine truncates a
    // file opened to be replaced even when it is new, and Linux's ext4 then writes the whole file
    // out when it is closed, which takes about as long again as writing it.
    TFileHandle file;
    for (DWORD disposition : {CREATE_NEW, CREATE_ALWAYS}) {
        file.Reset(CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Valid())
            break;
    }
    if (!file.Valid())
        return false;
    // Inflated and written a piece at a time, so that memory does not grow with the file.
    const int32_t pieceSize = std::min(entry.Size, kPieceSize);
    const std::unique_ptr<uint8_t[]> piece(new uint8_t[size_t(pieceSize)]);
    for (int32_t done = 0; done < entry.Size;) {
        const int32_t count = std::min(entry.Size - done, pieceSize);
        FPayload.Read(int64_t{entry.Offset} + done, piece.get(), size_t(count));
        DWORD written = 0;
        // A short write (a full disk) is a failed write.
        if (!WriteFile(file.Get(), piece.get(), DWORD(count), &written, nullptr) ||
            written != DWORD(count))
            return false;
        done += count;
        if (progress)
            progress(done);
    }
    // Set through the handle that wrote, which spares a second opening of the file: a time set
    // explicitly is not changed when the handle closes.
    SetLastWriteTime(file.Get(), entry.Date);
    file.Reset();
    LogLine("File Copy: " + target);
    return true;
}

bool TAttachedFiles::ExtractFile(const TAttachedFile* entry, const std::string& name,
                                 const std::string& target, const TWriteProgress& progress) {
    for (auto it = FEntries.rbegin(); !entry && it != FEntries.rend(); ++it)
        if (TextsEqual(it->Name, name))
            entry = &*it;
    for (;;) {
        bool written = false;
        try {
            written = entry && WriteEntry(*entry, target, progress);
        } catch (const std::exception&) {
            // Whatever fails while the file is made or logged leaves it not written.
        }
        if (written)
            return true;
        int answer =
            AskUser(CannotCreateMessage(target), mtError, Buttons({mbAbort, mbRetry, mbIgnore}));
        if (answer == mrAbort)
            return false;
        if (answer == mrIgnore)
            return true;
    }
}

int64_t TAttachedFiles::ComponentSize(const std::string& fileList,
                                      const std::string& destDir) const {
    int64_t total = 0;
    // One look at the volume, not one per file.
    int32_t clusterSize = ClusterSize(destDir);
    auto lines = SplitLines(fileList);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        bool prefix = IsPrefix(*line);
        for (auto entry = FEntries.rbegin(); entry != FEntries.rend(); ++entry) {
            if (prefix ? StartsWith(entry->Name, *line) : TextsEqual(entry->Name, *line)) {
                total += RoundToClusters(entry->Size, clusterSize);
                if (!prefix)
                    break;
            }
        }
    }
    return total;
}

bool TAttachedFiles::PlanFiles(const std::string& nameOrPrefix, const std::string& folder,
                               int component, TInstallMode mode, TOverwrite overwrite,
                               TPlanTarget target) {
    const TInstallMode applied = overwrite == owAlways ? imAlways : mode;
    // Looked up once for the request, not for each of its entries: the lookup is slow.
    const std::string publicFolder =
        JoinPath(SpecialFolder(CSIDL_COMMON_APPDATA), "Corvella\\Public\\");
    auto targetOf = [&](const TAttachedFile& entry) {
        return target == ptFullPath ? folder : JoinPath(folder, entry.Name);
    };
    if (!IsPrefix(nameOrPrefix)) {
        for (const TAttachedFile& entry : FEntries)
            if (TextsEqual(entry.Name, nameOrPrefix))
                return PlanEntry(entry, targetOf(entry), component, applied, mode, publicFolder);
        return false;
    }
    bool planned = false;
    for (const TAttachedFile& entry : FEntries)
        if (StartsWith(entry.Name, nameOrPrefix))
            planned = PlanEntry(entry, targetOf(entry), component, applied, mode, publicFolder) ||
                      planned;
    return planned;
}

bool TAttachedFiles::PlanEntry(const TAttachedFile& entry, const std::string& target, int component,
                               TInstallMode mode, TInstallMode requested,
                               const std::string& publicFolder) {
    if (mode != imAlways && FileExists(target)) {
        if (mode == imIfMissing)
            return false;
        if (mode == imIfChanged && FileWriteStamp(target) == entry.Date)
            return false;
    }
    FPlans.at(size_t(component)).push_back({&entry, target, LogSuppressCount == 0});
    if (StartsWith(target, publicFolder))
        PublicFiles.Add(requested == imIfMissing ? target + "\t!" : target);
    return true;
}

int64_t TAttachedFiles::TotalPlannedSize() const {
    int64_t total = 0;
    for (const auto& plan : FPlans)
        for (const TFileToInstall& file : plan)
            total += file.Entry->Size;
    return total;
}

int AskUser(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    // First, before anything can change it.
    DWORD error = GetLastError();
    SetupLog.Failure(text.substr(0, text.find('\r')), error);
    int answer = AnswerInsteadOfUser                    ? AnswerInsteadOfUser(text, type, buttons)
                 : GetCurrentThreadId() == MainThreadId ? MessageDlg(text, type, buttons)
                                                        : InstallStatus.Ask(text, type, buttons);
    SetupLog.Step(std::string("Answered ") + AnswerName(answer));
    return answer;
}
