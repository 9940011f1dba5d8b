// A quote's lines of text set in the bulletin's box. Lines that fit are kept as they are;
// where one is too wide, its paragraph is filled anew at blanks, its indents kept. A paragraph
// ends at a blank line, at a change of indent after its second line, and after a line that
// ends well short of the box; a line whose first word stands apart, as "Q:<TAB>", starts one,
// and so does a line of dialogue, which starts with a dash and a blank. Text ends one column
// short of the box, so that a blank stays before the border.
// An attribution, a line that starts with "--" and the indented lines after it, is set flush
// right. Every line is kept from ending a quote and from matching a number.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/Format.h"
#include "maker/Balance.h"
#include "maker/CopyFew.h"

class Layout {
 public:
  // Receives each line as set, without its line end.
  using Emit = void (*)(void* context, const char* line, std::size_t size);

  struct Counts {
    std::uint64_t wrapped = 0;  // lines wider than the box
    std::uint64_t shifted = 0;  // lines moved right so as not to end a quote or match a number
  };

  // The most lines a paragraph may hold back before it is known whether they are filled anew.
  static constexpr int kHeldLines = 999;

  Layout(Emit emit, void* context) : emit_(emit), context_(context) {}

  void BeginLine();
  // One character of the code page; blanks stand for TABs already.
  void Put(unsigned char c) {
    if ((in_.mode == Mode::kKept && in_.length < in_.keptEnd) || StartsQuickly(c)) {
      in_.text[in_.length++] = static_cast<char>(c);
      return;
    }
    PutSlowly(c);
  }
  // Characters one after the other, as Put() takes them: a line's plain middle is copied.
  void PutRun(const unsigned char* text, std::size_t size) {
    while (size > 0) {
      if (in_.mode == Mode::kKept && in_.length < in_.keptEnd) {
        const std::size_t fits = std::min(size, in_.keptEnd - in_.length);
        CopyFew(in_.text.data() + in_.length, text, fits);
        in_.length += fits;
        text += fits;
        size -= fits;
      } else if (const std::size_t fits = FillsQuickly(size); fits > 0) {
        for (std::size_t k = 0; k < fits; ++k) FillQuickly(text[k]);
        CopyFew(in_.text.data() + in_.length, text, fits);
        in_.length += fits;
        text += fits;
        size -= fits;
      } else if (StartsQuickly(*text)) {
        in_.text[in_.length++] = static_cast<char>(*text++);
        --size;
      } else {
        PutSlowly(*text++);
        --size;
      }
    }
  }
  void EndLine();
  // The quote ends: whatever it holds back goes out.
  void EndQuote() { EndParagraph(); }

  // Whether a line wider than the box since the last ClearDrawn() looked drawn, not written.
  bool drawn() const { return drawn_; }
  void ClearDrawn() { drawn_ = false; }

  const Counts& counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

 private:
  // Below this length no line can be too wide, whatever it starts with.
  static constexpr std::size_t kFastColumns = kBoxWidth - 8;
  // How wide a line may be depends on its first characters, this many at most.
  static constexpr std::size_t kLimitKnown = 5;
  // A paragraph filled anew keeps at most this indent, so that words still have room.
  static constexpr std::size_t kMaxIndent = kBoxWidth / 2;
  // A line of text that ends before this column ends its paragraph: it is a verse, a heading
  // or the last line of a paragraph, never one filled to its width.
  static constexpr std::size_t kShortLine = kBoxWidth * 2 / 3;
  static constexpr std::size_t kLineRoom = kBoxWidth + 8;
  // A word this long is taken as two, the second going on the first with no blank between.
  static constexpr std::size_t kWordRoom = 1024;

  // A line is read up to its second word, which tells what it starts; then it is kept as it
  // is or, in a paragraph being filled anew, goes word by word to it.
  enum class Mode : std::uint8_t { kStarting, kKept, kFilled };
  enum class Paragraph : std::uint8_t { kNone, kText, kAttribution };

  void PutSlowly(unsigned char c);
  // What Starts() does with `c` where the line is still short and `c` does not start its
  // second word: noted, for the caller to put on the line.
  bool StartsQuickly(unsigned char c) {
    if (in_.mode != Mode::kStarting || in_.length >= kFastColumns) return false;
    if (c != ' ') {
      if (in_.afterWord > 0) return false;
      in_.sawWord = true;
    } else if (in_.sawWord) {
      ++in_.afterWord;
    } else {
      ++in_.indent;
    }
    return true;
  }
  bool Starts(unsigned char c);
  // How many of `size` characters a line being filled anew takes without a look at its width:
  // those below its limit, or, once it is too wide, those that still fit its room.
  std::size_t FillsQuickly(std::size_t size) const {
    if (in_.mode != Mode::kFilled || in_.blanksBeyond > 0) return 0;
    const std::size_t end = in_.wide ? in_.text.size() : in_.keptEnd;
    return in_.length < end ? std::min(size, end - in_.length) : 0;
  }
  // Fill() for a character that goes on the word being read, as most do.
  void FillQuickly(unsigned char c) {
    if (c != ' ' && fill_.inWord && fill_.length + 1 - fill_.wordStart < kWordRoom) {
      fill_.text[fill_.length++] = static_cast<char>(c);
      return;
    }
    Fill(c);
  }
  void Settle(bool label);
  void SetBodyIndent(std::size_t indent);
  void Keep(unsigned char c);
  std::size_t Limit() const;
  void Hold();
  void EmitHeld();
  void EndParagraph();
  void StartFilling();
  void FillWith(const char* text, std::size_t size);
  void Fill(unsigned char c);
  void EndWord();
  bool EndsInAHyphen() const;
  std::size_t IndentOf(int filledLine) const;
  void EmitBalanced(bool whole);
  void EmitLine(const char* line, std::size_t size, bool flushRight);

  Emit emit_;
  void* context_;
  Counts counts_;
  bool drawn_ = false;

  // The line being read, as far as it can be kept.
  struct InputLine {
    Mode mode = Mode::kStarting;
    std::array<char, kLineRoom> text;
    std::size_t length = 0;
    std::size_t blanksBeyond = 0;  // blanks past the room of text
    std::size_t indent = 0;
    bool sawWord = false;       // the line's first word has started
    std::size_t afterWord = 0;  // blanks after it
    bool head = false;          // the line starts an attribution
    bool wide = false;          // the line is wider than the box
    // A line kept as it is takes characters as they come up to this length: below it no
    // character can make it too wide.
    std::size_t keptEnd = kFastColumns;
  };
  // The paragraph: its lines held back while they fit, or the line being filled.
  struct HeldParagraph {
    Paragraph kind = Paragraph::kNone;
    std::size_t firstIndent = 0;
    std::size_t bodyIndent = 0;  // of its lines after the first
    int lines = 0;
    bool filling = false;
    std::array<char, kHeldLines * kBoxWidth> held;
    std::array<std::uint8_t, kHeldLines> heldLengths;
    int heldCount = 0;
    bool heldHead = false;  // the first line held starts an attribution
  };
  // The paragraph being filled anew: its words so far and the one being read.
  struct FilledParagraph {
    std::array<char, kFillText> text;
    std::size_t length = 0;
    std::array<FillWord, kFillWords> words;
    int count = 0;
    bool inWord = false;
    std::size_t wordStart = 0;  // of the word being read, in text
    std::size_t gap = 0;        // blanks between the last word and the next
    int lines = 0;              // given already, where the paragraph is balanced in parts
  };
  InputLine in_;
  HeldParagraph par_;
  FilledParagraph fill_;
  Balance balance_;
};
