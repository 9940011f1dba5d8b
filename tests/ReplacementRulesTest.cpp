// The replacement of a file and the lock at their edges: a full disk, a file-size limit,
// other users of one group, sticky directories, links planted or dangling, pipes and devices,
// a slow disk, leftovers of other runs. The faults come from the failing-call seam
// (tests/support/FailingFile.cpp) and from other users, through dropped privileges.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/Generator.h"
#include "tests/support/Tools.h"

namespace {

namespace fs = std::filesystem;

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kMaker = ZKBBS_MAKELST_EXE;

// A user of the tests' own, neither root nor nobody, who shares nobody's group.
constexpr uid_t kOtherUser = 23456;

std::vector<std::string> Seam(std::initializer_list<std::string> settings) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE};
  env.insert(env.end(), settings);
  return env;
}

// A due run on 5 March from @0041, with the bulletins of quote 0041 in place.
class ReplacementRulesTest : public GeneratorTest {
 protected:
  void SetUp() override {
    WriteLibrary("@0001\none\n~\n@0041\nforty-one\n~\n@0042\nforty-two\n~\n");
    WriteState(kOldState);
    data.Write("QUOTE.TXT", TxtBulletin({"forty-one"}));
    data.Write("QUOTE.ANS", AnsBulletin({"forty-one"}));
  }

  void ExpectUnchanged() {
    EXPECT_EQ(State(), kOldState);
    EXPECT_EQ(Txt(), TxtBulletin({"forty-one"}));
    EXPECT_EQ(Ans(), AnsBulletin({"forty-one"}));
  }
  void ExpectNew() {
    EXPECT_EQ(State(), kNewState);
    EXPECT_EQ(Txt(), TxtBulletin({"forty-two"}));
    EXPECT_EQ(Ans(), AnsBulletin({"forty-two"}));
  }
  void ExpectNoLeftovers() {
    for (const std::string& name : data.Names())
      EXPECT_EQ(name.find(".zk-"), std::string::npos) << name;
  }

  // The generator run as `uid`, with `gid` and the supplementary group `group`, through
  // setpriv; a copy of it that any user may run.
  RunResult GenerateAs(uid_t uid, gid_t gid, gid_t group) {
    const std::string copy = programs.Path("ZK-BBS");
    if (!fs::exists(copy)) {
      fs::copy_file(kGenerator, copy);
      chmod(copy.c_str(), 0755);
    }
    return RunHostProgram({"/usr/bin/env", "ZKBBS_TEST_TODAY=03-05", "/usr/bin/setpriv",
                           "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid),
                           "--groups=" + std::to_string(group), copy, data.dir()});
  }

  struct stat Status(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(lstat(data.Path(name).c_str(), &status), 0) << name;
    return status;
  }

  const std::string kOldState = StateFileBytes("@0041", 4, 3, 0);
  const std::string kNewState = StateFileBytes("@0042", 5, 3, 0);
  Scratch programs;
};

bool CanChangeUsers() {
  return RunningAsRoot() && !UnderLauncher() && !FindOnPath("setpriv").empty();
}

// A new file that cannot be made for want of room (no free inodes) is that file's failure:
// nothing is written over in place, nothing is changed.
TEST_F(ReplacementRulesTest, ANewFileThatCannotBeMadeIsAFailureNotAFallback) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  for (const int kind : {1, 2, 4}) {
    SCOPED_TRACE(FatalFile(kind));
    SetUp();
    const RunResult run =
        RunProgram(kGenerator, {data.dir()},
                   {.today = "03-05", .env = Seam({"ZKBBS_TEST_FAIL_CREATE=" + FatalFile(kind)})});
    EXPECT_EQ(run.status, 255 - kind);
    EXPECT_TRUE(ReportsFailure(run.err, FatalError(kind), FatalFile(kind)));
    EXPECT_EQ(State(), kOldState);
    if (kind != 4) ExpectUnchanged();
    ExpectNoLeftovers();
  }
}

