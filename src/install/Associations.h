// The document types the word processor is asked to register: one letter each in the saved
// choice ("A" RTF, "B" COD, "C" DOC, "D" DOCX), one suffix each on its command line.
#pragma once

#include <array>
#include <string>

constexpr int kDocumentTypeCount = 4;

// A flag per type, in the order A, B, C, D.
using TDocumentTypes = std::array<bool, kDocumentTypeCount>;

// Which types a saved choice names: a type is chosen when its upper-case letter occurs anywhere
// in it; other characters are ignored.
TDocumentTypes ChosenDocumentTypes(const std::string& letters);

// The saved choice of the chosen types: their letters in the order A, B, C, D.
std::string DocumentTypeLetters(const TDocumentTypes& chosen);

// The arguments that ask the word processor to register the chosen types: "-assoc zelk" and
// the suffix of each chosen type ("_rtf", "_cod", "_doc", "_docx") in the same order.
std::string AssociationArguments(const TDocumentTypes& chosen);
