// The quotes as they are laid out: the lines that the layout hands back are kept for the
// quote, which is written once it is known to fit.
#include <algorithm>
#include <cstring>

#include "library/Text.h"
#include "maker/Maker.h"
#include "platform/Diagnostics.h"

void Maker::BeginEntry() {
  entry_.open = true;
  entry_.firstLine = lineNumber_;
  composer_.ClearDrawn();
  entry_.tooTall = entry_.tooLarge = entry_.mostlyQuestionMarks = false;
  entry_.lines = entry_.emptyAfter = 0;
}

void Maker::EndEntry() {
  composer_.EndQuote();
  entry_.open = false;
  using enum LeftOutReason;
  if (entry_.tooLarge) {
    LeftOut(kTooLarge);
  } else if (composer_.drawn()) {
    LeftOut(kDrawn);
  } else if (entry_.mostlyQuestionMarks) {
    LeftOut(kMostlyQuestionMarks);
  } else if (entry_.tooTall) {
    LeftOut(kTooTall);
  } else if (entry_.lines == 0) {
    if (options_->from == InputFormat::kLst) LeftOut(kNoText);
  } else if (next_ >= kNumbers || !IsDrawn()) {
    LeftOut(kNoRoom);
  } else {
    WriteEntry(next_++);
  }
}

// Counts a quote left out and, the first hundred of a reason, says where it stands. Where the
// quotes written are drawn in a second reading, that reading names those left out for want of
// a number, and the first the others.
void Maker::LeftOut(LeftOutReason reason) {
  const bool noRoom = reason == LeftOutReason::kNoRoom;
  const bool told = telling_ == Telling::kAll || (noRoom ? telling_ == Telling::kOnlyNoRoom
                                                         : telling_ == Telling::kAllButNoRoom);
  if (++result_.LeftOut(reason) > kListedLeftOut || !told) return;
  Text where;
  where << NameOf(inputName_) << ":" << entry_.firstLine << ": left out: ";
  DescribeLeftOut(where, reason, *options_, false);
  Say(where.View());
}

void DescribeLeftOut(Text& out, LeftOutReason reason, const MakeOptions& options, bool counted) {
  using enum LeftOutReason;
  const std::string_view with = counted ? "with " : "";
  switch (reason) {
    case kTooLarge:
      out << "larger than 1 MiB";
      break;
    case kDrawn:
      out << "drawn or set as a table wider than the box";
      break;
    case kMostlyQuestionMarks:
      out << with << "a line mostly written as ? (characters that code page "
          << options.codePage->number << " lacks)";
      break;
    case kTooTall:
      out << "taller than " << options.maxLines << " lines";
      break;
    case kNoRoom:
      out << with << "no number left below 10000";
      break;
    case kNoText:
      out << with << "no text";
      break;
    case kCount:
      break;
  }
}

void Maker::Receive(void* context, const char* line, std::size_t size) {
  static_cast<Maker*>(context)->Store(line, size);
}

void Maker::Store(const char* line, std::size_t size) {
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

// Selection sampling: each quote is taken with the chance that the numbers still wanted have
// among the quotes still to come.
bool Maker::IsDrawn() {
  if (!draw_.on) return true;
  if (draw_.seen >= draw_.quotes) return draw_.taken < draw_.wanted;
  const bool taken = drawRandom_.Below(draw_.quotes - draw_.seen) < draw_.wanted - draw_.taken;
  ++draw_.seen;
  if (taken) ++draw_.taken;
  return taken;
}
