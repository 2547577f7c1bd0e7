// Reading words, applying the case mode and writing the output.
#include "textproc/driver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "macros/table.h"
#include "platform/ansi.h"
#include "textproc/kivprotp.h"
#include "textproc/text_engine.h"

namespace {

// Templates are read through a buffer of this size: a text of a megabyte is
// then a few dozen reads, not hundreds.
constexpr uint32_t kFileBufferSize = 64 * 1024;

// A word holding a caret, with the plain words before it (TakeTokenWord).
struct TokenWord {
    const char* plain;  // the plain words, up to `word`
    char* word;         // ends with its terminating zero at `end`
    char* end;
    // For a word of one token and text around it (two carets, no zero byte):
    // its opening and its closing caret. Null for any other word.
    const char* caret;
    const char* closing;
};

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

    // The next word holding a caret, with the plain words before it, where
    // all of them lie within the buffer as it stands (refilled when it is
    // empty): the plain words are at most one word's length together, hold
    // no caret or zero byte and end with a blank; the word (at most
    // kMaxWordLength characters) starts with a blank or the plain words
    // before it and ends with a blank, which becomes its terminating zero.
    // Both are consumed. False, with nothing consumed, when there is no such
    // word here (a zero byte comes first, or the word or the plain words are
    // too long or go on beyond the buffer).
    bool TakeTokenWord(TokenWord& token) {
        if (next_ == size_ && !Fill()) return false;
        uint8_t* start = buffer_.get() + next_;
        uint8_t* wordStart = nullptr;
        uint8_t* end = nullptr;
        const uint8_t* caret = nullptr;
        const uint8_t* closing = nullptr;
        if (!FindTokenWordInBlocks(start, buffer_.get() + size_, wordStart, end, caret, closing)) {
            if (!FindTokenWord(start, wordStart, end)) return false;
            caret = closing = nullptr;
        }
        *end = '\0';
        token.plain = reinterpret_cast<const char*>(start);
        token.word = reinterpret_cast<char*>(wordStart);
        token.end = reinterpret_cast<char*>(end);
        token.caret = reinterpret_cast<const char*>(caret);
        token.closing = reinterpret_cast<const char*>(closing);
        next_ = static_cast<uint32_t>(end + 1 - buffer_.get());
        return true;
    }

  private:
    // The word of TakeTokenWord from `start` on: where it starts, and the
    // blank that ends it. False when there is none.
    bool FindTokenWord(uint8_t* start, uint8_t*& wordStart, uint8_t*& end) {
        const uint32_t caretAt = NextOf('^', caretAt_);
        if (caretAt == size_ || NextOf('\0', zeroAt_) < caretAt) return false;
        uint8_t* caret = buffer_.get() + caretAt;
        const void* blank = memrchr(start, ' ', static_cast<size_t>(caret - start));
        wordStart = blank != nullptr ? static_cast<uint8_t*>(const_cast<void*>(blank)) + 1 : start;
        if (!WithinWordLimits(start, wordStart, caret)) return false;
        // A word of kMaxWordLength characters may have its blank right behind it.
        const size_t span =
            std::min<size_t>(wordStart + kMaxWordLength + 1 - caret, buffer_.get() + size_ - caret);
        end = static_cast<uint8_t*>(std::memchr(caret, ' ', span));
        return end != nullptr;
    }

    // The plain words before the token's word are at most one word's length
    // together, and the word reaches its caret before it would be cut.
    static bool WithinWordLimits(const uint8_t* start, const uint8_t* wordStart,
                                 const uint8_t* caret) {
        return wordStart - start <= kMaxWordLength + 1 && caret - wordStart < kMaxWordLength;
    }

