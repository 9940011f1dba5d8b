#include "checker/LibraryCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "checker/CodePageText.h"
#include "checker/PlainLines.h"
#include "library/Encoder.h"
#include "library/EncodingGuess.h"
#include "library/Format.h"
#include "library/Lookup.h"
#include "library/Utf8.h"

namespace {

constexpr std::int16_t kUnresolved = -2;

#if defined(ZK_CHECK_PIECE_BY_PIECE)
constexpr bool kScanLines = false;  // a build for the tests, which reads every piece alone
#else
constexpr bool kScanLines = true;
#endif

int TextIndex(FindingKind kind) {
  return static_cast<int>(kind) - kFirstTextKind;
}

bool IsTextKind(FindingKind kind) {
  return TextIndex(kind) >= 0 && kind != FindingKind::kCount;
}

void CopyText(std::array<char, 16>& text, const char* from, std::size_t size) {
  text.fill('\0');
  std::memcpy(text.data(), from, std::min(size, text.size()));
}

}  // namespace

// What the pieces of the line being read have shown so far.
struct LibraryCheck::Line {
  std::uint64_t number = 1;
  std::uint64_t length = 0;
  std::uint32_t pieces = 0;
  std::uint32_t textPieces = 0;  // the pieces shown as box lines
  std::int16_t quote = kNone;    // whose text it is, from its first piece of text on
  bool headerFirst = false;      // its first piece heads a quote
  std::array<char, 16> split{};  // "abcdef|ghijkl": where the box splits a long line
  // What its text holds, set from its first piece of text on.
  std::size_t firstShown = 0;  // the bytes its first piece shows, up to any NUL
  bool tab = false;
  bool nul = false;
  int control = -1;
  std::uint64_t escape = 0;  // the character, counted from 1, of the first ESC
  QuestionMarkWords words;
  std::uint32_t utf8Count = 0;
  std::uint32_t utf8First = 0;
  std::array<char, 16> utf8Bytes{};
};

bool LibraryCheck::Run(const char* path, const CodePage& page) {
  Reset();
  page_ = &page;
  TextReader library;
  if (!library.Open(path)) {
    failure_ = library.failure();
    return false;
  }
  char scratch[qLen];
  Line line;
  const char* piece;
  // Most lines of a large library are neither text that shows nor anything like a header:
  // a whole line that no number can match, outside every quote's text, is only counted,
  // a window at a time where the lines are plain.
  for (;;) {
    long length;
    if (kScanLines && open_ == kNone && line.pieces == 0 && pieces_ > 0) {
      std::uint64_t passed = 0;  // lines, each of one piece but those passed in bulk
      std::uint64_t passedPieces = 0;
      struct Taking {
        static constexpr bool Takes() { return true; }
        LibraryCheck& check;
        std::uint64_t firstLine;
        bool operator()(const char* at, std::size_t size, std::uint64_t index) {
          return check.TakeLine(at, size, firstLine + index);
        }
      } taking{*this, 0};
      for (;;) {
        const std::string_view unread = library.Unread();
        taking.firstLine = lineNumber_ + passed;
        const PlainLines plain =
            CountPlainLinesWith(unread.data(), unread.data() + unread.size(), taking);
        passed += plain.lines;
        passedPieces += plain.pieces;
        library.PassTo(plain.stop);
        length = library.NextPiece(piece, scratch, qLen);
        if (length < 0 || static_cast<std::size_t>(length) >= kPieceSize ||
            !TakeLine(piece, static_cast<std::size_t>(length), lineNumber_ + passed))
          break;
        ++passed;
        ++passedPieces;
      }
      pieces_ += passedPieces;
      lineNumber_ += passed;
    } else {
      length = library.NextPiece(piece, scratch, qLen);
    }
    if (length < 0) break;
    ReadPiece(piece, length, line);
  }
  if (library.ReadFailed()) {
    failure_ = library.failure();
    return false;
  }
  if (line.pieces > 0) EndLine(line);
  return Finish(library, path);
}

void LibraryCheck::Reset() {
  entries_.fill(QuoteEntry{});
  headed_.fill(0);
  totals_.fill(0);
  findingCount_ = 0;
  pieces_ = 0;
  lineNumber_ = 1;
  open_ = kNone;
  last_ = 0;
  utf8_ = true;
  high_ = utf16_ = false;
  utf8Loses_ = false;
  failure_ = {};
}

