// Each file is replaced whole by a new one written beside it; what the sysop set up around
// the files keeps working: their owner and mode, links to them, devices in their place, a
// directory that only the files in it may be written in.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/Generator.h"

namespace {

// A due run on 5 March from @0041, with the bulletins of quote 0041 in place.
class ReplacementTest : public GeneratorTest {
 protected:
  void SetUp() override {
    WriteLibrary("@0001\none\n~\n@0041\nforty-one\n~\n@0042\nforty-two\n~\n");
    WriteState(kOldState);
    data.Write("QUOTE.TXT", TxtBulletin({"forty-one"}));
    data.Write("QUOTE.ANS", AnsBulletin({"forty-one"}));
  }

  void ExpectDueRun(bool unprivileged = false) {
    const RunResult run = Generate("03-05", unprivileged);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(State(), kNewState);
    EXPECT_EQ(Txt(), TxtBulletin({"forty-two"}));
    EXPECT_EQ(Ans(), AnsBulletin({"forty-two"}));
  }

  struct stat Status(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(lstat(data.Path(name).c_str(), &status), 0) << name;
    return status;
  }

  const std::string kOldState = StateFileBytes("@0041", 4, 3, 0);
  const std::string kNewState = StateFileBytes("@0042", 5, 3, 0);
};

// A bulletin linked into the BBS's own directory is replaced where it lies, and the link
// stays a link.
TEST_F(ReplacementTest, ALinkedFileIsReplacedAtItsTarget) {
  if (UnderLauncher()) GTEST_SKIP() << "symbolic links are this system's";
  data.MakeDir("bbs");
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}) {
    std::filesystem::rename(data.Path(name), data.Path(std::string("bbs/") + name));
    data.Link(name, std::string("bbs/") + name);
  }
  ExpectDueRun();
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"})
    EXPECT_TRUE(S_ISLNK(Status(name).st_mode)) << name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.Path("bbs")), {}), 3);
}

// Where no new file can take a bulletin's place, it is written over in place.
TEST_F(ReplacementTest, WhatCannotBeReplacedIsWrittenInPlace) {
  {
    SCOPED_TRACE("a hard link to each bulletin, longer than the new one");
    data.Write("QUOTE.TXT", TxtBulletin({"forty-one", "and its longer second line"}));
    data.Write("QUOTE.ANS", AnsBulletin({"forty-one", "and its longer second line"}));
    std::filesystem::create_hard_link(data.Path("QUOTE.TXT"), data.Path("SHOWN.TXT"));
    std::filesystem::create_hard_link(data.Path("QUOTE.ANS"), data.Path("SHOWN.ANS"));
    ExpectDueRun();
    EXPECT_EQ(data.Read("SHOWN.TXT"), TxtBulletin({"forty-two"}));
    EXPECT_EQ(data.Read("SHOWN.ANS"), AnsBulletin({"forty-two"}));
    EXPECT_EQ(Status("QUOTE.TXT").st_nlink, 2u);
    EXPECT_EQ(Status("QUOTE.ANS").st_nlink, 2u);
    data.Remove("SHOWN.TXT");
    data.Remove("SHOWN.ANS");
  }
  {
    SCOPED_TRACE("a device in the bulletin's place");
    WriteState(kOldState);
    data.Remove("QUOTE.ANS");
    data.Link("QUOTE.ANS", "/dev/null");
    const RunResult run = Generate("03-05");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(State(), kNewState);
    EXPECT_TRUE(S_ISLNK(Status("QUOTE.ANS").st_mode));
    data.Remove("QUOTE.ANS");
    data.Write("QUOTE.ANS", AnsBulletin({"forty-one"}));
  }
  // Wine lets a Windows program open any directory for adding files, whatever its mode.
  if (!UnderLauncher()) {
    SCOPED_TRACE("a directory in which only the files may be written");
    WriteState(kOldState);
    data.HandToUnprivilegedUser();
    chmod(data.dir().c_str(), 0555);
    ExpectDueRun(/*unprivileged=*/true);
    chmod(data.dir().c_str(), 0755);
  }
  EXPECT_EQ(data.Names(),
            (std::vector<std::string>{"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT", "ZK-QUOTE.LST"}));
}

