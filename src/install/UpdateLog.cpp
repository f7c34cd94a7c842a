#include "install/UpdateLog.h"

#include "utils/Dates.h"

#include <algorithm>

namespace {

bool IsStampLine(const std::string& line) {
    return !line.empty() && line[0] == '*';
}

} // namespace

std::string UpdateStampLine(double stamp) {
    const char digits[] = "0123456789ABCDEF";
    std::string line = "*";
    for (char c : OleDateBytes(stamp)) {
        auto byte = static_cast<unsigned char>(c);
        line += digits[byte >> 4];
        line += digits[byte & 15];
    }
    return line;
}

std::vector<std::string> MergeUpdateLog(std::vector<std::string> log,
                                        std::vector<std::string> placed, double stamp,
                                        TLineCompare compare) {
    if (placed.empty())
        return log;
    auto less = [compare](const std::string& a, const std::string& b) { return compare(a, b) < 0; };
    std::stable_sort(placed.begin(), placed.end(), less);
    std::erase_if(log, [&](const std::string& line) {
        return line.empty() || std::binary_search(placed.begin(), placed.end(), line, less);
    });
    // Blocks emptied by the new one leave runs of stamp lines: each run keeps its first, the
    // oldest, and the files after the run join that block. A stamp left last has no files.
    log.erase(std::unique(log.begin(), log.end(),
                          [](const std::string& a, const std::string& b) {
                              return IsStampLine(a) && IsStampLine(b);
                          }),
              log.end());
    if (!log.empty() && IsStampLine(log.back()))
        log.pop_back();
    log.push_back(UpdateStampLine(stamp));
    log.insert(log.end(), placed.begin(), placed.end());
    return log;
}
