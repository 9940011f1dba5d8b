// The rules of the quote library, ZK-QUOTE.LST, as the generator reads it: the pieces a line
// arrives in, the header and the terminator, and the box the text is shown in. The generator
// and the library tools share them, so that they can never disagree.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/QuoteNumber.h"
#include "platform/ByteMasks.h"

// The numbers four digits can hold.
constexpr int kNumbers = 10000;

// A line arrives in pieces read into a buffer of qLen bytes: at most 74 bytes each, so a
// longer line is several pieces, and a line of exactly 74 is followed by an empty piece.
constexpr int qLen = 75;
constexpr std::size_t kPieceSize = qLen - 1;

// A boxed line has room for 67 bytes; the fill stops at column qLen, so a longer piece pushes
// the right border out.
constexpr std::size_t kBoxWidth = 67;

// What a 24-line screen shows of a bulletin besides its frame.
constexpr std::size_t kScreenTextLines = 18;

// A piece matches a quote number when it holds at least five bytes and its characters 1 to 4
// are the number's. Character 0 is not looked at.
inline bool IsHeaderOf(const char* piece, long length, const QuoteNumber& qId) {
  return length >= 5 && std::equal(&qId[1], qId.end(), piece + 1);
}

// The number 0 to 9999 that a piece matches when characters 1 to 4 are digits, else -1.
inline int HeaderNumber(const char* piece, long length) {
  if (length < 5) return -1;
  int number = 0;
  for (int k = 1; k <= 4; ++k) {
    if (piece[k] < '0' || piece[k] > '9') return -1;
    number = number * 10 + (piece[k] - '0');
  }
  return number;
}

// A piece that starts with a tilde ends a quote's text.
inline bool IsTerminator(const char* piece) {
  return piece[0] == '~';
}

// A line that starts with an at sign is a header by convention; the generator itself looks
// only at characters 1 to 4.
inline bool StartsWithAtSign(const char* piece, long length) {
  return length > 0 && piece[0] == '@';
}

// The UTF-8 byte-order mark that an editor may put before a library's first line: the
// generator reads it as the line's first three bytes, so that line is never a header.
constexpr std::size_t kByteOrderMarkSize = 3;
inline bool StartsWithByteOrderMark(const char* bytes, std::size_t size) {
  return size >= kByteOrderMarkSize && bytes[0] == '\xEF' && bytes[1] == '\xBB' &&
         bytes[2] == '\xBF';
}

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters 0 to 3 are digits: a line meant as a header whose first character is missing,
// when it matches no number.
inline bool StartsWithFourDigits(const char* piece, long length) {
  return length >= 4 && std::all_of(piece, piece + 4, IsDigit);
}

// What a conversion leaves of a script that the code page lacks: a line most of whose words
// are question marks alone, two of them or more ("??????, ???!" is what code page 437 makes
// of a Russian "Hello, world!"). A word is a run of characters besides blanks, and it counts as
// question marks when it holds one and nothing else but the ASCII punctuation that a conversion
// keeps. A "?" of the text's own stays text: "What???", "- ???", "<nick> ???????". The line is fed
// in pieces.
class QuestionMarkWords {
 public:
  void Feed(const char* text, std::size_t size) {
    const char* const end = text + size;
    if (size == 0) return;
    if (std::memchr(text, '?', size) != nullptr) {
      for (; text != end; ++text) Step(static_cast<unsigned char>(*text));
      return;
    }
    // No question mark: the word still open goes on to the first blank, where it ends as it
    // does, and every word after it is another, counted at its start a window at a time.
    if (inWord_) {
      const auto* blank = static_cast<const char*>(std::memchr(text, ' ', size));
      const char* const stop = blank != nullptr ? blank : end;
      for (; punctuationOnly_ && text != stop; ++text)
        punctuationOnly_ = IsPunctuation(static_cast<unsigned char>(*text));
      if (blank == nullptr) return;
      EndWord();
      text = blank + 1;
    }
    const auto rest = static_cast<std::size_t>(end - text);
    if (rest == 0) return;
    others_ += WordStarts(text, rest);
    if (text[rest - 1] != ' ') {
      --others_;  // the last is still open
      inWord_ = true;
      hasMark_ = false;
      punctuationOnly_ = true;
      for (const char* at = end; punctuationOnly_ && at != text && at[-1] != ' '; --at)
        punctuationOnly_ = IsPunctuation(static_cast<unsigned char>(at[-1]));
    }
  }
  // The words of question marks and the others, the line's last word included.
  std::uint64_t marks() const { return marks_ + (inWord_ && MarksAlone() ? 1 : 0); }
  std::uint64_t words() const { return marks_ + others_ + (inWord_ ? 1 : 0); }
  bool Mostly() const { return marks() >= 2 && marks() > words() - marks(); }

 private:
  // The words that start in `size` bytes, the first of which follows a blank, a window of 64
  // bytes at a time: a byte other than a blank after a blank.
  static std::uint64_t WordStarts(const char* text, std::size_t size) {
    std::uint64_t starts = 0;
    std::uint64_t blankBefore = 1;
    for (std::size_t at = 0; at < size; at += byte_masks::kWindow) {
      char window[byte_masks::kWindow];
      const std::size_t take = std::min(size - at, byte_masks::kWindow);
      std::memset(window + take, ' ', byte_masks::kWindow - take);  // blanks start nothing
      std::memcpy(window, text + at, take);
      const std::uint64_t blanks = byte_masks::Window(window).Equal(' ');
      starts += byte_masks::CountBits(~blanks & (blanks << 1 | blankBefore));
      blankBefore = blanks >> 63;
    }
    return starts;
  }
  static bool IsPunctuation(unsigned char c) {
    const bool letterOrDigit = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    return c > ' ' && c < 0x7F && !letterOrDigit;
  }
  void Step(unsigned char c) {
    if (c == ' ') {
      EndWord();
      return;
    }
    if (!inWord_) {
      inWord_ = true;
      hasMark_ = false;
      punctuationOnly_ = true;
    }
    hasMark_ = hasMark_ || c == '?';
    punctuationOnly_ = punctuationOnly_ && IsPunctuation(c);
  }
  bool MarksAlone() const { return hasMark_ && punctuationOnly_; }
  void EndWord() {
    if (!inWord_) return;
    ++(MarksAlone() ? marks_ : others_);
    inWord_ = false;
  }

  std::uint64_t marks_ = 0;
  std::uint64_t others_ = 0;
  bool inWord_ = false;
  bool hasMark_ = false;
  bool punctuationOnly_ = false;
};

inline bool IsMostlyQuestionMarks(const char* line, std::size_t size) {
  QuestionMarkWords words;
  words.Feed(line, size);
  return words.Mostly();
}

// How many blanks to put before a line of a quote's text so that it neither ends the text
// nor matches a number. After two, characters 0 and 1 are blanks and nothing can match.
inline int TextLineShift(const char* line, long length) {
  if (!(length > 0 && IsTerminator(line)) && HeaderNumber(line, length) < 0) return 0;
  return StartsWithFourDigits(line, length) ? 2 : 1;
}

// The same for a line outside every quote: a tilde there ends nothing, but an at sign or four
// digits at its start look like a header gone wrong.
inline int OutsideLineShift(const char* line, long length) {
  const bool fourDigits = StartsWithFourDigits(line, length);
  if (!fourDigits && HeaderNumber(line, length) < 0 && !StartsWithAtSign(line, length)) return 0;
  return fourDigits ? 2 : 1;
}
