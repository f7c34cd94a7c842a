// The size of a folder tree for the uninstall entry.
#include "Scratch.h"

#include <gtest/gtest.h>

namespace {

// A file of size bytes that takes no room: its end is set, nothing is written.
void WriteSparseFile(const std::string& path, int64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Moving the pointer to size and setting the end there grows the file without writing any
    // byte. Because CREATE_ALWAYS is used, an existing file is truncated first.
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
}

} // namespace

TEST(FolderSize, RoundsEachFileToClustersThenToKilobytes) {
    TScratchFolder scratch;
    const std::string tree = scratch.Path() + "Tree\\";
    ForceFolder(tree + "Sub\\Deeper\\");
    ForceFolder(tree + "Empty\\");
    WriteTestFile(tree + "empty", "");
    WriteTestFile(tree + "one", "x");
    WriteTestFile(tree + "cluster", std::string(4096, 'x'));
    WriteTestFile(tree + "more", std::string(4097, 'x'));
    WriteTestFile(tree + "Sub\\Deeper\\five", std::string(5000, 'x'));
    WriteTestFile(tree + "hidden", std::string(600, 'x'));
    // The hidden and system attributes do not keep the file out of the count: its 600 bytes are
    // the last term of each case below.
    SetFileAttributesA((tree + "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // The terms follow the files in the order written above: empty, one, cluster, more, five,
    // hidden. Each file is rounded up to whole clusters and then down to whole kilobytes. At 512
    // bytes a cluster, the 1-byte file takes 512 bytes, which is 0 KB; 4097 bytes take nine
    // clusters, 4608 bytes, which is 4 KB. Empty folders add nothing.
    struct Case {
        int32_t cluster;
        int32_t kb;
    } cases[] = {
        {4096, 0 + 4 + 4 + 8 + 8 + 4},
        {512, 0 + 0 + 4 + 4 + 5 + 1},
        {65536, 0 + 64 + 64 + 64 + 64 + 64},
        // No cluster size: bytes, each file on its own.
        {0, 0 + 0 + 4 + 4 + 4 + 0},
        {-512, 0 + 0 + 4 + 4 + 4 + 0},
    };
    // Each case is asked both with and without the trailing backslash, and both forms must give
    // the same size.
    for (const Case& c : cases) {
        EXPECT_EQ(GetFolderSizeKB(tree, c.cluster), c.kb) << c.cluster;
        EXPECT_EQ(GetFolderSizeKB(tree.substr(0, tree.size() - 1), c.cluster), c.kb) << c.cluster;
    }
    SetFileAttributesA((tree + "hidden").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FolderSize, NeedsAnAbsoluteFolder) {
    TScratchFolder scratch;
    ForceFolder(scratch.Path() + "Corvella\\");
    WriteTestFile(scratch.Path() + "Corvella\\cwp.exe", std::string(8192, 'x'));
    PushCurrentDir();
    SetCurrentDirectoryA(scratch.Path().c_str());
    // Each of these names would reach the 8 KB file through the current directory, and "\\" would
    // take in the whole drive, yet each gives 0. Only the absolute form below measures it.
    for (const char* folder : {"", "Corvella", ".\\Corvella", "\\"})
        EXPECT_EQ(GetFolderSizeKB(folder, 4096), 0) << folder;
    PopCurrentDir();
    EXPECT_EQ(GetFolderSizeKB(scratch.Path() + "Corvella", 4096), 8);
    // A missing folder also gives 0, with no separate error value.
    EXPECT_EQ(GetFolderSizeKB(scratch.Path() + "Missing", 4096), 0);
}

TEST(FolderSize, CountsFilesPast4GiBWholeAndStaysWithinRange) {
    TScratchFolder scratch;
    // One byte past 5 GiB: 5 << 20 KB plus one more 4 KB cluster, so the part above 32 bits is
    // counted.
    WriteSparseFile(scratch.Path() + "big", (int64_t{5} << 30) + 1);
    EXPECT_EQ(GetFolderSizeKB(scratch.Path(), 4096), (5 << 20) + 4);
    // 3 << 40 bytes is 3 << 30 KB, which is beyond INT32_MAX, so the total is clamped to
    // INT32_MAX.
    WriteSparseFile(scratch.Path() + "huge", int64_t{3} << 40);
    EXPECT_EQ(GetFolderSizeKB(scratch.Path(), 4096), INT32_MAX);
}

TEST(FolderSize, FollowsNoLinkInsideTheTree) {
    TScratchFolder scratch;
    const std::string tree = scratch.Path() + "Tree\\", outside = scratch.Path() + "Outside\\";
    ForceFolder(tree);
    ForceFolder(outside);
    WriteTestFile(tree + "own", std::string(4096, 'x'));
    WriteTestFile(outside + "other", std::string(40960, 'x'));
    // Linked is a link inside the tree to Outside. Its 40 KB file must not be counted, leaving the
    // tree's own 4 KB.
    ASSERT_TRUE(MakeUnixLink(tree + "Linked", outside));
    ASSERT_NE(GetFileAttributesA((tree + "Linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(GetFolderSizeKB(tree, 4096), 4);
    // The folder asked about is measured where it lies.
    EXPECT_EQ(GetFolderSizeKB(tree + "Linked", 4096), 40);
    RemoveUnixEntry(tree + "Linked");
}
