/*
 * Holds the wizard's page titles, the component table and the product's fixed names;
 * ComponentNames and ComponentFiles run in parallel, entry n describing component n in both.
 */
#include "install/ResConst.h"

const std::array<const char*, 9> PageTitles = {
    "Welcome to the Corvella Word Processor Setup",
    "License Agreement",
    "Choose Destination Folder",
    "Select Components",
    "Ready to Install",
    "Installing",
    "Associate With Document Types",
    "Installation Complete",
    "",
};

const std::array<const char*, kComponentCount> ComponentNames = {
    "Corvella Word Processor", "English spellchecker", "Hyphenation module",
    "Document templates",      "Clip library",         "Basic sound scheme",
};

// The British spellchecker cache is not listed because the payload holds none; the plan writes a
// copy of the American cache under that name.
const std::array<const char*, kComponentCount> ComponentFiles = {
    "cwp.exe\rLicense.txt",
    "English (American).asc\rEnglish (British).asc\renglish.zlx\rus.zlx\ruk.zlx\ruserdicen.tlx\r"
    "English (American).cache",
    "Hyphenation.dat",
    "Templates\\",
    "Clip Library\\",
    "Basic.asn",
};

const char* const ProductName = "Corvella Word Processor";
const char* const ProductFolder = "Corvella";
const char* const EditionSuffix = "";
