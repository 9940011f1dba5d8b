/*
 * Converts code page bytes to UTF-8 a block at a time, and stops at the first write that fails.
 */
#include <array>

#include "checker/CodePageText.h"

bool WriteShown(FileHandle file, const char* bytes, std::size_t size) {
  const CodePage& page = ShownCodePage();
  constexpr std::size_t kBlock = 512;
  // Three bytes of UTF-8 are the most a character of these code pages takes.
  std::array<char, 3 * kBlock> utf8;
  for (std::size_t at = 0; at < size; at += kBlock) {
    const std::size_t take = size - at < kBlock ? size - at : kBlock;
    if (!WriteToFile(file, utf8.data(), ToUtf8(page, bytes + at, take, utf8.data()))) return false;
  }
  return true;
}
