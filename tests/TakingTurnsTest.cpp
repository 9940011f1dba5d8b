// Runs on one data directory at the same moment, as the nodes of a multi-node board start
// them: they take turns, so that no run reads a state file that another is rewriting, and a
// run that is killed never leaves the directory locked.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

constexpr int kRounds = 8;
constexpr int kRunsAtOnce = 16;

// Four digits, as a header and the state hold the number.
std::string Number(int n) {
  const std::string digits = std::to_string(n);
  return std::string(4 - digits.size(), '0') + digits;
}

std::string Reference(int n) {
  return '@' + Number(n);
}

std::string QuoteText(int n) {
  return "Quote number " + Number(n) + ".";
}

// Quotes 0001 to 0199 and 5001 to 5199; a run on 5 March with option 1 is always due.
class TakingTurnsTest : public GeneratorTest {
 protected:
  void SetUp() override {
    std::string library;
    for (const int base : {0, 5000}) {
      for (int n = base + 1; n < base + 200; ++n)
        library += Reference(n) + "\n" + QuoteText(n) + "\n~\n";
    }
    WriteLibrary(library);
  }

  std::size_t AddGenerator(ProgramGroup& group) {
    return group.Add(kGenerator, {data.dir()}, {.today = "03-05"});
  }

  // The state names quote `n`, stamped by a run on 5 March, and both bulletins are its own.
  void ExpectQuote(int n) {
    EXPECT_EQ(State(), StateFileBytes(Reference(n), 5, 3, 1));
    EXPECT_EQ(Txt(), TxtBulletin({QuoteText(n)}));
    EXPECT_EQ(Ans(), AnsBulletin({QuoteText(n)}));
  }

