#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/Generator.h"
#include "tests/support/Random.h"

namespace {

class StateFileTest : public GeneratorTest {
 protected:
  void SetUp() override { WriteLibrary("@0001\nFirst\n~\n@0042\nForty-two\n~\n"); }

  // A run that is not due leaves everything as it was and says nothing.
  void ExpectNotDue(const std::string& today) {
    const std::string before = State();
    const RunResult run = Generate(today);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(data.Exists("QUOTE.TXT"));
    EXPECT_FALSE(data.Exists("QUOTE.ANS"));
  }
};

TEST_F(StateFileTest, MissingStateFileOnFirstOfJanuaryWritesNothing) {
  const RunResult run = Generate("01-01");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kNoStateFile);
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(data.Exists("ZK-BBS.DAT"));
  EXPECT_FALSE(data.Exists("QUOTE.TXT"));
}

TEST_F(StateFileTest, MissingStateFileOnAnotherDayStartsWithQuoteOne) {
  const RunResult run = Generate("03-05");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kNoStateFile);
  EXPECT_EQ(State(), StateFileBytes("@0001", 5, 3, 0));
  EXPECT_EQ(Txt(), TxtBulletin({"First"}));
}

// The stamp, its day encoding and its CR LF translation, then the generator's own reading of
// what it stored: a second run on the same day is not due.
TEST_F(StateFileTest, StampedDatesReadBackAsTheSameDay) {
  struct Case {
    const char* today;
    std::string bytes;
  };
  const Case cases[] = {
      {"05-13", Bytes({'@', '0', '0', '4', '2', 0x00, 0x01, 0x05, 0x00, 0x00, 0x00})},
      {"05-26", Bytes({'@', '0', '0', '4', '2', 0x00, 0x02, 0x05, 0x00, 0x00, 0x00})},
      {"05-10", Bytes({'@', '0', '0', '4', '2', 0x0D, 0x0A, 0x00, 0x05, 0x00, 0x00, 0x00})},
      {"10-10", Bytes({'@', '0', '0', '4', '2', 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x00, 0x00, 0x00})},
      {"10-26", Bytes({'@', '0', '0', '4', '2', 0x00, 0x02, 0x0D, 0x0A, 0x00, 0x00, 0x00})},
      {"12-31", Bytes({'@', '0', '0', '4', '2', 0x1F, 0x00, 0x0C, 0x00, 0x00, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    WriteState(StateFileBytes("@0041", 1, 1, 0));
    RemoveBulletins();
    ASSERT_EQ(Generate(c.today).status, 0);
    EXPECT_EQ(State(), c.bytes);
    RemoveBulletins();
    ExpectNotDue(c.today);
  }
}

TEST_F(StateFileTest, CarriageReturnsAnywhereInTheFileAreDropped) {
  const std::string record = StateFileBytes("@0041", 10, 10, 0);
  std::string everyByte;
  for (const char c : record) everyByte += std::string(1, c) + "\r";
  const std::string variants[] = {record, everyByte, record + "\r", "\r\r" + record};
  for (const std::string& file : variants) {
    WriteState(file);
    ExpectNotDue("10-10");
  }
}

TEST_F(StateFileTest, OnlyTheFirstElevenBytesAreTheRecord) {
  WriteState(StateFileBytes("@0041", 10, 10, 1) + "ninebytes");
  ASSERT_EQ(Generate("10-10").status, 0);
  EXPECT_EQ(State(), StateFileBytes("@0042", 10, 10, 1));
}

// Bytes a short file does not supply are those of the default record at the same places.
TEST_F(StateFileTest, AShortStateFileIsCompletedFromTheDefaultRecord) {
  struct Case {
    std::string file;
    const char* stored;  // after a due run on 5 March
  };
  const Case cases[] = {
      {"", "@0001"},
      {"@0041", "@0042"},
      {"@0041\x01", "@0042"},
      {"@0\x1a"
       "041",
       "@0001"},  // the Ctrl-Z ends the data after "@0"
      {"\x1a", "@0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteState(c.file);
    ExpectNotDue("01-01");  // the default date, and no message: the file did open
    const RunResult run = Generate("03-05");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(State(), StateFileBytes(c.stored, 5, 3, 0));
    RemoveBulletins();
  }
}

TEST_F(StateFileTest, AReadOnlyStateFileIsReadNormally) {
  WriteState(StateFileBytes("@0041", 5, 3, 0));
  data.MakeReadOnly("ZK-BBS.DAT");
  data.HandToUnprivilegedUser();
  const RunResult run = Generate("03-05", /*unprivileged=*/true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

// A state file that is there but cannot be opened is no missing one: only "no such file"
// gives the default state. The generator changes nothing, CHECKLST and SHOWSTAT say they
// cannot read it; each names the file and the reason.
TEST_F(StateFileTest, AStateFileThatCannotBeOpenedIsNoMissingOne) {
  const std::string kChecker = ZKBBS_CHECKLST_EXE;
  const std::string kViewer = ZKBBS_SHOWSTAT_EXE;
  const std::string state = StateFileBytes("@0041", 4, 3, 0);
  struct Case {
    const char* name;
    void (*prepare)(const Scratch&, const std::string&);
    RunOptions options;
  };
  const Case cases[] = {
      {"another user's file that only its owner may read",
       [](const Scratch& d, const std::string& bytes) {
         d.Write("ZK-BBS.DAT", bytes);
         d.HandToUnprivilegedUser();
         chmod(d.Path("ZK-BBS.DAT").c_str(), 0600);
         if (RunningAsRoot()) {
           EXPECT_EQ(chown(d.Path("ZK-BBS.DAT").c_str(), 0, 0), 0);
         }
       },
       {.unprivileged = true}},
      {"a directory in its place",
       [](const Scratch& d, const std::string&) { d.MakeDir("ZK-BBS.DAT"); },
       {}},
      {"an I/O error",
       [](const Scratch& d, const std::string& bytes) { d.Write("ZK-BBS.DAT", bytes); },
       {.env = {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE,
                "ZKBBS_TEST_FAIL_OPEN=ZK-BBS.DAT"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (UnderLauncher() && (c.options.unprivileged || !c.options.env.empty())) continue;
    for (const std::string& name : data.Names()) std::filesystem::remove_all(data.Path(name));
    SetUp();
    c.prepare(data, state);
    RunOptions options = c.options;
    options.today = "03-05";
    const RunResult run = RunProgram(kGenerator, {data.dir()}, options);
    EXPECT_EQ(run.status, 249);
    EXPECT_TRUE(ReportsFailure(
        run.err,
        "\n\nFatal Error!\nThe ZK-BBS.DAT file could not be read in the specified directory.\n",
        "ZK-BBS.DAT"));
    EXPECT_FALSE(data.Exists("QUOTE.TXT"));
    EXPECT_FALSE(data.Exists("QUOTE.ANS"));
    if (!data.Read("ZK-BBS.DAT")) chmod(data.Path("ZK-BBS.DAT").c_str(), 0644);
    EXPECT_EQ(data.Read("ZK-BBS.DAT").value_or(state), state);
    if (c.options.unprivileged) chmod(data.Path("ZK-BBS.DAT").c_str(), 0600);

    const RunResult check = RunProgram(kChecker, {data.dir()}, c.options);
    EXPECT_EQ(check.status, 2);
    EXPECT_TRUE(ReportsFailure(check.err, "CHECKLST: cannot read ", "ZK-BBS.DAT")) << check.err;
    EXPECT_EQ(check.out.find("No findings"), std::string::npos);

    const RunResult show = RunProgram(kViewer, {data.dir()}, c.options);
    EXPECT_EQ(show.status, 1);
    EXPECT_TRUE(ReportsFailure(show.err, "\nZK-BBS.DAT file could not be read!\n", "ZK-BBS.DAT"));
  }
}

// A read that fails is no short file: the default state would start the rotation again.
TEST_F(StateFileTest, AStateFileThatCannotBeReadStopsTheRun) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  const std::string state = StateFileBytes("@0041", 4, 3, 0);
  WriteState(state);
  const RunResult run = RunProgram(kGenerator, {data.dir()},
                                   {.today = "03-05", .env = FailingReadOf("ZK-BBS.DAT", true)});
  EXPECT_EQ(run.status, 249);
  EXPECT_TRUE(ReportsFailure(
      run.err,
      "\n\nFatal Error!\nThe ZK-BBS.DAT file could not be read in the specified directory.\n",
      "ZK-BBS.DAT"));
  EXPECT_EQ(State(), state);
  EXPECT_FALSE(data.Exists("QUOTE.TXT"));
}

// Worked out by hand: the CR goes, the Ctrl-Z ends the record after 11 bytes. The reference
// 8F E2 17 00 '[' advances to '@' E2 17 00 '[', which no header holds, so quote 0001 is
// shown; month 0x910A is not March, so the run is due; the run option 0x44FE is kept.
TEST_F(StateFileTest, AStateFileOfRandomBytes) {
  WriteState(Bytes({0x8f, 0xe2, 0x17, 0x00, 0x5b, 0x33, 0xc4, 0x0d, 0x0a, 0x91, 0xfe, 0x44, 0x1a,
                    0x02, 0x77, 0x10}));
  const RunResult run = Generate("03-05");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Txt(), TxtBulletin({"First"}));
  EXPECT_EQ(State(), StateFileBytes("@0001", 5, 3, 0x44fe));
}

TEST_F(StateFileTest, AnyStateFileGivesACompleteRun) {
  Random random(7);
  for (int file = 0; file < 20; ++file) {
    std::string bytes;
    for (int k = 0; k < 24; ++k) bytes += static_cast<char>(random.Next() >> 56);
    SCOPED_TRACE(file);
    WriteState(bytes);
    const RunResult run = Generate("03-05");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // None of these records was last changed on 5 March: each run is due and stores a
    // whole record, 11 bytes with a CR before each LF.
    const std::string state = State();
    EXPECT_EQ(state.size() - std::count(state.begin(), state.end(), '\r'), 11u);
    RemoveBulletins();
  }
}

}  // namespace
