#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Console.h"

namespace {

// On POSIX a "\n" is one LF byte on the console, so output goes out untranslated.
std::array<char, 512> outputBuffer;
std::size_t outputUsed = 0;

}  // namespace

void WriteToError(std::string_view text) {
  FlushOutput();
  WriteToFile(STDERR_FILENO, text.data(), text.size());
}

void WriteToOutput(std::string_view text) {
  while (!text.empty()) {
    if (outputUsed == outputBuffer.size()) FlushOutput();
    const std::size_t take = std::min(text.size(), outputBuffer.size() - outputUsed);
    std::memcpy(outputBuffer.data() + outputUsed, text.data(), take);
    outputUsed += take;
    text.remove_prefix(take);
  }
}

void FlushOutput() {
  WriteToFile(STDOUT_FILENO, outputBuffer.data(), outputUsed);
  outputUsed = 0;
}

FileHandle StandardInput() {
  return STDIN_FILENO;
}

void EndProcess(int status) {
  FlushOutput();
  _exit(status);
}
