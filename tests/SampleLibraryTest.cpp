// The sample data directory that ships with the generator.
#include <cstdio>
#include <filesystem>

#include "tests/support/Generator.h"

namespace {

class SampleLibraryTest : public GeneratorTest {};

TEST_F(SampleLibraryTest, EveryQuoteShowsInTurnAndTheRotationStartsOver) {
  std::filesystem::copy_file(std::string(ZKBBS_SAMPLE_DIR) + "/ZK-QUOTE.LST",
                             data.Path("ZK-QUOTE.LST"));
  // The stored reference is the last quote shown, so @0000 makes the first run advance to @0001.
  // Without option 1, the second run on 03-05 would not be due.
  WriteState(StateFileBytes("@0000", 1, 1, 1));  // option 1: a new quote on every run
  const std::string emptyFrame = TxtBulletin({});
  std::string first;
  for (int number = 1; number <= 30; ++number) {
    SCOPED_TRACE(number);
    const RunResult run = Generate("03-05");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string txt = Txt();
    EXPECT_GT(txt.size(), emptyFrame.size());
    if (number == 1) first = txt;
    // Six bytes hold '@', four digits and the terminating NUL: number 7 gives "@0007".
    char reference[6];
    std::snprintf(reference, sizeof reference, "@%04d", number);
    EXPECT_EQ(State(), StateFileBytes(reference, 5, 3, 1));
  }
  // Run 31 advances @0030 to @0031, which no header holds, so quote 0001 returns.
  ASSERT_EQ(Generate("03-05").status, 0);
  EXPECT_EQ(State(), StateFileBytes("@0001", 5, 3, 1));
  EXPECT_EQ(Txt(), first);
}

}  // namespace
