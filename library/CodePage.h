// The DOS code pages a library may be written in. Their lower half is ASCII; the box of
// QUOTE.ANS uses bytes that are the same double lines in every one of them, so a library in
// the board's code page gives bulletins right on its callers' screens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Utf8.h"

struct CodePage {
  int number;
  // The characters of bytes 0x80 to 0xFF; 0 where the byte stands for none.
  std::array<std::uint16_t, 128> high;
};

// The code page of that number, or none where it is not one of those here.
const CodePage* FindCodePage(int number);
// The same for a number as a command line gives it: digits alone.
const CodePage* FindCodePage(std::string_view digits);
// 437, the IBM PC's own, which the bulletins' frame and the sample library are in.
const CodePage& DefaultCodePage();

// `lead`, then the numbers of the code pages here, "437 (the default), 737, ... 866 or 869",
// and a line end, through `write`; a line that would pass 80 columns goes on after `indent`.
// For the usage texts, which list them.
void WriteCodePageList(void (*write)(std::string_view), std::string_view lead,
                       std::string_view indent);

// The character a byte shows; U+FFFD for one that stands for none.
inline std::uint32_t CharacterOf(const CodePage& page, unsigned char byte) {
  if (byte < 0x80) return byte;
  const std::uint16_t c = page.high[byte - 0x80u];
  return c != 0 ? c : 0xFFFD;
}

// `bytes` of text in `page` as UTF-8 in `out`, which has room for three times as many; the
// count of bytes made.
inline std::size_t ToUtf8(const CodePage& page, const char* bytes, std::size_t size, char* out) {
  std::size_t made = 0;
  for (std::size_t k = 0; k < size; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[k]);
    if (byte < 0x80)
      out[made++] = static_cast<char>(byte);
    else
      made += PutUtf8(out + made, CharacterOf(page, byte));
  }
  return made;
}
