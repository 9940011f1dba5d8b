#include "tests/support/Generator.h"

namespace {

class RotationTest : public GeneratorTest {};

TEST_F(RotationTest, TheNumberAdvancesWithCarryAndWrapsToOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"@0000", "@0001"}, {"@0009", "@0010"},
      {"@0099", "@0100"}, {"@0999", "@1000"},
      {"@1999", "@2000"}, {"@8999", "@9000"},
      {"@9998", "@9999"}, {"@9999", "@0001"},
      {"#0041", "@0042"},  // character 0 of the stored reference is never read
      {"@A123", "@A124"}, {"@12A4", "@12A5"},
      {"@X999", "@X000"}, {"@9X99", "@9X00"},  // a non-digit where the carry stops stays
  };
  for (const auto& [stored, next] : cases) {
    SCOPED_TRACE(stored);
    WriteState(StateFileBytes(stored, 4, 3, 0));
    // Quote 0001 is a different text, so a fallback would show, and so are the numbers a
    // wrong carry or wrap would give.
    std::string library = std::string(next) == "@0001" ? "" : "@0001\nquote one\n~\n";
    for (const std::string wrong : {"@0000", "@9000", "@1000"})
      if (wrong != next) library += wrong + "\nnot this one\n~\n";
    WriteLibrary(library + next + "\nquote " + (next + 1) + "\n~\n");
    ASSERT_EQ(Generate("03-05").status, 0);
    EXPECT_EQ(State(), StateFileBytes(next, 5, 3, 0));
    EXPECT_EQ(Txt(), TxtBulletin({std::string("quote ") + (next + 1)}));
  }
}

TEST_F(RotationTest, TheDueTestComparesMonthDecodedDayAndOption) {
  struct Case {
    int16_t qDay, qMon, runOpt;
    const char* today;
    bool due;
  };
  // A plain 13 or 26 in qDay would be the bytes CR and Ctrl-Z, which no state file can
  // deliver, so only the encoded days are tried.
  const Case cases[] = {
      {256, 3, 0, "03-13", false},
      {256, 3, 0, "03-26", true},
      {512, 3, 0, "03-26", false},
      {512, 3, 0, "03-13", true},
      {5, 3, 0, "03-05", false},
      {5, 3, 1, "03-05", true},
      {5, 3, 2, "03-05", false},
      {5, 3, -1, "03-05", false},
      {5, 4, 0, "03-05", true},
      {6, 3, 0, "03-05", true},
      {5, 14, 0, "03-05", true},
      {0x0105, 3, 0, "03-05", true},
      {10, 10, 0, "10-10", false},
      {10, 10, 0, "10-11", true},
      // All 16 bits count: a high byte the date never has makes a month differ, and an
      // option other than 1.
      {5, 0x0103, 0, "03-05", true},
      {5, 3, 0x0101, "03-05", false},
  };
  WriteLibrary("@0001\none\n~\n@0042\nforty-two\n~\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.qDay << "/" << c.qMon << " option " << c.runOpt << " on " << c.today);
    const std::string stored = StateFileBytes("@0041", c.qDay, c.qMon, c.runOpt);
    WriteState(stored);
    data.Write("QUOTE.TXT", "old text");
    data.Write("QUOTE.ANS", "old ansi");
    const RunResult run = Generate(c.today);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.due) {
      EXPECT_NE(State(), stored);
      EXPECT_EQ(Txt(), TxtBulletin({"forty-two"}));
    } else {
      EXPECT_EQ(State(), stored);
      EXPECT_EQ(Txt(), "old text");
      EXPECT_EQ(Ans(), "old ansi");
    }
  }
}

TEST_F(RotationTest, TheStampCarriesTheOptionUnchanged) {
  WriteLibrary("@0042\nforty-two\n~\n");
  for (const int16_t option : {0, 1, 2, -1, 0x1234}) {
    SCOPED_TRACE(option);
    WriteState(StateFileBytes("@0041", 4, 3, option));
    ASSERT_EQ(Generate("03-05").status, 0);
    EXPECT_EQ(State(), StateFileBytes("@0042", 5, 3, option));
  }
}

TEST_F(RotationTest, OptionOneChangesTheQuoteOnEveryRun) {
  WriteLibrary("@0001\none\n~\n@0002\ntwo\n~\n@0003\nthree\n~\n");
  WriteState(StateFileBytes("@0000", 5, 3, 1));
  for (const char* shown : {"one", "two", "three", "one"}) {
    ASSERT_EQ(Generate("03-05").status, 0);
    EXPECT_EQ(Txt(), TxtBulletin({shown}));
  }
  EXPECT_EQ(State(), StateFileBytes("@0001", 5, 3, 1));
}

// The due test and the stamp read the clock apart, with the bulletins written in between.
TEST_F(RotationTest, MidnightBetweenTheDueTestAndTheStampStoresTheLaterDate) {
  WriteLibrary("@0042\nforty-two\n~\n");
  const std::pair<const char*, std::string> cases[] = {
      {"12-31,01-01", StateFileBytes("@0042", 1, 1, 0)},
      {"03-12,03-13", StateFileBytes("@0042", 256, 3, 0)},
  };
  for (const auto& [clock, stored] : cases) {
    SCOPED_TRACE(clock);
    WriteState(StateFileBytes("@0041", 30, 12, 0));
    ASSERT_EQ(Generate(clock).status, 0);
    EXPECT_EQ(State(), stored);
  }
}

TEST_F(RotationTest, ThreeRunsOnOneDayChangeTheQuoteOnce) {
  WriteLibrary("@0001\none\n~\n@0002\ntwo\n~\n");
  WriteState(StateFileBytes("@0000", 4, 3, 0));
  for (int run = 0; run < 3; ++run) ASSERT_EQ(Generate("03-05").status, 0);
  EXPECT_EQ(Txt(), TxtBulletin({"one"}));
  ASSERT_EQ(Generate("03-06").status, 0);
  EXPECT_EQ(Txt(), TxtBulletin({"two"}));
  EXPECT_EQ(State(), StateFileBytes("@0002", 6, 3, 0));
}

}  // namespace
