/*
 * Parses form text into a tree of TFormNode and reads its properties. A node is a class name, an
 * optional name, then braces around its members. Each member is either "Name = value" or a nested
 * node. A value is a quoted string, a # colour, a list of integers or a word, and // comments run
 * to the line end. TFormParser reads in one pass with a cursor and a line counter, backing up only
 * to tell a property from a child. Every error, in parsing or in the typed TFormProperty
 * accessors, throws EFormError with the line number.
 */
#include "framework/FormReader.h"

#include <cctype>

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw EFormError("Form resource, line " + std::to_string(line) + ": " + what);
}

bool IsWordChar(char c) {
    // The cast to unsigned char keeps isalnum defined for bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class TFormParser {
public:
    explicit TFormParser(std::string_view text) : FText(text) {}

    std::unique_ptr<TFormNode> ReadRoot() {
        auto root = ReadNode();
        // Only blanks and comments may follow the root's closing brace.
        SkipBlanks();
        if (FPos < FText.size())
            Fail(FLine, "text after the form's closing brace");
        return root;
    }

private:
    std::unique_ptr<TFormNode> ReadNode() {
        auto node = std::make_unique<TFormNode>();
        // The node's line is used in its error messages and is passed on to CreateControlOfClass.
        node->Line = FLine;
        node->ClassName = ReadWord("a class name");
        SkipBlanks();
        // The name is optional: "TForm {" is accepted.
        if (Peek() != '{')
            node->Name = ReadWord("a control name or '{'");
        Expect('{');
        for (;;) {
            SkipBlanks();
            if (Peek() == '}') {
                ++FPos;
                return node;
            }
            // Peek gives '\0' at the end, so the end of the text is tested only after the '}'
            // test.
            if (FPos >= FText.size())
                Fail(node->Line, "'" + node->ClassName + "' is not closed with '}'");
            ReadMember(*node);
        }
    }

    // A property "Name = value" or a child "Class [Name] {".
    void ReadMember(TFormNode& node) {
        // Read a word, then look for '=' on the same line, because SkipSpaces does not cross line
        // ends. "TButton OK {" finds 'O', so the cursor and the line are rewound and the member is
        // read as a child node.
        size_t start = FPos;
        int line = FLine;
        std::string word = ReadWord("a property or a class name");
        SkipSpaces();
        if (Peek() != '=') {
            FPos = start;
            FLine = line;
            node.Children.push_back(ReadNode());
            return;
        }
        ++FPos;
        SkipSpaces();
        node.Properties.push_back({word, ReadValue(), line});
    }

    TFormValue ReadValue() {
        // The first character chooses the kind: "-3 4" gives integers, "Right" a word, "#00FF00" a
        // colour.
        char c = Peek();
        if (c == '"')
            return {TFormValue::vkString, ReadString(), {}};
        if (c == '#')
            return {TFormValue::vkColor, {}, {ReadColor()}};
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
            return {TFormValue::vkIntegers, {}, ReadIntegers()};
        return {TFormValue::vkWord, ReadWord("a value"), {}};
    }

    std::string ReadString() {
        std::string s;
        for (++FPos;; ++FPos) {
            if (FPos >= FText.size() || FText[FPos] == '\n')
                Fail(FLine, "unterminated string");
            char c = FText[FPos];
            if (c == '"') {
                ++FPos;
                return s;
            }
            if (c == '\\') {
                // A backslash at the very end reads as '\0' and fails as an unknown escape.
                char e = ++FPos < FText.size() ? FText[FPos] : '\0';
                if (e != 'r' && e != '"' && e != '\\')
                    Fail(FLine, "unknown escape in string");
                c = e == 'r' ? '\r' : e;
            }
            s += c;
        }
    }

    int32_t ReadColor() {
        // The loop takes every hex digit, so both fewer and more than six fail.
        size_t start = ++FPos;
        while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
        if (FPos - start != 6)
            Fail(FLine, "a colour is # and six hexadecimal digits");
        int32_t colour = 0;
        for (char c : FText.substr(start, 6))
            colour = colour * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        return colour;
    }

    std::vector<int32_t> ReadIntegers() {
        std::vector<int32_t> values;
        // Numbers are separated by spaces or tabs on one line, so "400 300" gives two; the list
        // ends at the first other character.
        while (Peek() == '-' || std::isdigit(static_cast<unsigned char>(Peek()))) {
            bool negative = Peek() == '-';
            FPos += negative;
            if (!std::isdigit(static_cast<unsigned char>(Peek())))
                Fail(FLine, "a number was expected");
            int64_t v = 0;
            while (std::isdigit(static_cast<unsigned char>(Peek()))) {
                v = v * 10 + (FText[FPos++] - '0');
                // The magnitude is checked after each digit, so int64_t cannot overflow.
                // -2147483648 is rejected because its magnitude exceeds INT32_MAX.
                if (v > INT32_MAX)
                    Fail(FLine, "number out of range");
            }
            values.push_back(static_cast<int32_t>(negative ? -v : v));
            SkipSpaces();
        }
        return values;
    }

    std::string ReadWord(const char* what) {
        SkipBlanks();
        size_t start = FPos;
        while (FPos < FText.size() && IsWordChar(FText[FPos]))
            ++FPos;
        if (FPos == start)
            Fail(FLine, std::string(what) + " was expected");
        return std::string(FText.substr(start, FPos - start));
    }

    void Expect(char c) {
        SkipBlanks();
        if (Peek() != c)
            Fail(FLine, std::string("'") + c + "' was expected");
        ++FPos;
    }

    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    void SkipSpaces() {
        while (Peek() == ' ' || Peek() == '\t')
            ++FPos;
    }

    // Spaces, line ends and comments.
    void SkipBlanks() {
        for (;;) {
            SkipSpaces();
            // CR is skipped and LF counts the line, so CRLF and LF endings both count once.
            if (Peek() == '\r') {
                ++FPos;
            } else if (Peek() == '\n') {
                ++FPos;
                ++FLine;
            } else if (FText.substr(FPos, 2) == "//") {
                // Stops at the LF, leaving it for the next pass to count.
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            } else {
                return;
            }
        }
    }

    // A view of the caller's text. Every word and string is copied into std::string, so the tree
    // outlives the text.
    std::string_view FText;
    size_t FPos = 0;
    int FLine = 1;
};

