// The text driver: a template read word by word, every word expanded, mapped
// to the instance's case mode and written with one blank after it.
#pragma once

#include "platform/file.h"
#include "plugin/composed_file.h"

class KivProTP;

// A word is the text up to the next blank, at most this many characters.
inline constexpr int kMaxWordLength = 254;

// Reads `input` to its end and writes the processed words to `output`. Only
// blanks separate words: line breaks and tabs stay inside them. Every blank
// of the template comes out as one blank, and the last read, which finds the
// end, writes its blank too, so the output ends with one blank more than the
// template. A longer word is cut into pieces with a blank after each.
// The output counts against the instance's bytesLeft.
enum class WordsResult {
    kWritten,
    kNotWritten,  // the output could not be composed (no memory for it)
    kTooLarge,    // the output would go beyond what the run may still write
};
WordsResult ProcessWords(KivProTP& instance, win::HFILE input, ComposedFile& output);
