#include "plugin/host_text.h"

#include <cctype>

const char* NextWord(const char* text, char* word, size_t size) {
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
    size_t length = 0;
    while (*text != '\0' && !std::isspace(static_cast<unsigned char>(*text))) {
        if (length + 1 < size) word[length++] = *text;
        ++text;
    }
    word[length] = '\0';
    return text;
}
