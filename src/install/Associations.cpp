/*
 * Maps the document-type choice between three forms: the saved letter string, a flag per type, and
 * the word processor's association arguments, all indexed through the one table below.
 */
#include "install/Associations.h"

namespace {

struct TDocumentType {
    char Letter;
    const char* Suffix;
};

constexpr TDocumentType kTypes[kDocumentTypeCount] = {
    {'A', "_rtf"}, {'B', "_cod"}, {'C', "_doc"}, {'D', "_docx"}};

} // namespace

TDocumentTypes ChosenDocumentTypes(const std::string& letters) {
    TDocumentTypes chosen{};
    for (int i = 0; i < kDocumentTypeCount; ++i)
        chosen[i] = letters.find(kTypes[i].Letter) != std::string::npos;
    return chosen;
}

std::string DocumentTypeLetters(const TDocumentTypes& chosen) {
    std::string letters;
    for (int i = 0; i < kDocumentTypeCount; ++i)
        if (chosen[i])
            letters += kTypes[i].Letter;
    return letters;
}

std::string AssociationArguments(const TDocumentTypes& chosen) {
    std::string arguments = "-assoc zelk";
    for (int i = 0; i < kDocumentTypeCount; ++i)
        if (chosen[i])
            arguments += kTypes[i].Suffix;
    return arguments;
}
