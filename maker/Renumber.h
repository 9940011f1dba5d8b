// --from lst: an old library numbered anew, read as the generator reads it, a quote's text
// running from its header to the next line that starts with a tilde, whatever its lines start
// with, but for a header line in it: there the tilde line is missing, and one is put in, so
// that the generator finds that quote's own text. Only the numbers of the headers change;
// every other line is copied byte for byte, but for the blanks that keep a line from being
// found first as the header of a later quote, or, where an encoding was named, written in the
// library's code page. Lines outside every quote are written as they come, after the quotes
// before them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maker/MakeOptions.h"
#include "maker/Quote.h"
#include "maker/SetApart.h"
#include "maker/Transcoder.h"
#include "maker/Writer.h"

class Renumberer {
 public:
  // A pass starts, writing to `out`; `separating` where converted characters that would read
  // as UTF-8 are to be set apart.
  void Start(const MakeOptions& options, LibraryWriter& out, bool separating);
  // An input starts: UTF-8 to write in the library's code page, or bytes to keep.
  void BeginInput(bool utf8) { utf8_ = utf8; }
  // A line arrives, starting with these bytes, which are held as the code page writes them;
  // true where it is a header in the text of the quote being read, whose tilde line is
  // missing: End() then tells what that quote is, before the line starts the next.
  bool Arrive(const char* bytes, std::size_t size);
  // The line arrived starts, the next quote to be written being `next`.
  void LineStart(std::uint64_t lineNumber, int next);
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
  std::uint64_t terminatorsAdded() const { return terminatorsAdded_; }
  std::uint64_t separated() const { return separated_; }
  // Whether text was converted: only that can be set apart.
  bool converted() const { return converted_; }
  std::uint64_t transliterated() const { return transcoder_.transliterated(); }
  // characters the page lacks
  std::uint64_t questionMarks() const { return transcoder_.questionMarks(); }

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
  bool EndsUnterminated(const char* bytes, std::size_t size) const;
  std::string_view TextLine(int k) const;
  int Shift(std::string_view line, int number) const;
  std::size_t Transcode(const char* bytes, std::size_t size);
  void PutWritten(unsigned char c, std::size_t& used);
  void Begin(const char* bytes, std::size_t size, std::uint64_t lineNumber, int next);
  void Take(const char* bytes, std::size_t size);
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
  std::uint64_t terminatorsAdded_ = 0;
  std::uint64_t separated_ = 0;  // characters set apart
  // The line arrived: its start, as written, and the bytes of it still to be converted.
  std::string_view arrived_;
  std::string_view rest_;
  bool utf8_ = false;
  bool converted_ = false;
  bool separating_ = false;
  Transcoder transcoder_;
  Utf8Apart apart_;
  // A piece of a line as the code page writes it: a character of UTF-8 takes at most one byte
  // more than its own, a cut one at most a "?" too, and a blank may set each byte apart.
  std::array<char, 4 * 64 * 1024 + 16> written_{};
};
