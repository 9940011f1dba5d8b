#include "maker/Composer.h"

#include <algorithm>
#include <cstring>

#include "library/Utf8.h"

void Composer::BeginLine(Kind kind) {
  kind_ = kind;
  length_ = 0;
  column_ = 0;
  emitted_ = 0;
  wrapped_ = skipBlanks_ = attribution_ = dashFirst_ = false;
  nonBlanks_ = 0;
  settled_ = kind != Kind::kText;
  escape_ = Escape::kNone;
}

// ESC and the bytes of its sequence show nothing in the box but move its right border, and a
// colour code changes what follows it in QUOTE.ANS; QUOTE.TXT would show them raw. A byte
// that cannot go on the sequence ends it and is taken as it is.
bool Composer::TakenByEscape(unsigned char c) {
  const auto within = [](unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
  };
  switch (escape_) {
    case Escape::kNone:
      return false;
    case Escape::kStart:
      if (c == '[') {
        escape_ = Escape::kControl;
        return true;
      }
      if (within(c, 0x20, 0x2F)) {
        escape_ = Escape::kIntermediate;
        return true;
      }
      escape_ = Escape::kNone;
      return within(c, 0x30, 0x7E);
    case Escape::kControl:
      if (within(c, 0x20, 0x3F)) return true;
      escape_ = Escape::kNone;
      return within(c, 0x40, 0x7E);
    case Escape::kIntermediate:
      if (within(c, 0x20, 0x2F)) return true;
      escape_ = Escape::kNone;
      return within(c, 0x30, 0x7E);
  }
  return false;
}

void Composer::PutSlowly(unsigned char c) {
  if (TakenByEscape(c)) return;
  if (c == 0x1B) {
    escape_ = Escape::kStart;
    ++counts_.escapes;
  } else if (c == '\t') {
    do PutVisible(' ');
    while (column_ % 8 != 0);
  } else if (c == '\b') {  // an overstrike keeps what was struck over it
    if (length_ > 0) --length_;
    if (column_ > 0) --column_;
  } else if (c >= 0x20 && c != 0x7F) {
    PutVisible(c);
  }
}

void Composer::PutVisible(unsigned char c) {
  ++column_;
  if (!settled_) {  // a line of text that starts, after blanks, with "--" is an attribution
    if (c == ' ') {
      dashFirst_ = false;
    } else if (nonBlanks_++ == 0) {
      dashFirst_ = c == '-';
    } else {
      settled_ = true;
      if (dashFirst_ && c == '-') {
        attribution_ = true;
        const char* first =
            std::find_if(line_.data(), line_.data() + length_, [](char b) { return b != ' '; });
        length_ = static_cast<std::size_t>(line_.data() + length_ - first);
        std::memmove(line_.data(), first, length_);
      }
    }
  }
  if (kind_ == Kind::kComment || kind_ == Kind::kTerminator) {
    const std::size_t room = kind_ == Kind::kComment ? kCommentRoom : kTerminatorRoom;
    if (length_ < room) {
      if (CompletesUtf8(c)) {
        ++counts_.separated;
        if (length_ + 1 == room) return;
        line_[length_++] = ' ';
      }
      line_[length_++] = static_cast<char>(c);
    }
    return;
  }
  Place(c);
}

void Composer::Place(unsigned char c) {
  if (c == ' ' && skipBlanks_) return;
  skipBlanks_ = false;
  if (CompletesUtf8(c)) {
    ++counts_.separated;
    Append(' ');
  }
  Append(static_cast<char>(c));
}

// Whether `c` would end a well-formed UTF-8 sequence that begins in the line.
bool Composer::CompletesUtf8(unsigned char c) const {
  if (c < 0x80 || c >= 0xC0) return false;
  for (std::size_t back = 1; back <= 3 && back <= length_; ++back) {
    const auto b = static_cast<unsigned char>(line_[length_ - back]);
    if (b >= 0x80 && b < 0xC0) continue;
    unsigned char sequence[4];
    std::memcpy(sequence, line_.data() + length_ - back, back);
    sequence[back] = c;
    std::uint32_t codePoint;
    return DecodeUtf8(sequence, sequence + back + 1, codePoint) == static_cast<int>(back + 1);
  }
  return false;
}

// The widest the line may grow: the box, less the blanks it will be moved right by. An
// attribution ends a column short of the box's last, so it is moved right by two blanks at
// least, unless it starts with "--" and needs none.
std::size_t Composer::Limit() const {
  const long known = static_cast<long>(std::min<std::size_t>(length_, 5));
  if (attribution_)
    return length_ >= 2 && line_[0] == '-' && line_[1] == '-' ? kAttributionEnd
                                                              : kAttributionEnd - 2;
  return kBoxWidth - Shift(known);
}

// The blanks that keep the first `size` bytes of a line of text, or of one outside the
// quotes, from ending a quote or matching a number.
std::size_t Composer::Shift(long size) const {
  const int shift = kind_ == Kind::kText ? TextLineShift(line_.data(), size)
                                         : OutsideLineShift(line_.data(), size);
  return static_cast<std::size_t>(shift);
}

void Composer::Append(char c) {
  if (length_ < kFastColumns || length_ < Limit()) {
    line_[length_++] = c;
    return;
  }
  Overflow(c);
}

namespace {

// A line drawn rather than written, such as a banner or a table: several runs of three blanks
// or more, or more symbols than letters and digits. Wrapping would tear it apart.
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

}  // namespace

void Composer::Overflow(char c) {
  if (!wrapped_ && kind_ == Kind::kText && LooksDrawn(line_.data(), length_)) drawn_ = true;
  wrapped_ = true;
  const char* begin = line_.data();
  const char* end = begin + length_;
  const char* first = std::find_if(begin, end, [](char b) { return b != ' '; });
  if (first == end) {  // indentation as wide as the box grows no wider, and goes before text
    if (c != ' ') {
      length_ = 0;
      line_[length_++] = c;
    }
    return;
  }
  if (c == ' ') {
    EmitLine();
    skipBlanks_ = true;
    return;
  }
  const char* blank = end;
  while (blank > first && blank[-1] != ' ') --blank;
  if (blank == first) {  // a word wider than the box is split
    EmitLine();
    Append(c);
    return;
  }
  // The last word moves to the next line.
  std::array<char, kBoxWidth + 8> word;
  const auto moved = static_cast<std::size_t>(end - blank);
  std::memcpy(word.data(), blank, moved);
  length_ = static_cast<std::size_t>(blank - begin);
  EmitLine();
  for (std::size_t k = 0; k < moved; ++k) Append(word[k]);
  Append(c);
}

void Composer::EmitLine() {
  std::size_t size = length_;
  while (size > 0 && line_[size - 1] == ' ') --size;
  length_ = 0;
  ++emitted_;
  std::size_t blanks = 0;
  if (kind_ == Kind::kTerminator) {
    blanks = StartsWithFourDigits(line_.data(), static_cast<long>(size)) ? 1 : 0;
  } else if (kind_ == Kind::kText && attribution_) {
    blanks = size > 0 ? kAttributionEnd - size : 0;
  } else if (kind_ != Kind::kComment) {
    blanks = Shift(static_cast<long>(size));
    if (blanks > 0) ++counts_.shifted;
  }
  std::array<char, kBoxWidth + 8> out;
  std::fill_n(out.data(), blanks, ' ');
  std::memcpy(out.data() + blanks, line_.data(), size);
  emit_(context_, kind_, out.data(), blanks + size);
}

void Composer::EndLine() {
  if (length_ > 0 || emitted_ == 0) EmitLine();
  if (wrapped_) ++counts_.wrapped;
}