[[noreturn]] void WrongKind(const TFormProperty& p, const char* expected) {
    Fail(p.Line, "property " + p.Name + " needs " + expected);
}

} // namespace

const std::string& TFormProperty::AsString() const {
    if (Value.Kind != TFormValue::vkString)
        WrongKind(*this, "a quoted string");
    return Value.Text;
}

const std::string& TFormProperty::AsWord() const {
    if (Value.Kind != TFormValue::vkWord)
        WrongKind(*this, "a word");
    return Value.Text;
}

bool TFormProperty::AsBoolean() const {
    // Only exactly "true" or "false", in lower case.
    if (Value.Kind != TFormValue::vkWord || (Value.Text != "true" && Value.Text != "false"))
        WrongKind(*this, "true or false");
    return Value.Text == "true";
}

int32_t TFormProperty::AsInteger() const {
    return AsIntegers(1)[0];
}

const std::vector<int32_t>& TFormProperty::AsIntegers(size_t count) const {
    // The count must match exactly: ClientSize "400" fails where two numbers are asked for.
    if (Value.Kind != TFormValue::vkIntegers || Value.Integers.size() != count)
        WrongKind(*this, count == 1 ? "a number" : (std::to_string(count) + " numbers").c_str());
    return Value.Integers;
}

uint32_t TFormProperty::AsColor() const {
    if (Value.Kind != TFormValue::vkColor)
        WrongKind(*this, "a colour #RRGGBB");
    // ReadValue stores a colour as the only element of Integers.
    return static_cast<uint32_t>(Value.Integers[0]);
}

// Returns the word's position in the allowed list, e.g. Alignment = Right in {"Left", "Right"}
// gives 1. An unknown word throws, since Fail never returns.
size_t WordIn(const TFormProperty& p, std::initializer_list<std::string_view> allowed) {
    const std::string& word = p.AsWord();
    size_t i = 0;
    for (std::string_view a : allowed) {
        if (word == a)
            return i;
        ++i;
    }
    Fail(p.Line, "unknown setting " + word + " of " + p.Name);
}

std::unique_ptr<TFormNode> ReadForm(std::string_view text) {
    // The whole text must be exactly one root node.
    return TFormParser(text).ReadRoot();
}
