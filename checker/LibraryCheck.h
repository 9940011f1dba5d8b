// One pass over a quote library, read as the generator reads it: which quote each number
// shows, the rotation that follows from that, and every place where a bulletin will differ
// from what the sysop wrote. Memory is fixed: a table of the 10,000 four-digit numbers and
// a bounded list of findings, however large the library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/CodePage.h"
#include "library/Format.h"
#include "platform/TextFile.h"

// What each kind's fields hold besides `line`, the line it is listed at. `quote` is the quote
// it concerns; for a kind of text, the quote whose text holds the line (once the pass is over,
// the quote in the rotation whose bulletin shows it). A field not named is not used.
enum class FindingKind : std::uint8_t {
  // Lines outside every quote's text.
  kByteOrderMark,  // text: the first line after the mark
  kUtf16,          // line 1: the library is UTF-16, its byte-order mark first
  kEncoding,       // detail: the encoding in EncodingGuess that reads it; text: a word it reads
  kNotFourDigits,  // text: the line
  kMissingFirstCharacter,  // text: the line
  kDuplicate,              // quote; detail: the line of the header that has the number
  kCtrlZ,                  // detail: the bytes after the Ctrl-Z
  // Quotes, from the table once the pass is over.
  kNoQuoteOne,
  kNeverReached,       // quote; detail: the last number of the rotation
  kZeroNeverShown,     // quote (0000); detail: the last number of the rotation
  kTildeFirst,         // quote; detail: its header line, 0 for none
  kNoText,             // quote
  kTooTall,            // quote; detail: its lines of text
  kUnterminated,       // quote
  kTextTakenAsHeader,  // quote: the one whose text holds the line; other: the quote it matches
  // Lines of a quote's text, listed when the quote is in the rotation.
  kNoTerminatorBeforeHeader,  // quote; text: the header line that its text runs into
  kWide,                      // quote; detail: the characters shown
  // quote; detail: the line's length; extra: the box lines it shows as; text: where the
  // line is split; header: the line is the quote's header, which goes on into its text.
  kLong,
  kTildeInLongLine,  // quote; detail: the character at which the piece with the tilde starts
  kTab,              // quote
  kNul,              // quote
  kControl,          // quote; detail: the first control byte
  kEscape,           // quote; detail: the character at which the first ESC stands
  kUtf8,             // quote; detail: the first code point; extra: how many; text: its bytes;
                     // loses: the library read as UTF-8 has characters the code page lacks
  kQuestionMarks,    // quote; detail: the words of question marks; extra: all its words
  kCount
};

// The kinds that concern a line of text, counted for each quote they belong to.
constexpr int kFirstTextKind = static_cast<int>(FindingKind::kNoTerminatorBeforeHeader);
constexpr int kTextKinds = static_cast<int>(FindingKind::kCount) - kFirstTextKind;

// A place where a bulletin will differ from what was written; what the fields mean for each
// kind is written at the kind.
struct Finding {
  std::uint64_t line = 0;
  std::uint64_t detail = 0;
  std::uint32_t extra = 0;
  std::int16_t quote = -1;
  std::int16_t other = -1;
  FindingKind kind = FindingKind::kCount;
  bool header = false;
  bool loses = false;
  std::uint32_t sequence = 0;   // the order in which it was found
  std::array<char, 16> text{};  // a few bytes of the line, NUL-padded
};

constexpr std::int16_t kNone = -1;

// What the generator's lookup finds for one four-digit number.
struct QuoteEntry {
  bool matched = false;             // some piece matches: no fallback to 0001
  bool firstIsTilde = false;        // the first matching piece starts with a tilde
  bool headerAtSign = false;        // the header is a line that starts with '@'
  bool terminated = false;          // a tilde piece ends its text
  std::uint64_t firstLine = 0;      // the line of the first matching piece
  std::uint64_t headerPiece = 0;    // the piece, counted from 1, after which its text starts
  std::uint64_t headerLine = 0;     // 0: no header, the box stays empty
  std::uint64_t textPieces = 0;     // the box lines of its text
  std::int16_t openBefore = kNone;  // the quote whose text was running when this one started
  std::array<std::uint32_t, kTextKinds> textFindings{};
};

class LibraryCheck {
 public:
  static constexpr std::size_t kMaxFindings = 16384;
  // At most this many findings of one kind are listed; the rest are counted.
  static constexpr std::uint64_t kListed = 100;

