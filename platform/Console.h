// The console streams and the end of the process.
#pragma once

#include <string_view>

#include "platform/Files.h"

// Writes to the error stream at once; nothing of it is held back. Standard output is
// flushed first, so that both streams keep their order on a shared console.
void WriteToError(std::string_view text);

// Writes to standard output through a buffer that FlushOutput() empties. Each "\n" reaches
// the console as this platform's line end.
void WriteToOutput(std::string_view text);
// False when this or any earlier write to standard output failed.
bool FlushOutput();
// Why the first write to standard output that failed did so.
SystemError OutputFailure();

// Standard input and output as file handles, for a TextReader or a TextWriter to attach to.
// Output written through a handle bypasses the buffer: flush it first.
FileHandle StandardInput();
FileHandle StandardOutput();

// Ends the process with an 8-bit exit status, after flushing standard output; the programs
// end through EndProgram() (Diagnostics.h), which reports output that failed. Files still
// open are closed by the system without writing out what their buffers hold, and new files
// that were to replace old ones are removed (RemoveOnInterrupt()).
[[noreturn]] void EndProcess(int status);
