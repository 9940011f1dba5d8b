/*
 * Places quotes by linear probing, so equal hashes stay in order added.
 */
#include "maker/Duplicates.h"

void WrittenQuotes::Add(std::uint64_t hash, int k) {
  // Needs at least one free slot to end.
  std::size_t slot = Slot(hash);
  while (quotes_[slot] != kEmpty) slot = (slot + 1) % kSlots;
  hashes_[slot] = hash;
  quotes_[slot] = static_cast<std::int16_t>(k + 1);
}
