// Reading words, applying the case mode and writing the output.
#include "textproc/driver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "macros/table.h"
#include "platform/ansi.h"
#include "textproc/kivprotp.h"
#include "textproc/text_engine.h"

namespace {

// Templates and outputs go through buffers of this size: a text of a megabyte
// is then a few dozen reads and writes, not hundreds.
constexpr uint32_t kFileBufferSize = 64 * 1024;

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

    // The word up to the next blank where both lie within the buffer as it
    // stands (refilled when it is empty) and the word has at most `room`
    // bytes, so that it is used where it lies. The blank, which is consumed,
    // becomes the word's terminating zero. False, with nothing consumed, when
    // the word goes on beyond the buffer or is longer.
    bool TakeWordInPlace(size_t room, char*& text, size_t& length) {
        if (next_ == size_ && !Fill()) return false;
        const size_t span = std::min<size_t>(room, size_ - next_);
        uint8_t* start = buffer_.get() + next_;
        auto* found = static_cast<uint8_t*>(std::memchr(start, ' ', span));
        if (found == nullptr) return false;
        // Written as early as may be: a scan of the word that reads its end
        // with wide loads then need not wait for the store.
        *found = '\0';
        text = reinterpret_cast<char*>(start);
        length = static_cast<size_t>(found - start);
        next_ += static_cast<uint32_t>(length + 1);
        return true;
    }

    // Copies bytes up to the next blank, which is consumed, or `room` bytes,
    // whichever comes first, from the buffer as it stands (refilled when it
    // is empty). Returns the bytes copied; `blank` says whether a blank ended
    // them, `ended` whether the template has nothing more.
    size_t TakeWordPart(char* out, size_t room, bool& blank, bool& ended) {
        blank = false;
        ended = next_ == size_ && !Fill();
        if (ended) return 0;
        const size_t span = std::min<size_t>(room, size_ - next_);
        const uint8_t* start = buffer_.get() + next_;
        const auto* found = static_cast<const uint8_t*>(std::memchr(start, ' ', span));
        const size_t taken = found != nullptr ? static_cast<size_t>(found - start) : span;
        std::memcpy(out, start, taken);
        next_ += static_cast<uint32_t>(taken);
        if (found != nullptr) {
            ++next_;
            blank = true;
        }
        return taken;
    }

    // The longest run of whole words at the reader's place, within the buffer
    // as it stands, that the word-by-word processing would write unchanged
    // with the case left as it is: it ends with a blank, and holds no caret
    // (no token), no zero byte (which would end a word's text) and no word
    // longer than a piece (which would be cut). It is consumed; 0 when there
    // is none here.
    size_t TakePlainRun(const char*& run) {
        if (next_ == size_ && !Fill()) return 0;
        // A block at a time: the run goes up to the next caret or zero byte.
        const uint32_t stop = std::min(NextOf('^', caretAt_), NextOf('\0', zeroAt_));
        if (stop == next_) return 0;
        const auto* start = reinterpret_cast<const char*>(buffer_.get() + next_);
        const size_t span = stop - next_;
        // Every kMaxWordLength + 1 bytes hold a blank, so no word is cut; the
        // run ends at the last blank found.
        size_t end = 0;
        while (end < span) {
            const size_t window = std::min<size_t>(kMaxWordLength + 1, span - end);
            const void* blank = memrchr(start + end, ' ', window);
            if (blank == nullptr) break;
            end = static_cast<size_t>(static_cast<const char*>(blank) - start) + 1;
            if (window < kMaxWordLength + 1) break;
        }
        run = start;
        next_ += static_cast<uint32_t>(end);
        return end;
    }

  private:
    // The place of the next `byte` at or behind the reader's place in the
    // buffer (its size when there is none), found once and remembered in
    // `at` until the reader passes it. The buffer's bytes change only behind
    // the reader's place (a word's end and its tokens' carets are cut where
    // the word lies), so what was found stays true.
    uint32_t NextOf(char byte, int64_t& at) {
        if (at < next_) {
            const uint8_t* start = buffer_.get() + next_;
            const void* found = std::memchr(start, byte, size_ - next_);
            at = found != nullptr ? next_ + (static_cast<const uint8_t*>(found) - start) : size_;
        }
        return static_cast<uint32_t>(at);
    }

    bool Fill() {
        if (ended_) return false;
        const uint32_t got = win::_lread(file_, buffer_.get(), kFileBufferSize);
        if (got == 0 || got == static_cast<uint32_t>(-1)) {
            ended_ = true;
            return false;
        }
        size_ = got;
        next_ = 0;
        caretAt_ = -1;
        zeroAt_ = -1;
        return true;
    }

    win::HFILE file_;
    std::unique_ptr<uint8_t[]> buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kFileBufferSize);
    uint32_t size_ = 0;
    uint32_t next_ = 0;
    // The next caret and zero byte found in the buffer (NextOf); -1 before
    // the first look at a buffer.
    int64_t caretAt_ = -1;
    int64_t zeroAt_ = -1;
    bool ended_ = false;
};

// The output's bytes through a buffer. A write that fails (the disk full) is
// remembered, as for the screen plug-in's generated screens, so that a half
// text is never handed to the host; so is a write beyond what the run may
// still write, which is then not made.
class OutputWriter {
  public:
    OutputWriter(win::HFILE file, uint64_t& bytesLeft) : file_(file), bytesLeft_(bytesLeft) {
        // A buffer's worth and the longest expansion of a few words.
        pending_.reserve(2 * kFileBufferSize);
    }
    ~OutputWriter() { Flush(); }

