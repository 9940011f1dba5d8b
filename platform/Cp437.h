// Code page 437 text, such as a bulletin, shown on this machine's console with the characters
// a DOS screen would show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/Files.h"

// Writes `bytes` of code page 437 to `file`, converted to UTF-8; on Windows a console window
// gets them in its own characters. False when the write failed. Fits TextWriter::Sink.
bool WriteCp437(FileHandle file, const char* bytes, std::size_t size);

// The Unicode characters of code page 437's bytes 0x80 to 0xFF, from the system's converter.
// False where it has no table for the code page.
bool Cp437HighCharacters(std::array<std::uint16_t, 128>& characters);
