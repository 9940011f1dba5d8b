// The command lines of CHECKLST and MAKELST, read by one reader: options before or after the
// operands, "--opt V" or "--opt=V", "--" ends the options; quote numbers of one to four
// digits; and MAKELST, given no file at a terminal, says that it reads the terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <regex>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kMaker = ZKBBS_MAKELST_EXE;

TEST(OptionsTest, AQuoteNumberHasOneToFourDigits) {
  Scratch data;
  data.Write("ZK-QUOTE.LST", "@0012\ntwelve\n~\n");
  const RunResult four = RunProgram(kChecker, {data.dir(), "0012", "--raw", "--txt"}, {});
  ASSERT_EQ(four.status, 0) << four.err;
  EXPECT_EQ(four.out, AsConsoleOutput(TxtBulletin({"twelve"})));
  for (const std::string number : {"12", "012"}) {
    SCOPED_TRACE(number);
    const RunResult run = RunProgram(kChecker, {"--txt", data.dir(), number, "--raw"}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, four.out);
  }
}

TEST(OptionsTest, OptionsStandAnywhereAndTwoDashesEndThem) {
  Scratch data;
  data.Write("in.txt", "A quote.\n");
  data.Write("-o", "Another quote.\n");
  const RunResult after =
      RunProgram(kMaker, {"in.txt", "--start=5", "-o", "out.lst"}, {.cwd = data.dir()});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(data.Read("out.lst"), "@0005\r\nA quote.\r\n~\r\n");
  const RunResult ended = RunProgram(
      kMaker, {"--start", "7", "in.txt", "--output=both.lst", "--", "-o"}, {.cwd = data.dir()});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(data.Read("both.lst"), "@0007\r\nA quote.\r\n~\r\n@0008\r\nAnother quote.\r\n~\r\n");
  // After "--", a second "--" is an operand: a file, or a data directory, of that name.
  data.Write("--", "A third.\n");
  const RunResult dashes =
      RunProgram(kMaker, {"--output=dashes.lst", "--", "--"}, {.cwd = data.dir()});
  EXPECT_EQ(dashes.status, 0) << dashes.err;
  EXPECT_EQ(data.Read("dashes.lst"), "@0001\r\nA third.\r\n~\r\n");
  Scratch named;
  named.MakeDir("--");
  named.Write("--/ZK-QUOTE.LST", "@0001\nA quote.\n~\n");
  const RunResult checked = RunProgram(kChecker, {"--", "--"}, {.cwd = named.dir()});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("Rotation: 1 quote, 0001;"), std::string::npos) << checked.out;

  // One message for what is wrong, from the same reader in both programs.
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string said;
  } wrong[] = {
      {kMaker, {"in.txt", "--start"}, "MAKELST: a value is missing after --start\n"},
      {kMaker, {"in.txt", "--frob"}, "MAKELST: unknown option --frob\n"},
      {kMaker, {"--start=0", "in.txt"}, "MAKELST: --start takes a number from 1 to 9999, not 0\n"},
      {kChecker, {data.dir(), "--frob"}, "CHECKLST: unknown option --frob\n"},
      {kChecker, {data.dir(), "--codepage"}, "CHECKLST: a value is missing after --codepage\n"},
      // An option is the whole argument, never the first letters of another.
      {kMaker, {"in.txt", "-oout.lst"}, "MAKELST: unknown option -oout.lst\n"},
      {kMaker, {"in.txt", "--codepage866"}, "MAKELST: unknown option --codepage866\n"},
      {kChecker, {data.dir(), "1", "--txtx"}, "CHECKLST: unknown option --txtx\n"},
  };
  for (const auto& [program, args, said] : wrong) {
    SCOPED_TRACE(said);
    const RunResult run = RunProgram(program, args, {.cwd = data.dir()});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with(said + "usage: ")) << run.err;
  }
}

// The usage texts of both programs list the same code pages, and each of them is one that
// --codepage takes.
TEST(OptionsTest, TheUsageListsTheCodePagesTaken) {
  const std::regex list(R"(437 \(the default\)(, \d+)* or \d+)");
  std::vector<std::string> listed;
  for (const std::string& program : {kChecker, kMaker}) {
    const RunResult help = RunProgram(program, {"--help"}, {});
    std::string text;  // the usage with its lines joined
    for (const char c : help.out) {
      if (c == '\r') continue;
      if (c != '\n' && c != ' ')
        text += c;
      else if (!text.empty() && text.back() != ' ')
        text += ' ';
    }
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, list)) << help.out;
    listed.push_back(found.str());
  }
  EXPECT_EQ(listed[0], listed[1]);
  Scratch data;
  data.Write("ZK-QUOTE.LST", "@0001\nA quote.\n~\n");
  const std::regex number(R"(\d+)");
  for (std::sregex_iterator page(listed[0].begin(), listed[0].end(), number), end; page != end;
       ++page) {
    SCOPED_TRACE(page->str());
    EXPECT_EQ(RunProgram(kChecker, {"--codepage", page->str(), data.dir()}, {}).status, 0);
    EXPECT_EQ(RunProgram(kMaker, {"--codepage", page->str()}, {.input = "A quote.\n"}).status, 0);
  }
}

// A program started with the terminal of a pseudo-terminal as its standard input: what it
// writes on its error stream until it ends, once Ctrl-D has been typed.
struct TerminalRun {
  int status = -1;
  std::string err;
};

TerminalRun RunAtATerminal(const std::string& program) {
  TerminalRun result;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return result;
  int err[2];
  if (pipe(err) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(slave, STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(master);
    close(err[0]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  close(err[1]);
  // The note comes before the program reads; Ctrl-D then ends its input.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool typed = false;
  for (;;) {
    pollfd wait = {err[0], POLLIN, 0};
    if (poll(&wait, 1, typed ? 10000 : 200) <= 0) {
      if (typed || std::chrono::steady_clock::now() > giveUp) break;
      if (write(master, "\x04", 1) == 1) typed = true;
      continue;
    }
    char chunk[512];
    const ssize_t got = read(err[0], chunk, sizeof chunk);
    if (got <= 0) break;
    result.err.append(chunk, static_cast<std::size_t>(got));
    if (!typed && result.err.find('\n') != std::string::npos && write(master, "\x04", 1) == 1)
      typed = true;
  }
  int status = 0;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  close(master);
  close(err[0]);
  return result;
}

TEST(OptionsTest, MakerSaysWhenItReadsTheTerminal) {
  if (UnderLauncher()) GTEST_SKIP() << "a Windows program's terminal is Wine's";
  const TerminalRun run = RunAtATerminal(kMaker);
  EXPECT_TRUE(
      run.err.starts_with("MAKELST: reading quotes from the terminal, as no FILE was "
                          "given; end them with Ctrl-D\n"))
      << run.err;
  EXPECT_EQ(run.status, 2) << run.err;  // nothing typed: no quote to write

  // From a pipe or a file it says nothing of the kind.
  const RunResult piped = RunProgram(kMaker, {}, {.input = "A quote.\n"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err.find("terminal"), std::string::npos) << piped.err;
}

}  // namespace
