#include "maker/LetterTally.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

// The code pages a note may name, in the order one is preferred to another that has as many
// of the letters, with the languages they are for and the other code page of the same script,
// which the note names too where it has them.
struct Candidate {
  int number;
  const char* languages;
  int partner;
};
constexpr Candidate kCandidates[] = {
    {850, "Western European", 0},
    {852, "Central European: Polish, Czech, Slovak, Hungarian, Croatian, Romanian", 0},
    {866, "Russian, Ukrainian, Belarusian", 855},
    {855, "Serbian, Macedonian, Bulgarian", 866},
    {737, "Greek", 869},
    {869, "Greek", 737},
    {775, "Estonian, Latvian, Lithuanian", 0},
    {857, "Turkish", 0},
    {860, "Portuguese", 0},
    {861, "Icelandic", 0},
    {862, "Hebrew", 0},
    {863, "Canadian French", 0},
    {865, "Danish, Norwegian", 0},
};

}  // namespace

void LetterTally::Start(const CodePage& page) {
  static_assert(std::size(kCandidates) == kPages);
  target_ = page.number;
  letters_ = lacked_ = 0;
  tally_.fill(0);
  pages_.fill(0);
  for (std::size_t k = 0; k < kPages; ++k) {
    const CodePage* other = FindCodePage(kCandidates[k].number);
    if (other == nullptr || other->number == target_) continue;
    for (const std::uint16_t c : other->high)
      if (c >= kFirst && c < kEnd) pages_[c - kFirst] |= static_cast<std::uint16_t>(1u << k);
  }
}

// A code page that has nearly as many of the letters as the one with the most is as good: a
// Russian text with a Ukrainian word is still for 866, which is named first.
bool LetterTally::Note(Text& out) const {
  std::uint64_t most = 0;
  for (const std::uint64_t count : tally_) most = std::max(most, count);
  const auto asGood = [&](std::size_t k) { return tally_[k] > 0 && tally_[k] * 100 >= most * 99; };
  std::size_t best = 0;
  while (best < kPages && !asGood(best)) ++best;
  if (best == kPages) return false;
  const std::uint64_t count = tally_[best];
  // A name or two from another language is no reason to write the library in its code page,
  // nor is a code page that has only some of a language's letters.
  if (count * 50 < letters_ || count * 10 < lacked_ * 9) return false;
  const Candidate& named = kCandidates[best];
  out << count << (count == 1 ? " letter" : " letters") << " that code page " << target_
      << " lacks " << (count == 1 ? "is" : "are") << " in code page " << named.number;
  const Candidate* partner = nullptr;
  for (std::size_t k = best + 1; k < kPages; ++k)
    if (kCandidates[k].number == named.partner && asGood(k)) partner = &kCandidates[k];
  if (partner != nullptr && std::string_view(partner->languages) == named.languages) {
    out << " or " << partner->number << " (" << named.languages << ")";
  } else {
    out << " (" << named.languages << ")";
    if (partner != nullptr) out << " or " << partner->number << " (" << partner->languages << ")";
  }
  out << "; --codepage " << named.number << " writes them as they are";
  return true;
}
