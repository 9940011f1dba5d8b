// With --shuffle, where the inputs hold more quotes than there are numbers left, the quotes
// written are drawn over all of them by selection sampling: each is taken with the chance that
// the numbers still wanted have among the quotes still to come. The same seed draws the same
// quotes in every pass.
#pragma once

#include <cstdint>

#include "maker/Random.h"

class QuoteDraw {
 public:
  // Every quote is taken, while numbers last.
  QuoteDraw() = default;
  // `wanted` of `quotes` are taken.
  QuoteDraw(std::uint64_t quotes, std::uint64_t wanted)
      : on_(true), quotes_(quotes), wanted_(wanted) {}

  // A pass starts: the draw starts over.
  void Restart(std::uint64_t seed) {
    seen_ = taken_ = 0;
    random_ = SplitMix(~seed);
  }

  bool Takes() {
    if (!on_) return true;
    if (seen_ >= quotes_) return taken_ < wanted_;
    const bool taken = random_.Below(quotes_ - seen_) < wanted_ - taken_;
    ++seen_;
    if (taken) ++taken_;
    return taken;
  }

 private:
  bool on_ = false;
  std::uint64_t quotes_ = 0;  // that could be written
  std::uint64_t wanted_ = 0;  // the numbers there are
  std::uint64_t seen_ = 0;
  std::uint64_t taken_ = 0;
  SplitMix random_{0};
};
