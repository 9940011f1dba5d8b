// The Windows programs as a Windows sysop types them, under Wine: help with /?, names outside
// the system's code page, a backslash before the closing quote, wildcards that cmd leaves
// to the program, a preview redirected to a file, one lock however the directory is
// spelled, and a bulletin that another program holds open. Natively these are skipped.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kMaker = ZKBBS_MAKELST_EXE;
const std::string kHolder = ZKBBS_HOLD_EXE;

// A path of this machine as the Windows programs see it, on Wine's drive Z:.
std::string WindowsPath(const std::string& path) {
  std::string windows = path;
  windows.insert(0, "Z:");
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// A program's path within quotes, as typed in a batch file.
std::string Quoted(const std::string& program) {
  std::string quoted(1, '"');
  quoted.append(WindowsPath(program)).append(1, '"');
  return quoted;
}

std::string Number(int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return digits;
}

// A quote of the library: its header, its one line and its terminator.
std::string Quote(int n, const std::string& line) {
  std::string quote = "@";
  quote.append(Number(n)).append("\n").append(line).append("\n~\n");
  return quote;
}

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnderLauncher()) GTEST_SKIP() << "for the Windows programs under Wine";
  }

  // A data directory `name` in the scratch directory, with quotes 0001 to 0040 and the state
  // `state`.
  void MakeData(const std::string& name, const std::string& state) {
    std::string library;
    for (int n = 1; n <= 40; ++n) library += Quote(n, "Quote " + Number(n) + ".");
    work.MakeDir(name);
    work.Write(name + "/ZK-QUOTE.LST", library);
    work.Write(name + "/ZK-BBS.DAT", state);
  }

  // Runs the lines of a batch file, each as typed at the prompt, with cmd in the scratch
  // directory.
  RunResult RunBatch(const std::vector<std::string>& lines, RunOptions options = {}) {
    std::string batch = "@echo off\r\n";
    for (const std::string& line : lines) batch += line + "\r\n";
    work.Write("TYPED.CMD", batch);
    options.cwd = work.dir();
    return RunProgram("cmd", {"/c", "TYPED.CMD"}, options);
  }

  RunResult Run(const std::string& program, const std::vector<std::string>& args,
                RunOptions options = {}) {
    options.cwd = work.dir();
    return RunProgram(program, args, options);
  }

  // The full path of `name` (in the scratch directory) in the 8.3 form that Windows gives it.
  std::string ShortName(const std::string& name) {
    std::string shown = RunBatch({"for %%I in (\"" + name + "\") do echo %%~sI"}).out;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    return shown;
  }

  Scratch work;
};

const std::vector<std::string> kPrograms = {ZKBBS_SHIPPED_EXE, ZKBBS_EDITSTAT_EXE,
                                            ZKBBS_SHOWSTAT_EXE, ZKBBS_CHECKLST_EXE,
                                            ZKBBS_MAKELST_EXE};

TEST_F(WindowsTest, SlashQuestionMarkIsHelp) {
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    const RunResult help = Run(program, {"--help"});
    const RunResult asked = Run(program, {"/?"});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.err, "");
    EXPECT_EQ(asked.out, help.out);
    EXPECT_FALSE(asked.out.empty());
  }
}

// Nodes that name the data directory differently (its long name, its short name, other
// letters and slashes) take turns all the same: 16 runs with option 1 advance it 16.
TEST_F(WindowsTest, EverySpellingOfADirectoryTakesTurns) {
  constexpr int kRuns = 16;
  work.MakeDir("BBS Data");
  MakeData("BBS Data/zk", StateFileBytes("@0000", 1, 1, 1));
  const std::string shortName = ShortName("BBS Data\\zk");
  ASSERT_EQ(shortName.find("BBS Data"), std::string::npos) << shortName;
  const std::vector<std::string> spellings = {"BBS Data\\zk", shortName, "bbs data/ZK",
                                              "BBS DATA\\zk\\"};
  ProgramGroup group;
  for (int k = 0; k < kRuns; ++k)
    group.Add(kGenerator, {spellings[k % spellings.size()]}, {.cwd = work.dir(), .today = "03-05"});
  group.Go();
  for (int k = 0; k < kRuns; ++k) {
    const RunResult run = group.Wait(k);
    EXPECT_EQ(run.status, 0) << spellings[k % spellings.size()] << ": " << run.err;
  }
  EXPECT_EQ(work.Read("BBS Data/zk/ZK-BBS.DAT"),
            StateFileBytes(Quote(kRuns, "").substr(0, 5), 5, 3, 1));
  EXPECT_EQ(work.Read("BBS Data/zk/QUOTE.TXT"), TxtBulletin({"Quote " + Number(kRuns) + "."}));
}

