// The setup log: a line per step or failure, each with its time, the system's text of an error,
// and lines of two threads kept whole.
#include "utils/Scratch.h"

#include "utils/SetupLog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the 20-character time prefix one character at a time: digits where shape has 'd', the
// literal character elsewhere. At least one character must follow the prefix, so a 20-character
// line is rejected.
bool HasTime(const std::string& line) {
    // "YYYY-MM-DD HH:MM:SS "
    const std::string shape = "dddd-dd-dd dd:dd:dd ";
    if (line.size() <= shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(line[i]))
                            : line[i] != shape[i])
            return false;
    return true;
}

// The file's lines without their times; a line without a time or a CR LF is marked.
std::vector<std::string> Lines(const std::string& path) {
    std::string text = ReadTestFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on CR LF only, so a lone LF stays inside its line. substr(20) drops the time and its
    // trailing space.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        lines.push_back(HasTime(line) ? line.substr(20) : "(no time) " + line);
    }
    // Text after the last CR LF means the last line was written without its ending.
    if (start < text.size())
        lines.push_back("(no CR LF) " + text.substr(start));
    return lines;
}

TEST(SetupLog, WritesEachLineAtOnceWithItsTimeAndReplacesAnEarlierFile) {
    TScratchFolder scratch;
    const std::string path = scratch.Path() + "setup.log";
    // The earlier content is longer than the new log. If the file were appended to or not
    // truncated, it would show up as an extra or broken line.
    WriteTestFile(path, "an earlier run's log, longer than this one\r\n");
    TSetupLog log;
    log.Open(path);
    log.Step("Setup started");
    EXPECT_EQ(Lines(path), std::vector<std::string>{"Setup started"}) << "readable meanwhile";
    log.Failure("Cannot create file \"X\".", ERROR_ACCESS_DENIED);
    log.Failure("Not enough free space.");
    EXPECT_EQ(Lines(path), (std::vector<std::string>{
                               "Setup started",
                               "Error: Cannot create file \"X\". Windows error 5: " +
                                   SystemErrorText(ERROR_ACCESS_DENIED),
                               "Error: Not enough free space.",
                           }));
    EXPECT_FALSE(SystemErrorText(ERROR_ACCESS_DENIED).empty());
    // The system's text is used without a trailing newline, although system message texts usually
    // end with one.
    EXPECT_NE(SystemErrorText(ERROR_ACCESS_DENIED).back(), '\n');
}

TEST(SetupLog, WithoutAFileLinesGoNowhere) {
    TScratchFolder scratch;
    TSetupLog log;
    log.Step("nowhere");
    // Neither a line written before Open nor an Open into a missing folder may create that folder.
    log.Open(scratch.Path() + "Missing\\setup.log");
    log.Failure("nowhere either", ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(FolderExists(scratch.Path() + "Missing"));
}

struct TWriter {
    TSetupLog* Log;
    char Name;
};

// Each thread writes 500 lines of 40 copies of its letter and a counter. A torn or interleaved
// line therefore shows up as a wrong count or a wrong text.
DWORD WINAPI WriteLines(LPVOID data) {
    auto* writer = static_cast<TWriter*>(data);
    for (int i = 0; i < 500; ++i)
        writer->Log->Step(std::string(40, writer->Name) + " " + std::to_string(i));
    return 0;
}

TEST(SetupLog, LinesOfTwoThreadsStayWhole) {
    TScratchFolder scratch;
    const std::string path = scratch.Path() + "setup.log";
    {
        TSetupLog log;
        log.Open(path);
        TWriter a = {&log, 'a'}, b = {&log, 'b'};
        HANDLE threads[] = {CreateThread(nullptr, 0, WriteLines, &a, 0, nullptr),
                            CreateThread(nullptr, 0, WriteLines, &b, 0, nullptr)};
        // The log is destroyed at the closing brace, after both threads have ended and before the
        // file is read.
        WaitForMultipleObjects(2, threads, TRUE, INFINITE);
        CloseHandle(threads[0]);
        CloseHandle(threads[1]);
    }
    std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 1000u);
    for (char name : {'a', 'b'}) {
        // Each thread's lines whole and in its order.
        std::vector<std::string> own;
        // Lines are sorted out by their first letter. A line mixed from both threads fails either
        // the count or the text comparison.
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(own),
                     [&](const std::string& line) { return line[0] == name; });
        ASSERT_EQ(own.size(), 500u);
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(own[static_cast<size_t>(i)], std::string(40, name) + " " + std::to_string(i));
    }
}

} // namespace