    // The same in one pass over blocks of 16 bytes that finds the caret, the
    // last blank before it and the first behind it together, for the common
    // case of a token a few words ahead; and, for a word of one token and
    // text around it, the caret that closes it (else `closing` is null).
    // False when the blocks do not settle it (a zero byte, the end of the
    // buffer, no caret within a few hundred bytes, a word at its limits):
    // FindTokenWord then looks again.
    static bool FindTokenWordInBlocks(uint8_t* start, const uint8_t* bufferEnd, uint8_t*& wordStart,
                                      uint8_t*& end, const uint8_t*& caretAt,
                                      const uint8_t*& closing) {
#if defined(__SSE2__)
        constexpr int kBlock = 16;
        constexpr int kMaxBlocks = 32;
        const __m128i carets = _mm_set1_epi8('^');
        const __m128i blanks = _mm_set1_epi8(' ');
        const __m128i zeros = _mm_setzero_si128();
        // Behind the last blank seen: where the token's word starts.
        uint8_t* behindBlank = start;
        uint8_t* caret = nullptr;
        uint8_t* block = start;
        for (int i = 0; caret == nullptr; ++i, block += kBlock) {
            if (i == kMaxBlocks || bufferEnd - block < kBlock) return false;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            const auto stops = static_cast<uint32_t>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, carets), _mm_cmpeq_epi8(bytes, zeros))));
            auto blankBits =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)));
            if (stops != 0) {
                const int at = __builtin_ctz(stops);
                if (block[at] != '^') return false;
                caret = block + at;
                blankBits &= (1u << at) - 1;
            }
            if (blankBits != 0) behindBlank = block + (31 - __builtin_clz(blankBits)) + 1;
        }
        wordStart = behindBlank;
        if (!WithinWordLimits(start, wordStart, caret)) return false;
        const uint8_t* limit = std::min<const uint8_t*>(wordStart + kMaxWordLength + 1, bufferEnd);
        // The carets and zero bytes of the word behind its first caret: one
        // caret alone closes its one token.
        const uint8_t* second = nullptr;
        bool more = false;
        uint32_t opening = 1;  // the first caret's bit, in the first block
        for (uint8_t* from = caret; from < limit; from += kBlock, opening = 0) {
            if (bufferEnd - from < kBlock) return false;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const auto blankBits =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)));
            auto stops = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
                             _mm_cmpeq_epi8(bytes, carets), _mm_cmpeq_epi8(bytes, zeros)))) &
                         ~opening;
            if (blankBits != 0) stops &= (1u << __builtin_ctz(blankBits)) - 1;
            if (stops != 0) {
                if (second == nullptr && !more && from[__builtin_ctz(stops)] == '^') {
                    second = from + __builtin_ctz(stops);
                    stops &= stops - 1;
                }
                if (stops != 0) more = true;
            }
            if (blankBits == 0) continue;
            uint8_t* blank = from + __builtin_ctz(blankBits);
            if (blank >= limit) return false;
            end = blank;
            caretAt = caret;
            closing = more ? nullptr : second;
            return true;
        }
        return false;
#else
        (void)start;
        (void)bufferEnd;
        (void)wordStart;
        (void)end;
        (void)caretAt;
        (void)closing;
        return false;
#endif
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
    // Words are expanded where they lie: the buffer has the room behind it
    // that the expansion reads (kWordReadRoom), cleared once.
    std::unique_ptr<uint8_t[]> buffer_ =
        std::make_unique<uint8_t[]>(kFileBufferSize + kWordReadRoom);
    uint32_t size_ = 0;
    uint32_t next_ = 0;
    // The next caret and zero byte found in the buffer (NextOf); -1 before
    // the first look at a buffer.
    int64_t caretAt_ = -1;
    int64_t zeroAt_ = -1;
    bool ended_ = false;
};

// The output's bytes, composed in memory (ComposedFile). Composing that
// fails (no memory) is remembered, as for the screen plug-in's generated
// screens, so that a half text is never handed to the host; so is a write
// beyond what the run may still write, which is then not made.
//
// Words are expanded straight into the composed bytes, in room for the
// longest expansion of a word and its blank.
class OutputWriter {
  public:
    // Room for a word's expansion and its blank, and for the plain words
    // before it (at most a word's length and a blank) where they go out with
    // it.
    static constexpr size_t kWordRoom = kMaxWordLength + 1 + MaxExpansion(kMaxWordLength) + 1;

    OutputWriter(ComposedFile& file, uint64_t& bytesLeft) : file_(file), bytesLeft_(bytesLeft) {}

    void Write(const char* text, size_t length) {
        if (Allow(length)) file_.Append(text, length);
    }

    // Where a word is expanded, behind what is written (kWordRoom); then
    // Commit with the end of what was written there. Null once composing has
    // failed.
    char* WordStart() { return file_.Room(kWordRoom); }
    void Commit(char* wordStart, const char* wordEnd) {
        if (Allow(static_cast<size_t>(wordEnd - wordStart))) file_.Commit(wordEnd);
    }

