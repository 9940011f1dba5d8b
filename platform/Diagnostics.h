// The one way every program reports on the error stream and ends.
//
// A line names the program, says what failed, names the file as the user gave it (the
// directory as typed, joined with the file's name) and gives the system's reason, taken at
// the call that failed and carried with the failure: "MAKELST: cannot open quotes.txt: No
// such file or directory". Under a DOS program's own text, which stays first and unchanged,
// the line names only the file and the reason (FileFailure()).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Files.h"

// Where the usage is written: the error stream or standard output.
using Writer = void (*)(std::string_view text);

struct Program {
  std::string_view name;
  // Writes the usage text through `write`.
  void (*usage)(Writer write);
  // The status of wrong arguments, and of standard output that cannot be written.
  int errorStatus;
  // Nothing on the error stream: for the fuzz targets, which run a program's parts in a loop.
  bool silent = false;
};

// Names the program that the lines below speak for, and makes a write past the file-size
// limit fail as any write may, to be reported; the first thing a main does.
void StartProgram(const Program& program);

// "NAME: message"
void Say(std::string_view message);
// "NAME: warning: message"
void SayWarning(std::string_view message);
// "NAME: what PATH: reason", and `more` after the reason.
void SayFailure(std::string_view what, std::string_view path, SystemError why,
                std::string_view more = {});
// A DOS program's own text, byte for byte, as its batch files and logs know it.
void SayOwnText(std::string_view text);
// "PATH: reason", the line under a DOS program's own text.
void FileFailure(std::string_view path, SystemError why);

// "NAME: another run has held DIR for 10 seconds; gave up, nothing was changed"
void SayDirectoryBusy(const char* dir);
// "NAME: the directory name has N characters, more than LIMIT", and `advice` after it.
void SayDirectoryTooLong(std::size_t length, std::size_t limit, std::string_view advice = {});

// The usage on the error stream, after the line "NAME: message" where one is given; ends
// the program with its error status.
[[noreturn]] void UsageError(std::string_view message = {});

// The one end of a program: standard output is written out and the program ends with
// `status`, or, where standard output could not be written, with its error status after a
// line that says so.
[[noreturn]] void EndProgram(int status);
