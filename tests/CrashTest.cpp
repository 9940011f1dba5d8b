// A run killed at any moment, as a power cut, the OOM killer or a BBS event's time limit
// stops it, and a node that shows the bulletins while other nodes run: no one ever finds a
// state shorter than a record, or a bulletin empty or cut short.
#include <atomic>
#include <optional>
#include <set>
#include <thread>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

const std::vector<std::string> kDataFiles = {"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT",
                                             "ZK-QUOTE.LST"};

// What a data directory holds before and after one due run, on 5 March.
struct Scene {
  const char* name;
  std::optional<std::string> state;  // none: no state file yet
  bool bulletins;                    // the bulletins of quote 0041 stand there before
  std::string newState;
  const char* newQuote;
};

const Scene kScenes[] = {
    {"NextQuote", StateFileBytes("@0041", 4, 3, 0), true, StateFileBytes("@0042", 5, 3, 0),
     "forty-two"},
    {"FirstRunEver", std::nullopt, false, StateFileBytes("@0001", 5, 3, 0), "one"},
};

class CrashTest : public GeneratorTest {
 protected:
  void Prepare(const Scene& scene) {
    for (const std::string& name : data.Names()) data.Remove(name);
    WriteLibrary("@0001\none\n~\n@0041\nforty-one\n~\n@0042\nforty-two\n~\n");
    if (scene.state) WriteState(*scene.state);
    if (scene.bulletins) {
      data.Write("QUOTE.TXT", TxtBulletin({"forty-one"}));
      data.Write("QUOTE.ANS", AnsBulletin({"forty-one"}));
    }
  }

  // Each file is the old one or the new one, whole; a file that was missing may still be.
  void ExpectOldOrNew(const Scene& scene) {
    const std::string before = scene.state.value_or("<missing>");
    EXPECT_TRUE(State() == before || State() == scene.newState) << testing::PrintToString(State());
    const std::string oldTxt = scene.bulletins ? TxtBulletin({"forty-one"}) : "<missing>";
    const std::string oldAns = scene.bulletins ? AnsBulletin({"forty-one"}) : "<missing>";
    EXPECT_TRUE(Txt() == oldTxt || Txt() == TxtBulletin({scene.newQuote})) << Txt();
    EXPECT_TRUE(Ans() == oldAns || Ans() == AnsBulletin({scene.newQuote})) << Ans();
  }

  void ExpectNew(const Scene& scene) {
    EXPECT_EQ(State(), scene.newState);
    EXPECT_EQ(Txt(), TxtBulletin({scene.newQuote}));
    EXPECT_EQ(Ans(), AnsBulletin({scene.newQuote}));
    EXPECT_EQ(data.Names(), kDataFiles);
  }
};

// The run is killed at its first call to the file system, then at its second, and so on,
// until a run makes all of its calls. After each, one more run sets everything right: the
// bulletins show the quote that the state names, and nothing is left beside them.
TEST_F(CrashTest, AGeneratorKilledAtAnyCallLeavesWholeFiles) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    int points = 0;
    for (long n = 1; n < 1000; ++n) {
      SCOPED_TRACE("killed at call " + std::to_string(n));
      Prepare(scene);
      const RunResult run =
          RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .env = KilledAtCall(n)});
      if (run.status != -1) {  // it made all its calls
        EXPECT_EQ(run.status, 0);
        ExpectNew(scene);
        break;
      }
      ++points;
      ExpectOldOrNew(scene);
      const RunResult again = Generate("03-05");
      EXPECT_EQ(again.status, 0);
      ExpectNew(scene);
    }
    EXPECT_GE(points, 20);
    RecordProperty(std::string(scene.name) + "KillPoints", points);
  }
}

TEST_F(CrashTest, AnEditorKilledAtAnyCallLeavesAWholeState) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  const std::string before = StateFileBytes("@0417", 26, 10, 0);
  const std::string after = StateFileBytes("@0042", 5, 3, 0);
  int points = 0;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    WriteState(before);
    const RunOptions killed = {
        .cwd = data.dir(), .input = "@0042\n5\n3\n0\n", .env = KilledAtCall(n)};
    const RunResult run = RunProgram(kEditor, {}, killed);
    if (run.status != -1) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(State(), after);
      break;
    }
    ++points;
    EXPECT_TRUE(State() == before || State() == after) << testing::PrintToString(State());
    const RunResult again =
        RunProgram(kEditor, {}, {.cwd = data.dir(), .input = "@0042\n5\n3\n0\n"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(State(), after);
    EXPECT_EQ(data.Names(), std::vector<std::string>{"ZK-BBS.DAT"});
  }
  EXPECT_GE(points, 10);
  RecordProperty("KillPoints", points);
}

// What a run killed beyond the reach of any handler left beside the files is removed by the
// next run that writes them.
TEST_F(CrashTest, WhatAKilledRunLeftIsRemovedByTheNext) {
  Prepare(kScenes[0]);
  for (const char* name : {"QUOTE.TXT.zk-a1B2c3", "QUOTE.ANS.zk-Zz0099", "ZK-BBS.DAT.zk-q7R8s9"})
    data.Write(name, "half");
  data.Write("QUOTE.TXT.zk-kept", "not a name the runs make");
  data.Write("QUOTE.ANS.backup-01", "the sysop's own, as long as a name the runs make");
  EXPECT_EQ(Generate("03-05").status, 0);
  std::vector<std::string> expected = kDataFiles;
  expected.insert(expected.begin() + 2, "QUOTE.TXT.zk-kept");
  expected.insert(expected.begin() + 1, "QUOTE.ANS.backup-01");
  EXPECT_EQ(data.Names(), expected);
}

// A node shows QUOTE.ANS to a caller while logons on the other nodes run the generator with
// option 1: every read finds a whole bulletin.
TEST_F(CrashTest, ANodeShowingTheBulletinNeverSeesItPartWritten) {
  constexpr int kRuns = 300;
  std::string library;
  std::set<std::string> whole;
  for (int n = 1; n <= 9; ++n) {
    const std::string text = "Quote " + std::to_string(n) + " " + std::string(n * 7, '*');
    library += "@000" + std::to_string(n) + "\n" + text + "\n" + text + "\n~\n";
    whole.insert(AnsBulletin({text, text}));
  }
  WriteLibrary(library);
  WriteState(StateFileBytes("@0000", 1, 1, 1));
  ASSERT_EQ(Generate("03-05").status, 0);

  std::atomic<bool> running = true;
  long reads = 0;
  long broken = 0;
  std::string sample;
  std::thread node([&] {
    while (running) {
      const std::string shown = Ans();
      ++reads;
      if (whole.count(shown) == 0) {
        ++broken;
        sample = shown;
      }
    }
  });
  for (int k = 0; k < kRuns; ++k) {
    const RunResult run = Generate("03-05");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
  running = false;
  node.join();
  EXPECT_EQ(broken, 0) << "of " << reads << " reads; one of them:\n" << sample;
  EXPECT_GT(reads, kRuns);
  RecordProperty("Reads", static_cast<int>(reads));
}

}  // namespace
