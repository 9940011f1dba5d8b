#include "maker/Entry.h"

#include <cstring>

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
  if (IsMostlyQuestionMarks(line, size)) mostlyQuestionMarks_ = true;
  if (tooTall_ || lines_ + emptyAfter_ + 1 > maxLines_) {
    tooTall_ = true;
    return;
  }
  for (; emptyAfter_ > 0; --emptyAfter_) lengths_[static_cast<std::size_t>(lines_++)] = 0;
  std::memcpy(text_.data() + static_cast<std::size_t>(lines_) * kBoxWidth, line, size);
  lengths_[static_cast<std::size_t>(lines_++)] = static_cast<std::uint8_t>(size);
}

// A "?" of the text's own is text, however many there are; a quote is left out for the "?"
// written where the code page lacks a character, when they make a line that the checker would
// take for what a conversion left, or a word of them alone, or, two or more, one for every ten
// of the quote's letters: more of it than callers could read past.
EndedQuote Entry::End(bool drawn, std::uint64_t marks, std::uint64_t letters,
                      std::uint64_t unreadable) {
  open_ = false;
  const bool mostlyWritten = marks > 0 && (mostlyQuestionMarks_ || unreadable > 0 ||
                                           (marks >= 2 && marks * 10 >= letters));
  EndedQuote quote;
  quote.firstLine = firstLine_;
  quote.lines = lines_;
  if (drawn)
    quote.fault = LeftOutReason::kDrawn;
  else if (mostlyWritten)
    quote.fault = LeftOutReason::kMostlyQuestionMarks;
  else if (tooTall_)
    quote.fault = LeftOutReason::kTooTall;
  return quote;
}

void Entry::Write(int number, LibraryWriter& out) const {
  out.Header(number);
  out.Put('\n');
  for (int k = 0; k < lines_; ++k) out.TextLine(Line(k).data(), Line(k).size());
  out.Line("~", 1);
}
