/*
 * Small text helpers; each one returns or leaves an empty text unchanged instead of failing.
 */
#include "utils/Texts.h"

char LastChar(const std::string& text) {
    return text.empty() ? '\0' : text.back();
}

void DeleteFirstChar(std::string& text) {
    if (!text.empty())
        text.erase(0, 1);
}

void DeleteLastChar(std::string& text) {
    if (!text.empty())
        text.pop_back();
}

std::string ZeroPadded(unsigned value, size_t width) {
    std::string digits = std::to_string(value);
    // Pads only when the digits are fewer than width: 7 at width 2 gives "07", and 123 at width 2
    // stays "123".
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

std::string EscapeCaption(const std::string& text) {
    if (text == "-")
        return "- ";
    std::string caption;
    for (char c : text) {
        caption += c;
        // Each "&" is copied and then doubled, so "A&B" becomes "A&&B".
        if (c == '&')
            caption += '&';
    }
    return caption;
}