// A write past a real file-size limit, set in a shell around the program, is a failed write.
TEST_F(ReplacementRulesTest, AFileSizeLimitIsAFailedWrite) {
  if (UnderLauncher()) GTEST_SKIP() << "ulimit is this system's";
  const RunResult run =
      RunHostProgram({"/bin/sh", "-c", "ulimit -f 0 && ZKBBS_TEST_TODAY=03-05 exec \"$0\" \"$1\"",
                      kGenerator, data.dir()});
  EXPECT_EQ(run.status, 254);
  EXPECT_TRUE(ReportsFailure(run.err, FatalError(1), "QUOTE.TXT"));
  ExpectUnchanged();
  ExpectNoLeftovers();
}

// Nodes that run as different users of one group: a run keeps each file's group and mode,
// so the other node can still write it the next day.
TEST_F(ReplacementRulesTest, TwoUsersOfOneGroupKeepWritingTheFiles) {
  if (!CanChangeUsers()) GTEST_SKIP() << "needs root, setpriv and this system's users";
  for (const std::string& name : data.Names()) {
    EXPECT_EQ(lchown(data.Path(name).c_str(), kNobody, kNogroup), 0);
    chmod(data.Path(name).c_str(), 0664);
  }
  EXPECT_EQ(chown(data.dir().c_str(), 0, kNogroup), 0);
  chmod(data.dir().c_str(), 0775);
  const RunResult other = GenerateAs(kOtherUser, kOtherUser, kNogroup);
  EXPECT_EQ(other.status, 0) << other.err;
  ExpectNew();
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}) {
    EXPECT_EQ(Status(name).st_gid, kNogroup) << name;
    EXPECT_EQ(Status(name).st_mode & 07777, 0664u) << name;
  }
  WriteState(StateFileBytes("@0041", 4, 3, 0));
  chown(data.Path("ZK-BBS.DAT").c_str(), kNobody, kNogroup);
  chmod(data.Path("ZK-BBS.DAT").c_str(), 0664);
  const RunResult nobody = Generate("03-05", /*unprivileged=*/true);
  EXPECT_EQ(nobody.status, 0) << nobody.err;
  ExpectNew();
  ExpectNoLeftovers();
}

// In a sticky directory a file that the run may write but not remove is written over in
// place, and keeps its owner; the run's user shares the file's group, so that only the sticky
// directory keeps a new file from taking its place.
TEST_F(ReplacementRulesTest, InAStickyDirectoryAnotherUsersFileIsWrittenInPlace) {
  if (!CanChangeUsers()) GTEST_SKIP() << "needs root, setpriv and this system's users";
  for (const std::string& name : data.Names()) {
    EXPECT_EQ(lchown(data.Path(name).c_str(), kNobody, kNogroup), 0);
    chmod(data.Path(name).c_str(), 0664);
  }
  chmod(data.dir().c_str(), 01777);
  const RunResult run = GenerateAs(kOtherUser, kOtherUser, kNogroup);
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectNew();
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"})
    EXPECT_EQ(Status(name).st_uid, kNobody) << name;
  ExpectNoLeftovers();
}

// A request to end (SIGTERM) at any call of a due run: the run's new files are removed
// however soon after making one the signal comes, and each file is the old one or the new.
TEST_F(ReplacementRulesTest, ARequestToEndAtAnyCallLeavesNothingBeside) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE("SIGTERM at call " + std::to_string(n));
    SetUp();
    std::vector<std::string> env = KilledAtCall(n);
    env.push_back("ZKBBS_TEST_KILL_SIGNAL=" + std::to_string(SIGTERM));
    const RunResult run = RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .env = env});
    ExpectNoLeftovers();
    EXPECT_TRUE(Txt() == TxtBulletin({"forty-one"}) || Txt() == TxtBulletin({"forty-two"}));
    if (run.status == 0) break;
  }
}

