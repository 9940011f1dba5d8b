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
  in_.mode = Mode::kStarting;
  in_.length = in_.blanksBeyond = in_.indent = in_.afterWord = 0;
  in_.sawWord = in_.head = in_.wide = false;
  in_.keptEnd = kFastColumns;
}

void Layout::PutSlowly(unsigned char c) {
  if (in_.mode == Mode::kStarting && !Starts(c)) return;
  const std::size_t width = in_.length + in_.blanksBeyond;
  if (c != ' ' && !in_.wide && width >= Limit()) {
    // A drawn line may take the box's last column too: it is kept as it is, text is not.
    const bool drawn = LooksDrawn(in_.text.data(), in_.length);
    if (!drawn || width >= Limit() + 1) {
      in_.wide = true;
      ++counts_.wrapped;
      drawn_ = drawn_ || drawn;
      if (in_.mode == Mode::kKept) StartFilling();
    }
  }
  if (in_.mode == Mode::kFilled) Fill(c);
  Keep(c);
}

// Up to its second word a line is kept aside: its indent, which grows no wider than the box,
// its first word and the blanks after it. Once its second word starts, or before it could be
// too wide, the line settles and `c` goes on it.
bool Layout::Starts(unsigned char c) {
  if (c == ' ') {
    if (in_.sawWord) {
      ++in_.afterWord;
      Keep(c);
    } else if (in_.indent < kBoxWidth) {
      in_.text[in_.length++] = ' ';
      ++in_.indent;
    }
    return false;
  }
  const bool secondWord = in_.afterWord > 0;
  if (secondWord || in_.length + in_.blanksBeyond >= kFastColumns) {
    Settle(secondWord && in_.afterWord >= 2);
    return true;
  }
  in_.sawWord = true;
  Keep(c);
  return false;
}

// The line goes on the paragraph before it, or starts one. An attribution, a line whose first
// word stands apart and a line of dialogue start one; an indented line after an attribution
// goes on it; a line of text goes on one whose second line has its indent, and may be the
// second line itself.
void Layout::Settle(bool label) {
  const bool dash = in_.length >= in_.indent + 2 && in_.text[in_.indent] == '-';
  in_.head = dash && in_.text[in_.indent + 1] == '-';
  const bool dialogue = dash && in_.text[in_.indent + 1] == ' ';
  bool goesOn = false;
  if (!in_.head && !label && !dialogue) {
    if (par_.kind == Paragraph::kText)
      goesOn = par_.lines == 1 || in_.indent == par_.bodyIndent;
    else if (par_.kind == Paragraph::kAttribution)
      goesOn = in_.indent > 0;
  }
  if (goesOn) {
    if (par_.kind == Paragraph::kText && par_.lines == 1) SetBodyIndent(in_.indent);
  } else {
    EndParagraph();
    par_.kind = in_.head ? Paragraph::kAttribution : Paragraph::kText;
    par_.firstIndent = in_.indent;
    // The lines after a label line up with the text after it.
    par_.bodyIndent = label ? in_.length + in_.blanksBeyond : in_.indent;
    par_.lines = 0;
  }
  ++par_.lines;
  if (in_.head) {  // set flush right, its indent goes
    in_.length -= in_.indent;
    std::memmove(in_.text.data(), in_.text.data() + in_.indent, in_.length);
    // The room its indent leaves takes the blanks counted past the old room first, so that
    // blanks lie past the room only while the text fills it.
    const std::size_t blanks = std::min(in_.blanksBeyond, in_.text.size() - in_.length);
    std::fill_n(in_.text.data() + in_.length, blanks, ' ');
    in_.length += blanks;
    in_.blanksBeyond -= blanks;
  }
  in_.mode = par_.filling ? Mode::kFilled : Mode::kKept;
  // Once its first characters are there, the widest the line may be is known.
  if (in_.length >= kLimitKnown) in_.keptEnd = Limit();
  if (par_.filling) {
    FillWith(in_.text.data(), in_.length);
    fill_.gap += in_.blanksBeyond;
  }
}

// The second line tells the indent of the lines after the first.
void Layout::SetBodyIndent(std::size_t indent) {
  par_.bodyIndent = indent;
}

