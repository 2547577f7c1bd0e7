// Reading words, applying the case mode and writing the output.
#include "textproc/driver.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/ansi.h"
#include "textproc/kivprotp.h"
#include "textproc/text_engine.h"
#include "textproc/text_macro_table.h"

namespace {

constexpr int kFileBufferSize = 4096;

// The template's bytes through a buffer; the end of the file and a failed
// read both end the template.
class TemplateReader {
  public:
    explicit TemplateReader(win::HFILE file) : file_(file) {}

    // The next byte, or -1 at the end.
    int Peek() {
        if (next_ == size_ && !Fill()) return -1;
        return buffer_[next_];
    }
    int Get() {
        const int c = Peek();
        if (c >= 0) ++next_;
        return c;
    }

  private:
    bool Fill() {
        if (ended_) return false;
        const uint32_t got = win::_lread(file_, buffer_, sizeof buffer_);
        if (got == 0 || got == static_cast<uint32_t>(-1)) {
            ended_ = true;
            return false;
        }
        size_ = got;
        next_ = 0;
        return true;
    }

    win::HFILE file_;
    uint8_t buffer_[kFileBufferSize];
    uint32_t size_ = 0;
    uint32_t next_ = 0;
    bool ended_ = false;
};

// The output's bytes through a buffer. A write that fails (the disk full) is
// remembered, as for the screen plug-in's generated screens, so that a half
// text is never handed to the host.
class OutputWriter {
  public:
    explicit OutputWriter(win::HFILE file) : file_(file) {}
    ~OutputWriter() { Flush(); }

    void Write(const char* text, size_t length) {
        pending_.append(text, length);
        if (pending_.size() >= kFileBufferSize) Flush();
    }

    // Writes what is pending; false once any write has failed.
    bool Flush() {
        if (!pending_.empty() && !failed_) {
            const auto size = static_cast<uint32_t>(pending_.size());
            failed_ = win::_lwrite(file_, pending_.data(), size) != size;
        }
        pending_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

  private:
    win::HFILE file_;
    std::string pending_;
    bool failed_ = false;
};

struct Word {
    char text[kMaxWordLength + 1];
    bool last;  // the template ended while this word was read
};

// The text up to the next blank, which is consumed, or the next 254
// characters of a longer word. A blank right behind a full piece ends the
// word too, so every blank of the template stays one blank of the output.
Word ReadWord(TemplateReader& reader) {
    Word word{};
    int length = 0;
    while (true) {
        const int c = reader.Get();
        if (c < 0) {
            word.last = true;
            break;
        }
        if (c == ' ') break;
        word.text[length++] = static_cast<char>(c);
        if (length == kMaxWordLength) {
            const int next = reader.Peek();
            if (next == ' ') reader.Get();
            word.last = next < 0;
            break;
        }
    }
    word.text[length] = '\0';
    return word;
}

void ApplyCaseMode(int16_t caseMode, std::string& text) {
    if (caseMode == kCaseUpper) win::AnsiUpperBuff(text.data(), static_cast<uint32_t>(text.size()));
    if (caseMode == kCaseLower) win::AnsiLowerBuff(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

bool ProcessWords(KivProTP& instance, win::HFILE input, win::HFILE output) {
    TemplateReader reader(input);
    OutputWriter writer(output);
    std::string expanded;
    Word word;
    do {
        // After a failed write the rest of the text has nowhere to go.
        if (writer.Failed()) return false;
        word = ReadWord(reader);
        expanded.clear();
        ExpandWord(instance, word.text, expanded);
        // After the expansion: a case macro in this word changes this word too.
        ApplyCaseMode(instance.caseMode, expanded);
        expanded += ' ';
        writer.Write(expanded.data(), expanded.size());
    } while (!word.last);
    return writer.Flush();
}