// A bulletin bind-mounted into the data directory (a container's) cannot be renamed over: it
// is written over in place, and the file mounted there shows the new quote.
TEST_F(ReplacementRulesTest, AMountedBulletinIsWrittenInPlace) {
  if (!RunningAsRoot() || UnderLauncher() || FindOnPath("unshare").empty())
    GTEST_SKIP() << "needs root and this system's mounts";
  const Scratch host;
  host.Write("QUOTE.TXT", TxtBulletin({"forty-one"}));
  const RunResult run =
      RunHostProgram({FindOnPath("unshare"), "-m", "/bin/sh", "-c",
                      "mount --bind \"$1\" \"$2\" && ZKBBS_TEST_TODAY=03-05 exec \"$0\" \"$3\"",
                      kGenerator, host.Path("QUOTE.TXT"), data.Path("QUOTE.TXT"), data.dir()});
  if (run.status != 0 && run.err.find("mount") != std::string::npos)
    GTEST_SKIP() << "no mounts here: " << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(host.Read("QUOTE.TXT"), TxtBulletin({"forty-two"}));
  EXPECT_EQ(State(), kNewState);
  ExpectNoLeftovers();
}

// The bulletins move together: where the second cannot take its place, the first is put
// back, and the state stays.
TEST_F(ReplacementRulesTest, WhenTheSecondBulletinFailsTheFirstIsPutBack) {
  const RunResult run =
      RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .env = FailingRenameTo("QUOTE.ANS")});
  EXPECT_EQ(run.status, 253);
  EXPECT_TRUE(ReportsFailure(run.err, FatalError(2), "QUOTE.ANS"));
  ExpectUnchanged();
  ExpectNoLeftovers();
}

// A file reached through a symbolic link is named as given, not by the link's target, where it
// cannot be put back and where its directory cannot be put on the disk.
TEST_F(ReplacementRulesTest, ALinkedFileIsNamedAsGiven) {
  if (UnderLauncher()) GTEST_SKIP() << "symbolic links are this system's";
  // Both bulletins reach a file named real.txt: the first rename onto one succeeds, the
  // second (QUOTE.ANS) and the third (QUOTE.TXT put back) fail.
  data.MakeDir("ans");
  data.Write("real.txt", TxtBulletin({"forty-one"}));
  data.Write("ans/real.txt", AnsBulletin({"forty-one"}));
  data.Remove("QUOTE.TXT");
  data.Remove("QUOTE.ANS");
  data.Link("QUOTE.TXT", "real.txt");
  data.Link("QUOTE.ANS", "ans/real.txt");
  const RunResult run = RunProgram(
      kGenerator, {data.dir()},
      {.today = "03-05",
       .env = Seam({"ZKBBS_TEST_FAIL_RENAME=real.txt", "ZKBBS_TEST_FAIL_RENAME_AFTER=1"})});
  EXPECT_EQ(run.status, 253);
  EXPECT_TRUE(ReportsFailures(
      run.err, {{"ZK-BBS: cannot put back ", "QUOTE.TXT"}, {FatalError(2), "QUOTE.ANS"}}));
  EXPECT_EQ(State(), kOldState);
  // The old QUOTE.TXT that could not be put back is not left beside its target either.
  ExpectNoLeftovers();

  data.Remove("ans/real.txt");
  data.Write("ans/real.txt", AnsBulletin({"forty-one"}));
  data.HandToUnprivilegedUser();
  chmod(data.dir().c_str(), 0300);
  const RunResult unflushed = Generate("03-05", /*unprivileged=*/true);
  chmod(data.dir().c_str(), 0755);
  EXPECT_EQ(unflushed.status, 0);
  std::vector<Message> said;
  for (const char* name : {"QUOTE.TXT", "ZK-BBS.DAT"})
    said.push_back({"ZK-BBS: cannot put on the disk the directory of ", name});
  EXPECT_TRUE(ReportsFailures(unflushed.err, said));
  EXPECT_EQ(data.Read("real.txt"), TxtBulletin({"forty-two"}));
  EXPECT_EQ(data.Read("ans/real.txt"), AnsBulletin({"forty-two"}));
}

