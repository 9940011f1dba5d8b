// --from lst: an old library numbered anew, read as the generator reads it, a quote's text
// running from its header to the next line that starts with a tilde, whatever its lines start
// with. Only the numbers of the headers change; every other line is copied byte for byte, but
// for the blanks that keep a line from being found first as the header of a later quote.
// Lines outside every quote are written as they come, after the quotes before them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maker/MakeOptions.h"
#include "maker/Quote.h"
#include "maker/Writer.h"

class Renumberer {
 public:
  // A pass starts, writing to `out`.
  void Start(const MakeOptions& options, LibraryWriter& out);
  // A line starts with these bytes, the next quote to be written being `next`.
  void LineStart(const char* bytes, std::size_t size, std::uint64_t lineNumber, int next);
  void Feed(const char* bytes, std::size_t size);
  // True where the line ended a quote: End() then tells what it is.
  bool EndLine();
  // The input ends; true where it ended a quote with no terminator.
  bool EndInput() { return quote_.open; }
  EndedQuote End();
  void Write(int number);
  // The hash of the quote's lines of text as they stand, and whether quote `k` of those
  // written, numbered `number`, has the same lines.
  std::uint64_t Hash() const;
  bool SameAs(int k, int number, LibraryWriter& out) const;

  std::uint64_t shifted() const { return shifted_; }

 private:
  enum class Kind : std::uint8_t { kNone, kOutside, kHeader, kText, kTerminator };
  // The quote being read.
  struct Quote {
    bool open = false;
    std::uint64_t firstLine = 0;
    int lines = 0;
    bool tooLarge = false;
    bool tooTall = false;
  };

  bool MatchesLater(const char* line, std::size_t size, int last) const;
  std::string_view TextLine(int k) const;
  int Shift(std::string_view line, int number) const;
  void Store(const char* bytes, std::size_t size);

  const MakeOptions* options_ = nullptr;
  LibraryWriter* out_ = nullptr;
  Quote quote_;
  Kind kind_ = Kind::kNone;  // of the line being read
  // The quote's text: the rest of its header, its lines of text and its terminator, one
  // after the other, and where each line of text ends.
  std::array<char, 1024 * 1024> text_;
  std::array<std::size_t, kMaxQuoteLines> ends_;
  std::size_t used_ = 0;
  std::size_t start_ = 0;  // of the line being read
  std::size_t headerEnd_ = 0;
  std::size_t terminator_ = 0;
  bool overflow_ = false;      // the text had no room for a line
  std::uint64_t shifted_ = 0;  // lines moved right
};
