// The shipped generator reads the local clock and nothing else: no variable or option sets
// its date.
#include <cstdlib>
#include <ctime>

#include "tests/support/Generator.h"

namespace {

std::string StateStamped(const std::tm& date) {
  const int day = date.tm_mday == 13 ? 256 : date.tm_mday == 26 ? 512 : date.tm_mday;
  return StateFileBytes("@0042", static_cast<int16_t>(day), static_cast<int16_t>(date.tm_mon + 1),
                        0);
}

// The state file a due run from @0041 stores when the local clock reads now.
std::string StateStampedNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return StateStamped(local);
}

// The same in a zone `hours` east of UTC.
std::string StateStampedNowAt(int hours) {
  const std::time_t there = std::time(nullptr) + hours * 3600;
  std::tm date{};
  gmtime_r(&there, &date);
  return StateStamped(date);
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

// Two zones 26 hours apart always have different dates, so a run that took the date from
// UTC, or from any one zone, would stamp a wrong one in at least one of them. POSIX zone
// strings need no zone data: "XXX-13" is 13 hours east of UTC.
TEST_F(ShippedProgramTest, StampsTheDateOfItsOwnTimeZone) {
  WriteLibrary("@0042\nforty-two\n~\n");
  for (const int hours : {13, -13}) {
    SCOPED_TRACE(hours);
    WriteState(StateFileBytes("@0041", 1, 0, 0));
    const std::string zone =
        std::string(hours > 0 ? "ZKE-" : "ZKW+") + std::to_string(std::abs(hours));
    const std::string before = StateStampedNowAt(hours);
    const RunResult run = RunProgram(kShippedGenerator, {data.dir()}, {.env = {"TZ=" + zone}});
    const std::string after = StateStampedNowAt(hours);
    ASSERT_EQ(run.status, 0);
    const std::string state = State();
    EXPECT_TRUE(state == before || state == after);
  }
}

}  // namespace