namespace {

// Whether the whole library reads as UTF-8, lines outside the quotes too, as the generator
// reads it, and in `loses` whether so read it has characters that `page` lacks, which a
// conversion would write as "?". A second pass, made only where some text looks like UTF-8.
// False in `read` when the library could not be opened again or read to the end: the answer
// is then unknown.
bool ReadsAsUtf8(TextReader& library, const char* path, const CodePage& page, bool& read,
                 bool& loses) {
  library.Close();
  read = library.Open(path);
  if (!read) return false;
  Utf8Test test;
  LackTest lack(page);
  std::array<char, 64 * 1024> chunk;
  for (std::size_t got; (got = library.Read(chunk.data(), chunk.size())) > 0;) {
    if (!test.Feed(chunk.data(), got)) return false;
    lack.Feed(chunk.data(), got);
  }
  read = !library.ReadFailed();
  loses = lack.Lacks();
  return test.Holds() && read;
}

}  // namespace

void LibraryCheck::ReadPiece(const char* piece, long length, Line& line) {
  ++pieces_;
  const bool atLineStart = line.pieces == 0;
  if (atLineStart) {
    line.number = lineNumber_;
    line.length = 0;
    line.textPieces = 0;
    line.quote = kNone;
    line.headerFirst = false;
  }
  const int number = HeaderNumber(piece, length);
  const bool tilde = IsTerminator(piece);

  // Only a line that starts like a header but matches no number, or the very first, can be
  // a header gone wrong.
  if (open_ == kNone && atLineStart &&
      ((number < 0 && (StartsWithAtSign(piece, length) || IsDigit(piece[0]))) || pieces_ == 1))
    CheckHeaderForm(piece, length, number, line.number);
  bool opens = false;
  if (number >= 0) {
    QuoteEntry& entry = entries_[number];
    if (!entry.matched) {
      entry.matched = true;
      entry.firstIsTilde = tilde;
      entry.firstLine = line.number;
    }
    opens = entry.headerLine == 0 && !tilde;
    if (!opens && !tilde && open_ == kNone && atLineStart && StartsWithAtSign(piece, length))
      Add({.line = line.number,
           .detail = entry.headerLine,
           .quote = static_cast<std::int16_t>(number),
           .kind = FindingKind::kDuplicate});
  }

  if (open_ != kNone) {  // the piece is text of the quote that is running
    if (tilde) {
      if (!atLineStart)
        AddTextFinding({.line = line.number,
                        .detail = line.pieces * kPieceSize + 1,
                        .quote = open_,
                        .kind = FindingKind::kTildeInLongLine});
      CloseText(true);
    } else {
      if (atLineStart && StartsWithAtSign(piece, length) && number >= 0) {
        Finding finding{
            .line = line.number, .quote = open_, .kind = FindingKind::kNoTerminatorBeforeHeader};
        CopyText(finding.text, piece, static_cast<std::size_t>(length));
        AddTextFinding(finding);
      }
      CheckTextPiece(piece, length, line);
    }
  }
  if (opens) {
    if (atLineStart) line.headerFirst = true;
    OpenQuote(number, atLineStart && StartsWithAtSign(piece, length), line.number);
  }

  // Where the box splits a long line: the last bytes of its first piece and the first of
  // its second.
  constexpr std::size_t kAround = 6;
  if (line.pieces == 0 && static_cast<std::size_t>(length) == kPieceSize) {
    line.split.fill('\0');
    std::memcpy(line.split.data(), piece + kPieceSize - kAround, kAround);
    line.split[kAround] = '|';
  } else if (line.pieces == 1) {
    std::memcpy(line.split.data() + kAround + 1, piece,
                std::min(static_cast<std::size_t>(length), kAround));
  }
  ++line.pieces;
  line.length += static_cast<std::uint64_t>(length);
  if (static_cast<std::size_t>(length) < kPieceSize) EndLine(line);
}

