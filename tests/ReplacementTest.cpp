// Each file is replaced whole by a new one written beside it; what the sysop set up around
// the files keeps working: their owner and mode, links to them, devices in their place, a
// directory that only the files in it may be written in.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
  if (UnderLauncher()) GTEST_SKIP() << "links, devices and modes are this system's";
  {
    SCOPED_TRACE("a hard link to the bulletin");
    std::filesystem::create_hard_link(data.Path("QUOTE.TXT"), data.Path("SHOWN.TXT"));
    ExpectDueRun();
    EXPECT_EQ(data.Read("SHOWN.TXT"), TxtBulletin({"forty-two"}));
    EXPECT_EQ(Status("QUOTE.TXT").st_nlink, 2u);
    data.Remove("SHOWN.TXT");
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
  {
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

}  // namespace
