#include "maker/Entry.h"

#include <cstring>

#include "maker/Duplicates.h"

void Entry::Begin(std::uint64_t firstLine, int maxLines) {
  open_ = true;
  firstLine_ = firstLine;
  maxLines_ = maxLines;
  tooTall_ = mostlyQuestionMarks_ = false;
  lines_ = emptyAfter_ = 0;
}

void Entry::Store(const char* line, std::size_t size) {
  if (size == 0) {
    if (lines_ > 0) ++emptyAfter_;
    return;
  }
  // Most lines have no question mark, and so no word of them.
  if (std::memchr(line, '?', size) != nullptr && IsMostlyQuestionMarks(line, size))
    mostlyQuestionMarks_ = true;
  if (tooTall_ || lines_ + emptyAfter_ + 1 > maxLines_) {
    tooTall_ = true;
    return;
  }
  for (; emptyAfter_ > 0; --emptyAfter_) lengths_[static_cast<std::size_t>(lines_++)] = 0;
  std::memcpy(text_.data() + static_cast<std::size_t>(lines_) * kBoxWidth, line, size);
  lengths_[static_cast<std::size_t>(lines_++)] = static_cast<std::uint8_t>(size);
}

EndedQuote Entry::End(bool drawn) {
  open_ = false;
  EndedQuote quote;
  quote.firstLine = firstLine_;
  quote.lines = lines_;
  if (drawn)
    quote.fault = LeftOutReason::kDrawn;
  else if (mostlyQuestionMarks_)
    quote.fault = LeftOutReason::kMostlyQuestionMarks;
  else if (tooTall_)
    quote.fault = LeftOutReason::kTooTall;
  return quote;
}

void Entry::Write(int number, LibraryWriter& out) const {
  out.Header(number);
  out.Put('\n');
  out.TextBegins();
  for (int k = 0; k < lines_; ++k) out.TextLine(Line(k).data(), Line(k).size());
  out.TextEnds();
  out.Line("~", 1);
}

std::uint64_t Entry::Hash() const {
  TextHash hash;
  for (int k = 0; k < lines_; ++k) hash.Line(Line(k));
  return hash.value();
}

bool Entry::SameAs(int k, LibraryWriter& out) const {
  out.BeginReadBack(k);
  for (int line = 0; line < lines_; ++line)
    if (!out.ReadBackLine(Line(line))) return false;
  return out.ReadBackEnds();
}
