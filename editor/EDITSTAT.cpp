// EDITSTAT: sets the generator's state by hand. It asks for the quote reference, the day and
// month of the last change and the update option, and writes them as ZK-BBS.DAT in the
// directory given, or in the current one. Nothing is checked: what is typed is stored.

#include <string_view>

#include "editor/Answers.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "platform/DirectoryLock.h"
#include "platform/TextFile.h"
#include "state/QuoteStat.h"
#include "state/StateFile.h"

namespace {

// The dialogue: each prompt, then its answer into its field, in field order.
void AskForSettings(AnswerReader& answers, QuoteStat& settings) {
  WriteToOutput("\n\nEdit State Version 2.0");
  WriteToOutput("\nZephyrkind for BBS Programs (ZK-BBS)");
  WriteToOutput("\n\nEnter the new Quote Reference Number.");
  WriteToOutput("\nFormat @xxxx, where 'x' is the new quote number.");
  WriteToOutput("\nYOU MUST INCLUDE THE @ SYMBOL!");
  WriteToOutput("\n>");
  answers.ReadReference(settings.qId);
  WriteToOutput("\nEnter the new day.");
  WriteToOutput("\n>");
  answers.ReadNumber(settings.qDay);
  settings.qDay = EncodeDay(settings.qDay);
  WriteToOutput("\nEnter the new month.");
  WriteToOutput("\n>");
  answers.ReadNumber(settings.qMon);
  WriteToOutput("\nQuote Updating Options:");
  WriteToOutput("\n0) Update the quote once per day, and do nothing if the");
  WriteToOutput("\n   program is run again during that day.");
  WriteToOutput("\n1) Update the quote each time the program is run.");
  WriteToOutput("\n\nYour choice <0,1>");
  answers.ReadNumber(settings.runOpt);
}

constexpr int kBusyStatus = 3;

void WriteUsage(Writer write) {
  write(
      "usage: EDITSTAT [DIR]\n"
      "\n"
      "Asks for the quote reference, the day and the month of the last change and the\n"
      "update option, and writes them as ZK-BBS.DAT in DIR, or in the current directory.\n");
}

constexpr Program kProgram = {"EDITSTAT", WriteUsage, 2};

}  // namespace

int main(int argc, char** argv) {
  StartProgram(kProgram);
  AnswerHelpAndVersion(argc, argv, kProgram);
  StateFileLocation file;
  file.SetFromArguments(argc, argv);
  // Before the sysop types anything that could not be stored.
  if (SystemError why; !CheckDirectory(file.dir(), why)) {
    SayFailure("cannot use the directory", file.dir(), why);
    EndProgram(2);
  }

  QuoteStat settings{};  // what the answers leave unset is zero
  TextReader input;
  input.Attach(StandardInput());
  AnswerReader answers(input);
  AskForSettings(answers, settings);
  FlushOutput();  // a dialogue that could not be shown is reported at the end
  // An answer that could not be read is no answer of zero: nothing is stored.
  if (input.ReadFailed()) {
    SayFailure("cannot read", "standard input", input.failure(), "; nothing was stored");
    EndProgram(2);
  }
  const DirectoryLock lock(file.dir());
  if (lock.state() == DirectoryLock::State::kBusy) {
    SayDirectoryBusy(file.dir());
    EndProgram(kBusyStatus);
  }
  SystemError why;
  if (!WriteStateFile(file.path(), settings, why)) {
    SayOwnText(file.given() ? "\nUnable to write the ZK-BBS.DAT file to the specified directory!\n"
                            : "\nUnable to write the ZK-BBS.DAT file to the current directory!\n");
    FileFailure(file.path(), why);
    EndProgram(1);
  }
  EndProgram(0);
}
