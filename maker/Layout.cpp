#include "maker/Layout.h"

#include <algorithm>
#include <cstring>

namespace {

// A line drawn rather than written, such as a banner or a table: several runs of three blanks
// or more, or more symbols than letters and digits. Filling it anew would tear it apart.
bool LooksDrawn(const char* line, std::size_t length) {
  int gaps = 0;
  std::size_t run = 0;
  std::size_t symbols = 0;
  std::size_t letters = 0;
  for (std::size_t k = 0; k < length; ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if (c == ' ') {
      if (++run == 3) ++gaps;
      continue;
    }
    run = 0;
    if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80)
      ++letters;
    else if (std::strchr(".,;:!?'\"()-", c) == nullptr)
      ++symbols;
  }
  return gaps >= 2 || symbols > letters;
}

std::size_t TrimmedSize(const char* line, std::size_t size) {
  while (size > 0 && line[size - 1] == ' ') --size;
  return size;
}

}  // namespace

void Layout::BeginLine() {
  mode_ = Mode::kStarting;
  length_ = blanksBeyond_ = indent_ = afterWord_ = 0;
  sawWord_ = head_ = wide_ = false;
}

void Layout::PutSlowly(unsigned char c) {
  if (mode_ == Mode::kStarting && !Starts(c)) return;
  if (c != ' ' && !wide_ && length_ + blanksBeyond_ >= Limit()) {
    wide_ = true;
    ++counts_.wrapped;
    if (LooksDrawn(line_.data(), length_)) drawn_ = true;
    if (mode_ == Mode::kKept) StartFilling();
  }
  if (mode_ == Mode::kFilled) Fill(c);
  Keep(c);
}

// Up to its second word a line is kept aside: its indent, which grows no wider than the box,
// its first word and the blanks after it. Once its second word starts, or before it could be
// too wide, the line settles and `c` goes on it.
bool Layout::Starts(unsigned char c) {
  if (c == ' ') {
    if (sawWord_) {
      ++afterWord_;
      Keep(c);
    } else if (indent_ < kBoxWidth) {
      line_[length_++] = ' ';
      ++indent_;
    }
    return false;
  }
  const bool secondWord = afterWord_ > 0;
  if (secondWord || length_ + blanksBeyond_ >= kFastColumns) {
    Settle(secondWord && afterWord_ >= 2);
    return true;
  }
  sawWord_ = true;
  Keep(c);
  return false;
}

// The line goes on the paragraph before it, or starts one. An attribution and a line whose
// first word stands apart start one; an indented line after an attribution goes on it; a line
// of text goes on one whose second line has its indent, and may be the second line itself.
void Layout::Settle(bool label) {
  head_ = length_ >= indent_ + 2 && line_[indent_] == '-' && line_[indent_ + 1] == '-';
  bool goesOn = false;
  if (!head_ && !label) {
    if (paragraph_ == Paragraph::kText)
      goesOn = paragraphLines_ == 1 || indent_ == bodyIndent_;
    else if (paragraph_ == Paragraph::kAttribution)
      goesOn = indent_ > 0;
  }
  if (goesOn) {
    if (paragraph_ == Paragraph::kText && paragraphLines_ == 1) SetBodyIndent(indent_);
  } else {
    EndParagraph();
    paragraph_ = head_ ? Paragraph::kAttribution : Paragraph::kText;
    firstIndent_ = indent_;
    // The lines after a label line up with the text after it.
    bodyIndent_ = label ? length_ + blanksBeyond_ : indent_;
    paragraphLines_ = 0;
  }
  ++paragraphLines_;
  if (head_) {  // set flush right, its indent goes
    length_ -= indent_;
    std::memmove(line_.data(), line_.data() + indent_, length_);
  }
  mode_ = filling_ ? Mode::kFilled : Mode::kKept;
  if (filling_) {
    FillWith(line_.data(), length_);
    gap_ += blanksBeyond_;
  }
}

