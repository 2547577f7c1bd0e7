/*
 * Copies the start argument into a fixed buffer and compares such words exactly.
 */
#include "config/command_word.h"

#include <cstring>

void TakeCommandWord(int argc, const char* const* argv, char (&word)[kCommandWordSize]) {
    const char* first = argc > 1 && argv[1] != nullptr ? argv[1] : kCommandNone;
    std::strncpy(word, first, kCommandWordSize - 1);
    // strncpy adds no terminator when it cuts.
    word[kCommandWordSize - 1] = '\0';
}

bool IsCommand(const char* word, const char* command) { return std::strcmp(word, command) == 0; }