  // A run that holds the data directory and waits there until it is killed; kNotHeld when
  // it did not get that far within a minute.
  static constexpr std::size_t kNotHeld = ~std::size_t{0};
  std::size_t StartHolder(ProgramGroup& group) {
    const std::string held = elsewhere.Path("held");
    const std::size_t holder =
        group.Add(kGenerator, {data.dir()}, {.today = "03-05", .env = {"ZKBBS_TEST_HOLD=" + held}});
    group.Go();
    for (int wait = 0; wait < 600 && !elsewhere.Exists("held"); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return elsewhere.Exists("held") ? holder : kNotHeld;
  }
  Scratch elsewhere;  // nothing of the test's may stand in the data directory

  static void ExpectQuiet(const RunResult& run) {
    EXPECT_EQ(run.status, 0) << "standard output: " << testing::PrintToString(run.out)
                             << "\nerror stream: " << testing::PrintToString(run.err);
    EXPECT_EQ(run.err, "");
  }
};

TEST_F(TakingTurnsTest, EveryRunStartedTogetherAdvancesTheRotationOnce) {
  WriteState(StateFileBytes("@0000", 1, 1, 1));
  for (int round = 1; round <= kRounds; ++round) {
    ProgramGroup group;
    for (int k = 0; k < kRunsAtOnce; ++k) AddGenerator(group);
    group.Go();
    for (int k = 0; k < kRunsAtOnce; ++k) ExpectQuiet(group.Wait(k));
    ExpectQuote(round * kRunsAtOnce);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data.dir()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT", "ZK-QUOTE.LST"}));
}

// The editor stores @5000 once among the runs. No run may write back a state that it read
// before that, so the rotation goes on from 5000 with the runs that came after the editor,
// and the bulletins show what the state names.
TEST_F(TakingTurnsTest, TheEditorsStateIsNeverLost) {
  for (int round = 1; round <= kRounds; ++round) {
    WriteState(StateFileBytes("@0000", 1, 1, 1));
    ProgramGroup group;
    for (int k = 0; k < kRunsAtOnce; ++k) AddGenerator(group);
    const std::size_t editor =
        group.Add(kEditor, {}, {.cwd = data.dir(), .input = "@5000\n1\n1\n1\n"});
    group.Go();
    for (int k = 0; k < kRunsAtOnce; ++k) ExpectQuiet(group.Wait(k));
    const RunResult edited = group.Wait(editor);
    EXPECT_EQ(edited.status, 0);
    EXPECT_EQ(edited.err, "");

    const std::string state = State();
    const int after = state.size() == 11 ? std::atoi(state.substr(1, 4).c_str()) - 5000 : -1;
    ASSERT_TRUE(after >= 0 && after <= kRunsAtOnce) << "round " << round;
    if (after == 0) {  // the editor came last
      EXPECT_EQ(state, StateFileBytes("@5000", 1, 1, 1));
      EXPECT_EQ(Txt(), TxtBulletin({QuoteText(kRunsAtOnce)}));
    } else {
      ExpectQuote(5000 + after);
    }
  }
}

// The viewer reads among the runs: it always finds a whole record, the one that some run
// stored.
TEST_F(TakingTurnsTest, TheViewerNeverSeesAHalfWrittenState) {
  constexpr int kViewers = 4;
  WriteState(StateFileBytes("@0000", 1, 1, 1));
  for (int round = 1; round <= kRounds; ++round) {
    const int before = (round - 1) * kRunsAtOnce;
    ProgramGroup group;
    for (int k = 0; k < kRunsAtOnce; ++k) AddGenerator(group);
    for (int k = 0; k < kViewers; ++k) group.Add(kViewer, {}, {.cwd = data.dir()});
    group.Go();
    for (int k = 0; k < kRunsAtOnce; ++k) ExpectQuiet(group.Wait(k));
    for (int k = kRunsAtOnce; k < kRunsAtOnce + kViewers; ++k) {
      const RunResult shown = group.Wait(k);
      ExpectQuiet(shown);
      bool known = shown.out == Report("@0000", "1", "1", "1");
      for (int n = before; n <= before + kRunsAtOnce; ++n)
        known = known || shown.out == Report(Reference(n), "5", "3", "1");
      EXPECT_TRUE(known) << shown.out;
    }
    ExpectQuote(round * kRunsAtOnce);
  }
}

TEST_F(TakingTurnsTest, AKilledRunLeavesTheDirectoryFree) {
  WriteState(StateFileBytes("@0041", 4, 3, 1));
  ProgramGroup group;
  const std::size_t holder = StartHolder(group);
  ASSERT_NE(holder, kNotHeld);

  const std::size_t waiting = AddGenerator(group);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(group.HasEnded(waiting)) << "a run went on while another held the directory";
  group.Kill(holder);
  EXPECT_EQ(group.Wait(holder).status, -1);
  ExpectQuiet(group.Wait(waiting));
  ExpectQuote(42);
}

// A run that holds the directory far longer than any run takes is stuck. The runs after it
// give up after ten seconds rather than wait for ever, each with one line, and change nothing.
TEST_F(TakingTurnsTest, TheRunsAfterAStuckRunGiveUp) {
  const std::string state = StateFileBytes("@0041", 4, 3, 1);
  WriteState(state);
  ProgramGroup group;
  const std::size_t holder = StartHolder(group);
  ASSERT_NE(holder, kNotHeld);

  const auto start = std::chrono::steady_clock::now();
  const std::size_t generator = AddGenerator(group);
  const std::size_t editor = group.Add(kEditor, {data.dir()}, {.input = "@5000 1 1 1\n"});
  const RunResult generated = group.Wait(generator);
  const RunResult edited = group.Wait(editor);
  const auto waited = std::chrono::steady_clock::now() - start;
  group.Kill(holder);

  EXPECT_EQ(generated.status, 250);
  EXPECT_EQ(generated.err, "ZK-BBS: another run has held " + data.dir() +
                               " for 10 seconds; gave up, nothing was changed\n");
  EXPECT_EQ(edited.status, 3);
  EXPECT_EQ(edited.out, kDialogue);
  EXPECT_EQ(edited.err, "EDITSTAT: another run has held " + data.dir() +
                            " for 10 seconds; gave up, nothing was changed\n");
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(15));
  EXPECT_EQ(State(), state);
  EXPECT_EQ(data.Names(), (std::vector<std::string>{"ZK-BBS.DAT", "ZK-QUOTE.LST"}));
}

}  // namespace
