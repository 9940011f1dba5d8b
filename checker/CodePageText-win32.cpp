#include <windows.h>

#include <array>

#include "checker/CodePageText.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// A console window shows the characters themselves, escape sequences included. A file or a
// pipe gets the bytes as they are, in the bulletin's code page, so that "type" and "more" in
// a window of that code page show what callers see.
bool WriteShown(FileHandle file, const char* bytes, std::size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  const CodePage& page = ShownCodePage();
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) == 0) return WriteToFile(file, bytes, size);
  SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  constexpr std::size_t kBlock = 512;
  std::array<wchar_t, kBlock> wide;
  for (std::size_t at = 0; at < size; at += kBlock) {
    const std::size_t take = size - at < kBlock ? size - at : kBlock;
    for (std::size_t k = 0; k < take; ++k)  // every character of these code pages is one unit
      wide[k] = static_cast<wchar_t>(CharacterOf(page, static_cast<unsigned char>(bytes[at + k])));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(take), &written, nullptr))
      return false;
  }
  return true;
}
