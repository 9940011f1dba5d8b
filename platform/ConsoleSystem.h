// What each platform supplies to the console layer in Console.cpp.
#pragma once

#include <string_view>

#include "platform/Files.h"

// The bytes that one "\n" of the programs' console text becomes on this platform.
extern const std::string_view kConsoleLineEnd;

FileHandle StandardError();

// Ends the process at once with `status`; nothing more is flushed.
[[noreturn]] void ExitImmediately(int status);
