#include "install/PlanRequests.h"

#include <array>

const char kOldClipFolder[] = "Clip Library\\Images\\Checkmarks";

namespace {

// The version that made the clip library a component of its own, and the one whose clip
// library no longer has the old files.
constexpr int32_t kOptionalClipLibraryVersion = 20004000;
constexpr int32_t kNewClipLibraryVersion = 30000000;

constexpr int kClipLibrary = 4;

// Every request in plan order. The spellchecker's, the templates and the clip library are
// shared data that the install log does not list. The payload has no British cache: the
// American one serves for both. The user's own dictionary is never replaced.
const std::array<TPlanRequest, 14> kRequests = {{
    {0, "cwp.exe", pfDestination, imIfChanged, true},
    {0, "License.txt", pfDestination, imIfChanged, true},
    {1, "English (American).asc", pfSpellcheck, imIfMissing, false},
    {1, "English (American).cache", pfSpellcheck, imIfMissing, false},
    {1, "English (British).asc", pfSpellcheck, imIfMissing, false},
    {1, "English (American).cache", pfSpellcheck, imIfMissing, false, "English (British).cache"},
    {1, "english.zlx", pfSpellcheck, imIfChanged, false},
    {1, "us.zlx", pfSpellcheck, imIfChanged, false},
    {1, "uk.zlx", pfSpellcheck, imIfChanged, false},
    {1, "userdicen.tlx", pfSpellcheck, imIfMissing, false, nullptr, true},
    {2, "Hyphenation.dat", pfDestination, imIfChanged, true},
    {3, "Templates\\", pfPublic, imIfMissing, false},
    {kClipLibrary, "Clip Library\\", pfPublic, imIfMissing, false},
    {5, "Basic.asn", pfPublic, imIfChanged, true},
}};

bool PlansClipLibrary(TComponentSet components, int32_t lastRunVer) {
    return components & ComponentBit(kClipLibrary) || lastRunVer < kOptionalClipLibraryVersion;
}

} // namespace

std::vector<TPlanRequest> PlanRequests(TComponentSet components, int32_t lastRunVer) {
    std::vector<TPlanRequest> requests;
    for (const TPlanRequest& request : kRequests) {
        bool chosen =
            request.Component == 0 || (request.Component == kClipLibrary
                                           ? PlansClipLibrary(components, lastRunVer)
                                           : (components & ComponentBit(request.Component)) != 0);
        if (chosen)
            requests.push_back(request);
    }
    return requests;
}

bool RemovesOldClipFiles(TComponentSet components, int32_t lastRunVer) {
    return PlansClipLibrary(components, lastRunVer) && lastRunVer < kNewClipLibraryVersion;
}

std::vector<std::string> OldClipFiles() {
    const std::string bullets = "Clip Library\\Images\\Bullets\\";
    std::vector<std::string> files;
    for (int n = 1; n <= 32; ++n)
        files.push_back(bullets + "Bullet " + std::to_string(n) + ".gif");
    files.push_back(bullets + "Target.gif");
    return files;
}
