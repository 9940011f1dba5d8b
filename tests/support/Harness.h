// Running the real programs in a scratch directory and looking at what they leave on disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Scratch.h"

// One exchange at the console: once the program's output ends with `prompt`, `answer` is
// typed.
struct Turn {
  std::string prompt;
  std::string answer;
};

struct RunOptions {
  std::string cwd;                   // empty: the test's own working directory
  std::optional<std::string> today;  // for the test clock: "MM-DD[,MM-DD...]"
  std::optional<std::string> input;  // standard input; none: /dev/null
  std::vector<Turn> turns;           // after `input`, answers given as the prompts show
  bool keepInputOpen = false;        // no end of input until the program has ended
  bool unprivileged = false;         // run as nobody when the tests run as root
  std::string output;                // standard output goes to this file, e.g. /dev/full
  // With keepInputOpen: once a file whose path starts with `interruptOnce` exists, the
  // program, still waiting for input, gets the signal `interrupt` (SIGTERM, SIGINT, ...).
  int interrupt = 0;
  std::string interruptOnce;
  std::vector<std::string> env;  // variables set for this run alone, "NAME=VALUE"
  // The largest file the program may write, in bytes: a write that would pass it stores
  // what fits and the next one fails, as on a full disk.
  std::optional<long> fileSizeLimit;
};

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally or got stuck
  std::string out;
  std::string err;
};

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options);

// Programs started together: each is held at its start until Go(), so that all of them
// begin at the same moment. Their standard input (RunOptions::input, or else /dev/null) and
// their console streams are files, so that any number may run at once. What is still running
// when the group is destroyed is killed.
class ProgramGroup {
 public:
  ProgramGroup() = default;
  ~ProgramGroup();
  ProgramGroup(const ProgramGroup&) = delete;
  ProgramGroup& operator=(const ProgramGroup&) = delete;

  // Starts a program, held until Go(); returns its index.
  std::size_t Add(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options = {});
  void Go();
  // Whether the program has ended, without waiting for it.
  bool HasEnded(std::size_t k);
  void Kill(std::size_t k);
  RunResult Wait(std::size_t k);

 private:
  struct Member {
    int pid = -1;
    int status = -1;  // as waitpid gave it, once the program has ended
    bool ended = false;
  };

  Scratch consoles_;
  int gate_[2] = {-1, -1};
  std::vector<Member> members_;
};

// Whether the programs under test run through a launcher such as wine, where faults that
// act on this machine's processes (a preloaded library) cannot reach them.
bool UnderLauncher();

// The environment of a run in which closing the file `name` fails after closing it.
std::vector<std::string> FailingCloseOf(const std::string& name);

// The environment of a run in which reading the file `name` fails after its first block, or
// at once.
std::vector<std::string> FailingReadOf(const std::string& name, bool atOnce = false);

// The environment of a run in which only the `read`-th read of each opening of the file `name`
// fails (1 is the first), and the reads after it go on; with `opening`, only in that opening
// (1 is the first), in every one with 0.
std::vector<std::string> FailingReadOnceOf(const std::string& name, long read, long opening = 0);

// The environment of a run whose reads of the file `name` are written to `log`, a line each:
// the offset in the file, the bytes asked for, and the address read to modulo 64.
std::vector<std::string> LoggingReadsOf(const std::string& name, const std::string& log);

// The environment of a run in which renaming a file onto one named `name` fails. Under Wine
// the generator of the test clock alone has that seam (FailingMove-win32.cpp).
std::vector<std::string> FailingRenameTo(const std::string& name);

// The environment of a run whose writes, flushes and renames are recorded in `file`, one a
// line; see KillAt.cpp.
std::vector<std::string> RecordingCalls(const std::string& file);

// The environment of a run that is killed at its n-th call that reaches the file system.
std::vector<std::string> KilledAtCall(long n);

// Runs a program of this machine, such as a terminal emulator, directly: never through the
// launcher that may start the programs under test.
RunResult RunHostProgram(const std::vector<std::string>& command);
// Where a program of this machine is on the PATH; empty where it is not.
std::string FindOnPath(const char* name);

// What the tests see of bytes that a program wrote to its console, such as a bulletin: on
// Windows the CR of each CR LF is taken off, as it is of the programs' own console lines.
std::string AsConsoleOutput(const std::string& bytes);

// Whether `err` is `first` followed by one line that names the file `name`, as the last part
// of its path as given, and the system's reason: "/srv/bbs/zk/QUOTE.TXT: No space left on
// device". The reason's words are the system's, so only their presence is checked.
::testing::AssertionResult ReportsFailure(std::string_view err, std::string_view first,
                                          std::string_view name);

// The same for messages one after the other, each `first` followed by the line that names its
// file, or by nothing where its `name` is empty.
struct Message {
  std::string first;
  std::string name;
};
::testing::AssertionResult ReportsFailures(std::string_view err,
                                           const std::vector<Message>& messages);

// Bytes written out one by one, for fixtures that hold NUL and other control bytes.
std::string Bytes(std::initializer_list<int> values);

// A state file as the format puts it on disk: the 11 record bytes, each LF preceded by CR.
std::string StateFileBytes(std::string_view qId, int16_t qDay, int16_t qMon, int16_t runOpt);