    bool Failed() const { return failed_ || file_.Failed(); }
    WordsResult Result() const {
        if (tooLarge_) return WordsResult::kTooLarge;
        return Failed() ? WordsResult::kNotWritten : WordsResult::kWritten;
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

    ComposedFile& file_;
    uint64_t& bytesLeft_;
    bool failed_ = false;
    bool tooLarge_ = false;
};

struct Word {
    char* text;  // NUL-terminated: in the template's buffer, or in `pieces`
    size_t length;
    bool last;  // the template ended while this word was read
    // A word that goes on beyond the template's buffer, or is cut at 254
    // characters, is put together here, with the room behind it that the
    // expansion reads.
    char pieces[kMaxWordLength + 1 + kWordReadRoom] = {};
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

// The case mode on the expansion of a word.
void ApplyCaseMode(int16_t caseMode, char* start, const char* end) {
    const auto length = static_cast<uint32_t>(end - start);
    if (caseMode == kCaseUpper) win::AnsiUpperBuff(start, length);
    if (caseMode == kCaseLower) win::AnsiLowerBuff(start, length);
}

// A word expanded behind the pending output, mapped to the case mode and
// ended with its blank. After the expansion: a case macro in this word
// changes this word too.
[[gnu::always_inline]] inline void WriteWord(KivProTP& instance, WordExpander& expander,
                                             OutputWriter& writer, const char* word) {
    char* start = writer.WordStart();
    if (start == nullptr) return;
    char* end = expander.Expand(word, start);
    if (instance.caseMode != kCaseUnchanged) ApplyCaseMode(instance.caseMode, start, end);
    *end++ = ' ';
    writer.Commit(start, end);
}

// Copies `length` bytes 16 at a time: the template's buffer has the room
// behind them that this reads, the output's room what it writes over.
[[gnu::always_inline]] inline char* CopyInBlocks(char* out, const char* from, size_t length) {
#if defined(__SSE2__)
    for (size_t at = 0; at < length; at += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
#else
    std::memcpy(out, from, length);
#endif
    return out + length;
}

// A word of one value token, with the plain words before it, in one piece:
// the plain words and the text before the caret as they stand, the value,
// the text behind the closing caret and the blank. A value changes no case
// mode, and the case is left as it is here. False, with nothing written,
// when the token is no value: the word is then expanded whole.
[[gnu::always_inline]] inline bool WriteValueWord(WordExpander& expander, OutputWriter& writer,
                                                  const TokenWord& token) {
    char* start = writer.WordStart();
    if (start == nullptr) return true;  // composing failed: nothing more goes out
    char* out = CopyInBlocks(start, token.plain, static_cast<size_t>(token.caret - token.plain));
    out = expander.ValueToken(token.caret + 1, token.closing, out);
    if (out == nullptr) return false;
    out = CopyInBlocks(out, token.closing + 1, static_cast<size_t>(token.end - token.closing - 1));
    *out++ = ' ';
    writer.Commit(start, out);
    return true;
}

}  // namespace

WordsResult ProcessWords(KivProTP& instance, win::HFILE input, ComposedFile& output) {
    TemplateReader reader(input);
    OutputWriter writer(output, instance.bytesLeft);
    WordExpander expander(instance);
    Word word;
    do {
        // After a failed write the rest of the text has nowhere to go.
        if (writer.Failed()) return writer.Result();
        if (instance.caseMode == kCaseUnchanged) {
            // Mostly: the plain words up to the next token as they stand, and
            // the word of the token expanded where it lies.
            TokenWord token;
            if (reader.TakeTokenWord(token)) {
                word.last = false;
                if (token.closing != nullptr && WriteValueWord(expander, writer, token)) continue;
                writer.Write(token.plain, static_cast<size_t>(token.word - token.plain));
                WriteWord(instance, expander, writer, token.word);
                continue;
            }
            // Plain words go out as they stand, as many at once as there are.
            const char* run = nullptr;
            if (const size_t runLength = reader.TakePlainRun(run); runLength > 0) {
                writer.Write(run, runLength);
                word.last = false;
                continue;
            }
        }
        // Any other word, read on its own (put together when it crosses the
        // buffer or is cut) and expanded: a word without a caret comes out up
        // to a zero byte, as the word is a text.
        ReadWord(reader, word);
        WriteWord(instance, expander, writer, word.text);
    } while (!word.last);
    return writer.Result();
}