  // Reads the library once, written in `page`. False when it cannot be opened or read to the
  // end; failure() then tells why.
  bool Run(const char* path, const CodePage& page = DefaultCodePage());
  SystemError failure() const { return failure_; }

  const QuoteEntry& Entry(int number) const { return entries_[number]; }
  // The rotation from 0001 runs through `Last()`: the first number after it matches nothing.
  int Last() const { return last_; }
  bool InRotation(int number) const;
  // Whether a line of text that belongs to `quote` shows in the rotation.
  bool TextShows(int quote) const;
  // The quote in the rotation whose bulletin shows a line of `quote`'s text.
  int TextOwner(int quote) const;

  // The findings, in line order, once Run() has returned; those filtered out or beyond the
  // first kListed of their kind have kind kCount.
  std::size_t FindingCount() const { return findingCount_; }
  const Finding& FindingAt(std::size_t k) const { return findings_[k]; }
  // How many findings of `kind` there are in all, listed or not, and of every kind.
  std::uint64_t Total(FindingKind kind) const { return totals_[static_cast<int>(kind)]; }
  std::uint64_t FindingTotal() const;

 private:
  struct Line;
  void Reset();
  void ReadPiece(const char* piece, long length, Line& line);
  // A whole line shorter than a piece, outside every quote's text and not the first of the
  // library, with what ReadPiece() would find in it: false, and nothing done, when it heads
  // a quote.
  bool TakeLine(const char* line, std::size_t length, std::uint64_t lineNumber);
  void CheckHeaderForm(const char* piece, long length, int number, std::uint64_t lineNumber);
  // `atSign`: the header starts a line and its first character is an at sign.
  void OpenQuote(int number, bool atSign, std::uint64_t lineNumber);
  void CloseText(bool terminated);
  void CheckTextPiece(const char* piece, long length, Line& line);
  void EndLine(Line& line);

  // The one rule of the listing: counts one more finding of a kind, and whether it is among
  // the first kListed.
  static bool Listed(std::uint64_t& count);
  // A finding other than of text counts, and is kept while fewer than kListed of its kind
  // are; one of text is kept, and counted once the rotation is known.
  bool Counted(FindingKind kind);
  void Add(const Finding& finding);
  void Store(Finding finding);
  void AddTextFinding(Finding finding);
  void ResolveOwners();
  // Once the pass is over, in this order:
  bool Finish(TextReader& library, const char* path);
  bool ReadToEnd(TextReader& library);
  bool DecideUtf8(TextReader& library, const char* path);
  void FindRotation();
  void CountTextFindings();
  void ListTextFindings();
  void AddQuoteFindings();
  void AddQuoteFindings(int number);
  bool GuessEncoding(TextReader& library, const char* path);
  void SortByLine();

  std::array<QuoteEntry, kNumbers> entries_;
  // The numbers whose entries have a header line, a bit each: a table small enough to stay
  // in the cache, for the many lines that only match a number again.
  std::array<std::uint64_t, (kNumbers + 63) / 64> headed_{};
  bool Headed(int number) const {
    return ((headed_[static_cast<std::size_t>(number) / 64] >> (number % 64)) & 1) != 0;
  }
  std::array<Finding, kMaxFindings> findings_;
  std::array<std::uint64_t, static_cast<int>(FindingKind::kCount)> totals_{};
  const CodePage* page_ = &DefaultCodePage();
  bool utf8_ = true;   // the whole library reads as UTF-8
  bool high_ = false;  // some text shown holds a byte beyond ASCII
  bool utf16_ = false;
  // Read as UTF-8, the library has characters that its code page lacks: converted, they would
  // be written as "?".
  bool utf8Loses_ = false;
  SystemError failure_;
  std::size_t findingCount_ = 0;
  std::uint64_t pieces_ = 0;
  std::uint64_t unfound_ = 0;  // TakeLine()'s count of the lines it finds nothing in
  std::uint64_t lineNumber_ = 1;
  std::int16_t open_ = kNone;  // the quote whose text is running, the latest to start
  int last_ = 0;
  std::array<std::int16_t, kNumbers> owner_;
};

// The lookup of a number that is not four digits, such as a state file may name: a pass of
// its own.
struct FirstMatch {
  bool matched = false;
  std::uint64_t firstLine = 0;
  std::uint64_t headerLine = 0;
  bool failed = false;  // the library could not be opened or read to the end
  SystemError failure;  // why
};
FirstMatch FindFirstMatch(const char* path, const QuoteNumber& qId);
