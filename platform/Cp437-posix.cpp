/*
 * Converts code page 437 through iconv, to UTF-8 for output and to UTF-16 for the table of the
 * upper 128 characters.
 */
#include <iconv.h>

#include <array>

#include "platform/Cp437.h"

// The C library's converter; where it has no table for code page 437, the bytes go out as
// they are.
bool WriteCp437(FileHandle file, const char* bytes, std::size_t size) {
  // Opened at the first call and kept for all later ones.
  static const iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return WriteToFile(file, bytes, size);
  std::array<char, 1024> out;
  char* in = const_cast<char*>(bytes);
  while (size > 0) {
    char* put = out.data();
    std::size_t room = out.size();
    const std::size_t done = iconv(converter, &in, &size, &put, &room);
    const std::size_t made = static_cast<std::size_t>(put - out.data());
    // A full output buffer also makes iconv() return -1, but then some bytes were made and the
    // next pass goes on from where it stopped. With nothing made, the loop would never end.
    if (made == 0 && done == static_cast<std::size_t>(-1)) return false;
    if (!WriteToFile(file, out.data(), made)) return false;
  }
  return true;
}

bool Cp437HighCharacters(std::array<std::uint16_t, 128>& characters) {
  const iconv_t converter = iconv_open("UTF-16LE", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::array<char, 128> bytes;
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(0x80 + k);
  std::array<unsigned char, 2 * 128> wide;
  char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(wide.data());
  std::size_t outLeft = wide.size();
  const bool done = iconv(converter, &in, &inLeft, &out, &outLeft) == 0 && outLeft == 0;
  iconv_close(converter);
  // UTF-16LE puts the low byte first whatever the machine's own order: byte 0x80 comes out as 0xC7
  // 0x00, which makes 0x00C7.
  for (std::size_t k = 0; done && k < characters.size(); ++k)
    characters[k] = static_cast<std::uint16_t>(wide[2 * k] | wide[2 * k + 1] << 8);
  return done;
}
