// What each platform supplies to the console layer in Console.cpp.
#pragma once

#include <string_view>

#include "platform/Files.h"

// The bytes that one "\n" of the programs' console text becomes on this platform.
extern const std::string_view kConsoleLineEnd;

FileHandle StandardError();

// Writes the programs' own text, UTF-8, to a console stream as the console can show it: as it
// is on POSIX; on Windows a console window gets the characters themselves, a file or a pipe
// the console's code page (text that is no UTF-8 goes out as it is).
bool WriteConsoleText(FileHandle file, std::string_view text);

// Ends the process at once with `status`; nothing more is flushed.
[[noreturn]] void ExitImmediately(int status);
