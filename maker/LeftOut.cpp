/*
 * Words the reasons for leaving out a quote and adds up their counts. The summary walks the
 * reasons in enum order and has DescribeLeftOut word each count above zero, so a reason reads
 * alike there and beside a quote's place.
 */
#include "maker/LeftOut.h"

#include <string_view>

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
      out << "mostly written as ? (characters that code page " << options.codePage->number
          << " lacks)";
      break;
    case kTooTall:
      out << "taller than " << MaxLinesOf(options) << " lines";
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

std::uint64_t LeftOutCounts::Total() const {
  std::uint64_t total = 0;
  for (const std::uint64_t count : counts_) total += count;
  return total;
}

void WriteLeftOutSummary(Text& out, const LeftOutCounts& counts, const MakeOptions& options) {
  out << "left out:";
  const char* comma = "";
  for (std::size_t k = 0; k < static_cast<std::size_t>(LeftOutReason::kCount); ++k) {
    const auto reason = static_cast<LeftOutReason>(k);
    // Total() still includes kNoRoom, so a caller must take that count off before it decides
    // whether this line would list anything.
    if (counts[reason] == 0 || reason == LeftOutReason::kNoRoom) continue;
    out << comma << " " << counts[reason] << " ";
    // The count stands before the text, hence `counted` is true: "3 with no text".
    DescribeLeftOut(out, reason, options, true);
    comma = ",";
  }
}