// The second line tells the indent of the lines after the first; a line already filled
// with another is filled again.
void Layout::SetBodyIndent(std::size_t indent) {
  if (!filling_ || filledLines_ == 0 || filledLength_ == 0) {
    bodyIndent_ = indent;
    return;
  }
  std::array<char, kLineRoom> words;
  const std::size_t from = IndentOf(filledLines_);
  const std::size_t size = filledLength_ - from;
  std::memcpy(words.data(), filled_.data() + from, size);
  bodyIndent_ = indent;
  filledLength_ = 0;
  const std::size_t gap = gap_;
  gap_ = 0;
  FillWith(words.data(), size);
  EndWord();
  gap_ = gap;
}

void Layout::Keep(unsigned char c) {
  if (length_ < line_.size() && blanksBeyond_ == 0)
    line_[length_++] = static_cast<char>(c);
  else if (c == ' ')
    ++blanksBeyond_;
}

// The widest a line may be kept: the box, less the blanks it will be moved right by. An
// attribution ends a column short of the box's last.
std::size_t Layout::Limit() const {
  if (head_) return kAttributionEnd;
  return kBoxWidth - static_cast<std::size_t>(TextLineShift(
                         line_.data(), static_cast<long>(std::min<std::size_t>(length_, 5))));
}

void Layout::EndLine() {
  if (mode_ == Mode::kStarting) {
    if (!sawWord_) {  // a blank line
      EndParagraph();
      emit_(context_, line_.data(), 0);
      return;
    }
    Settle(false);
  }
  if (mode_ == Mode::kFilled) {
    const bool hyphen = wordLength_ >= 2 && wordText_[wordLength_ - 1] == '-';
    EndWord();
    gap_ = hyphen ? 0 : 1;
  } else {
    Hold();
  }
  if (paragraph_ == Paragraph::kText && !wide_ && TrimmedSize(line_.data(), length_) < kShortLine)
    EndParagraph();
}

// A line that fits is held back until its paragraph is known to fit too.
void Layout::Hold() {
  if (heldCount_ == kHeldLines) EmitHeld();  // a quote this tall is left out anyway
  if (heldCount_ == 0) heldHead_ = head_;
  const std::size_t size = TrimmedSize(line_.data(), length_);
  std::memcpy(held_.data() + static_cast<std::size_t>(heldCount_) * kBoxWidth, line_.data(), size);
  heldLengths_[static_cast<std::size_t>(heldCount_++)] = static_cast<std::uint8_t>(size);
}

void Layout::EmitHeld() {
  for (int k = 0; k < heldCount_; ++k)
    EmitLine(held_.data() + static_cast<std::size_t>(k) * kBoxWidth,
             heldLengths_[static_cast<std::size_t>(k)], heldHead_ && k == 0);
  heldCount_ = 0;
  heldHead_ = false;
}

void Layout::EndParagraph() {
  if (filling_) {
    EndWord();
    if (filledLength_ > 0) EmitFilled();
    filling_ = false;
    gap_ = 0;
  } else {
    EmitHeld();
  }
  paragraph_ = Paragraph::kNone;
}

// The line being kept is too wide: its paragraph so far, held lines and all, is filled anew,
// and so is the rest of it. The next line's first word follows after one blank, or, after a
// word broken at a hyphen, right after it.
void Layout::StartFilling() {
  filling_ = true;
  mode_ = Mode::kFilled;
  filledLength_ = wordLength_ = gap_ = 0;
  filledLines_ = 0;
  for (int k = 0; k < heldCount_; ++k) {
    const char* held = held_.data() + static_cast<std::size_t>(k) * kBoxWidth;
    const std::size_t size = heldLengths_[static_cast<std::size_t>(k)];
    FillWith(held, size);
    const bool hyphen = size >= 2 && held[size - 1] == '-' && held[size - 2] != ' ';
    EndWord();
    gap_ = hyphen ? 0 : 1;
  }
  heldCount_ = 0;
  heldHead_ = false;
  FillWith(line_.data(), length_);
  gap_ += blanksBeyond_;
}