// What ReadPiece() finds in such a line, with as few branches as the rules allow: in a large
// library these lines are headers met again and lines that look like headers, of every sort
// mixed, and a branch on which sort a line is would be guessed wrong half the time.
[[gnu::always_inline]] inline bool LibraryCheck::TakeLine(const char* line, std::size_t length,
                                                          std::uint64_t lineNumber) {
  // 1 for a digit, else 0: combined with & rather than &&, which would branch on each.
  const auto digit = [](char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c - '0') < 10);
  };
  const char first = line[0];  // the byte of the line end or the NUL after an empty line
  const bool atSign = first == '@';
  // Characters 1 to 3 digits, and 4 too: the line matches a number.
  bool digits = false;
  bool number4 = false;
  int number = 0;
  if (length >= 4) {
    digits = (digit(line[1]) & digit(line[2]) & digit(line[3])) != 0;
    // line[4] is the byte that ends a line of four
    number4 =
        (static_cast<unsigned>(digits) & static_cast<unsigned>(length >= 5) & digit(line[4])) != 0;
    number = number4 ? ((line[1] - '0') * 1000 + (line[2] - '0') * 100 + (line[3] - '0') * 10 +
                        (line[4] - '0'))
                     : 0;
  }
  const bool tilde = first == '~';
  // A number with a header has matched before: most lines that match one need no entry.
  if (number4 && !Headed(number)) {
    if (!tilde) return false;  // it heads a quote
    QuoteEntry& entry = entries_[number];
    if (!entry.matched) {
      entry.matched = true;
      entry.firstIsTilde = true;
      entry.firstLine = lineNumber;
    }
  }
  FindingKind kind = FindingKind::kCount;
  if (atSign) kind = number4 ? FindingKind::kDuplicate : FindingKind::kNotFourDigits;
  if (!number4 && digits && digit(first) != 0) kind = FindingKind::kMissingFirstCharacter;
  // The count of a line with nothing to find goes nowhere.
  std::uint64_t& count = kind != FindingKind::kCount ? totals_[static_cast<int>(kind)] : unfound_;
  if (!Listed(count) || kind == FindingKind::kCount) return true;
  Finding finding{.line = lineNumber, .kind = kind};
  if (kind == FindingKind::kDuplicate) {
    finding.detail = entries_[number].headerLine;
    finding.quote = static_cast<std::int16_t>(number);
  } else {
    CopyText(finding.text, line, length);
  }
  Store(finding);
  return true;
}

// A line outside every quote's text that was meant as a header but is never taken as one.
void LibraryCheck::CheckHeaderForm(const char* piece, long length, int number,
                                   std::uint64_t lineNumber) {
  const auto size = static_cast<std::size_t>(length);
  Finding finding{.line = lineNumber};
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece);
  if (pieces_ == 1 && size >= 2 &&
      ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    finding.kind = FindingKind::kUtf16;
    utf16_ = true;
  } else if (pieces_ == 1 && StartsWithByteOrderMark(piece, size)) {
    finding.kind = FindingKind::kByteOrderMark;
    CopyText(finding.text, piece + kByteOrderMarkSize, size - kByteOrderMarkSize);
  } else if (StartsWithAtSign(piece, length) && number < 0) {
    finding.kind = FindingKind::kNotFourDigits;
    CopyText(finding.text, piece, size);
  } else if (number < 0 && StartsWithFourDigits(piece, length)) {
    finding.kind = FindingKind::kMissingFirstCharacter;
    CopyText(finding.text, piece, size);
  } else {
    return;
  }
  Add(finding);
}

void LibraryCheck::OpenQuote(int number, bool atSign, std::uint64_t lineNumber) {
  QuoteEntry& entry = entries_[number];
  entry.headerLine = lineNumber;
  headed_[static_cast<std::size_t>(number) / 64] |= std::uint64_t{1} << (number % 64);
  entry.headerPiece = pieces_;
  entry.headerAtSign = atSign;
  entry.openBefore = open_;
  open_ = static_cast<std::int16_t>(number);
}

// Every quote whose text is running ends here: at a tilde piece, or at the end.
void LibraryCheck::CloseText(bool terminated) {
  const std::uint64_t lastText = terminated ? pieces_ - 1 : pieces_;
  for (std::int16_t quote = open_; quote != kNone; quote = entries_[quote].openBefore) {
    entries_[quote].terminated = terminated;
    entries_[quote].textPieces = lastText - entries_[quote].headerPiece;
  }
  open_ = kNone;
}

