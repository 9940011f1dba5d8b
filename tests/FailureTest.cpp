// Failures that must never pass for success: a read that fails part way through a file, and
// standard output that cannot be written where it is a program's work.
#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kMaker = ZKBBS_MAKELST_EXE;

// A due run on 5 March from @0041 whose quote 0042 the library lacks: a read error is no end
// of the library, so the run neither falls back to 0001 nor writes anything.
TEST(FailureTest, ALibraryReadErrorIsAFailedRun) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "the first read fails" : "a read after the first fails");
    Scratch data;
    data.Write("ZK-QUOTE.LST", "@0001\none\n~\n@0041\nforty-one\n~\n");
    const std::string state = StateFileBytes("@0041", 4, 3, 0);
    data.Write("ZK-BBS.DAT", state);
    data.Write("QUOTE.TXT", "old text");
    data.Write("QUOTE.ANS", "old ansi");
    const RunResult run = RunProgram(
        kGenerator, {data.dir()}, {.today = "03-05", .env = FailingReadOf("ZK-QUOTE.LST", atOnce)});
    EXPECT_EQ(run.status, 252);
    EXPECT_TRUE(ReportsFailure(run.err, FatalError(3), "ZK-QUOTE.LST"));
    EXPECT_EQ(data.Read("ZK-BBS.DAT"), state);
    EXPECT_EQ(data.Read("QUOTE.TXT"), "old text");
    EXPECT_EQ(data.Read("QUOTE.ANS"), "old ansi");
    EXPECT_EQ(data.Names().size(), 4u);
  }
}

// A read that fails once and then goes on, in either lookup, fails the run all the same: the
// library is larger than one read, quote 0001 is in its first part and 0042 is nowhere, so a
// failed first lookup that passed for an absent quote would write 0001 and start the rotation
// again, and a failed fallback lookup would write an empty box.
TEST(FailureTest, AReadErrorInEitherLookupIsAFailedRun) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  struct Case {
    const char* what;
    long read;
    long opening;
  };
  const Case cases[] = {
      {"the second read of the first lookup fails", 2, 1},
      {"the first read of the fallback lookup fails", 1, 2},
  };
  std::string library = "@0001\none\n~\n";
  while (library.size() < 300 * 1024) library += "@0041\nforty-one, a quote in the middle\n~\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch data;
    data.Write("ZK-QUOTE.LST", library);
    const std::string state = StateFileBytes("@0041", 4, 3, 0);
    data.Write("ZK-BBS.DAT", state);
    data.Write("QUOTE.TXT", "old text");
    data.Write("QUOTE.ANS", "old ansi");
    const RunResult run =
        RunProgram(kGenerator, {data.dir()},
                   {.today = "03-05", .env = FailingReadOnceOf("ZK-QUOTE.LST", c.read, c.opening)});
    EXPECT_EQ(run.status, 252);
    EXPECT_NE(run.err.find("ZK-QUOTE.LST"), std::string::npos) << run.err;
    EXPECT_EQ(data.Read("ZK-BBS.DAT"), state);
    EXPECT_EQ(data.Read("QUOTE.TXT"), "old text");
    EXPECT_EQ(data.Read("QUOTE.ANS"), "old ansi");
    EXPECT_EQ(data.Names().size(), 4u);
  }
}

// The tools report a read error instead of half a library or a short state file.
TEST(FailureTest, TheToolsReportAReadError) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  Scratch data;
  data.Write("ZK-QUOTE.LST", "@0001\none\n~\n");
  data.Write("ZK-BBS.DAT", StateFileBytes("@0001", 4, 3, 0));
  {
    SCOPED_TRACE("CHECKLST");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{data.dir()}, {data.dir(), "0001"}}) {
      const RunResult run =
          RunProgram(kChecker, args, {.env = FailingReadOf("ZK-QUOTE.LST", true)});
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(run.err.starts_with("CHECKLST: cannot read " + data.Path("ZK-QUOTE.LST") + ": "))
          << run.err;
    }
    const RunResult state =
        RunProgram(kChecker, {data.dir()}, {.env = FailingReadOf("ZK-BBS.DAT", true)});
    EXPECT_EQ(state.status, 2);
    EXPECT_TRUE(state.err.starts_with("CHECKLST: cannot read " + data.Path("ZK-BBS.DAT") + ": "))
        << state.err;
  }
  {
    SCOPED_TRACE("SHOWSTAT");
    const RunResult run =
        RunProgram(kViewer, {data.dir()}, {.env = FailingReadOf("ZK-BBS.DAT", true)});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(ReportsFailure(run.err, "\nZK-BBS.DAT file could not be read!\n", "ZK-BBS.DAT"));
  }
}

// Where standard output is the work, a full disk under it fails the program with a message,
// as a closed pipe does.
TEST(FailureTest, StandardOutputThatCannotBeWrittenFails) {
  Scratch data;
  data.Write("ZK-QUOTE.LST", "@0001\none\n~\n");
  data.Write("ZK-BBS.DAT", StateFileBytes("@0001", 4, 3, 0));
  data.Write("in.txt", "A quote.\n");
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {kGenerator, {"--help"}, 255},
      {kGenerator, {"--version"}, 255},
      {kEditor, {"--help"}, 2},
      {kViewer, {"--version"}, 2},
      {kViewer, {data.dir()}, 2},
      {kChecker, {"--help"}, 2},
      {kChecker, {data.dir()}, 2},
      {kChecker, {data.dir(), "0001"}, 2},
      {kChecker, {data.dir(), "0001", "--txt"}, 2},
      {kChecker, {data.dir(), "0001", "--raw"}, 2},
      {kChecker, {data.dir(), "0009"}, 2},
      {kMaker, {"--version"}, 2},
      {kMaker, {data.Path("in.txt")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args.back());
    const RunResult run = RunProgram(c.program, c.args, {.output = "/dev/full"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
  }
}

}  // namespace
