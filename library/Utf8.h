// UTF-8 as the library tools read it: a sequence counts only when it is well formed, so that
// code page 437 text is rarely taken for it.
#pragma once

#include <cstdint>

// The code point of a well-formed UTF-8 sequence at `at` and its length, or a length of 0.
inline int DecodeUtf8(const unsigned char* at, const unsigned char* end, std::uint32_t& codePoint) {
  const unsigned char lead = at[0];
  int size = 0;
  std::uint32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, codePoint = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, codePoint = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, codePoint = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (end - at < size) return 0;
  for (int k = 1; k < size; ++k) {
    if ((at[k] & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (at[k] & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint < min || codePoint > 0x10FFFF || surrogate ? 0 : size;
}
