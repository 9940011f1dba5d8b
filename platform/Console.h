// The console streams and the end of the process.
#pragma once

#include <string_view>

// Writes to the error stream at once; nothing of it is held back.
void WriteToError(std::string_view text);

// Ends the process with an 8-bit exit status. Files still open are closed by the system
// without writing out what their buffers hold.
[[noreturn]] void EndProcess(int status);
