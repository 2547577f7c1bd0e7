// The text plug-in's macro engine: the screen engine's scan and table on one
// word of plain text, with actions that produce plain text only.
#pragma once

#include <string>

class KivProTP;

// Expands the tokens of `word` (NUL-terminated; the scan cuts it) and
// appends literal text and values, in order, to `text`.
void ExpandWord(KivProTP& instance, char* word, std::string& text);
