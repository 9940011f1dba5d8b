#include "maker/Renumber.h"

#include <algorithm>
#include <cstring>

#include "library/Format.h"
#include "library/Text.h"
#include "maker/Duplicates.h"

namespace {

// Where a quote has no terminator line: the library ended first.
constexpr std::size_t kNoLine = ~std::size_t{0};

bool StartsAsUtf16(const char* bytes, std::size_t size) {
  if (size < 2) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
}

// UTF-8 is written in the code page this much at a time.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

void Renumberer::Start(const MakeOptions& options, LibraryWriter& out, bool separating) {
  options_ = &options;
  out_ = &out;
  separating_ = separating;
  quote_ = Quote{};
  kind_ = Kind::kNone;
  shifted_ = terminatorsAdded_ = separated_ = 0;
  converted_ = false;
  transcoder_.Start(*options.codePage);
}

bool Renumberer::EndsUnterminated(const char* bytes, std::size_t size) const {
  const auto length = static_cast<long>(size);
  return quote_.open && StartsWithAtSign(bytes, length) && HeaderNumber(bytes, length) >= 0;
}

// Whether a line with these first bytes would match a number whose header is still to come:
// any number when the numbers are to be shuffled, else one above `last`.
bool Renumberer::MatchesLater(const char* line, std::size_t size, int last) const {
  const int number = HeaderNumber(line, static_cast<long>(size));
  return number >= 0 && (options_->shuffle || number > last);
}

bool Renumberer::Arrive(const char* bytes, std::size_t size) {
  if (!utf8_) {
    arrived_ = {bytes, size};
    rest_ = {};
  } else {
    converted_ = true;
    transcoder_.BeginLine();
    apart_.BeginLine();
    const std::size_t first = std::min(size, kPiece);
    arrived_ = {written_.data(), Transcode(bytes, first)};
    rest_ = {bytes + first, size - first};
  }
  return EndsUnterminated(arrived_.data(), arrived_.size());
}

void Renumberer::LineStart(std::uint64_t lineNumber, int next) {
  Begin(arrived_.data(), arrived_.size(), lineNumber, next);
  if (!rest_.empty()) Feed(rest_.data(), rest_.size());
}

void Renumberer::Feed(const char* bytes, std::size_t size) {
  if (!utf8_) {
    Take(bytes, size);
    return;
  }
  for (std::size_t done = 0; done < size;) {
    const std::size_t part = std::min(size - done, kPiece);
    Take(written_.data(), Transcode(bytes + done, part));
    done += part;
  }
}

// The piece as the code page writes it, in written_; its size.
std::size_t Renumberer::Transcode(const char* bytes, std::size_t size) {
  std::size_t used = 0;
  transcoder_.Feed(bytes, size, [&](unsigned char c) { PutWritten(c, used); });
  return used;
}

// A byte of the code page at written_[used], set apart where the pass does so.
void Renumberer::PutWritten(unsigned char c, std::size_t& used) {
  const auto put = [&](unsigned char b) { written_[used++] = static_cast<char>(b); };
  if (!separating_) {
    put(c);
  } else if (apart_.Put(c, put)) {
    ++separated_;
  }
}

void Renumberer::Begin(const char* bytes, std::size_t size, std::uint64_t lineNumber, int next) {
  kind_ = Kind::kNone;
  if (!quote_.open && StartsWithAtSign(bytes, static_cast<long>(size))) {
    quote_ = Quote{.open = true, .firstLine = lineNumber};
    used_ = 0;
    overflow_ = false;
    std::size_t skip = 1;  // the old number goes, what follows it stays
    while (skip < 5 && skip < size && IsDigit(bytes[skip])) ++skip;
    kind_ = Kind::kHeader;
    Store(bytes + skip, size - skip);
  } else if (quote_.open) {
    kind_ = size > 0 && IsTerminator(bytes) ? Kind::kTerminator : Kind::kText;
    start_ = used_;
    Store(bytes, size);
  } else {
    kind_ = Kind::kOutside;
    int shift =
        MatchesLater(bytes, size, next - 1) ? OutsideLineShift(bytes, static_cast<long>(size)) : 0;
    if (shift > 0) ++shifted_;
    // Converted text may start as a UTF-16 byte-order mark does, which the next reading of
    // the library would take for one.
    if (out_->AtStart() && StartsAsUtf16(bytes, size)) shift = 1;
    out_->PutRepeated(' ', static_cast<std::size_t>(shift));
    out_->Write({bytes, size});
  }
}

void Renumberer::Take(const char* bytes, std::size_t size) {
  if (kind_ == Kind::kOutside)
    out_->Write({bytes, size});
  else if (kind_ != Kind::kNone)
    Store(bytes, size);
}

void Renumberer::Store(const char* bytes, std::size_t size) {
  if (used_ + size > text_.size()) {
    overflow_ = true;
    return;
  }
  std::memcpy(text_.data() + used_, bytes, size);
  used_ += size;
}

bool Renumberer::EndLine() {
  if (utf8_) {
    std::size_t used = 0;
    transcoder_.EndLine([&](unsigned char c) { PutWritten(c, used); });
    Take(written_.data(), used);
  }
  const Kind kind = kind_;
  kind_ = Kind::kNone;
  switch (kind) {
    case Kind::kNone:
      break;
    case Kind::kOutside:
      out_->Put('\n');
      break;
    case Kind::kHeader:
      headerEnd_ = used_;
      terminator_ = kNoLine;
      break;
    case Kind::kText:
      if (overflow_) quote_.tooLarge = true;
      if (quote_.lines == MaxLinesOf(*options_)) quote_.tooTall = true;
      if (quote_.tooLarge || quote_.tooTall) break;
      ends_[static_cast<std::size_t>(quote_.lines++)] = used_;
      break;
    case Kind::kTerminator:
      if (overflow_) quote_.tooLarge = true;  // not even its terminator was kept
      terminator_ = start_;
      return true;
  }
  return false;
}

EndedQuote Renumberer::End() {
  quote_.open = false;
  EndedQuote ended;
  ended.firstLine = quote_.firstLine;
  ended.lines = quote_.lines;
  if (quote_.tooLarge)
    ended.fault = LeftOutReason::kTooLarge;
  else if (quote_.tooTall)
    ended.fault = LeftOutReason::kTooTall;
  return ended;
}

std::string_view Renumberer::TextLine(int k) const {
  const std::size_t start = k == 0 ? headerEnd_ : ends_[static_cast<std::size_t>(k - 1)];
  return {text_.data() + start, ends_[static_cast<std::size_t>(k)] - start};
}

// The blanks a line of text of quote `number` is moved right by.
int Renumberer::Shift(std::string_view line, int number) const {
  return MatchesLater(line.data(), line.size(), number)
             ? TextLineShift(line.data(), static_cast<long>(line.size()))
             : 0;
}

std::uint64_t Renumberer::Hash() const {
  TextHash hash;
  for (int k = 0; k < quote_.lines; ++k) hash.Line(TextLine(k));
  return hash.value();
}

bool Renumberer::SameAs(int k, int number, LibraryWriter& out) const {
  out.BeginReadBack(k);
  for (int line = 0; line < quote_.lines; ++line) {
    const std::string_view text = TextLine(line);
    const auto shift = static_cast<std::size_t>(Shift(text, number));
    if (!out.ReadBackBlanks(shift) || !out.ReadBackLine(text)) return false;
  }
  return out.ReadBackEnds();
}

void Renumberer::Write(int number) {
  out_->Header(number);
  out_->Line(text_.data(), headerEnd_);
  out_->TextBegins();
  for (int k = 0; k < quote_.lines; ++k) {
    const std::string_view line = TextLine(k);
    const int shift = Shift(line, number);
    if (shift > 0) ++shifted_;
    out_->PutRepeated(' ', static_cast<std::size_t>(shift));
    out_->Line(line.data(), line.size());
  }
  out_->TextEnds();
  if (terminator_ == kNoLine) {  // the next header or the library's end came first
    out_->Line("~", 1);
    ++terminatorsAdded_;
    return;
  }
  // A terminator whose characters 1 to 4 are digits would match that number: a blank after
  // the tilde keeps it from doing so.
  const char* terminator = text_.data() + terminator_;
  const std::size_t size = used_ > terminator_ ? used_ - terminator_ : 1;
  out_->Put('~');
  if (MatchesLater(terminator, size, number)) {
    out_->Put(' ');
    ++shifted_;
  }
  out_->Line(terminator + 1, size - 1);
}
