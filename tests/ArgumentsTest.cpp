// The command lines of the programs: --help and --version everywhere, and the directory that
// EDITSTAT and SHOWSTAT may be given.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

const std::string kChecker = ZKBBS_CHECKLST_EXE;

struct Program {
  std::string name;
  std::string path;
  std::string usageStart;
};

// The programs that take a directory, and how their usage text starts.
const Program kPrograms[] = {
    {"ZK-BBS", kShippedGenerator, std::string(kUsage)},
    {"EDITSTAT", kEditor, "usage: EDITSTAT [DIR]\n"},
    {"SHOWSTAT", kViewer, "usage: SHOWSTAT [DIR]\n"},
    {"CHECKLST", kChecker, "usage: CHECKLST [--codepage N] DIR\n"},
};

TEST(ArgumentsTest, EveryProgramAnswersHelpAndVersion) {
  std::vector<Program> programs(std::begin(kPrograms), std::end(kPrograms));
  programs.push_back({"MAKELST", ZKBBS_MAKELST_EXE, "usage: MAKELST"});
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const Scratch cwd;
    const RunResult help = RunProgram(program.path, {"--help"}, {.cwd = cwd.dir()});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(program.usageStart)) << help.out;
    EXPECT_EQ(help.err, "");
    const RunResult version = RunProgram(program.path, {"--version"}, {.cwd = cwd.dir()});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.name + " " + ZKBBS_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(cwd.dir())) << "a file was created";
  }
}

// An empty directory, as an unset variable in a cron line gives, names no directory: not the
// root of the file system, nor the current one. Nothing is read or written.
TEST(ArgumentsTest, AnEmptyDirectoryIsAUsageError) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const Scratch cwd;
    cwd.Write("ZK-BBS.DAT", StateFileBytes("@0041", 4, 3, 1));
    cwd.Write("ZK-QUOTE.LST", "@0042\nforty-two\n~\n");
    const RunResult run =
        RunProgram(program.path, {""}, {.cwd = cwd.dir(), .input = "@0042 5 3 0\n"});
    EXPECT_EQ(run.status, program.name == "ZK-BBS" ? 255 : 2);
    EXPECT_TRUE(run.err.starts_with(program.usageStart)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(cwd.Names(), (std::vector<std::string>{"ZK-BBS.DAT", "ZK-QUOTE.LST"}));
    EXPECT_EQ(cwd.Read("ZK-BBS.DAT"), StateFileBytes("@0041", 4, 3, 1));
  }
}

class ToolDirectoryTest : public ToolTest {
 protected:
  // A data directory whose path is longer than the generator's 34 characters.
  std::string Deep() {
    const std::string deep = "a-data-directory-with-a-long-name/and-another-level";
    dir.MakeDir(deep);
    return dir.Path(deep);
  }
  Scratch elsewhere;  // the current directory, which must stay as it is
};

TEST_F(ToolDirectoryTest, EditorWritesTheStateFileInTheDirectoryGiven) {
  const std::string data = Deep();
  const RunResult run =
      RunProgram(kEditor, {data}, {.cwd = elsewhere.dir(), .input = "@0041 5 3 1\n"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(dir.Read(data.substr(dir.dir().size() + 1) + "/ZK-BBS.DAT"),
            StateFileBytes("@0041", 5, 3, 1));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.dir()));
}

TEST_F(ToolDirectoryTest, ViewerReadsTheStateFileInTheDirectoryGiven) {
  const std::string data = Deep();
  dir.Write(data.substr(dir.dir().size() + 1) + "/ZK-BBS.DAT", StateFileBytes("@0042", 256, 10, 0));
  const RunResult run = RunProgram(kViewer, {data}, {.cwd = elsewhere.dir()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Report("@0042", "13", "10", "0"));
  EXPECT_EQ(run.err, "");

  const RunResult missing = RunProgram(kViewer, {dir.Path("none")}, {.cwd = elsewhere.dir()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, Report("@0000", "1", "1", "0"));
  EXPECT_TRUE(ReportsFailure(
      missing.err, "\nZK-BBS.DAT file not found in the specified directory!\n", "ZK-BBS.DAT"));
}

// A directory that is not there is named before anything is asked that could not be stored.
TEST_F(ToolDirectoryTest, EditorReportsADirectoryItCannotWriteTo) {
  const RunResult run =
      RunProgram(kEditor, {dir.Path("none")}, {.cwd = elsewhere.dir(), .input = "@0041 5 3 1\n"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(ReportsFailure(run.err, "EDITSTAT: cannot use the directory ", "none"));
}

TEST_F(ToolDirectoryTest, MoreThanOneDirectoryIsAnError) {
  for (const std::string& program : {kEditor, kViewer}) {
    const RunResult run = RunProgram(program, {dir.dir(), dir.dir()}, {.cwd = elsewhere.dir()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("usage: ")) << run.err;
  }
  EXPECT_FALSE(dir.Exists("ZK-BBS.DAT"));
}

}  // namespace
