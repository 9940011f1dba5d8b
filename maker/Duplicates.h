// The quotes written so far, found again by a hash of their text: a table of fixed size, as
// there are at most 9,999 of them. A hash only points at quotes that may hold the same text;
// whether one does is for the caller to find out, by reading it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "library/Format.h"

// A hash of the lines of a quote's text, eight bytes at a time, each line's length in its
// last word so that the lines cannot run into each other.
class TextHash {
 public:
  void Line(std::string_view bytes) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      Mix(word);
    }
    std::uint64_t last = 0;
    std::memcpy(&last, bytes.data() + at, bytes.size() - at);
    Mix(last ^ static_cast<std::uint64_t>(bytes.size()) << 56 ^ 0x80);
  }
  // Mixed down to the low bits, by which the table places it.
  std::uint64_t value() const {
    std::uint64_t h = value_;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDu;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
  }

 private:
  void Mix(std::uint64_t word) {
    value_ = (value_ ^ word) * 0x9E3779B97F4A7C15u;
    value_ ^= value_ >> 29;
  }
  std::uint64_t value_ = 0;
};

class WrittenQuotes {
 public:
  void Clear() { quotes_.fill(kEmpty); }
  // Quote `k` (counted from 0) of those written has text of this hash.
  void Add(std::uint64_t hash, int k);
  // The first quote written, in the order they were added, with this hash for which
  // `same(k)` holds; -1 where there is none.
  template <typename Same>
  int Find(std::uint64_t hash, Same same) const {
    for (std::size_t slot = Slot(hash); quotes_[slot] != kEmpty; slot = (slot + 1) % kSlots)
      if (hashes_[slot] == hash && same(quotes_[slot] - 1)) return quotes_[slot] - 1;
    return -1;
  }

 private:
  // A power of two with a third of it to spare when every number is taken.
  static constexpr std::size_t kSlots = 16384;
  static_assert(kSlots > kNumbers * 3 / 2);
  static constexpr std::int16_t kEmpty = 0;  // a slot holds its quote's k + 1
  static std::size_t Slot(std::uint64_t hash) { return static_cast<std::size_t>(hash % kSlots); }

  std::array<std::uint64_t, kSlots> hashes_{};
  std::array<std::int16_t, kSlots> quotes_{};
};
