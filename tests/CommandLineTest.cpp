#include <filesystem>

#include "tests/support/Generator.h"

namespace {

class CommandLineTest : public GeneratorTest {};

TEST_F(CommandLineTest, WrongArgumentsGiveTheUsageTextAndTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {{}, {data.dir(), data.dir()}, {""}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    const RunResult run = RunProgram(kGenerator, args, {.cwd = data.dir(), .today = "03-05"});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, kUsage);  // not even the missing state file is reported
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::filesystem::is_empty(data.dir()));
  }
}

// The usage text stays as it was; a line before it says what to do instead.
TEST_F(CommandLineTest, ATooLongDirectorySaysHowToRunFromIt) {
  const std::string tooLong(35, 'd');
  const RunResult run = RunProgram(kGenerator, {tooLong}, {.cwd = data.dir(), .today = "03-05"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err,
            "ZK-BBS: the directory name has 35 characters, more than 34; run ZK-BBS . from the "
            "data directory instead\n" +
                std::string(kUsage));
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(data.dir()));
}

TEST_F(CommandLineTest, ADataDirectoryOfThirtyFourCharactersWorks) {
  const std::string dir = "a-data-directory-of-34-characters/";
  ASSERT_EQ(dir.size(), 34u);  // its trailing slash doubles up in front of each file name
  data.MakeDir(dir);
  data.Write(dir + "ZK-QUOTE.LST", "@0001\nFirst\n~\n");
  const RunResult run = RunProgram(kGenerator, {dir}, {.cwd = data.dir(), .today = "03-05"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kNoStateFile);
  EXPECT_EQ(data.Read(dir + "ZK-BBS.DAT"), StateFileBytes("@0001", 5, 3, 0));
  EXPECT_TRUE(data.Exists(dir + "QUOTE.TXT"));
  EXPECT_TRUE(data.Exists(dir + "QUOTE.ANS"));
}

}  // namespace
