// Unicode characters as code page 437 writes them: the system's converter for those the code
// page has, a transliteration of our own for the rest, the same on every platform.
#pragma once

#include <array>
#include <cstdint>

class Encoder {
 public:
  // At most this many bytes stand for one character.
  static constexpr int kMaxBytes = 4;

  // Takes the code page from the system's converter. False where it has no table for it:
  // every character above ASCII is then transliterated.
  bool Init();

  // How a character is written.
  enum class Form { kItself, kTransliterated, kQuestionMark };

  // The bytes that stand for `codePoint` in `out`, and their count: the character itself, its
  // transliteration, or "?" for one that has neither, as `form` tells; none for a control
  // character.
  int Encode(std::uint32_t codePoint, char* out, Form& form) const;

 private:
  struct Mapping {
    std::uint16_t codePoint;
    unsigned char byte;
  };
  // Bytes 0x80 to 0xFF by their characters, sorted for a binary search.
  std::array<Mapping, 128> high_{};
  int highCount_ = 0;
};
