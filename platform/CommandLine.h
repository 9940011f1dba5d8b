// The two options that every program answers the same way.
#pragma once

#include <string_view>

#include "platform/Arguments.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"

// Takes the arguments as the platform gives them (ReadArguments()). With the single argument
// --help (or /? on Windows), prints the usage on standard output; with --version, the
// program's name and version; either ends the program (EndProgram(0)). Any other command
// line is left to the program.
inline void AnswerHelpAndVersion(int& argc, char**& argv, const Program& program) {
  ReadArguments(argc, argv);
  if (argc != 2) return;
  const std::string_view arg = argv[1];
  if (AsksForHelp(arg)) {
    program.usage(WriteToOutput);
    EndProgram(0);
  }
  if (arg == "--version") {
    WriteToOutput(program.name);
    WriteToOutput(" " ZK_VERSION "\n");
    EndProgram(0);
  }
}
