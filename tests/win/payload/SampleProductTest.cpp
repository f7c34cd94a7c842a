// The payload the build embeds, read from this executable's own "FILES" resource as setup.exe
// reads its own: the sample product, laid out as the component lists and the installation
// plan expect it.
#include "utils/Scratch.h"

#include "payload/AttachFiles.h"
#include "utils/Dates.h"

#include <gtest/gtest.h>

namespace {

// Collects the names of count consecutive entries starting at index first. at() throws
// std::out_of_range when the range runs past the end, so a payload shorter than the test expects
// fails the test instead of reading beyond the vector.
std::vector<std::string> NamesFrom(const TAttachedFiles& reader, size_t first, size_t count) {
    std::vector<std::string> names;
    for (size_t i = first; i < first + count; ++i)
        names.push_back(reader.Entries().at(i).Name);
    return names;
}

// Counts entries whose name begins with prefix, anywhere in the archive. compare(0, prefix.size(),
// prefix) is zero only when the leading characters match exactly, case included, and the bool adds
// as 0 or 1.
size_t CountBelow(const TAttachedFiles& reader, const std::string& prefix) {
    size_t count = 0;
    for (const TAttachedFile& entry : reader.Entries())
        count += entry.Name.compare(0, prefix.size(), prefix) == 0;
    return count;
}

} // namespace

TEST(SamplePayload, HoldsTheProductInArchiveOrder) {
    TAttachedFiles reader;
    // The blocks checked below add up to this total: 9 loose files, 19 templates from index 9, 242
    // clip-library entries from index 28, and 2 more from index 270, so 9 + 19 + 242 + 2 = 272.
    // Each block is pinned by its count and by the prefix of its last name.
    ASSERT_EQ(reader.Entries().size(), 272u);
    EXPECT_EQ(
        NamesFrom(reader, 0, 9),
        std::vector<std::string>({"cwp.exe", "License.txt", "English (American).asc",
                                  "English (British).asc", "us.zlx", "uk.zlx", "userdicen.tlx",
                                  "English (American).cache", "english.zlx"}));
    EXPECT_EQ(CountBelow(reader, "Templates\\"), 19u);
    EXPECT_EQ(NamesFrom(reader, 9, 19).back().rfind("Templates\\", 0), 0u);
    EXPECT_EQ(CountBelow(reader, "Clip Library\\"), 242u);
    EXPECT_EQ(NamesFrom(reader, 28, 242).back().rfind("Clip Library\\", 0), 0u);
    EXPECT_EQ(NamesFrom(reader, 270, 2),
              std::vector<std::string>({"Basic.asn", "Hyphenation.dat"}));
    // Index 6 is userdicen.tlx in the list above, stored with no bytes.
    EXPECT_EQ(reader.Entries()[6].Size, 0);
}

TEST(SamplePayload, ExtractsTheLicenceWithItsDate) {
    TScratchFolder scratch;
    // The temp folder is pointed at the scratch folder, so the name NewTempFileName gives lies
    // inside it.
    TTempFolderOverride temp(scratch.Path());
    TAttachedFiles reader;
    std::string licence = NewTempFileName();
    ASSERT_TRUE(reader.ExtractFile(nullptr, "License.txt", licence));
    EXPECT_EQ(FileSizeOf(licence), 2228);
    // The extracted file takes the entry's stored date as its write time; it is the same date that
    // kLicenseDate holds for the test payloads.
    EXPECT_EQ(FileWriteStamp(licence), EncodeOleDate({2012, 2, 26, 12, 59, 2}));
}

TEST(SamplePayload, HasEveryFileTheComponentsAndThePlanAskFor) {
    TScratchFolder scratch;
    TAttachedFiles reader;
    // The component lists, each name and prefix of them.
    const char* listed[] = {"cwp.exe",
                            "License.txt",
                            "English (American).asc",
                            "English (British).asc",
                            "english.zlx",
                            "us.zlx",
                            "uk.zlx",
                            "English (American).cache",
                            "Hyphenation.dat",
                            "Templates\\",
                            "Clip Library\\",
                            "Basic.asn"};
    // ComponentSize must be positive for each name or prefix, so an entry renamed or dropped from
    // the payload fails here with its name.
    for (const char* name : listed)
        EXPECT_GT(reader.ComponentSize(name, scratch.Path()), 0) << name;
    // Every request of the installation plan finds its entries.
    for (const char* name : listed)
        EXPECT_TRUE(reader.PlanFiles(name, scratch.Path(), 0, imAlways, owByMode, ptIntoFolder))
            << name;
    // The user dictionary is planned on its own, into list 1 with imIfMissing, apart from the
    // list-0 requests above.
    EXPECT_TRUE(
        reader.PlanFiles("userdicen.tlx", scratch.Path(), 1, imIfMissing, owByMode, ptIntoFolder));
    // 10 single names plus 19 templates plus 242 clip entries make the 271 entries of list 0.
    EXPECT_EQ(reader.Plan(0).size(), 271u); // every entry but the empty user dictionary
}