// Run as root from cron, the generator keeps the files the BBS's own user owns.
TEST_F(ReplacementTest, TheOwnerAndModeStay) {
  if (UnderLauncher()) GTEST_SKIP() << "owners and modes are this system's";
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}) {
    chmod(data.Path(name).c_str(), 0640);
    if (RunningAsRoot()) {
      EXPECT_EQ(lchown(data.Path(name).c_str(), kNobody, kNogroup), 0);
    }
  }
  ExpectDueRun();
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}) {
    const struct stat status = Status(name);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << name;
    if (RunningAsRoot()) {
      EXPECT_EQ(status.st_uid, kNobody) << name;
      EXPECT_EQ(status.st_gid, kNogroup) << name;
    }
  }
}

// A new file gets the mode that the sysop's umask gives any new file.
TEST_F(ReplacementTest, NewFilesGetTheUsualMode) {
  if (UnderLauncher()) GTEST_SKIP() << "modes are this system's";
  RemoveBulletins();
  data.Remove("ZK-BBS.DAT");
  const mode_t mask = umask(027);
  const RunResult run = Generate("03-05");
  umask(mask);
  EXPECT_EQ(run.status, 0);
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"})
    EXPECT_EQ(Status(name).st_mode & 07777, 0640u) << name;
}

// Each new file is on the disk before it takes the old one's name, and the name is on the disk
// before the run goes on: a power cut leaves the old file or the new one, never an empty one.
TEST_F(ReplacementTest, EachFileIsOnTheDiskBeforeItIsRenamed) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  Scratch records;
  const std::string record = records.Path("calls");
  const RunResult run =
      RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .env = RecordingCalls(record)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(State(), kNewState);
  std::vector<std::string> calls;
  std::istringstream lines(records.Read("calls").value_or(""));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  const std::string dir = std::filesystem::path(data.dir()).filename().string() + "/";
  std::vector<std::string> renamed;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    if (!calls[k].starts_with("rename ")) continue;
    const std::string from = calls[k].substr(7, calls[k].find(' ', 7) - 7);
    const std::string to = calls[k].substr(8 + from.size());
    renamed.push_back(to);
    SCOPED_TRACE(calls[k]);
    std::size_t lastWrite = 0;  // 1 + its index, 0 for none
    std::size_t lastFlush = 0;
    for (std::size_t j = 0; j < k; ++j) {
      if (calls[j] == "write " + from) lastWrite = j + 1;
      if (calls[j] == "fsync " + from) lastFlush = j + 1;
    }
    EXPECT_GT(lastWrite, 0u);
    EXPECT_GT(lastFlush, lastWrite);
    const auto next = std::find_if(calls.begin() + static_cast<long>(k) + 1, calls.end(),
                                   [](const std::string& c) { return c.starts_with("rename "); });
    EXPECT_NE(std::find(calls.begin() + static_cast<long>(k) + 1, next, "fsync " + dir), next);
  }
  EXPECT_EQ(renamed, (std::vector<std::string>{"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}));
}

// A new file that cannot take the old one's name is removed, and the old files stay.
TEST_F(ReplacementTest, ANewFileThatCannotBeRenamedIsRemoved) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  struct Case {
    const char* name;
    int status;
  };
  for (const Case& c : {Case{"QUOTE.TXT", 254}, Case{"QUOTE.ANS", 253}, Case{"ZK-BBS.DAT", 251}}) {
    SCOPED_TRACE(c.name);
    WriteState(kOldState);
    data.Write("QUOTE.TXT", TxtBulletin({"forty-one"}));
    data.Write("QUOTE.ANS", AnsBulletin({"forty-one"}));
    const RunResult run =
        RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .env = FailingRenameTo(c.name)});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
    EXPECT_EQ(data.Names(),
              (std::vector<std::string>{"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT", "ZK-QUOTE.LST"}));
    EXPECT_EQ(State(), kOldState);
  }
}

// A bulletin written in place that a write fails part way through is cut to nothing, never
// left half written: a box with no bottom line.
TEST_F(ReplacementTest, AFailedWriteInPlaceLeavesAnEmptyBulletin) {
  if (UnderLauncher()) GTEST_SKIP() << "hard links and file-size limits are this system's";
  std::string library = "@0042\n";
  for (int k = 0; k < 20; ++k) library += "a line of the long quote forty-two\n";
  WriteLibrary(library + "~\n");
  std::filesystem::create_hard_link(data.Path("QUOTE.TXT"), data.Path("SHOWN.TXT"));
  const RunResult run =
      RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .fileSizeLimit = 700});
  EXPECT_EQ(run.status, 254);
  EXPECT_EQ(Txt(), "");
  EXPECT_EQ(data.Read("SHOWN.TXT"), "");
  EXPECT_EQ(Ans(), AnsBulletin({"forty-one"}));
  EXPECT_EQ(State(), kOldState);
}

}  // namespace
