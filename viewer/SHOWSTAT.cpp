// SHOWSTAT: prints the state that ZK-BBS.DAT in the directory given, or in the current one,
// holds: the quote reference, the day and month of the last change and the update option.

#include <charconv>
#include <string_view>

#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "state/QuoteStat.h"
#include "state/StateFile.h"

namespace {

void WriteNumber(int16_t value) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  WriteToOutput({digits, static_cast<std::size_t>(end - digits)});
}

// The reference goes out byte for byte, a zero byte or a line feed included.
void WriteReport(const QuoteStat& inQuote) {
  WriteToOutput("\n\nShow State (Current Quote ID/Dates) Version 2.0");
  WriteToOutput("\nZephyrkind for BBS Programs (ZK-BBS)");
  WriteToOutput("\n\nReference : ");
  WriteToOutput({inQuote.qId.data(), inQuote.qId.size()});
  WriteToOutput("\nDay       : ");
  WriteNumber(DecodeDay(inQuote.qDay));
  WriteToOutput("\nMonth     : ");
  WriteNumber(inQuote.qMon);
  WriteToOutput("\nExecution : ");
  WriteNumber(inQuote.runOpt);
  WriteToOutput("\n");
}

void WriteUsage(Writer write) {
  write(
      "usage: SHOWSTAT [DIR]\n"
      "\n"
      "Prints the state that ZK-BBS.DAT in DIR, or in the current directory, holds: the quote\n"
      "reference, the day and the month of the last change and the update option.\n");
}

constexpr Program kProgram = {"SHOWSTAT", WriteUsage, 2};

}  // namespace

int main(int argc, char** argv) {
  StartProgram(kProgram);
  AnswerHelpAndVersion(argc, argv, kProgram);
  StateFileLocation file;
  file.SetFromArguments(argc, argv);
  QuoteStat inQuote;
  SystemError why;
  const int got = ReadStateFile(file.path(), inQuote, why);
  WriteReport(inQuote);
  int status = 0;
  if (got == kStateNotOpened) {
    SayOwnText(file.given() ? "\nZK-BBS.DAT file not found in the specified directory!\n"
                            : "\nZK-BBS.DAT file not found in the current directory!\n");
    FileFailure(file.path(), why);
    status = 1;
  } else if (got == kStateNotRead) {
    SayOwnText("\nZK-BBS.DAT file could not be read!\n");
    FileFailure(file.path(), why);
    status = 1;
  } else if (got < static_cast<int>(kRecordSize)) {
    SayOwnText("\nZK-BBS.DAT file is shorter than one state record!\n");
    status = 1;
  }
  EndProgram(status);
}