// A directory that may be written and entered but not read cannot be put on the disk after a
// rename: that is said of each file, and the run goes on, the files all replaced.
TEST_F(ReplacementRulesTest, ADirectoryThatCannotBeFlushedIsNoFailedWrite) {
  if (UnderLauncher()) GTEST_SKIP() << "file modes are this system's";
  data.HandToUnprivilegedUser();
  chmod(data.dir().c_str(), 0300);
  const RunResult run = Generate("03-05", /*unprivileged=*/true);
  chmod(data.dir().c_str(), 0755);
  EXPECT_EQ(run.status, 0);
  std::vector<Message> said;
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"})
    said.push_back({"ZK-BBS: cannot put on the disk the directory of ", name});
  EXPECT_TRUE(ReportsFailures(run.err, said));
  ExpectNew();
  ExpectNoLeftovers();

  // EDITSTAT and MAKELST say the same and store what they were given.
  data.Write("in.txt", "a quote\n");
  data.HandToUnprivilegedUser();
  chmod(data.dir().c_str(), 0300);
  const RunResult edited =
      RunProgram(kEditor, {}, {.cwd = data.dir(), .input = "@0041 4 3 0\n", .unprivileged = true});
  const RunResult made = RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"},
                                    {.cwd = data.dir(), .unprivileged = true});
  chmod(data.dir().c_str(), 0755);
  EXPECT_EQ(edited.status, 0);
  EXPECT_TRUE(ReportsFailure(edited.err, "EDITSTAT: cannot put on the disk the directory of ",
                             "ZK-BBS.DAT"));
  EXPECT_EQ(State(), kOldState);
  EXPECT_EQ(made.status, 0);
  EXPECT_TRUE(
      made.err.starts_with("MAKELST: cannot put on the disk the directory of ZK-QUOTE.LST: "))
      << made.err;
  EXPECT_EQ(made.err.find("nothing was written"), std::string::npos) << made.err;
  EXPECT_EQ(data.Read("ZK-QUOTE.LST"), RunProgram(kMaker, {"in.txt"}, {.cwd = data.dir()}).out);
}

// A bulletin that can only be written over in place is cut to empty when the library fails
// part way, never left with part of a quote.
TEST_F(ReplacementRulesTest, ABulletinWrittenInPlaceIsNeverLeftHalfWritten) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  std::string library = "@0001\none\n~\n@0042\n";
  for (int line = 0; line < 8000; ++line) library += "A line of a long quote, line after line.\n";
  WriteLibrary(library + "~\n");
  fs::create_hard_link(data.Path("QUOTE.TXT"), data.Path("SHOWN.TXT"));
  const RunResult run = RunProgram(kGenerator, {data.dir()},
                                   {.today = "03-05", .env = FailingReadOf("ZK-QUOTE.LST")});
  EXPECT_EQ(run.status, 252);
  EXPECT_EQ(data.Read("SHOWN.TXT"), "");
  EXPECT_EQ(Ans(), AnsBulletin({"forty-one"}));
  EXPECT_EQ(State(), kOldState);
}

