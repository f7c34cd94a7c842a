#include "framework/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What the standard library finds wrong in the program's use of it reaches the last-resort
// handler as a class it names: a length beyond memory as EOutOfMemory, anything else as a plain
// Exception.
TEST(LibraryFaults, EndAsExceptionsTheLastResortHandlerNames) {
    std::string text = "abc";
    std::vector<int> numbers(2);
    const char* volatile none = nullptr;
    struct Case {
        const char* What;
        std::function<void()> Fault;
        const char* ClassName;
    };
    const Case cases[] = {
        {"substr past the end", [&] { (void)text.substr(4); }, "Exception"},
        {"at past the end", [&] { (void)numbers.at(2); }, "Exception"},
        {"a string from a null pointer", [&] { std::string s(none); }, "Exception"},
        {"a string longer than memory", [&] { text.reserve(text.max_size() + 1); }, "EOutOfMemory"},
        {"a vector longer than memory", [&] { numbers.reserve(numbers.max_size() + 1); },
         "EOutOfMemory"},
    };
    for (const Case& c : cases) {
        try {
            c.Fault();
            ADD_FAILURE() << c.What << ": nothing thrown";
        } catch (const std::exception& e) {
            EXPECT_STREQ(ExceptionClassName(e), c.ClassName) << c.What;
            EXPECT_STRNE(e.what(), "") << c.What;
        }
    }
}
