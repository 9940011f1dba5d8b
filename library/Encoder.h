// Unicode characters as a DOS code page writes them: those it has as themselves, the rest
// transliterated to ASCII, the same on every platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/CodePage.h"

class Encoder {
 public:
  // At most this many bytes stand for one character.
  static constexpr int kMaxBytes = 4;

  void Init(const CodePage& page);

  // How a character is written.
  enum class Form { kItself, kTransliterated, kQuestionMark };

  // The bytes that stand for `codePoint` in `out`, and their count: the character itself, its
  // transliteration, or "?" for one that has neither, as `form` tells; none for a control
  // character.
  int Encode(std::uint32_t codePoint, char* out, Form& form) const;

 private:
  // The byte that stands for `codePoint` in the code page, or -1.
  int Byte(std::uint32_t codePoint) const;

  struct Mapping {
    std::uint16_t codePoint;
    unsigned char byte;
  };
  // Bytes 0x80 to 0xFF by their characters, sorted for a binary search.
  std::array<Mapping, 128> high_{};
  int highCount_ = 0;
};

// Whether text read as UTF-8, fed piece by piece, has a character that the code page has no
// form for, which a conversion to it writes as "?".
class LackTest {
 public:
  explicit LackTest(const CodePage& page) { encoder_.Init(page); }
  void Feed(const char* text, std::size_t size);
  bool Lacks() const { return lacks_; }

 private:
  Encoder encoder_;
  Utf8Decoder decoder_;
  bool lacks_ = false;
};
