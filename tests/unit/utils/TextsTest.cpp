/*
 * Tests the small text helpers: EscapeCaption doubles each ampersand and gives a lone dash a
 * trailing space, the first- and last-character helpers leave an empty string empty and LastChar
 * gives '\0' for it, and ZeroPadded fills a width without cutting wider numbers.
 */
#include "utils/Texts.h"

#include <gtest/gtest.h>

TEST(Texts, EscapeCaptionShowsTheTextLiterally) {
    struct Case {
        const char* text;
        const char* caption;
    } cases[] = {
        {"-", "- "}, {"Headers & Footers", "Headers && Footers"}, {"&&x&", "&&&&x&&"}, {"--", "--"},
        {"", ""},
    };
    // Streaming the input text after a failure names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(EscapeCaption(c.text), c.caption) << c.text;
}

TEST(Texts, FirstAndLastCharactersComeOffAndEmptyTextsStayEmpty) {
    std::string text = " C:\\Data ";
    EXPECT_EQ(LastChar(text), ' ');
    DeleteFirstChar(text);
    DeleteLastChar(text);
    EXPECT_EQ(text, "C:\\Data");
    EXPECT_EQ(LastChar(text), 'a');

    std::string empty;
    DeleteFirstChar(empty);
    DeleteLastChar(empty);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(LastChar(empty), '\0');
}

TEST(Texts, ZeroPaddedFillsTheWidthAndKeepsLongerNumbersWhole) {
    EXPECT_EQ(ZeroPadded(7, 2), "07");
    EXPECT_EQ(ZeroPadded(0, 4), "0000");
    EXPECT_EQ(ZeroPadded(2024, 4), "2024");
    EXPECT_EQ(ZeroPadded(12345, 4), "12345");
    // A width of 0 asks for no padding, so only the number's own digits come out.
    EXPECT_EQ(ZeroPadded(5, 0), "5");
}
