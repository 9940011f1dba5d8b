// Why a quote is left out of the library: one reason each, counted by reason, and told by one
// text both where a quote is named and in the summary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/Text.h"
#include "maker/MakeOptions.h"

// In the order the summary counts them.
enum class LeftOutReason : std::uint8_t {
  kTooLarge,             // a quote of an old library too large to keep whole
  kDrawn,                // drawn wider than the box, which wrapping would tear
  kMostlyQuestionMarks,  // a line of which most became "?", or a word
  kTooTall,
  kNoRoom,  // no number left below 10000
  kNoText,  // a quote of a library with nothing to show
  kCount
};

// The reason as the messages give it: alone after the place of a quote ("left out: taller
// than 18 lines"), or after a count in the summary (`counted`: "left out: 2 taller than 18
// lines").
void DescribeLeftOut(Text& out, LeftOutReason reason, const MakeOptions& options, bool counted);

// The quotes left out, by reason.
class LeftOutCounts {
 public:
  // At most this many quotes left out for a reason are named; all are counted.
  static constexpr std::uint64_t kNamed = 100;

  // Counts one; whether it is among the first kNamed of its reason.
  bool Count(LeftOutReason reason) { return ++counts_[Index(reason)] <= kNamed; }
  std::uint64_t operator[](LeftOutReason reason) const { return counts_[Index(reason)]; }
  std::uint64_t Total() const;

 private:
  static std::size_t Index(LeftOutReason reason) { return static_cast<std::size_t>(reason); }
  std::array<std::uint64_t, static_cast<std::size_t>(LeftOutReason::kCount)> counts_{};
};

// "left out: 2 taller than 18 lines, 1 drawn ..." for the reasons counted; those left out for
// want of a number have a line of their own.
void WriteLeftOutSummary(Text& out, const LeftOutCounts& counts, const MakeOptions& options);