void LibraryCheck::CheckTextPiece(const char* piece, long length, Line& line) {
  if (line.textPieces++ == 0) {
    line.quote = open_;
    line.firstShown = strnlen(piece, static_cast<std::size_t>(length));
    line.tab = line.nul = false;
    line.control = -1;
    line.utf8Count = 0;
    line.escape = 0;
    line.words = {};
  }
  const auto size = static_cast<std::size_t>(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece);
  const auto* end = bytes + size;
  line.words.Feed(piece, size);
  // Most text is printable ASCII, which has nothing else to find: one pass without branches,
  // which the compiler makes vector code of.
  unsigned char unprintable = 0;
  for (std::size_t k = 0; k < size; ++k)
    unprintable |= static_cast<unsigned char>(bytes[k] - 0x20) >= 0x5F;
  if (unprintable == 0) return;
  for (const auto* at = bytes; at < end; ++at) {
    const unsigned char c = *at;
    if (c >= 0x20 && c < 0x7F) continue;
    high_ = high_ || c >= 0x80;
    if (c == '\t') {
      line.tab = true;
    } else if (c == 0) {
      line.nul = true;
    } else if (c == 0x1B) {
      if (line.escape == 0) line.escape = line.length + static_cast<std::uint64_t>(at - bytes) + 1;
    } else if (c < 0x80) {
      if (line.control < 0) line.control = c;
    } else if (std::uint32_t codePoint; const int utf8 = DecodeUtf8(at, end, codePoint)) {
      if (line.utf8Count++ == 0) {
        line.utf8First = codePoint;
        CopyText(line.utf8Bytes, reinterpret_cast<const char*>(at), static_cast<std::size_t>(utf8));
      }
      at += utf8 - 1;
    }
  }
}

// The findings of a line of text once it has ended, one after the other in the order of their
// kinds: longer than a function should be only for their number.
void LibraryCheck::EndLine(Line& line) {
  if (line.quote != kNone) {
    Finding finding{.line = line.number, .quote = line.quote};
    if (line.pieces > 1 || line.headerFirst) {
      if (line.pieces > 1) {
        finding.kind = FindingKind::kLong;
        finding.detail = line.length;
        finding.extra = line.textPieces;
        finding.header = line.headerFirst;
        finding.text = line.split;
        AddTextFinding(finding);
      }
    } else if (line.firstShown > kBoxWidth) {
      finding.kind = FindingKind::kWide;
      finding.detail = line.firstShown;
      AddTextFinding(finding);
    }
    const std::pair<bool, FindingKind> simple[] = {{line.tab, FindingKind::kTab},
                                                   {line.nul, FindingKind::kNul}};
    for (const auto& [present, kind] : simple) {
      if (!present) continue;
      finding.kind = kind;
      AddTextFinding(finding);
    }
    if (line.control >= 0) {
      finding.kind = FindingKind::kControl;
      finding.detail = static_cast<std::uint64_t>(line.control);
      AddTextFinding(finding);
    }
    if (line.escape != 0) {
      finding.kind = FindingKind::kEscape;
      finding.detail = line.escape;
      AddTextFinding(finding);
    }
    if (line.utf8Count > 0) {
      finding.kind = FindingKind::kUtf8;
      finding.detail = line.utf8First;
      finding.extra = line.utf8Count;
      finding.text = line.utf8Bytes;
      AddTextFinding(finding);
    }
    if (line.words.Mostly()) {
      finding.kind = FindingKind::kQuestionMarks;
      finding.detail = line.words.marks();
      finding.extra = static_cast<std::uint32_t>(line.words.words());
      AddTextFinding(finding);
    }
  }
  line.pieces = 0;
  ++lineNumber_;
}

bool LibraryCheck::Listed(std::uint64_t& count) {
  return ++count <= kListed;
}

bool LibraryCheck::Counted(FindingKind kind) {
  return Listed(totals_[static_cast<int>(kind)]);
}

void LibraryCheck::Add(const Finding& finding) {
  if (IsTextKind(finding.kind) || Counted(finding.kind)) Store(finding);
}

void LibraryCheck::Store(Finding finding) {
  if (findingCount_ == findings_.size()) return;
  finding.sequence = static_cast<std::uint32_t>(findingCount_);
  findings_[findingCount_++] = finding;
}

void LibraryCheck::AddTextFinding(Finding finding) {
  const auto index = static_cast<std::size_t>(TextIndex(finding.kind));
  if (index < kTextKinds) ++entries_[finding.quote].textFindings[index];
  Add(finding);
}

bool LibraryCheck::InRotation(int number) const {
  return number >= 1 && number <= last_ && entries_[number].matched;
}

bool LibraryCheck::TextShows(int quote) const {
  return owner_[quote] != kNone;
}

int LibraryCheck::TextOwner(int quote) const {
  return owner_[quote];
}

