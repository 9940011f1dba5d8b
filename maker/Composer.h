// Lines of text made ready for the box, one character at a time: TABs expanded, overstrikes
// resolved, control characters and escape sequences dropped, and, where asked, characters set
// apart where they would read as UTF-8; the layout then sets them in the box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "maker/Layout.h"
#include "maker/SetApart.h"

class Composer {
 public:
  using Emit = Layout::Emit;

  struct Counts {
    std::uint64_t wrapped = 0;    // lines wider than the box
    std::uint64_t shifted = 0;    // lines moved right so as not to end a quote or match a number
    std::uint64_t separated = 0;  // characters set apart so as not to read as UTF-8
    std::uint64_t escapes = 0;    // escape sequences removed
  };

  Composer(Emit emit, void* context) : layout_(emit, context) {}

  void BeginLine();
  // One character of the code page.
  void Put(unsigned char c) {
    if (c >= 0x20 && c < 0x7F && escape_ == Escape::kNone) {
      ++column_;
      Hand(c);
      return;
    }
    PutSlowly(c);
  }
  // Characters from 0x20 to 0x7E, and 0x80 and above where TakesHighAsIs(), as Put() takes
  // them one by one.
  void PutPrintable(const unsigned char* text, std::size_t size) {
    for (; size > 0 && escape_ != Escape::kNone; --size) PutSlowly(*text++);
    if (size == 0) return;
    column_ += size;
    if (holding_) layout_.Put(held_);
    layout_.PutRun(text, size - 1);
    held_ = text[size - 1];
    holding_ = true;
    recent_.TookRun(text, size);
  }
  void EndLine();
  void EndQuote() { layout_.EndQuote(); }

  // Whether characters that would read as UTF-8 with those before them are set apart.
  void SetSeparating(bool separating) { separating_ = separating; }
  // Whether characters 0x80 and above go on as they are, none of them set apart.
  bool TakesHighAsIs() const { return !separating_; }

  bool drawn() const { return layout_.drawn(); }
  void ClearDrawn() { layout_.ClearDrawn(); }

  Counts counts() const;
  void ResetCounts();

 private:
  // Where an escape sequence stands: after its ESC, in a control sequence (ESC [), or among
  // the intermediate bytes of another.
  enum class Escape : std::uint8_t { kNone, kStart, kControl, kIntermediate };

  void PutSlowly(unsigned char c);
  bool TakenByEscape(unsigned char c);
  void PutVisible(unsigned char c);
  // The last character is held back for an overstrike to take back.
  void Hand(unsigned char c) {
    if (holding_) layout_.Put(held_);
    held_ = c;
    holding_ = true;
    recent_.Took(c);
  }

  Layout layout_;
  std::uint64_t separated_ = 0;
  std::uint64_t escapes_ = 0;
  std::size_t column_ = 0;  // of the input line, for its TAB stops
  Escape escape_ = Escape::kNone;
  bool separating_ = false;
  unsigned char held_ = 0;
  bool holding_ = false;
  Utf8Apart recent_;  // the last characters of the line
};
