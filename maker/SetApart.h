// Text of the code page that would read as UTF-8: its bytes, as they are written on a line,
// tell whether the next one would end a well-formed UTF-8 sequence begun before it; a blank
// put before that byte sets it apart, and the checker then takes the library for what it is.
// The fortune files' entries and a converted library are set apart alike, in the pass for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/Utf8.h"

class Utf8Apart {
 public:
  void BeginLine() {
    recent_ = 0;
    size_ = 0;
  }
  // A byte written on the line.
  void Took(unsigned char c) {
    recent_ = recent_ << 8 | c;
    if (size_ < 4) ++size_;
  }
  // The bytes of a run written on the line.
  void TookRun(const unsigned char* text, std::size_t size) {
    if (size >= 4) {  // its last four bytes are all that is kept
      const unsigned char* last = text + size - 4;
      recent_ = std::uint32_t{last[0]} << 24 | std::uint32_t{last[1]} << 16 |
                std::uint32_t{last[2]} << 8 | last[3];
      size_ = 4;
      return;
    }
    for (std::size_t k = 0; k < size; ++k) Took(text[k]);
  }
  // The last byte taken back, as an overstrike does.
  void TookBack() {
    recent_ >>= 8;
    if (size_ > 0) --size_;
  }
  // Whether `c` would end a well-formed UTF-8 sequence that begins in the line.
  bool Completes(unsigned char c) const;

  // Hands `put` the byte, with a blank before it where it would end a sequence; true where
  // it was set apart so.
  template <typename Emit>
  bool Put(unsigned char c, Emit&& put) {
    const bool apart = Completes(c);
    if (apart) {
      put(static_cast<unsigned char>(' '));
      Took(' ');
    }
    put(c);
    Took(c);
    return apart;
  }

 private:
  std::uint32_t recent_ = 0;  // the last bytes of the line, the latest in the low byte
  int size_ = 0;
};

inline bool Utf8Apart::Completes(unsigned char c) const {
  if (c < 0x80 || c >= 0xC0) return false;
  for (int back = 1; back <= 3 && back <= size_; ++back) {
    const auto b = static_cast<unsigned char>(recent_ >> (8 * (back - 1)));
    if (b >= 0x80 && b < 0xC0) continue;
    unsigned char sequence[4];
    for (int k = 0; k < back; ++k)
      sequence[k] = static_cast<unsigned char>(recent_ >> (8 * (back - 1 - k)));
    sequence[back] = c;
    std::uint32_t codePoint;
    return DecodeUtf8(sequence, sequence + back + 1, codePoint) == back + 1;
  }
  return false;
}
