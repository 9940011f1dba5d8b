/*
 * Turns UTF-16 into UTF-8 block by block, carrying an odd byte and a waiting high surrogate over
 * to the next read, so that characters split between blocks come out whole.
 */
#include "maker/Utf16.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/Utf8.h"

bool ConvertUtf16(FileHandle from, FileHandle to, bool bigEndian) {
  std::array<unsigned char, 32 * 1024> in;
  // A block's 16384 units take at most three bytes each, 48 KiB; a surrogate held from the block
  // before can add three more.
  std::array<char, 48 * 1024 + 8> out;
  std::size_t carried = 0;
  std::uint32_t high = 0;  // a high surrogate waiting for its low one
  bool first = true;
  for (long got; (got = ReadFromFile(from, reinterpret_cast<char*>(in.data()) + carried,
                                     in.size() - carried)) != 0;) {
    if (got < 0) return false;
    const std::size_t size = carried + static_cast<std::size_t>(got);
    std::size_t used = 0;
    std::size_t k = first ? 2 : 0;  // the byte-order mark
    first = false;
    for (; k + 2 <= size; k += 2) {
      const std::uint32_t unit = bigEndian ? in[k] << 8 | in[k + 1] : in[k + 1] << 8 | in[k];
      std::uint32_t c = unit;
      if (unit >= 0xD800 && unit < 0xDC00) {
        if (high != 0) used += PutUtf8(out.data() + used, 0xFFFD);
        high = unit;
        continue;
      }
      if (unit >= 0xDC00 && unit < 0xE000) {
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; a low surrogate with none
        // waiting becomes U+FFFD.
        c = high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
      } else if (high != 0) {
        used += PutUtf8(out.data() + used, 0xFFFD);
      }
      high = 0;
      used += PutUtf8(out.data() + used, c);
    }
    carried = size - k;
    if (carried > 0) in[0] = in[k];
    if (!WriteToFile(to, out.data(), used)) return false;
  }
  // A surrogate still waiting and an odd last byte together give a single U+FFFD.
  if (high != 0 || carried > 0) {
    char bad[4];
    return WriteToFile(to, bad, PutUtf8(bad, 0xFFFD));
  }
  return true;
}
