/*
 * Standard output collects in one 512-byte buffer, which is written when it is full, before error
 * text and at the end of the process. The first failed write is remembered for good: later output
 * is dropped and each later flush reports false.
 */
#include "platform/Console.h"

#include <array>

#include "platform/ConsoleSystem.h"

namespace {

std::array<char, 512> outputBuffer;
std::size_t outputUsed = 0;
bool outputFailed = false;
SystemError outputFailure;

void Buffer(char c) {
  if (outputUsed == outputBuffer.size()) FlushOutput();
  outputBuffer[outputUsed++] = c;
}

}  // namespace

void WriteToError(std::string_view text) {
  FlushOutput();
  const FileHandle error = StandardError();
  // Each pass writes one line and its line end; what follows the last LF is left for the write
  // below.
  for (std::size_t lf; (lf = text.find('\n')) != text.npos; text.remove_prefix(lf + 1)) {
    WriteConsoleText(error, text.substr(0, lf));
    WriteToFile(error, kConsoleLineEnd.data(), kConsoleLineEnd.size());
  }
  WriteConsoleText(error, text);
}

void WriteToOutput(std::string_view text) {
  for (const char c : text) {
    if (c != '\n') {
      Buffer(c);
      continue;
    }
    for (const char end : kConsoleLineEnd) Buffer(end);
  }
}

bool FlushOutput() {
  if (outputUsed > 0 && !outputFailed &&
      !WriteToFile(StandardOutput(), outputBuffer.data(), outputUsed)) {
    outputFailed = true;
    outputFailure = LastFailure();
  }
  // Emptied after a failure too, so that Buffer() has room again.
  outputUsed = 0;
  return !outputFailed;
}

SystemError OutputFailure() {
  return outputFailure;
}

void EndProcess(int status) {
  FlushOutput();
  RemovePendingFiles();
  ExitImmediately(status);
}
