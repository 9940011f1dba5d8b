// An old library numbered anew: read as the generator reads it, a quote's text running from
// its header to the next line that starts with a tilde, whatever its lines start with. Only
// the numbers of the headers change; every other line is copied byte for byte, but for the
// blanks that keep a line from being found first as the header of a later quote.
#include <cstring>

#include "library/Format.h"
#include "library/Text.h"
#include "maker/Maker.h"

namespace {

// Where a quote has no terminator line: the library ended first.
constexpr std::size_t kNoLine = ~std::size_t{0};

}  // namespace

// Whether a line with these first bytes would match a number whose header is still to come:
// any number when the numbers are to be shuffled, else one above `last`.
bool Maker::MatchesLater(const char* line, std::size_t size, int last) const {
  const int number = HeaderNumber(line, static_cast<long>(size));
  return number >= 0 && (options_->shuffle || number > last);
}

void Maker::LstLineStart(const char* bytes, std::size_t size) {
  lstKind_ = LstKind::kNone;
  if (!entry_.open && StartsWithAtSign(bytes, static_cast<long>(size))) {
    BeginEntry();
    lstUsed_ = 0;
    lstOverflow_ = false;
    std::size_t skip = 1;  // the old number goes, what follows it stays
    while (skip < 5 && skip < size && IsDigit(bytes[skip])) ++skip;
    lstKind_ = LstKind::kHeader;
    LstStore(bytes + skip, size - skip);
  } else if (entry_.open && size > 0 && IsTerminator(bytes)) {
    lstKind_ = LstKind::kTerminator;
    lstStart_ = lstUsed_;
    LstStore(bytes, size);
  } else if (entry_.open) {
    lstKind_ = LstKind::kText;
    lstStart_ = lstUsed_;
    LstStore(bytes, size);
  } else {  // outside every quote: written as it comes, after the quotes before it
    lstKind_ = LstKind::kOutside;
    const int shift =
        MatchesLater(bytes, size, next_ - 1) ? OutsideLineShift(bytes, static_cast<long>(size)) : 0;
    if (shift > 0) ++lstShifted_;
    out_.PutRepeated(' ', static_cast<std::size_t>(shift));
    out_.Write({bytes, size});
  }
}

void Maker::LstFeed(const char* bytes, std::size_t size) {
  if (lstKind_ == LstKind::kOutside)
    out_.Write({bytes, size});
  else if (lstKind_ != LstKind::kNone)
    LstStore(bytes, size);
}

void Maker::LstStore(const char* bytes, std::size_t size) {
  if (lstUsed_ + size > lstText_.size()) {
    lstOverflow_ = true;
    return;
  }
  std::memcpy(lstText_.data() + lstUsed_, bytes, size);
  lstUsed_ += size;
}

void Maker::LstEndLine() {
  switch (lstKind_) {
    case LstKind::kNone:
      return;
    case LstKind::kOutside:
      out_.Put('\n');
      break;
    case LstKind::kHeader:
      lstHeaderEnd_ = lstUsed_;
      lstTerminator_ = kNoLine;
      break;
    case LstKind::kText:
      if (lstOverflow_) entry_.tooLarge = true;
      if (entry_.lines == options_->maxLines) entry_.tooTall = true;
      if (entry_.tooLarge || entry_.tooTall) break;
      lstEnds_[static_cast<std::size_t>(entry_.lines++)] = lstUsed_;
      break;
    case LstKind::kTerminator:
      if (lstOverflow_) entry_.tooLarge = true;  // not even its terminator was kept
      lstTerminator_ = lstStart_;
      lstKind_ = LstKind::kNone;
      EndEntry();
      return;
  }
  lstKind_ = LstKind::kNone;
}

void Maker::WriteLstEntry(int number) {
  Text header;
  header << "@";
  header.Quote(number);
  headerOffsets_[static_cast<std::size_t>(result_.written++)] = out_.Offset();
  out_.Write(header.View());
  WriteLine(lstText_.data(), lstHeaderEnd_);
  std::size_t start = lstHeaderEnd_;
  for (int k = 0; k < entry_.lines; ++k) {
    const std::size_t end = lstEnds_[static_cast<std::size_t>(k)];
    const char* line = lstText_.data() + start;
    const std::size_t size = end - start;
    const int shift =
        MatchesLater(line, size, number) ? TextLineShift(line, static_cast<long>(size)) : 0;
    if (shift > 0) ++lstShifted_;
    out_.PutRepeated(' ', static_cast<std::size_t>(shift));
    WriteLine(line, size);
    start = end;
  }
  if (lstTerminator_ == kNoLine) {  // the library ended without one
    WriteLine("~", 1);
    return;
  }
  // A terminator whose characters 1 to 4 are digits would match that number: a blank after
  // the tilde keeps it from doing so.
  const char* terminator = lstText_.data() + lstTerminator_;
  const std::size_t size = lstUsed_ > lstTerminator_ ? lstUsed_ - lstTerminator_ : 1;
  out_.Put('~');
  if (MatchesLater(terminator, size, number)) {
    out_.Put(' ');
    ++lstShifted_;
  }
  WriteLine(terminator + 1, size - 1);
}
