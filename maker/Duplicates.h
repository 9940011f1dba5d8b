// The quotes written so far, found again by a hash of their text: a table of fixed size, as
// there are at most 9,999 of them. A hash only points at quotes that may hold the same text;
// whether one does is for the caller to find out, by reading it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Format.h"

// FNV-1a over the lines of a quote's text, each with its line end.
class TextHash {
 public:
  void Line(std::string_view bytes) {
    for (const char c : bytes) Put(static_cast<unsigned char>(c));
    Put('\n');
  }
  std::uint64_t value() const { return value_; }

 private:
  void Put(unsigned char c) { value_ = (value_ ^ c) * 1099511628211u; }
  std::uint64_t value_ = 14695981039346656037u;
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