// No run waits for ever on a pipe or a device: the library and the state must be ordinary
// files, and a bulletin that is a pipe no one reads fails at once. Under Wine a link to
// /dev/zero is a device to the Windows programs too; a pipe would hold Wine itself.
TEST_F(ReplacementRulesTest, PipesAndDevicesNeverHoldTheRun) {
  struct Case {
    const char* name;
    const char* file;
    bool fifo;  // else a link to /dev/zero
    int status;
  };
  const Case cases[] = {
      {"a pipe for the library", "ZK-QUOTE.LST", true, 252},
      {"the library linked to /dev/zero", "ZK-QUOTE.LST", false, 252},
      {"a pipe for the state", "ZK-BBS.DAT", true, 249},
      {"the state linked to /dev/zero", "ZK-BBS.DAT", false, 249},
      {"a pipe for QUOTE.TXT", "QUOTE.TXT", true, 254},
  };
  for (const Case& c : cases) {
    if (c.fifo && UnderLauncher()) continue;
    SCOPED_TRACE(c.name);
    SetUp();
    data.Remove(c.file);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(data.Path(c.file).c_str(), 0644), 0);
    } else {
      data.Link(c.file, "/dev/zero");
    }
    const RunResult run = Generate("03-05");
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(std::string(c.file) + ": "), std::string::npos) << run.err;
    // The library and the state are refused with the programs' own reason, on every system.
    const std::string refused = std::string(c.file) + ": Not an ordinary file (a pipe or a device)";
    if (std::string_view(c.file) == "ZK-QUOTE.LST") {
      EXPECT_NE(run.err.find(refused), std::string::npos) << run.err;
      EXPECT_EQ(State(), kOldState);
      const RunResult check = RunProgram(kChecker, {data.dir()}, {});
      EXPECT_EQ(check.status, 2) << check.err;
      EXPECT_NE(check.err.find(refused), std::string::npos) << check.err;
    } else if (std::string_view(c.file) == "QUOTE.TXT") {
      EXPECT_EQ(State(), kOldState);
      EXPECT_EQ(Ans(), AnsBulletin({"forty-one"}));
    } else {
      const RunResult show = RunProgram(kViewer, {data.dir()}, {});
      EXPECT_EQ(show.status, 1);
      EXPECT_TRUE(ReportsFailure(show.err, "\nZK-BBS.DAT file could not be read!\n", "ZK-BBS.DAT"));
      EXPECT_NE(run.err.find(refused), std::string::npos) << run.err;
      EXPECT_NE(show.err.find(refused), std::string::npos) << show.err;
      const RunResult check = RunProgram(kChecker, {data.dir()}, {});
      EXPECT_EQ(check.status, 2);
      EXPECT_NE(check.err.find(refused), std::string::npos) << check.err;
    }
    data.Remove(c.file);
  }
}

// 100 runs started together on a slow disk, each 0.15 seconds with its six flushes: the
// queue takes far longer than the lock's wait limit, yet none is stuck, and the rotation
// advances exactly 100 places.
TEST_F(ReplacementRulesTest, AQueueOnASlowDiskIsNoStuckRun) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  constexpr int kRuns = 100;
  std::string library;
  for (int n = 1; n <= kRuns + 1; ++n) {
    char header[8];
    std::snprintf(header, sizeof header, "@%04d\n", n);
    library += std::string(header) + "quote " + std::to_string(n) + "\n~\n";
  }
  WriteLibrary(library);
  WriteState(StateFileBytes("@0000", 1, 1, 1));
  ProgramGroup group;
  for (int k = 0; k < kRuns; ++k)
    group.Add(kGenerator, {data.dir()},
              {.today = "03-05", .env = Seam({"ZKBBS_TEST_SLOW_FSYNC_MS=25"})});
  group.Go();
  int gaveUp = 0;
  for (int k = 0; k < kRuns; ++k) {
    const RunResult run = group.Wait(static_cast<std::size_t>(k));
    gaveUp += run.status == 250;
    EXPECT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(gaveUp, 0);
  EXPECT_EQ(State(), StateFileBytes("@0100", 5, 3, 1));
  EXPECT_EQ(Txt(), TxtBulletin({"quote 100"}));
}

// As root in a directory where anyone may write: a link that another user planted there is
// refused, and the file it names, root's own, is left alone; the sysop's own link is followed.
TEST_F(ReplacementRulesTest, APlantedLinkIsRefused) {
  if (!RunningAsRoot() || UnderLauncher()) GTEST_SKIP() << "needs root and this system's links";
  const Scratch elsewhere;
  elsewhere.Write("secret", "root's own");
  chmod(elsewhere.Path("secret").c_str(), 0600);
  chmod(data.dir().c_str(), 01777);
  data.Remove("QUOTE.TXT");
  data.Link("QUOTE.TXT", elsewhere.Path("secret"));
  EXPECT_EQ(lchown(data.Path("QUOTE.TXT").c_str(), kNobody, kNogroup), 0);
  const RunResult run = Generate("03-05");
  EXPECT_EQ(run.status, 254);
  EXPECT_TRUE(ReportsFailure(run.err, FatalError(1), "QUOTE.TXT"));
  EXPECT_EQ(elsewhere.Read("secret"), "root's own");
  EXPECT_TRUE(S_ISLNK(Status("QUOTE.TXT").st_mode));
  EXPECT_EQ(State(), kOldState);

  EXPECT_EQ(lchown(data.Path("QUOTE.TXT").c_str(), 0, 0), 0);
  const RunResult own = Generate("03-05");
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(elsewhere.Read("secret"), TxtBulletin({"forty-two"}));
}

