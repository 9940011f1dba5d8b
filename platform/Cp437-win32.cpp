/*
 * Converts code page 437 by way of UTF-16, in blocks of up to 512 bytes. A console window gets the
 * UTF-16 directly; for other handles it is converted once more, to UTF-8. The table of upper
 * characters comes from the same system conversion.
 */
#include <windows.h>

#include <array>

#include "platform/Cp437.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// A console window shows the characters themselves, escape sequences included; a file or a
// pipe gets UTF-8, as on other systems.
bool WriteCp437(FileHandle file, const char* bytes, std::size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  DWORD mode = 0;
  const bool console = GetConsoleMode(handle, &mode) != 0;
  if (console) SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  std::array<wchar_t, 512> wide;
  // One UTF-16 unit becomes at most three bytes of UTF-8, so a full block fits.
  std::array<char, 3 * 512> utf8;
  while (size > 0) {
    // Each byte is a whole character here, so a block can end anywhere without splitting one: 1300
    // bytes go as 512, 512 and 276.
    const int take = static_cast<int>(size < wide.size() ? size : wide.size());
    const int chars = MultiByteToWideChar(437, 0, bytes, take, wide.data(), take);
    if (chars <= 0) return false;
    bytes += take;
    size -= static_cast<std::size_t>(take);
    if (console) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(chars), &written, nullptr))
        return false;
      continue;
    }
    const int made = WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, nullptr);
    if (made <= 0 || !WriteToFile(file, utf8.data(), static_cast<std::size_t>(made))) return false;
  }
  return true;
}

bool Cp437HighCharacters(std::array<std::uint16_t, 128>& characters) {
  std::array<char, 128> bytes;
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(0x80 + k);
  std::array<wchar_t, 128> wide;
  // Anything but one unit for each byte counts as failure, and the caller's table is left
  // untouched.
  if (MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, bytes.data(), 128, wide.data(), 128) != 128)
    return false;
  for (std::size_t k = 0; k < characters.size(); ++k)
    characters[k] = static_cast<std::uint16_t>(wide[k]);
  return true;
}