// The quote in the rotation whose text holds each quote's text: itself, or one whose text was
// running when it started.
void LibraryCheck::ResolveOwners() {
  owner_.fill(kUnresolved);
  for (int number = 0; number < kNumbers; ++number) {
    std::int16_t quote = static_cast<std::int16_t>(number);
    while (owner_[quote] == kUnresolved && !InRotation(quote) &&
           entries_[quote].openBefore != kNone)
      quote = entries_[quote].openBefore;
    std::int16_t owner = owner_[quote];
    if (owner == kUnresolved) owner = InRotation(quote) ? quote : kNone;
    for (std::int16_t q = static_cast<std::int16_t>(number); owner_[q] == kUnresolved;
         q = entries_[q].openBefore) {
      owner_[q] = InRotation(q) ? q : owner;
      if (q == quote) break;
    }
  }
}

bool LibraryCheck::Finish(TextReader& library, const char* path) {
  if (!ReadToEnd(library) || !DecideUtf8(library, path)) return false;
  FindRotation();
  CountTextFindings();
  ListTextFindings();
  // The findings of text not listed make room for those found now, however many there were.
  findingCount_ = static_cast<std::size_t>(
      std::remove_if(findings_.begin(),
                     findings_.begin() + static_cast<std::ptrdiff_t>(findingCount_),
                     [](const Finding& f) { return f.kind == FindingKind::kCount; }) -
      findings_.begin());
  AddQuoteFindings();
  const bool read = GuessEncoding(library, path);
  SortByLine();
  return read;
}

// The text still running ends with the library, and what a Ctrl-Z leaves unread is counted.
bool LibraryCheck::ReadToEnd(TextReader& library) {
  if (open_ != kNone) CloseText(false);
  const std::uint64_t after = library.CountBytesAfterEnd();
  if (library.ReadFailed()) {
    failure_ = library.failure();
    return false;
  }
  if (after > 0) {
    const std::uint64_t line = library.AtLineStart() ? lineNumber_ : lineNumber_ - 1;
    Add({.line = line, .detail = after, .kind = FindingKind::kCtrlZ});
  }
  return true;
}

// Whether the library reads as UTF-8 throughout, asked only where some text looks like it.
bool LibraryCheck::DecideUtf8(TextReader& library, const char* path) {
  const auto utf8 = static_cast<std::size_t>(TextIndex(FindingKind::kUtf8));
  if (std::none_of(entries_.begin(), entries_.end(),
                   [&](const QuoteEntry& entry) { return entry.textFindings[utf8] > 0; }))
    return true;
  bool read = false;
  utf8_ = ReadsAsUtf8(library, path, *page_, read, utf8Loses_);
  if (!read) failure_ = library.failure();
  return read;
}

// A library whose text is neither UTF-8 nor ASCII, read again where another encoding reads it
// better than the code page its callers see: saved by Notepad as "ANSI", say.
bool LibraryCheck::GuessEncoding(TextReader& library, const char* path) {
  const auto utf8 = static_cast<std::size_t>(TextIndex(FindingKind::kUtf8));
  if (!high_ || utf16_ ||
      (utf8_ && std::any_of(entries_.begin(), entries_.end(),
                            [&](const QuoteEntry& entry) { return entry.textFindings[utf8] > 0; })))
    return true;
  library.Close();
  if (!library.Open(path)) {
    failure_ = library.failure();
    return false;
  }
  static EncodingGuess guess;
  guess.Start(ShownCodePage());
  std::array<char, 64 * 1024> chunk;
  for (std::size_t got; (got = library.Read(chunk.data(), chunk.size())) > 0;)
    guess.Feed(chunk.data(), got);
  guess.End();
  if (library.ReadFailed()) {
    failure_ = library.failure();
    return false;
  }
  const std::size_t best = guess.Plain();
  if (best == EncodingGuess::kNone) return true;
  Finding finding{.line = guess.WordLine(best), .detail = best, .kind = FindingKind::kEncoding};
  CopyText(finding.text, guess.Word(best).data(), guess.Word(best).size());
  Add(finding);
  return true;
}

void LibraryCheck::FindRotation() {
  last_ = 1;
  while (last_ + 1 < kNumbers && entries_[last_ + 1].matched) ++last_;
  ResolveOwners();
}

void LibraryCheck::AddQuoteFindings() {
  if (!entries_[1].matched) Add({.line = 1, .kind = FindingKind::kNoQuoteOne});
  for (int number = 0; number < kNumbers; ++number)
    if (entries_[number].matched) AddQuoteFindings(number);
}