// A line's words, its indent left out.
void Layout::FillWith(const char* text, std::size_t size) {
  const char* end = text + size;
  for (const char* at = std::find_if(text, end, [](char b) { return b != ' '; }); at != end; ++at)
    Fill(static_cast<unsigned char>(*at));
}

// The indent of a filled line: the first line's for the first, the second's for the rest.
std::size_t Layout::IndentOf(int filledLine) const {
  if (paragraph_ == Paragraph::kAttribution) return 0;
  return std::min(filledLine == 0 ? firstIndent_ : bodyIndent_, kMaxIndent);
}

void Layout::Fill(unsigned char c) {
  if (c == ' ') {
    EndWord();
    if (gap_ < filled_.size()) ++gap_;
    return;
  }
  wordText_[wordLength_++] = static_cast<char>(c);
  // The line the word would start, should it not fit on the one being filled.
  const int line = filledLines_ + (filledLength_ > 0 ? 1 : 0);
  const std::size_t indent = IndentOf(line);
  const std::size_t alone = indent + wordLength_;
  if (alone <= kFastColumns) return;
  std::array<char, 5> start;  // of a line that holds the word alone
  for (std::size_t k = 0; k < start.size(); ++k)
    start[k] = k < indent ? ' ' : k - indent < wordLength_ ? wordText_[k - indent] : '\0';
  if (alone <= FilledLimit(start.data(), std::min(alone, start.size()))) return;
  // Too long for a line of its own: it fills one and goes on on the next.
  if (filledLength_ > 0) EmitFilled();
  const std::size_t fits = wordLength_ - 1;
  std::fill_n(filled_.data(), indent, ' ');
  std::memcpy(filled_.data() + indent, wordText_.data(), fits);
  filledLength_ = indent + fits;
  EmitFilled();
  wordText_[0] = wordText_[fits];
  wordLength_ = 1;
  gap_ = 0;
}

// The word goes on the line being filled if it fits there, else it starts the next.
void Layout::EndWord() {
  if (wordLength_ == 0) return;
  if (filledLength_ > 0) {
    const std::size_t size = filledLength_ + gap_ + wordLength_;
    if (size <= filled_.size()) {
      std::fill_n(filled_.data() + filledLength_, gap_, ' ');
      std::memcpy(filled_.data() + filledLength_ + gap_, wordText_.data(), wordLength_);
      if (size <= FilledLimit(filled_.data(), size)) {
        filledLength_ = size;
        wordLength_ = gap_ = 0;
        return;
      }
    }
    EmitFilled();
  }
  const std::size_t indent = IndentOf(filledLines_);
  std::fill_n(filled_.data(), indent, ' ');
  std::memcpy(filled_.data() + indent, wordText_.data(), wordLength_);
  filledLength_ = indent + wordLength_;
  wordLength_ = gap_ = 0;
}

// The widest a filled line may be: an attribution's lines end a column short of the box, and
// are moved right by two blanks at least unless they start with "--".
std::size_t Layout::FilledLimit(const char* line, std::size_t size) const {
  if (paragraph_ == Paragraph::kAttribution)
    return size >= 2 && line[0] == '-' && line[1] == '-' ? kAttributionEnd : kAttributionEnd - 2;
  const long known = static_cast<long>(std::min<std::size_t>(size, 5));
  return kBoxWidth - static_cast<std::size_t>(TextLineShift(line, known));
}

void Layout::EmitFilled() {
  EmitLine(filled_.data(), filledLength_, paragraph_ == Paragraph::kAttribution);
  filledLength_ = 0;
  ++filledLines_;
}

void Layout::EmitLine(const char* line, std::size_t size, bool flushRight) {
  std::size_t blanks = 0;
  if (flushRight) {
    blanks = size > 0 ? kAttributionEnd - size : 0;
  } else {
    blanks = static_cast<std::size_t>(TextLineShift(line, static_cast<long>(size)));
    if (blanks > 0) ++counts_.shifted;
  }
  std::array<char, kLineRoom + 2> out;
  std::fill_n(out.data(), blanks, ' ');
  std::memcpy(out.data() + blanks, line, size);
  emit_(context_, out.data(), blanks + size);
}
