/*
 * Checks that a saved choice turns into per-type flags by the upper-case letters A to D found
 * anywhere in it. The flags turn back into those letters in order, and into the -assoc argument
 * with one suffix per chosen type: A rtf, B cod, C doc, D docx.
 */
#include "install/Associations.h"

#include <gtest/gtest.h>

namespace {

using TChoice = std::array<bool, kDocumentTypeCount>;

TEST(Associations, ASavedChoiceNamesTypesByUpperCaseLettersAnywhere) {
    const struct {
        const char* Saved;
        TChoice Chosen;
        const char* SavedBack;
        const char* Arguments;
    } cases[] = {
        {"B", {false, true, false, false}, "B", "-assoc zelk_cod"},
        {"DA", {true, false, false, true}, "AD", "-assoc zelk_rtf_docx"},
        {"ABCD", {true, true, true, true}, "ABCD", "-assoc zelk_rtf_cod_doc_docx"},
        {"abcd", {false, false, false, false}, "", "-assoc zelk"},
        {"", {false, false, false, false}, "", "-assoc zelk"},
        {"x C-?C", {false, false, true, false}, "C", "-assoc zelk_doc"},
    };
    // Lower-case letters, other characters and repeats count for nothing, so "x C-?C" chooses only
    // C.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Saved);
        TChoice chosen = ChosenDocumentTypes(c.Saved);
        EXPECT_EQ(chosen, c.Chosen);
        EXPECT_EQ(DocumentTypeLetters(chosen), c.SavedBack);
        EXPECT_EQ(AssociationArguments(chosen), c.Arguments);
    }
}

} // namespace
