#include "maker/Composer.h"

void Composer::BeginLine() {
  layout_.BeginLine();
  column_ = 0;
  escape_ = Escape::kNone;
  holding_ = false;
  recent_.BeginLine();
}

void Composer::EndLine() {
  if (holding_) layout_.Put(held_);
  holding_ = false;
  layout_.EndLine();
}

Composer::Counts Composer::counts() const {
  Counts counts;
  counts.wrapped = layout_.counts().wrapped;
  counts.shifted = layout_.counts().shifted;
  counts.separated = separated_;
  counts.escapes = escapes_;
  return counts;
}

void Composer::ResetCounts() {
  layout_.ResetCounts();
  separated_ = escapes_ = 0;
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
    ++escapes_;
  } else if (c == '\t') {
    do PutVisible(' ');
    while (column_ % 8 != 0);
  } else if (c == '\b') {  // an overstrike keeps what was struck over it
    if (holding_) {
      holding_ = false;
      recent_.TookBack();
    }
    if (column_ > 0) --column_;
  } else if (c >= 0x20 && c != 0x7F) {
    PutVisible(c);
  }
}

void Composer::PutVisible(unsigned char c) {
  ++column_;
  if (separating_ && recent_.Completes(c)) {
    ++separated_;
    Hand(' ');
  }
  Hand(c);
}
