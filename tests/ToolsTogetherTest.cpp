// The three programs on one data directory: a state the editor stores is the state the
// generator continues from, and the viewer shows what the generator stored.

#include "tests/support/Bulletins.h"
#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

constexpr std::string_view kLibrary =
    "@0041\nForty-one.\n~\n@0042\nForty-two.\n~\n@0043\nForty-three.\n~\n";

class ToolsTogetherTest : public ToolTest {
 protected:
  void SetUp() override { dir.Write("ZK-QUOTE.LST", kLibrary); }
  RunResult Generate(const std::string& today) {
    return RunProgram(kGenerator, {dir.dir()}, {.today = today});
  }
};

TEST_F(ToolsTogetherTest, GeneratorContinuesFromTheEditedStateAndViewerShowsIt) {
  ASSERT_EQ(Edit("@0041\n26\n9\n0\n").status, 0);

  const RunResult generated = Generate("10-13");
  EXPECT_EQ(generated.status, 0);
  EXPECT_EQ(generated.err, "");
  EXPECT_EQ(dir.Read("QUOTE.TXT"), TxtBulletin({"Forty-two."}));
  EXPECT_EQ(dir.Read("QUOTE.ANS"), AnsBulletin({"Forty-two."}));

  const RunResult shown = Show();
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, Report("@0042", "13", "10", "0"));
  EXPECT_EQ(shown.err, "");
}

// Day 13 typed into the editor is stored encoded; the generator must decode it to see that
// today's quote is already out.
TEST_F(ToolsTogetherTest, EditedDateOfTodayMeansNoQuoteIsDue) {
  ASSERT_EQ(Edit("@0041\n13\n10\n0\n").status, 0);
  const std::string stored = State();

  const RunResult generated = Generate("10-13");
  EXPECT_EQ(generated.status, 0);
  EXPECT_EQ(generated.err, "");
  EXPECT_FALSE(dir.Exists("QUOTE.TXT"));
  EXPECT_EQ(State(), stored);
  EXPECT_EQ(Show().out, Report("@0041", "13", "10", "0"));
}

}  // namespace
