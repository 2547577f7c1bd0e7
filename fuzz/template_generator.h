// The template generator of the checker's fuzz targets: one text of literal
// words, value and setting tokens and deliberate faults, driven by the input,
// with what it holds (its literal words in order, its misspelt names) for
// the targets to compare with what the plug-in made of it.
#pragma once

#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "macros/table.h"

namespace kivfuzz {

// A caret between these two halves that the plug-in drops leaves "<77>".
inline constexpr const char* kCaretMarkers = "<7^7>";
inline constexpr const char* kDroppedCaret = "<77>";

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Value names and number settings: tokens that write their value or nothing
// and leave the record written.
inline std::vector<const MacroRow*> TextTokens(std::span<const MacroRow> table) {
    std::vector<const MacroRow*> rows;
    for (const MacroRow& row : table) {
        if (row.family == MacroFamily::kValue ||
            (row.family == MacroFamily::kSetting && row.byteSetting != nullptr))
            rows.push_back(&row);
    }
    return rows;
}

struct Template {
    std::string text;                   // the first record's text
    std::vector<std::string> literals;  // its literal words, in order
    std::vector<std::string> misspelt;  // names that are no macro
    bool defineBar = false;
};

inline std::string Token(const MacroRow& row, Input& in) {
    std::string name = row.name;
    if (name.back() == '=') {
        if (name.rfind("GRAPH.FILE.", 0) == 0)
            return "^" + name + (in.Next() % 4 ? "GRAPH.DAT^" : "NOPE.DAT^");
        return "^" + name + std::to_string(in.Next()) + "^";
    }
    if (name.back() == '(') return "^" + name + std::to_string(in.Next() % 5) + ")^";
    return "^" + name + "^";
}

inline Template Generate(Input& in, std::span<const MacroRow> table) {
    const std::vector<const MacroRow*> tokens = TextTokens(table);
    static const char* const kWords[] = {"Hi", "calls", ", ", " ", "x1", "(now)", "-"};
    Template t;
    const int blocks = in.Next() % 14;
    // Short of the 240 characters a record holds, so that nothing generated is cut.
    for (int b = 0; b < blocks && in.More() && t.text.size() < 170; ++b) {
        const uint8_t kind = in.Next() % 9;
        switch (kind) {
            case 0:
            case 1: {
                const std::string word = kWords[in.Next() % std::size(kWords)];
                t.text += word;
                t.literals.push_back(word);
                break;
            }
            case 2:
                t.text += Token(*tokens[in.Next() % tokens.size()], in);
                break;
            case 3: {  // a name with one letter changed, or cut short
                std::string name = tokens[in.Next() % tokens.size()]->name;
                if (name.back() == '=') name.pop_back();
                const size_t at = in.Next() % name.size();
                if (in.Next() % 2) {
                    name[at] = 'Q';
                } else if (name.size() > 2) {
                    name.erase(at, 1);
                }
                t.text += "^" + name + "^";
                t.misspelt.push_back(name);
                break;
            }
            case 4: {  // a name in small letters
                std::string name = tokens[in.Next() % tokens.size()]->name;
                if (name.back() == '=') break;
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                t.text += "^" + name + "^";
                t.misspelt.push_back(name);
                break;
            }
            case 5:
                t.text += kCaretMarkers;
                break;
            case 6:
                t.text += std::string(20 + in.Next() % 40, 'x');
                t.literals.push_back(std::string(20, 'x'));
                break;
            case 7:
                if (in.Next() % 2) {
                    t.text += "^BBS.NAME";  // no closing caret: the record ends here
                    b = blocks;
                } else {
                    t.text += "^";
                }
                break;
            case 8:
                t.text += "^DEFINEBAR^";
                t.defineBar = true;
                break;
        }
    }
    return t;
}

// What a plug-in wrote for a template the checker calls clean: every
// literal word in order, no dropped caret, no misspelt name.
inline void ExpectCleanOutput(const std::string& written, const Template& t) {
    size_t at = 0;
    for (const std::string& word : t.literals) {
        const size_t found = written.find(word, at);
        if (found == std::string::npos)
            Fail("a literal word of a clean template is missing from what the plug-in wrote");
        at = found + word.size();
    }
    if (written.find(kDroppedCaret) != std::string::npos)
        Fail("the plug-in dropped a caret of a template the checker calls clean");
    for (const std::string& name : t.misspelt)
        if (written.find(name) != std::string::npos)
            Fail("a misspelt name shows in what the plug-in wrote for a clean template");
}

}  // namespace kivfuzz
