// The quotes as they are laid out: the lines that the layout hands back are kept for the
// quote, which is written once it is known to fit.
#include <algorithm>
#include <cstring>

#include "maker/Maker.h"

void Maker::BeginEntry() {
  entry_.open = true;
  entry_.tooTall = entry_.mostlyQuestionMarks = false;
  entry_.lines = entry_.emptyAfter = 0;
  entry_.commentSize = entry_.terminatorSize = 0;
}

void Maker::EndEntry() {
  entry_.open = false;
  if (entry_.mostlyQuestionMarks) {
    ++result_.mostlyQuestionMarks;
  } else if (entry_.tooTall) {
    ++result_.tooTall;
  } else if (entry_.lines == 0) {
    if (options_->from == InputFormat::kLst) ++result_.noText;
  } else if (next_ >= kNumbers) {
    ++result_.noRoom;
  } else {
    WriteEntry(next_++);
  }
}

void Maker::Receive(void* context, Composer::Kind kind, const char* line, std::size_t size) {
  static_cast<Maker*>(context)->Store(kind, line, size);
}

void Maker::Store(Composer::Kind kind, const char* line, std::size_t size) {
  using Kind = Composer::Kind;
  switch (kind) {
    case Kind::kOutside:
      WriteLine(line, size);
      return;
    case Kind::kComment:
      entry_.commentSize = std::min(size, entry_.comment.size());
      std::memcpy(entry_.comment.data(), line, entry_.commentSize);
      return;
    case Kind::kTerminator:
      entry_.terminatorSize = std::min(size, entry_.terminator.size());
      std::memcpy(entry_.terminator.data(), line, entry_.terminatorSize);
      return;
    case Kind::kText:
      break;
  }
  if (size == 0) {  // empty lines count once text follows them
    if (entry_.lines > 0) ++entry_.emptyAfter;
    return;
  }
  if (IsMostlyQuestionMarks(line, size)) entry_.mostlyQuestionMarks = true;
  if (entry_.tooTall || entry_.lines + entry_.emptyAfter + 1 > options_->maxLines) {
    entry_.tooTall = true;
    return;
  }
  for (; entry_.emptyAfter > 0; --entry_.emptyAfter)
    entry_.lengths[static_cast<std::size_t>(entry_.lines++)] = 0;
  std::memcpy(entry_.text.data() + static_cast<std::size_t>(entry_.lines) * kBoxWidth, line, size);
  entry_.lengths[static_cast<std::size_t>(entry_.lines++)] = static_cast<std::uint8_t>(size);
}
