// A data directory of the generator's own and ways to run the generator on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Bulletins.h"
#include "tests/support/Harness.h"

// Generate() runs this one, which takes its date from ZKBBS_TEST_TODAY.
inline const std::string kGenerator = ZKBBS_TESTCLOCK_EXE;
inline const std::string kShippedGenerator = ZKBBS_SHIPPED_EXE;

// Line ends here are plain LF, as RunProgram() turns a console's CR LF back before a test
// compares.
inline constexpr std::string_view kUsage =
    "\nFormat for running ZK-BBS.EXE:\n\n     ZK-BBS [dirpath]\n\n"
    "Where [dirpath] is the name of the main ZK-BBS directory.\n";
inline constexpr std::string_view kNoStateFile =
    "\nZK-BBS.DAT file not found in specified directory!\nUsing default settings...\n";

// The file that a fatal error of `kind` names.
inline std::string FatalFile(int kind) {
  static const char* const kFiles[] = {"QUOTE.TXT", "QUOTE.ANS", "ZK-QUOTE.LST", "ZK-BBS.DAT"};
  // Kinds count from 1, so 3 gives ZK-QUOTE.LST; 0 or 5 would index outside the array.
  return kFiles[kind - 1];
}

inline std::string FatalError(int kind) {
  // Same order as kFiles in FatalFile(), since one kind indexes both.
  static const char* const kReasons[] = {
      "\nThe QUOTE.TXT file could not be written to the specified directory.\n",
      "\nThe QUOTE.ANS file could not be written to the specified directory.\n",
      "\nThe ZK-QUOTE.LST file could not be found in the specified directory.\n",
      "\nUnable to write the new ZK-BBS.DAT file to the specified directory.\n",
  };
  return std::string("\n\nFatal Error!") + kReasons[kind - 1];
}

class GeneratorTest : public ::testing::Test {
 protected:
  // Runs the generator on the data directory with the clock showing `today` ("MM-DD").
  RunResult Generate(const std::string& today, bool unprivileged = false) {
    // The change of user happens only when the tests run as root; RunProgram() then starts a copy
    // of the program.
    return RunProgram(kGenerator, {data.dir()}, {.today = today, .unprivileged = unprivileged});
  }

  void WriteLibrary(std::string_view text) { data.Write("ZK-QUOTE.LST", text); }
  void WriteState(std::string_view bytes) { data.Write("ZK-BBS.DAT", bytes); }
  // With the old bulletins gone, whatever Txt() and Ans() read after the next run was written by
  // it.
  void RemoveBulletins() {
    data.Remove("QUOTE.TXT");
    data.Remove("QUOTE.ANS");
  }
  // The marker keeps an absent file distinct from an empty one in a comparison.
  std::string Txt() { return data.Read("QUOTE.TXT").value_or("<missing>"); }
  std::string Ans() { return data.Read("QUOTE.ANS").value_or("<missing>"); }
  std::string State() { return data.Read("ZK-BBS.DAT").value_or("<missing>"); }

  // GoogleTest constructs a new fixture for each test, so each has its own Scratch.
  Scratch data;
};
