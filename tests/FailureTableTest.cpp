// Every failure that each program reports, one table per program: what fails (through the
// failing-call seam of tests/support/FailingFile.cpp where the system would not fail of
// itself), the file the message names, that the system's reason follows it, and the status.
// The reason must be the one of the call that failed: where the seam or the set-up decides
// the failure, it is compared with the C library's own words for it; elsewhere it must at
// least be there and be no lost one ("Success").
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kMaker = ZKBBS_MAKELST_EXE;

// The environment of a run through the failing-call seam, with `settings` ("NAME=VALUE").
std::vector<std::string> Seam(std::initializer_list<std::string> settings) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE};
  env.insert(env.end(), settings);
  return env;
}

std::vector<std::string> ReadFailsAtOnce(const std::string& name) {
  return Seam({"ZKBBS_TEST_FAIL_READ=" + name, "ZKBBS_TEST_FAIL_READ_AT_ONCE=1"});
}

// What Windows says for a failure whose reason was lost.
constexpr std::string_view kWindowsSuccess = "The operation completed successfully";

// Whether a line of `err` names `file`, as the last part of its path or as a name of its own
// ("standard input"), followed by ": " and the system's reason; and, where `reason` is given,
// whether that reason is it.
::testing::AssertionResult NamesFileAndReason(std::string_view err, std::string_view file,
                                              std::string_view reason = {}) {
  for (std::size_t start = 0, end; start < err.size(); start = end + 1) {
    end = err.find('\n', start);
    if (end == err.npos) end = err.size();
    const std::string_view line = err.substr(start, end - start);
    const std::size_t at = line.find(std::string(file) + ": ");
    if (at == line.npos) continue;
    if (at != 0 && line[at - 1] != '/' && line[at - 1] != '\\' && line[at - 1] != ' ') continue;
    const std::string_view said = line.substr(at + file.size() + 2);
    if (said.size() < 4) return ::testing::AssertionFailure() << "no reason in: " << err;
    if (said.starts_with(std::strerror(0)) || said.starts_with(kWindowsSuccess))
      return ::testing::AssertionFailure() << "a reason lost (" << said << ") in: " << err;
    if (!reason.empty() && !said.starts_with(reason))
      return ::testing::AssertionFailure() << "not the reason " << reason << " in: " << err;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no line that names " << file << " in: " << err;
}

struct Row {
  std::string what;
  std::function<void(const Scratch&)> setUp;
  std::vector<std::string> args;  // "DIR" stands for the data directory, "DIR/NAME" for a file
  RunOptions options;
  std::string file;  // what the message names
  int status;
  std::string reason;  // where not empty: the C library's words that the reason must be
  std::function<void(const Scratch&)> check = [](const Scratch&) {};  // what must be left
};

std::vector<std::string> Arguments(const Row& row, const Scratch& data) {
  std::vector<std::string> args;
  for (const std::string& arg : row.args)
    args.push_back(arg == "DIR"              ? data.dir()
                   : arg.starts_with("DIR/") ? data.Path(arg.substr(4))
                                             : arg);
  return args;
}

void RunTable(const std::string& program, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // No seam reaches Windows, nor a user without the right to enter a directory.
    if (UnderLauncher() && (!row.options.env.empty() || row.options.unprivileged)) continue;
    Scratch data;
    row.setUp(data);
    RunOptions options = row.options;
    if (options.cwd.empty()) options.cwd = data.dir();
    const RunResult run = RunProgram(program, Arguments(row, data), options);
    EXPECT_EQ(run.status, row.status) << run.err;
    // Windows says a failure in words of its own.
    EXPECT_TRUE(NamesFileAndReason(run.err, row.file, UnderLauncher() ? "" : row.reason));
    row.check(data);
  }
}

const std::string kLibrary = "@0001\none\n~\n@0002\ntwo\n~\n";

