#include <unistd.h>

#include "platform/Console.h"
#include "platform/ConsoleSystem.h"

const std::string_view kConsoleLineEnd = "\n";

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
