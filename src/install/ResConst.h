// Fixed texts of the wizard and the table of components.
#pragma once

#include "payload/AttachFiles.h"

#include <array>

// The title of each page; entry 8 stands for Finish and is never shown.
extern const std::array<const char*, 9> PageTitles;

// The components, by number: the name each row of the component page shows, and the payload
// entries that make up its size, separated by carriage returns. A name ending with a backslash
// stands for every entry under that folder. Component 0 is the program itself.
extern const std::array<const char*, kComponentCount> ComponentNames;
extern const std::array<const char*, kComponentCount> ComponentFiles;

extern const char* const ProductName;
// The folder proposed for the product inside the folder the user picks.
extern const char* const ProductFolder;
// Names the edition of the product after its version; empty for the standard edition.
extern const char* const EditionSuffix;