void LibraryCheck::AddQuoteFindings(int number) {
  const QuoteEntry& entry = entries_[number];
  const auto quote = static_cast<std::int16_t>(number);
  if (!InRotation(number)) {
    if (entry.headerAtSign)
      Add({.line = entry.headerLine,
           .detail = static_cast<std::uint64_t>(last_),
           .quote = quote,
           .kind = number == 0 ? FindingKind::kZeroNeverShown : FindingKind::kNeverReached});
    return;
  }
  if (entry.firstIsTilde) {
    Add({.line = entry.firstLine,
         .detail = entry.headerLine,
         .quote = quote,
         .kind = FindingKind::kTildeFirst});
  } else if (entry.headerLine != 0 && entry.textPieces == 0) {
    Add({.line = entry.headerLine, .quote = quote, .kind = FindingKind::kNoText});
  }
  if (entry.textPieces > kScreenTextLines)
    Add({.line = entry.headerLine,
         .detail = entry.textPieces,
         .quote = quote,
         .kind = FindingKind::kTooTall});
  if (entry.headerLine != 0 && !entry.terminated)
    Add({.line = entry.headerLine, .quote = quote, .kind = FindingKind::kUnterminated});
  if (entry.openBefore != kNone && TextShows(entry.openBefore) && !entry.headerAtSign)
    Add({.line = entry.headerLine,
         .quote = static_cast<std::int16_t>(TextOwner(entry.openBefore)),
         .other = quote,
         .kind = FindingKind::kTextTakenAsHeader});
}

// Text findings count where the text shows, whether listed or not; each goes to the quote
// whose bulletin shows it.
void LibraryCheck::CountTextFindings() {
  for (int number = 0; number < kNumbers; ++number) {
    if (!TextShows(number)) continue;
    for (int k = 0; k < kTextKinds; ++k)
      if (utf8_ || kFirstTextKind + k != static_cast<int>(FindingKind::kUtf8))
        totals_[kFirstTextKind + k] += entries_[number].textFindings[k];
  }
  for (std::size_t k = 0; k < findingCount_; ++k) {
    Finding& finding = findings_[k];
    if (!IsTextKind(finding.kind)) continue;
    // In a file that is not UTF-8 throughout, bytes that read as UTF-8 are code page 437
    // characters, shown as the sysop meant them.
    if (finding.kind == FindingKind::kUtf8 && !utf8_) {
      finding.kind = FindingKind::kCount;
      continue;
    }
    if (finding.kind == FindingKind::kUtf8) finding.loses = utf8Loses_;
    if (TextShows(finding.quote))
      finding.quote = static_cast<std::int16_t>(TextOwner(finding.quote));
    else
      finding.kind = FindingKind::kCount;
  }
}

// The findings in line order. Those of text were all kept until their quotes were known: the
// first of each kind in line order are listed.
void LibraryCheck::ListTextFindings() {
  SortByLine();
  std::array<std::uint64_t, kTextKinds> listed{};
  for (std::size_t k = 0; k < findingCount_; ++k) {
    Finding& finding = findings_[k];
    if (IsTextKind(finding.kind) && !Listed(listed[TextIndex(finding.kind)]))
      finding.kind = FindingKind::kCount;
  }
}

void LibraryCheck::SortByLine() {
  std::sort(findings_.begin(), findings_.begin() + static_cast<std::ptrdiff_t>(findingCount_),
            [](const Finding& a, const Finding& b) {
              return a.line != b.line ? a.line < b.line : a.sequence < b.sequence;
            });
}

std::uint64_t LibraryCheck::FindingTotal() const {
  std::uint64_t total = 0;
  for (int k = 0; k < static_cast<int>(FindingKind::kCount); ++k) total += totals_[k];
  return total;
}

namespace {

// Where the generator's lookup finds a quote: the first line that matches, and the header
// its text follows.
struct MatchLines {
  static constexpr bool kLineNumbers = true;
  FirstMatch& match;
  void Matched(std::uint64_t line, bool tilde) {
    if (!match.matched) match.firstLine = line;
    match.matched = true;
    if (!tilde) match.headerLine = line;
  }
  void Text(const char*) {}
};

}  // namespace

FirstMatch FindFirstMatch(const char* path, const QuoteNumber& qId) {
  FirstMatch match;
  TextReader library;
  if (!library.Open(path)) {
    match.failed = true;
    match.failure = library.failure();
    return match;
  }
  MatchLines lines{match};
  LookUp(library, qId, lines);
  match.failed = library.ReadFailed();
  match.failure = library.failure();
  return match;
}
