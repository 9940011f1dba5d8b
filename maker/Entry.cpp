#include "maker/Entry.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "maker/CopyFew.h"
#include "maker/Duplicates.h"

namespace {

// A line's bytes are looked at sixteen at a time where SSE2 is there: the call to the library's
// search costs more than a line of the box.
bool HasQuestionMark(const char* line, std::size_t size) {
#if defined(__SSE2__)
  if (size >= 16) {
    const auto marks = [&](std::size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('?')));
    };
    int found = marks(size - 16);
    for (std::size_t at = 0; at + 16 < size; at += 16) found |= marks(at);
    return found != 0;
  }
#endif
  return std::memchr(line, '?', size) != nullptr;
}

}  // namespace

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
  if (HasQuestionMark(line, size) && IsMostlyQuestionMarks(line, size)) mostlyQuestionMarks_ = true;
  if (tooTall_ || lines_ + emptyAfter_ + 1 > maxLines_) {
    tooTall_ = true;
    return;
  }
  for (; emptyAfter_ > 0; --emptyAfter_) lengths_[static_cast<std::size_t>(lines_++)] = 0;
  CopyFew(text_.data() + static_cast<std::size_t>(lines_) * kBoxWidth, line, size);
  lengths_[static_cast<std::size_t>(lines_++)] = static_cast<std::uint8_t>(size);
}

// A "?" of the text's own is text, however many there are; a quote is left out for the "?"
// written where the code page lacks a character, when they make a line that the checker would
// take for what a conversion left, or, two or more, more than one for every ten of the quote's
// letters: more of it than callers could read past.
EndedQuote Entry::End(bool drawn, MarksWritten written) {
  open_ = false;
  const std::uint64_t marks = written.marks;
  const bool mostlyWritten =
      marks > 0 && (mostlyQuestionMarks_ || (marks >= 2 && marks * 10 > written.letters));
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
