// The two options that every program answers the same way.
#pragma once

#include <string_view>

#include "platform/Console.h"

// With the single argument --help, prints `usage` on standard output; with --version, the
// program's name and version; either ends the program with status 0, or with `failed` when
// standard output cannot be written. Any other command line is left to the program.
inline void AnswerHelpAndVersion(int argc, char** argv, std::string_view name,
                                 std::string_view usage, int failed = 2) {
  if (argc != 2) return;
  const std::string_view arg = argv[1];
  if (arg == "--help") {
    WriteToOutput(usage);
    EndAfterOutput(name, 0, failed);
  }
  if (arg == "--version") {
    WriteToOutput(name);
    WriteToOutput(" " ZK_VERSION "\n");
    EndAfterOutput(name, 0, failed);
  }
}