void Layout::Keep(unsigned char c) {
  if (in_.length < in_.text.size() && in_.blanksBeyond == 0)
    in_.text[in_.length++] = static_cast<char>(c);
  else if (c == ' ')
    ++in_.blanksBeyond;
}

// The widest a line may be kept: a column short of the box, less the blanks it will be moved
// right by.
std::size_t Layout::Limit() const {
  if (in_.head) return kLineEnd;
  return kLineEnd - static_cast<std::size_t>(TextLineShift(
                        in_.text.data(), static_cast<long>(std::min(in_.length, kLimitKnown))));
}

void Layout::EndLine() {
  if (in_.mode == Mode::kStarting) {
    if (!in_.sawWord) {  // a blank line
      EndParagraph();
      emit_(context_, in_.text.data(), 0);
      return;
    }
    Settle(false);
  }
  if (in_.mode == Mode::kFilled) {
    const bool hyphen = EndsInAHyphen();
    EndWord();
    fill_.gap = hyphen ? 0 : 1;
  } else {
    Hold();
  }
  if (par_.kind == Paragraph::kText && !in_.wide &&
      TrimmedSize(in_.text.data(), in_.length) < kShortLine)
    EndParagraph();
}

// A line that fits is held back until its paragraph is known to fit too.
void Layout::Hold() {
  if (par_.heldCount == kHeldLines) EmitHeld();  // a quote this tall is left out anyway
  if (par_.heldCount == 0) par_.heldHead = in_.head;
  const std::size_t size = TrimmedSize(in_.text.data(), in_.length);
  CopyFew(par_.held.data() + static_cast<std::size_t>(par_.heldCount) * kBoxWidth, in_.text.data(),
          size);
  par_.heldLengths[static_cast<std::size_t>(par_.heldCount++)] = static_cast<std::uint8_t>(size);
}

void Layout::EmitHeld() {
  for (int k = 0; k < par_.heldCount; ++k)
    EmitLine(par_.held.data() + static_cast<std::size_t>(k) * kBoxWidth,
             par_.heldLengths[static_cast<std::size_t>(k)], par_.heldHead && k == 0);
  par_.heldCount = 0;
  par_.heldHead = false;
}

void Layout::EndParagraph() {
  if (par_.filling) {
    EndWord();
    if (fill_.count > 0) EmitBalanced(true);
    par_.filling = false;
    fill_.gap = 0;
  } else {
    EmitHeld();
  }
  par_.kind = Paragraph::kNone;
}

// The line being kept is too wide: its paragraph so far, held lines and all, is filled anew,
// and so is the rest of it. The next line's first word follows after one blank, or, after a
// word broken at a hyphen, right after it.
void Layout::StartFilling() {
  par_.filling = true;
  in_.mode = Mode::kFilled;
  fill_.length = fill_.gap = 0;
  fill_.count = fill_.lines = 0;
  fill_.inWord = false;
  for (int k = 0; k < par_.heldCount; ++k) {
    const char* held = par_.held.data() + static_cast<std::size_t>(k) * kBoxWidth;
    const std::size_t size = par_.heldLengths[static_cast<std::size_t>(k)];
    FillWith(held, size);
    const bool hyphen = size >= 2 && held[size - 1] == '-' && held[size - 2] != ' ';
    EndWord();
    fill_.gap = hyphen ? 0 : 1;
  }
  par_.heldCount = 0;
  par_.heldHead = false;
  FillWith(in_.text.data(), in_.length);
  fill_.gap += in_.blanksBeyond;
}

// A line's words, its indent left out.
void Layout::FillWith(const char* text, std::size_t size) {
  const char* end = text + size;
  for (const char* at = std::find_if(text, end, [](char b) { return b != ' '; }); at != end; ++at)
    FillQuickly(static_cast<unsigned char>(*at));
}

// The indent of a filled line: the first line's for the first, the second's for the rest.
std::size_t Layout::IndentOf(int filledLine) const {
  if (par_.kind == Paragraph::kAttribution) return 0;
  return std::min(filledLine == 0 ? par_.firstIndent : par_.bodyIndent, kMaxIndent);
}