// A run waits while the one before it goes on changing the data directory (a queue on a slow
// disk), however long that takes; ten seconds without a change is a stuck run.
TEST_F(WindowsTest, AWaitingRunWaitsWhileTheDirectoryChanges) {
  MakeData("zk", StateFileBytes("@0031", 4, 3, 1));
  Scratch elsewhere;
  ProgramGroup group;
  const std::size_t holder =
      group.Add(kGenerator, {work.Path("zk")},
                {.today = "03-05", .env = {"ZKBBS_TEST_HOLD=" + elsewhere.Path("held")}});
  group.Go();
  for (int wait = 0; wait < 600 && !elsewhere.Exists("held"); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(elsewhere.Exists("held"));
  ProgramGroup waiting;
  const std::size_t run = waiting.Add(kGenerator, {work.Path("zk")}, {.today = "03-05"});
  waiting.Go();
  for (int second = 0; second < 14; ++second) {  // a change every second, for longer than 10
    work.Write("zk/QUOTE.TXT.zk-queue" + std::to_string(second), "");
    work.Remove("zk/QUOTE.TXT.zk-queue" + std::to_string(second));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  EXPECT_FALSE(waiting.HasEnded(run)) << "a run gave up while the directory kept changing";
  group.Kill(holder);
  const RunResult after = waiting.Wait(run);
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(work.Read("zk/ZK-BBS.DAT"), StateFileBytes(Quote(32, "").substr(0, 5), 5, 3, 1));
}

// On a system whose code page is Windows-1252, a directory in Cyrillic letters works for
// every program, and 34 of its letters are 34 characters, as the limit counts them.
TEST_F(WindowsTest, ADirectoryNameOutsideTheCodePageWorks) {
  const RunOptions western = {.today = "03-05", .env = {"LC_ALL=C.UTF-8"}};
  const std::string name = "Цитаты";
  MakeData(name, StateFileBytes("@0006", 1, 1, 1));
  const RunResult run = Run(kGenerator, {name}, western);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(work.Read(name + "/QUOTE.TXT"), TxtBulletin({"Quote 0007."}));
  const RunResult shown = Run(ZKBBS_SHOWSTAT_EXE, {name}, western);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("@0007"), std::string::npos);
  const RunResult checked = Run(kChecker, {name}, western);
  EXPECT_EQ(checked.status, 0) << checked.err;
  const RunResult made =
      Run(kMaker, {"--from", "lst", name + "\\ZK-QUOTE.LST", "-o", name + "\\NEU.LST"}, western);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(work.Exists(name + "/NEU.LST"));

  std::string longest;
  for (int k = 0; k < 34; ++k) longest += "Ж";
  MakeData(longest, StateFileBytes("@0001", 1, 1, 1));
  const RunResult fits = Run(kGenerator, {longest}, western);
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_TRUE(work.Exists(longest + "/QUOTE.TXT"));
  const RunResult over = Run(kGenerator, {longest + "Ж"}, western);
  EXPECT_EQ(over.status, 255);
  EXPECT_NE(over.err.find("has 35 characters, more than 34"), std::string::npos) << over.err;
}

// On a system whose code page is Windows-1252, ANSI names it, as do its other spellings on
// Windows: a library saved by Notepad as "ANSI" is written in code page 437.
TEST_F(WindowsTest, AnsiAndTheSpellingsOfACodePageName) {
  work.Write("ANSI.LST", "@0001\r\n\x93\x43\x61\x66\xE9\x94 \x96 pr\xEAt\x85\r\n~\r\n");
  for (const char* name : {"ANSI", "ansi", "Windows_1252", "cp-1252", "1252"}) {
    SCOPED_TRACE(name);
    const RunResult made =
        Run(kMaker, {"--from", "lst", "--encoding", name, "ANSI.LST", "-o", "ZK-QUOTE.LST"},
            {.env = {"LC_ALL=C.UTF-8"}});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(work.Read("ZK-QUOTE.LST"), "@0001\r\n\"Caf\x82\" - pr\x88t...\r\n~\r\n");
  }
  work.Write("LATIN.LST", "@0001\r\nna\xEFve\r\n~\r\n");
  for (const char* name : {"latin1", "LATIN-1", "ISO8859-1", "iso-8859-1"}) {
    SCOPED_TRACE(name);
    const RunResult made =
        Run(kMaker, {"--from", "lst", "--encoding", name, "LATIN.LST", "-o", "ZK-QUOTE.LST"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(work.Read("ZK-QUOTE.LST"), "@0001\r\nna\x8Bve\r\n~\r\n");
  }
}

// A message names the directory in the characters of the console's code page: to a pipe,
// "Café" in code page 437.
TEST_F(WindowsTest, MessagesShowNamesInTheConsolesCodePage) {
  work.MakeDir("Café");
  const RunResult run = Run(kGenerator, {"Café"}, {.today = "03-05"});
  EXPECT_EQ(run.status, 252);
  EXPECT_NE(run.err.find("Caf\x82\\ZK-QUOTE.LST: "), std::string::npos) << run.err;
}

// Explorer's "Copy as path" and cmd's completion of a directory give "C:\BBS Data\zk\": the
// backslash before the closing quote is the directory's, not an escape of the quote.
TEST_F(WindowsTest, ABackslashBeforeTheClosingQuoteEndsTheDirectory) {
  MakeData("BBS Data", StateFileBytes("@0001", 1, 1, 1));
  const std::string generator = Quoted(kGenerator);
  const RunResult run =
      RunBatch({generator + " \"BBS Data\\\"", "echo status %errorlevel%"}, {.today = "03-05"});
  EXPECT_NE(run.out.find("status 0"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(work.Read("BBS Data/QUOTE.TXT"), TxtBulletin({"Quote 0002."}));
  const RunResult shown = RunBatch({Quoted(kChecker) + " \"BBS Data\\\" 2 --txt"});
  EXPECT_EQ(shown.out, AsConsoleOutput(TxtBulletin({"Quote 0002."}))) << shown.err;
}

// cmd expands no wildcard: MAKELST does, in its file arguments, in the order of the names,
// whatever the case of their letters ("*.TXT", as README.txt gives it, takes a.txt); a
// pattern that matches nothing is a file that cannot be opened.
TEST_F(WindowsTest, MakerExpandsWildcards) {
  work.Write("b.txt", "Second.\n");
  work.Write("a.txt", "First.\n");
  work.Write("c.lst", "Not this.\n");
  work.MakeDir("more");
  work.Write("more/d1.txt", "Fourth.\n");
  const RunResult expanded =
      Run(kMaker, {"--from", "lines", "*.TXT", "more\\d?.txt", "-o", "ALL.LST"});
  ASSERT_EQ(expanded.status, 0) << expanded.err;
  const RunResult listed =
      Run(kMaker, {"--from", "lines", "a.txt", "b.txt", "more\\d1.txt", "-o", "LISTED.LST"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(work.Read("ALL.LST"), work.Read("LISTED.LST"));
  const RunResult none = Run(kMaker, {"--from", "lines", "*.none", "-o", "NONE.LST"});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("*.none"), std::string::npos) << none.err;
}

// CHECKLST's preview redirected to a file holds the bulletin's bytes, in its code page, so
// that "type" in a window of that code page shows what callers see.
TEST_F(WindowsTest, APreviewRedirectedToAFileIsTheBulletin) {
  work.Write("ZK-QUOTE.LST", "@0001\nCaf\x82 \xb0\xb1\xb2\n~\n");
  work.Write("ZK-BBS.DAT", StateFileBytes("@0000", 1, 1, 1));
  ASSERT_EQ(Run(kGenerator, {"."}, {.today = "03-05"}).status, 0);
  const std::string checker = Quoted(kChecker);
  const RunResult run =
      RunBatch({checker + " . 1 >PREVIEW.ANS", checker + " . 1 --txt >PREVIEW.TXT"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(work.Read("PREVIEW.ANS"), work.Read("QUOTE.ANS"));
  EXPECT_EQ(work.Read("PREVIEW.TXT"), work.Read("QUOTE.TXT"));
  const RunResult typed = RunBatch({"type PREVIEW.ANS"});
  EXPECT_EQ(typed.out, AsConsoleOutput(work.Read("QUOTE.ANS").value_or("")));
}

// A program that holds a bulletin open, as a BBS showing it does, keeps what it reads whole:
// with delete sharing the bulletin is replaced and the reader goes on with the old one;
// without, the new bytes are written over the old, and no read finds the file shorter than
// both. Either way a failed QUOTE.ANS has the old QUOTE.TXT put back, and nothing is left
// beside them.
TEST_F(WindowsTest, ABulletinHeldOpenIsReplacedOrWrittenOver) {
  for (const std::string sharing : {"rwd", "rw"}) {
    SCOPED_TRACE(sharing);
    Scratch data;
    std::string library;
    for (int n = 1; n <= 30; ++n) library += Quote(n, std::string(n * 2, 'x'));
    data.Write("ZK-QUOTE.LST", library);
    data.Write("ZK-BBS.DAT", StateFileBytes("@0000", 1, 1, 1));
    ASSERT_EQ(RunProgram(kGenerator, {data.dir()}, {.today = "03-05"}).status, 0);
    const std::string old = data.Read("QUOTE.TXT").value_or("");
    ProgramGroup group;
    const std::size_t holder =
        group.Add(kHolder, {WindowsPath(data.Path("QUOTE.TXT")), sharing,
                            WindowsPath(work.Path("ready")), WindowsPath(work.Path("release"))});
    group.Go();
    for (int wait = 0; wait < 300 && !work.Exists("ready"); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(work.Exists("ready"));
    for (int k = 2; k <= 20; ++k) {
      const RunResult run = RunProgram(kGenerator, {data.dir()}, {.today = "03-05"});
      EXPECT_EQ(run.status, 0) << run.err;
    }
    const std::string now = TxtBulletin({std::string(40, 'x')});
    EXPECT_EQ(data.Read("QUOTE.TXT"), now);
    // Where QUOTE.ANS then fails, the held QUOTE.TXT is put back as it was, however it was
    // replaced.
    const std::string ans = data.Read("QUOTE.ANS").value_or("");
    const RunResult failed = RunProgram(kGenerator, {data.dir()},
                                        {.today = "03-05", .env = FailingRenameTo("QUOTE.ANS")});
    EXPECT_EQ(failed.status, 253);
    EXPECT_TRUE(ReportsFailure(failed.err, FatalError(2), "QUOTE.ANS"));
    EXPECT_EQ(data.Read("QUOTE.TXT"), now);
    EXPECT_EQ(data.Read("QUOTE.ANS"), ans);
    work.Write("release", "");
    const RunResult held = group.Wait(holder);
    ASSERT_EQ(held.status, 0);
    const std::size_t shortest = std::stoul(held.out.substr(held.out.find(' ') + 1));
    EXPECT_GE(shortest, old.size());
    const std::string read = held.out.substr(held.out.find('\n') + 1);
    EXPECT_EQ(read, AsConsoleOutput(sharing == "rwd" ? old : now));
    work.Remove("ready");
    work.Remove("release");
    EXPECT_EQ(data.Names(),
              (std::vector<std::string>{"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT", "ZK-QUOTE.LST"}));
  }
}

// A BBS that holds a bulletin sharing reading alone leaves no way to change it: the run fails
// with that bulletin's status and changes neither the state nor the other bulletin; once the
// BBS lets go, the rotation goes on from where it stood.
TEST_F(WindowsTest, ABulletinHeldSharingReadingAloneFailsTheRun) {
  Scratch data;
  data.Write("ZK-QUOTE.LST", Quote(1, "One.") + Quote(2, "Two.") + Quote(3, "Three."));
  data.Write("ZK-BBS.DAT", StateFileBytes("@0000", 1, 1, 1));
  ASSERT_EQ(RunProgram(kGenerator, {data.dir()}, {.today = "03-04"}).status, 0);
  const std::optional<std::string> txt = data.Read("QUOTE.TXT");
  const std::optional<std::string> state = data.Read("ZK-BBS.DAT");
  ProgramGroup group;
  const std::size_t holder =
      group.Add(kHolder, {WindowsPath(data.Path("QUOTE.ANS")), "r", WindowsPath(work.Path("ready")),
                          WindowsPath(work.Path("release"))});
  group.Go();
  for (int wait = 0; wait < 300 && !work.Exists("ready"); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(work.Exists("ready"));
  const RunResult failed = RunProgram(kGenerator, {data.dir()}, {.today = "03-05"});
  work.Write("release", "");
  EXPECT_EQ(group.Wait(holder).status, 0);
  work.Remove("ready");
  work.Remove("release");
  EXPECT_EQ(failed.status, 253) << failed.err;
  EXPECT_TRUE(ReportsFailure(failed.err, FatalError(2), "QUOTE.ANS"));
  EXPECT_EQ(data.Read("QUOTE.TXT"), txt);
  EXPECT_EQ(data.Read("ZK-BBS.DAT"), state);
  const RunResult after = RunProgram(kGenerator, {data.dir()}, {.today = "03-05"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(data.Read("QUOTE.TXT"), TxtBulletin({"Two."}));
}

// The copy of the old QUOTE.TXT that puts it back where QUOTE.ANS fails is on the disk before
// the new one takes its place: where it cannot be put there, the run fails and leaves both
// bulletins and the state as they were, and nothing beside them.
TEST_F(WindowsTest, AKeptCopyThatCannotBePutOnTheDiskFailsTheRun) {
  Scratch data;
  data.Write("ZK-QUOTE.LST", Quote(1, "One.") + Quote(2, "Two.") + Quote(3, "Three."));
  data.Write("ZK-BBS.DAT", StateFileBytes("@0000", 1, 1, 1));
  ASSERT_EQ(RunProgram(kGenerator, {data.dir()}, {.today = "03-04"}).status, 0);
  const auto before = [&data] {
    return std::vector<std::optional<std::string>>{data.Read("QUOTE.TXT"), data.Read("QUOTE.ANS"),
                                                   data.Read("ZK-BBS.DAT")};
  };
  const auto old = before();
  // The first flush beside QUOTE.TXT is the new bulletin's, the second the copy's.
  const RunResult run =
      RunProgram(kGenerator, {data.dir()},
                 {.today = "03-05",
                  .env = {"ZKBBS_TEST_FAIL_FLUSH=QUOTE.TXT", "ZKBBS_TEST_FAIL_FLUSH_AFTER=1"}});
  EXPECT_EQ(run.status, 254);
  EXPECT_TRUE(ReportsFailure(run.err, FatalError(1), "QUOTE.TXT"));
  EXPECT_EQ(before(), old);
  EXPECT_EQ(data.Names(),
            (std::vector<std::string>{"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT", "ZK-QUOTE.LST"}));
}

// A run removes what a killed run left beside the file it writes, but never a file that
// another program holds open, as a run writing it does (MAKELST -o on one library twice):
// that one stays, and goes with the first run after it is let go.
TEST_F(WindowsTest, ARunRemovesOnlyLeftoversNoOneHolds) {
  struct Case {
    const char* name;
    const char* file;
    std::string program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"the generator's bulletin", "QUOTE.TXT", kGenerator, {"."}},
      {"MAKELST's library",
       "ZK-QUOTE.LST",
       kMaker,
       {"--from", "lines", "in.txt", "-o", "ZK-QUOTE.LST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch data;
    data.Write("ZK-QUOTE.LST", Quote(1, "One.") + Quote(2, "Two."));
    data.Write("ZK-BBS.DAT", StateFileBytes("@0001", 1, 1, 1));
    data.Write("in.txt", "A quote.\n");
    const std::string held = std::string(c.file) + ".zk-a1b2c3";
    const std::string stale = std::string(c.file) + ".zk-d4e5f6";
    data.Write(held, "being written");
    data.Write(stale, "left by a killed run");
    ProgramGroup group;
    const std::size_t holder =
        group.Add(kHolder, {WindowsPath(data.Path(held)), "rwd", WindowsPath(work.Path("ready")),
                            WindowsPath(work.Path("release"))});
    group.Go();
    for (int wait = 0; wait < 300 && !work.Exists("ready"); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(work.Exists("ready"));
    const RunOptions options = {.cwd = data.dir(), .today = "03-05"};
    const RunResult run = RunProgram(c.program, c.args, options);
    work.Write("release", "");
    EXPECT_EQ(group.Wait(holder).status, 0);
    work.Remove("ready");
    work.Remove("release");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(data.Exists(stale));
    EXPECT_EQ(data.Read(held), "being written");
    const RunResult after = RunProgram(c.program, c.args, options);
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_FALSE(data.Exists(held));
  }
}

}  // namespace