// A link that names no file yet is written through: the file it names is created, and the
// link stays. Where the directory of that file is missing, the file's usual failure.
TEST_F(ReplacementRulesTest, ADanglingLinkIsWrittenThrough) {
  if (UnderLauncher()) GTEST_SKIP() << "symbolic links are this system's";
  data.MakeDir("bbs");
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}) {
    data.Remove(name);
    data.Link(name, std::string("bbs/") + name);
  }
  const RunResult run = Generate("03-05");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, kNoStateFile);
  for (const char* name : {"QUOTE.TXT", "QUOTE.ANS", "ZK-BBS.DAT"}) {
    EXPECT_TRUE(S_ISLNK(Status(name).st_mode)) << name;
    EXPECT_TRUE(data.Exists(std::string("bbs/") + name)) << name;
  }
  EXPECT_EQ(data.Read("bbs/QUOTE.TXT"), TxtBulletin({"one"}));

  data.Remove("QUOTE.TXT");
  data.Link("QUOTE.TXT", "missing/QUOTE.TXT");
  const RunResult missing = Generate("03-06");
  EXPECT_EQ(missing.status, 254);
  EXPECT_TRUE(ReportsFailure(missing.err, FatalError(1), "QUOTE.TXT"));
  EXPECT_TRUE(S_ISLNK(Status("QUOTE.TXT").st_mode));
}

// MAKELST -o keeps the generator's rules: a hard link stays a link to the new library, a
// dangling link is written through, and what a killed run left beside the library is removed
// by the next, but never what another run is still writing (its lock is held).
TEST_F(ReplacementRulesTest, MakelstOutputFollowsTheSameRules) {
  if (UnderLauncher()) GTEST_SKIP() << "links and locks are this system's";
  data.Write("in.txt", "a quote\n");
  fs::create_hard_link(data.Path("ZK-QUOTE.LST"), data.Path("BACKUP.LST"));
  const RunResult linked =
      RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"}, {.cwd = data.dir()});
  EXPECT_EQ(linked.status, 0) << linked.err;
  const std::string made = data.Read("ZK-QUOTE.LST").value_or("");
  EXPECT_EQ(data.Read("BACKUP.LST"), made);
  EXPECT_EQ(Status("ZK-QUOTE.LST").st_nlink, 2u);
  data.Remove("BACKUP.LST");

  data.Link("NEW.LST", "lists/NEW.LST");
  data.MakeDir("lists");
  EXPECT_EQ(RunProgram(kMaker, {"in.txt", "-o", "NEW.LST"}, {.cwd = data.dir()}).status, 0);
  EXPECT_TRUE(S_ISLNK(Status("NEW.LST").st_mode));
  EXPECT_EQ(data.Read("lists/NEW.LST"), made);

  data.Write("ZK-QUOTE.LST.zk-Killed", "left by a killed run");
  data.Write("ZK-QUOTE.LST.zk-Active", "being written");
  const int active = open(data.Path("ZK-QUOTE.LST.zk-Active").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(active, 0);
  ASSERT_EQ(flock(active, LOCK_EX), 0);
  EXPECT_EQ(RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"}, {.cwd = data.dir()}).status, 0);
  close(active);
  EXPECT_FALSE(data.Exists("ZK-QUOTE.LST.zk-Killed"));
  EXPECT_TRUE(data.Exists("ZK-QUOTE.LST.zk-Active"));
}

}  // namespace
