#include <unistd.h>

#include <csignal>

#include "platform/Console.h"
#include "platform/ConsoleSystem.h"

const std::string_view kConsoleLineEnd = "\n";

namespace {

// A console stream that has gone, such as a pipe whose reader has ended, fails the writes to
// it instead of ending the program, which may be in the middle of replacing its files.
[[maybe_unused]] const bool brokenPipesFail = [] {
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace

FileHandle StandardInput() {
  return STDIN_FILENO;
}

FileHandle StandardOutput() {
  return STDOUT_FILENO;
}

FileHandle StandardError() {
  return STDERR_FILENO;
}

void ExitImmediately(int status) {
  _exit(status);
}

bool WriteConsoleText(FileHandle file, std::string_view text) {
  return WriteToFile(file, text.data(), text.size());
}
