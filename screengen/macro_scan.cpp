// Finding the tokens of a text.
#include "screengen/macro_scan.h"

#include <cstring>

const MacroName* MatchMacro(const MacroName* table, int count, const char* text) {
    for (int i = 0; i < count; ++i) {
        const MacroName& macro = table[i];
        size_t length = std::strlen(macro.name);
        if (std::strncmp(text, macro.name, length) != 0) continue;
        char last = macro.name[length - 1];
        if (last == '=' || last == '(' || text[length] == '^') return &macro;
    }
    return nullptr;
}

ScanEnd ScanMacros(char* text, const MacroName* table, int count, MacroActions& actions) {
    char* p = text;
    while (true) {
        char* caret = std::strchr(p, '^');
        if (caret == nullptr) {
            actions.Literal(p, std::strlen(p));
            return ScanEnd::kFinished;
        }
        actions.Literal(p, static_cast<size_t>(caret - p));
        // The text ends at the caret while the token is looked at; an
        // unknown name gets its caret back, a recognised token keeps the cut.
        *caret = '\0';
        const MacroName* macro = MatchMacro(table, count, caret + 1);
        if (macro == nullptr) {
            *caret = '^';
            p = caret + 1;
            continue;
        }
        if (actions.Token(*macro, caret + 1 + std::strlen(macro->name)) == ScanStep::kStop)
            return ScanEnd::kStopped;
        // Behind the caret that closes the token (or ends its value), else at
        // the end of the text.
        char* closing = std::strchr(caret + 1, '^');
        p = closing != nullptr ? closing + 1 : caret + 1 + std::strlen(caret + 1);
    }
}