    void Write(const char* text, size_t length) {
        if (!Allow(length)) return;
        if (length > kFileBufferSize) {
            Flush();
            WriteOut(text, length);
            return;
        }
        pending_.append(text, length);
        if (pending_.size() >= kFileBufferSize) Flush();
    }

    // The pending bytes, for a word to be expanded straight behind them; then
    // Commit with the size they had before the word.
    std::string& Pending() { return pending_; }
    void Commit(size_t wordStart) {
        if (!Allow(pending_.size() - wordStart)) {
            pending_.resize(wordStart);
            return;
        }
        if (pending_.size() >= kFileBufferSize) Flush();
    }

    // Writes what is pending; false once any write has failed.
    bool Flush() {
        if (!pending_.empty()) WriteOut(pending_.data(), pending_.size());
        pending_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }
    WordsResult Result() const {
        if (tooLarge_) return WordsResult::kTooLarge;
        return failed_ ? WordsResult::kNotWritten : WordsResult::kWritten;
    }

  private:
    // Whether `length` more bytes stay within what the run may write.
    bool Allow(size_t length) {
        if (length <= bytesLeft_) {
            bytesLeft_ -= length;
            return true;
        }
        // The run's text is incomplete from here on: what any of its outputs
        // would write after this fails too.
        bytesLeft_ = 0;
        tooLarge_ = true;
        failed_ = true;
        return false;
    }

    void WriteOut(const char* data, size_t length) {
        if (failed_) return;
        const auto size = static_cast<uint32_t>(length);
        failed_ = win::_lwrite(file_, data, size) != size;
    }

    win::HFILE file_;
    uint64_t& bytesLeft_;
    std::string pending_;
    bool failed_ = false;
    bool tooLarge_ = false;
};

struct Word {
    char* text;  // NUL-terminated: in the template's buffer, or in `pieces`
    size_t length;
    bool last;  // the template ended while this word was read
    // A word that goes on beyond the template's buffer, or is cut at 254
    // characters, is put together here.
    char pieces[kMaxWordLength + 1];
};

// The text up to the next blank, which is consumed, or the next 254
// characters of a longer word. A blank right behind a full piece ends the
// word too, so every blank of the template stays one blank of the output.
void ReadWord(TemplateReader& reader, Word& word) {
    word.last = false;
    // Most words end in the buffer as it stands and need no copy.
    if (reader.TakeWordInPlace(kMaxWordLength, word.text, word.length)) return;
    // Not cleared: the text is terminated where the word ends.
    word.text = word.pieces;
    size_t length = 0;
    while (true) {
        bool blank = false;
        bool ended = false;
        length += reader.TakeWordPart(word.text + length, kMaxWordLength - length, blank, ended);
        if (ended) {
            word.last = true;
            break;
        }
        if (blank) break;
        if (length == kMaxWordLength) {
            const int next = reader.Peek();
            if (next == ' ') reader.Get();
            word.last = next < 0;
            break;
        }
    }
    word.text[length] = '\0';
    word.length = length;
}

// The case mode on the text from `start` on.
void ApplyCaseMode(int16_t caseMode, std::string& text, size_t start) {
    const auto length = static_cast<uint32_t>(text.size() - start);
    if (caseMode == kCaseUpper) win::AnsiUpperBuff(text.data() + start, length);
    if (caseMode == kCaseLower) win::AnsiLowerBuff(text.data() + start, length);
}

}  // namespace

WordsResult ProcessWords(KivProTP& instance, win::HFILE input, win::HFILE output) {
    TemplateReader reader(input);
    OutputWriter writer(output, instance.bytesLeft);
    Word word;
    do {
        // After a failed write the rest of the text has nowhere to go.
        if (writer.Failed()) return writer.Result();
        // Plain words go out as they stand, as many at once as there are.
        if (instance.caseMode == kCaseUnchanged) {
            const char* run = nullptr;
            if (const size_t length = reader.TakePlainRun(run); length > 0) {
                writer.Write(run, length);
                word.last = false;
                continue;
            }
        }
        ReadWord(reader, word);
        // A word without a caret holds no token: with the case left as it is,
        // it goes out as the expansion would give it (up to a zero byte, as
        // the word is a text). One pass finds the caret or the end; a plain
        // loop, as words are short and the library's wide loads would
        // stumble over bytes just written.
        size_t stop = 0;
        while (stop < word.length && word.text[stop] != '^' && word.text[stop] != '\0') ++stop;
        if (instance.caseMode == kCaseUnchanged &&
            (stop == word.length || word.text[stop] == '\0')) {
            writer.Write(word.text, stop);
            writer.Write(" ", 1);
            continue;
        }
        // Expanded straight behind the pending output. After the expansion: a
        // case macro in this word changes this word too.
        std::string& text = writer.Pending();
        const size_t wordStart = text.size();
        ExpandWord(instance, word.text, text);
        ApplyCaseMode(instance.caseMode, text, wordStart);
        text += ' ';
        writer.Commit(wordStart);
    } while (!word.last);
    writer.Flush();
    return writer.Result();
}