// An old file `name` of mode 0644, and a check that it is still the same, bytes and mode.
void OldFile(const Scratch& data, const std::string& name) {
  data.Write(name, "old\n");
  chmod(data.Path(name).c_str(), 0644);
}
void OldFileKept(const Scratch& data, const std::string& name) {
  EXPECT_EQ(data.Read(name), "old\n");
  struct stat status {};
  ASSERT_EQ(stat(data.Path(name).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

void DataDirectory(const Scratch& data) {
  data.Write("ZK-QUOTE.LST", kLibrary);
  data.Write("ZK-BBS.DAT", StateFileBytes("@0001", 4, 3, 0));
}

TEST(FailureTableTest, TheGenerator) {
  RunTable(kGenerator, {
                           {"a data directory that is not there",
                            [](const Scratch&) {},
                            {"DIR/missing"},
                            {.today = "03-05"},
                            "missing",
                            254,
                            std::strerror(ENOENT)},
                           {"the library cannot be read",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05", .env = ReadFailsAtOnce("ZK-QUOTE.LST")},
                            "ZK-QUOTE.LST",
                            252,
                            std::strerror(EIO)},
                           {"the state file cannot be read",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05", .env = ReadFailsAtOnce("ZK-BBS.DAT")},
                            "ZK-BBS.DAT",
                            249,
                            std::strerror(EIO)},
                           {"the text bulletin cannot be closed",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05", .env = Seam({"ZKBBS_TEST_FAIL_CLOSE=QUOTE.TXT"})},
                            "QUOTE.TXT",
                            254,
                            std::strerror(EIO)},
                           {"the new text bulletin cannot get its mode",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05", .env = Seam({"ZKBBS_TEST_FAIL_FCHMOD=QUOTE.TXT"})},
                            "QUOTE.TXT",
                            254,
                            std::strerror(EPERM)},
                           // A new file without the old one's mode never takes its place.
                           {"the new text bulletin cannot get the old one's mode",
                            [](const Scratch& data) {
                              DataDirectory(data);
                              OldFile(data, "QUOTE.TXT");
                            },
                            {"DIR"},
                            {.today = "03-05", .env = Seam({"ZKBBS_TEST_FAIL_FCHMOD=QUOTE.TXT"})},
                            "QUOTE.TXT",
                            254,
                            std::strerror(EPERM),
                            [](const Scratch& data) { OldFileKept(data, "QUOTE.TXT"); }},
                           {"the library cannot be looked at once opened",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05", .env = Seam({"ZKBBS_TEST_FAIL_FSTAT=ZK-QUOTE.LST"})},
                            "ZK-QUOTE.LST",
                            252,
                            std::strerror(EIO)},
                           // The write fails for want of room and the close after it fails too: the
                           // reason is the write's.
                           {"a full disk and then a failed close",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05",
                             .env = Seam({"ZKBBS_TEST_FAIL_CLOSE=QUOTE.TXT"}),
                             .fileSizeLimit = 100},
                            "QUOTE.TXT",
                            254,
                            std::strerror(EFBIG)},
                           {"the new state file cannot be written",
                            DataDirectory,
                            {"DIR"},
                            {.today = "03-05", .env = Seam({"ZKBBS_TEST_FAIL_CLOSE=ZK-BBS.DAT"})},
                            "ZK-BBS.DAT",
                            251,
                            std::strerror(EIO)},
                       });
}

TEST(FailureTableTest, TheEditor) {
  const auto writable = [](const Scratch& data) { data.Write("ZK-BBS.DAT", "old"); };
  RunTable(kEditor,
           {
               {"a directory that is not there",
                [](const Scratch&) {},
                {"DIR/none"},
                {.input = "@0041 5 3 0\n"},
                "none",
                2},
               {"standard input cannot be read",
                writable,
                {"DIR"},
                {.input = "@0041 5 3 0\n", .env = Seam({"ZKBBS_TEST_FAIL_READ_STDIN=1"})},
                "standard input",
                2,
                std::strerror(EIO)},
               // The answers are stored all the same.
               {"the dialogue cannot be written",
                [](const Scratch&) {},
                {"DIR"},
                {.input = "@0041 5 3 0\n", .output = "/dev/full"},
                "standard output",
                2,
                std::strerror(ENOSPC),
                [](const Scratch& data) {
                  EXPECT_EQ(data.Read("ZK-BBS.DAT"), StateFileBytes("@0041", 5, 3, 0));
                }},
               {"a plain file in the place of the directory",
                [](const Scratch& data) { data.Write("plain", "not a directory\n"); },
                {"DIR/plain"},
                {.input = "@0041 5 3 0\n"},
                "plain",
                2,
                std::strerror(ENOTDIR)},
               // With no directory given, the current one is checked all the same.
               {"a current directory that cannot be entered",
                [](const Scratch& data) {
                  data.HandToUnprivilegedUser();
                  chmod(data.dir().c_str(), 0666);
                },
                {},
                {.input = "@0041 5 3 0\n", .unprivileged = true},
                ".",
                2,
                std::strerror(EACCES),
                [](const Scratch& data) { EXPECT_FALSE(data.Exists("ZK-BBS.DAT")); }},
               {"the state file cannot be closed",
                writable,
                {"DIR"},
                {.input = "@0041 5 3 0\n", .env = Seam({"ZKBBS_TEST_FAIL_CLOSE=ZK-BBS.DAT"})},
                "ZK-BBS.DAT",
                1,
                std::strerror(EIO)},
               // With no old file, which would be written over in place instead.
               {"the new state file cannot get its mode",
                [](const Scratch&) {},
                {"DIR"},
                {.input = "@0041 5 3 0\n", .env = Seam({"ZKBBS_TEST_FAIL_FCHMOD=ZK-BBS.DAT"})},
                "ZK-BBS.DAT",
                1,
                std::strerror(EPERM)},
           });
}

TEST(FailureTableTest, TheViewer) {
  RunTable(kViewer, {
                        {"no state file", [](const Scratch&) {}, {"DIR"}, {}, "ZK-BBS.DAT", 1},
                        {"the state file cannot be read",
                         DataDirectory,
                         {"DIR"},
                         {.env = ReadFailsAtOnce("ZK-BBS.DAT")},
                         "ZK-BBS.DAT",
                         1,
                         std::strerror(EIO)},
                        {"the state file cannot be looked at once opened",
                         DataDirectory,
                         {"DIR"},
                         {.env = Seam({"ZKBBS_TEST_FAIL_FSTAT=ZK-BBS.DAT"})},
                         "ZK-BBS.DAT",
                         1,
                         std::strerror(EIO)},
                        {"the report cannot be written",
                         DataDirectory,
                         {"DIR"},
                         {.output = "/dev/full"},
                         "standard output",
                         2,
                         std::strerror(ENOSPC)},
                    });
}

TEST(FailureTableTest, TheChecker) {
  const auto unnamedState = [](const Scratch& data) {
    data.Write("ZK-QUOTE.LST", kLibrary);
    data.Write("ZK-BBS.DAT", StateFileBytes("@00x1", 4, 3, 0));
  };
  const auto utf8 = [](const Scratch& data) {
    data.Write("ZK-QUOTE.LST", "@0001\nCaf\xC3\xA9\n~\n");
    data.Write("ZK-BBS.DAT", StateFileBytes("@0001", 4, 3, 0));
  };
  const auto ctrlZ = [](const Scratch& data) {
    data.Write("ZK-QUOTE.LST", kLibrary + "\x1A" + "after the end\n");
    data.Write("ZK-BBS.DAT", StateFileBytes("@0001", 4, 3, 0));
  };
  RunTable(
      kChecker,
      {
          {"no library", [](const Scratch&) {}, {"DIR"}, {}, "ZK-QUOTE.LST", 2},
          {"the library cannot be read",
           DataDirectory,
           {"DIR"},
           {.env = ReadFailsAtOnce("ZK-QUOTE.LST")},
           "ZK-QUOTE.LST",
           2,
           std::strerror(EIO)},
          {"the state file cannot be read",
           DataDirectory,
           {"DIR"},
           {.env = ReadFailsAtOnce("ZK-BBS.DAT")},
           "ZK-BBS.DAT",
           2,
           std::strerror(EIO)},
          // Two reads take the library in; the pass that finds a number of the state
          // file's that is not four digits is the third.
          {"the pass for a number the state file names",
           unnamedState,
           {"DIR"},
           {.env = Seam({"ZKBBS_TEST_FAIL_READ=ZK-QUOTE.LST", "ZKBBS_TEST_FAIL_READ_AFTER=2"})},
           "ZK-QUOTE.LST",
           2,
           std::strerror(EIO)},
          {"the pass that tells whether the library is UTF-8",
           utf8,
           {"DIR"},
           {.env = Seam({"ZKBBS_TEST_FAIL_READ=ZK-QUOTE.LST", "ZKBBS_TEST_FAIL_READ_AFTER=2"})},
           "ZK-QUOTE.LST",
           2,
           std::strerror(EIO)},
          // The library opened again for that pass, and refused this time.
          {"the UTF-8 pass cannot open the library again",
           utf8,
           {"DIR"},
           {.env = Seam({"ZKBBS_TEST_FAIL_OPEN=ZK-QUOTE.LST", "ZKBBS_TEST_FAIL_OPEN_AT=2"})},
           "ZK-QUOTE.LST",
           2,
           std::strerror(EACCES)},
          {"the bytes after a Ctrl-Z cannot be counted",
           ctrlZ,
           {"DIR"},
           {.env = Seam({"ZKBBS_TEST_FAIL_READ=ZK-QUOTE.LST"})},
           "ZK-QUOTE.LST",
           2,
           std::strerror(EIO)},
          {"the report cannot be written",
           DataDirectory,
           {"DIR"},
           {.output = "/dev/full"},
           "standard output",
           2,
           std::strerror(ENOSPC)},
          {"the bulletin cannot be written",
           DataDirectory,
           {"DIR", "1"},
           {.output = "/dev/full"},
           "standard output",
           2,
           std::strerror(ENOSPC)},
      });
}

TEST(FailureTableTest, TheMaker) {
  const auto quotes = [](const Scratch& data) { data.Write("in.txt", "A quote.\n%\nAnother.\n"); };
  const auto ctrlZ = [](const Scratch& data) {
    data.Write("in.txt",
               "A quote.\n\x1A"
               "after\n");
  };
  const std::vector<std::string> toLibrary = {"in.txt", "-o", "out.lst"};
  RunTable(kMaker,
           {
               {"no such input", [](const Scratch&) {}, {"missing.txt"}, {}, "missing.txt", 2},
               {"the input cannot be read",
                quotes,
                toLibrary,
                {.env = ReadFailsAtOnce("in.txt")},
                "in.txt",
                2,
                std::strerror(EIO)},
               // The input's first two bytes, the UTF-8 pass and the layout's pass take a
               // read each; the count of the bytes after the Ctrl-Z is the fourth.
               {"the bytes after a Ctrl-Z cannot be counted",
                ctrlZ,
                toLibrary,
                {.env = Seam({"ZKBBS_TEST_FAIL_READ=in.txt", "ZKBBS_TEST_FAIL_READ_AFTER=3"})},
                "in.txt",
                2,
                std::strerror(EIO)},
               // A duplicate is told by reading back the quote it may repeat.
               {"what was written cannot be read back",
                [&](const Scratch& data) {
                  data.Write("in.txt", "A quote.\n%\nA quote.\n");
                  OldFile(data, "out.lst");
                },
                toLibrary,
                {.env = Seam({"ZKBBS_TEST_FAIL_PREAD=out.lst"})},
                "out.lst",
                2,
                std::strerror(EIO),
                [](const Scratch& data) { OldFileKept(data, "out.lst"); }},
               {"the new library cannot get its mode",
                quotes,
                toLibrary,
                {.env = Seam({"ZKBBS_TEST_FAIL_FCHMOD=out.lst"})},
                "out.lst",
                2,
                std::strerror(EPERM)},
               {"the new library cannot get the old one's mode",
                [&](const Scratch& data) {
                  quotes(data);
                  OldFile(data, "out.lst");
                },
                toLibrary,
                {.env = Seam({"ZKBBS_TEST_FAIL_FCHMOD=out.lst"})},
                "out.lst",
                2,
                std::strerror(EPERM),
                [](const Scratch& data) { OldFileKept(data, "out.lst"); }},
               {"the library cannot be written",
                quotes,
                {"in.txt"},
                {.output = "/dev/full"},
                "standard output",
                2,
                std::strerror(ENOSPC)},
           });
}

// Nothing to write: the new file beside the library is removed, and where that fails it is
// named, whole, for the sysop to remove.
TEST(FailureTableTest, ANewFileThatStaysIsNamedWhole) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  Scratch data;
  data.Write("in.txt", "\n");
  const RunResult run =
      RunProgram(kMaker, {"in.txt", "-o", "out.lst"},
                 {.cwd = data.dir(), .env = Seam({"ZKBBS_TEST_FAIL_UNLINK=out.lst"})});
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> names = data.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(run.err.find("MAKELST: cannot remove " + names[1] + ": " + std::strerror(EACCES)),
            std::string::npos)
      << run.err;
}

// The generator's new file beside a bulletin that is a link stays beside the link's target:
// it is named by the directory as given, never by a path made absolute.
TEST(FailureTableTest, ANewFileBesideALinkedBulletinIsNamedFromTheDirectoryGiven) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  Scratch data;
  data.MakeDir("bbs");
  data.Write("bbs/ZK-QUOTE.LST", kLibrary);
  data.Write("bbs/real.txt", "old\n");
  data.Link("bbs/QUOTE.TXT", "real.txt");
  const RunResult run = RunProgram(
      kGenerator, {"bbs"},
      {.cwd = data.dir(),
       .today = "03-05",
       .env = Seam({"ZKBBS_TEST_FAIL_RENAME=real.txt", "ZKBBS_TEST_FAIL_UNLINK=real.txt"})});
  EXPECT_EQ(run.status, 254);
  const std::string said = "ZK-BBS: cannot remove bbs/real.txt.zk-";
  const std::size_t at = run.err.find(said);
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::string left = run.err.substr(at + said.size() - 12, 18);
  EXPECT_TRUE(data.Exists("bbs/" + left)) << run.err;
  EXPECT_EQ(run.err.substr(at + said.size() + 6, std::strlen(std::strerror(EACCES)) + 3),
            std::string(": ") + std::strerror(EACCES) + "\n")
      << run.err;
}

}  // namespace