void Layout::Fill(unsigned char c) {
  if (c == ' ') {
    EndWord();
    if (fill_.gap < kBoxWidth) ++fill_.gap;
    return;
  }
  if (!fill_.inWord) {
    if (fill_.count == kFillWords || fill_.length + kWordRoom > kFillText) EmitBalanced(false);
    fill_.inWord = true;
    fill_.wordStart = fill_.length;
  }
  fill_.text[fill_.length++] = static_cast<char>(c);
  if (fill_.length - fill_.wordStart == kWordRoom) EndWord();
}

void Layout::EndWord() {
  if (!fill_.inWord) return;
  fill_.words[static_cast<std::size_t>(fill_.count++)] = {
      static_cast<std::uint16_t>(fill_.wordStart),
      static_cast<std::uint16_t>(fill_.length - fill_.wordStart),
      static_cast<std::uint8_t>(std::min(fill_.gap, kBoxWidth))};
  fill_.inWord = false;
  fill_.gap = 0;
}

// A word broken at a hyphen at the end of a line: the next line's first word goes on it.
bool Layout::EndsInAHyphen() const {
  return fill_.inWord && fill_.length - fill_.wordStart >= 2 && fill_.text[fill_.length - 1] == '-';
}

// The paragraph's lines as balanced; where it is too long to be balanced whole, all but the
// last line of its words so far, whose words then start the next part.
void Layout::EmitBalanced(bool whole) {
  const std::size_t body = IndentOf(1);
  const FillShape shape{fill_.lines == 0 ? IndentOf(0) : body, body,
                        par_.kind == Paragraph::kAttribution};
  balance_.Break(fill_.text.data(), fill_.words.data(), fill_.count, shape);
  const int lines = whole ? balance_.lines() : balance_.lines() - 1;
  std::array<char, kLineRoom> line;
  for (int k = 0; k < lines; ++k) {
    std::size_t size = balance_.Indent(k);
    std::fill_n(line.data(), size, ' ');
    for (int p = balance_.First(k); p < balance_.First(k + 1); ++p) {
      const FillWord& piece = balance_.piece(p);
      const std::size_t gap = p == balance_.First(k) ? 0 : piece.gap;
      std::fill_n(line.data() + size, gap, ' ');
      CopyFew(line.data() + size + gap, fill_.text.data() + piece.offset, piece.length);
      size += gap + piece.length;
    }
    EmitLine(line.data(), size, shape.attribution);
  }
  fill_.lines += lines;
  if (whole) {
    fill_.length = 0;
    fill_.count = 0;
    return;
  }
  // The last line's words, from where it starts, are the next part's first.
  const std::size_t from = balance_.piece(balance_.First(lines)).offset;
  int kept = 0;
  for (int w = 0; w < fill_.count; ++w) {
    const FillWord word = fill_.words[static_cast<std::size_t>(w)];
    const std::size_t end = word.offset + word.length;
    if (end <= from) continue;
    const std::size_t start = std::max<std::size_t>(word.offset, from);
    fill_.words[static_cast<std::size_t>(kept++)] = {static_cast<std::uint16_t>(start - from),
                                                     static_cast<std::uint16_t>(end - start),
                                                     word.gap};
  }
  fill_.count = kept;
  std::memmove(fill_.text.data(), fill_.text.data() + from, fill_.length - from);
  fill_.length -= from;
}

void Layout::EmitLine(const char* line, std::size_t size, bool flushRight) {
  std::size_t blanks = 0;
  if (flushRight) {
    blanks = size > 0 && size < kLineEnd ? kLineEnd - size : 0;  // a line as wide as the box stays
  } else {
    blanks = static_cast<std::size_t>(TextLineShift(line, static_cast<long>(size)));
    if (blanks > 0) ++counts_.shifted;
  }
  if (blanks == 0) {
    emit_(context_, line, size);
    return;
  }
  std::array<char, kLineRoom + 2> out;
  std::fill_n(out.data(), blanks, ' ');
  CopyFew(out.data() + blanks, line, size);
  emit_(context_, out.data(), blanks + size);
}
