// The shipped generator reads the local clock and nothing else: no variable or option sets
// its date.
#include <ctime>

#include "tests/support/Generator.h"

namespace {

// The state file a due run from @0041 stores when the local clock reads now.
std::string StateStampedNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int day = local.tm_mday == 13 ? 256 : local.tm_mday == 26 ? 512 : local.tm_mday;
  return StateFileBytes("@0042", static_cast<int16_t>(day), static_cast<int16_t>(local.tm_mon + 1),
                        0);
}

class ShippedProgramTest : public GeneratorTest {};

TEST_F(ShippedProgramTest, StampsTheLocalDate) {
  WriteLibrary("@0042\nforty-two\n~\n");
  WriteState(StateFileBytes("@0041", 1, 0, 0));  // month 0 is never today: always due
  const std::string before = StateStampedNow();
  const RunResult run = RunProgram(kShippedGenerator, {data.dir()}, {.today = "02-30"});
  const std::string after = StateStampedNow();
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string state = State();
  EXPECT_TRUE(state == before || state == after);
  EXPECT_EQ(Txt(), TxtBulletin({"forty-two"}));
}

}  // namespace
