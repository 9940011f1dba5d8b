// The letters of the inputs that the library's code page lacks, tallied by the other DOS code
// pages that have them, so that a run in the wrong code page can name the right one: Russian
// in 437 names 866, Polish 852.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/CodePage.h"
#include "library/Text.h"

class LetterTally {
 public:
  void Start(const CodePage& page);
  // A letter written as itself, or any letter of ASCII.
  void Letters(std::uint64_t count) { letters_ += count; }
  // Whether a character the code page lacks is one of the letters tallied.
  static bool Tallies(std::uint32_t codePoint) {
    const bool latinAdditional = codePoint >= 0x1E00 && codePoint < 0x1F00;  // Vietnamese
    return (codePoint >= kFirst && codePoint < kEnd) || latinAdditional;
  }
  // A character that the code page lacks.
  void Lacked(std::uint32_t codePoint) {
    if (!Tallies(codePoint)) return;
    const bool latinAdditional = codePoint >= 0x1E00;
    ++letters_;
    ++lacked_;
    const std::uint16_t pages = latinAdditional ? 0 : pages_[codePoint - kFirst];
    for (std::size_t k = 0; k < kPages; ++k) tally_[k] += pages >> k & 1;
  }
  // Where enough of the letters are in another code page, a note naming it, and the code page
  // that has as many of them too: "... are in code page 866 (Russian, Ukrainian, Belarusian)
  // or 855 (...)". False where there is nothing to say.
  bool Note(Text& out) const;

 private:
  // The letters of the scripts that the DOS code pages hold: Latin with accents, Greek,
  // Cyrillic, Hebrew.
  static constexpr std::uint32_t kFirst = 0x00C0;
  static constexpr std::uint32_t kEnd = 0x0600;
  static constexpr std::size_t kPages = 13;

  int target_ = 437;
  std::uint64_t letters_ = 0;
  std::uint64_t lacked_ = 0;  // letters that the code page lacks
  std::array<std::uint64_t, kPages> tally_{};
  // For each letter, a bit for each code page that has it.
  std::array<std::uint16_t, kEnd - kFirst> pages_{};
};
