// Lines of text laid out for the bulletin's box, one character at a time: TABs expanded,
// control characters and escape sequences dropped, long lines wrapped at blanks, attributions
// set flush right,
// and every line kept from ending a quote, from matching a number and from reading as UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/Format.h"

class Composer {
 public:
  enum class Kind : std::uint8_t {
    kText,        // a line of a quote's text
    kOutside,     // a line outside every quote, which no bulletin shows
    kComment,     // what follows the number in a header line
    kTerminator,  // what follows the tilde in a terminator line
  };
  // Receives each line as laid out, without its line end.
  using Emit = void (*)(void* context, Kind kind, const char* line, std::size_t size);

  struct Counts {
    std::uint64_t wrapped = 0;    // lines wrapped
    std::uint64_t shifted = 0;    // lines moved right so as not to end a quote or match a number
    std::uint64_t separated = 0;  // characters set apart so as not to read as UTF-8
    std::uint64_t escapes = 0;    // escape sequences removed
  };

  // The room after "@NNNN" and after "~", so that each line stays a single piece.
  static constexpr std::size_t kCommentRoom = kPieceSize - 1 - 5;
  static constexpr std::size_t kTerminatorRoom = kPieceSize - 1 - 2;

  Composer(Emit emit, void* context) : emit_(emit), context_(context) {}

  void BeginLine(Kind kind);
  // One character of code page 437.
  void Put(unsigned char c) {
    // Most characters are printable, in the first columns of a line that has shown what it is.
    if (c >= 0x20 && c < 0x7F && length_ < kFastColumns && settled_ && !skipBlanks_ &&
        escape_ == Escape::kNone) {
      line_[length_++] = static_cast<char>(c);
      ++column_;
      return;
    }
    PutSlowly(c);
  }
  void EndLine();

  // Whether a line wider than the box since the last ClearDrawn() looked drawn, not written.
  bool drawn() const { return drawn_; }
  void ClearDrawn() { drawn_ = false; }

  const Counts& counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

 private:
  // The column an attribution ends in: one blank stays before the border, as "-- Laozi |".
  static constexpr std::size_t kAttributionEnd = kBoxWidth - 1;
  // Below this length no line can be full, whatever its kind.
  static constexpr std::size_t kFastColumns = kBoxWidth - 8;

  // Where an escape sequence stands: after its ESC, in a control sequence (ESC [), or among
  // the intermediate bytes of another.
  enum class Escape : std::uint8_t { kNone, kStart, kControl, kIntermediate };

  void PutSlowly(unsigned char c);
  bool TakenByEscape(unsigned char c);
  void PutVisible(unsigned char c);
  void Place(unsigned char c);
  void Append(char c);
  void Overflow(char c);
  std::size_t Limit() const;
  std::size_t Shift(long size) const;
  bool CompletesUtf8(unsigned char c) const;
  void EmitLine();

  Emit emit_;
  void* context_;
  Counts counts_;
  Kind kind_ = Kind::kText;
  std::array<char, kBoxWidth + 8> line_;
  std::size_t length_ = 0;
  std::size_t column_ = 0;  // of the input line, for its TAB stops
  std::uint32_t emitted_ = 0;
  bool wrapped_ = false;
  bool skipBlanks_ = false;  // after a wrap at a blank, until the next word
  bool attribution_ = false;
  bool settled_ = false;  // whether the line can still turn out to be an attribution
  int nonBlanks_ = 0;     // counted up to two
  bool dashFirst_ = false;
  Escape escape_ = Escape::kNone;
  bool drawn_ = false;
};
