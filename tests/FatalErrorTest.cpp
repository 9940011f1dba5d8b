#include <sys/stat.h>

#include <filesystem>

#include "tests/support/Generator.h"

namespace {

// A due run on 5 March from @0041, with quote 0042 in the library and old bulletins present.
class FatalErrorTest : public GeneratorTest {
 protected:
  void SetUp() override {
    WriteLibrary("@0001\none\n~\n@0042\nforty-two\n~\n");
    WriteState(kOldState);
    data.Write("QUOTE.TXT", "old text");
    data.Write("QUOTE.ANS", "old ansi");
  }

  // The fatal error of `kind`, then the line that names its file and the reason; before it,
  // the notice of a state file that is missing (no line) or cannot be opened (its line), and
  // first the line that names a data directory which cannot be used, by the last part of its
  // path.
  enum class Notice { kNone, kMissing, kNotOpened };
  void ExpectFatal(const RunResult& run, int kind, Notice notice = Notice::kNone,
                   const std::string& unusableDirectory = "") {
    EXPECT_EQ(run.status, 255 - kind);
    std::vector<Message> messages;
    if (!unusableDirectory.empty())
      messages.push_back({"ZK-BBS: cannot use the data directory ", unusableDirectory});
    if (notice != Notice::kNone)
      messages.push_back(
          {std::string(kNoStateFile), notice == Notice::kMissing ? "" : "ZK-BBS.DAT"});
    messages.push_back({FatalError(kind), FatalFile(kind)});
    EXPECT_TRUE(ReportsFailures(run.err, messages));
    EXPECT_EQ(run.out, "");
  }

  // The four files of the directory and nothing beside them.
  void ExpectNoLeftovers() {
    EXPECT_EQ(data.Names(),
              (std::vector<std::string>{"QUOTE.ANS", "QUOTE.TXT", "ZK-BBS.DAT", "ZK-QUOTE.LST"}));
  }

  void ExpectOldBulletins() {
    EXPECT_EQ(Txt(), "old text");
    EXPECT_EQ(Ans(), "old ansi");
  }

  const std::string kOldState = StateFileBytes("@0041", 4, 3, 0);
};

// A file that cannot be opened for one night leaves callers yesterday's bulletins and the
// state as it was. The files are tested in the order they are opened: the bulletins, then
// the library.
TEST_F(FatalErrorTest, AFileThatCannotBeOpenedChangesNothing) {
  struct Case {
    const char* name;
    void (*prepare)(const Scratch&);
    int kind;
    bool unprivileged;
  };
  const Case cases[] = {
      {"missing library", [](const Scratch& d) { d.Remove("ZK-QUOTE.LST"); }, 3, false},
      {"a directory in the library's place",
       [](const Scratch& d) {
         d.Remove("ZK-QUOTE.LST");
         d.MakeDir("ZK-QUOTE.LST");
       },
       3, false},
      {"unreadable library", [](const Scratch& d) { chmod(d.Path("ZK-QUOTE.LST").c_str(), 0); }, 3,
       true},
      {"a directory in QUOTE.TXT's place",
       [](const Scratch& d) {
         d.Remove("QUOTE.TXT");
         d.MakeDir("QUOTE.TXT");
       },
       1, false},
      {"read-only QUOTE.TXT", [](const Scratch& d) { d.MakeReadOnly("QUOTE.TXT"); }, 1, true},
      {"read-only QUOTE.ANS", [](const Scratch& d) { d.MakeReadOnly("QUOTE.ANS"); }, 2, true},
      {"a directory in QUOTE.ANS's place",
       [](const Scratch& d) {
         d.Remove("QUOTE.ANS");
         d.MakeDir("QUOTE.ANS");
       },
       2, false},
      {"a directory in QUOTE.ANS's place and no library",
       [](const Scratch& d) {
         d.Remove("ZK-QUOTE.LST");
         d.Remove("QUOTE.ANS");
         d.MakeDir("QUOTE.ANS");
       },
       2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : data.Names()) std::filesystem::remove_all(data.Path(name));
    SetUp();
    c.prepare(data);
    if (c.unprivileged) data.HandToUnprivilegedUser();
    ExpectFatal(Generate("03-05", c.unprivileged), c.kind);
    EXPECT_EQ(data.Read("QUOTE.TXT").value_or("old text"), "old text");
    EXPECT_EQ(data.Read("QUOTE.ANS").value_or("old ansi"), "old ansi");
    EXPECT_EQ(State(), kOldState);
    for (const std::string& name : data.Names())
      EXPECT_EQ(name.find(".zk-"), std::string::npos) << name;
  }
}

// Bulletins that did not exist may be left behind empty, never with part of a bulletin.
TEST_F(FatalErrorTest, MissingLibraryWithNoBulletinsBefore) {
  data.Remove("ZK-QUOTE.LST");
  RemoveBulletins();
  ExpectFatal(Generate("03-05"), 3);
  for (const std::string& bulletin : {Txt(), Ans()})
    EXPECT_TRUE(bulletin == "<missing>" || bulletin.empty()) << bulletin;
  EXPECT_EQ(State(), kOldState);
}

TEST_F(FatalErrorTest, MissingLibraryGoesUnnoticedWhenNoQuoteIsDue) {
  data.Remove("ZK-QUOTE.LST");
  const RunResult run = Generate("03-04");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Txt(), "old text");
}

TEST_F(FatalErrorTest, ReadOnlyStateFileAfterCompleteBulletins) {
  data.MakeReadOnly("ZK-BBS.DAT");
  data.HandToUnprivilegedUser();
  for (int run = 0; run < 2; ++run) {  // the next due run makes the same quote current again
    ExpectFatal(Generate("03-05", /*unprivileged=*/true), 4);
    EXPECT_EQ(Txt(), TxtBulletin({"forty-two"}));
    EXPECT_EQ(Ans(), AnsBulletin({"forty-two"}));
    EXPECT_EQ(State(), kOldState);
  }
}

// A directory in the state's place is no missing state: nothing is changed, and the
// directory is not replaced.
TEST_F(FatalErrorTest, StateFileThatIsADirectory) {
  data.Remove("ZK-BBS.DAT");
  data.MakeDir("ZK-BBS.DAT");
  const RunResult run = Generate("03-05");
  EXPECT_EQ(run.status, 249);
  EXPECT_TRUE(ReportsFailure(
      run.err,
      "\n\nFatal Error!\nThe ZK-BBS.DAT file could not be read in the specified directory.\n",
      "ZK-BBS.DAT"));
  ExpectOldBulletins();
  EXPECT_EQ(State(), "<missing>");
  EXPECT_TRUE(data.Exists("ZK-BBS.DAT"));
}

TEST_F(FatalErrorTest, UnreadableDataDirectoryIsLeftAsItWas) {
  data.HandToUnprivilegedUser();
  chmod(data.dir().c_str(), 0);
  const RunResult run = Generate("03-05", /*unprivileged=*/true);
  chmod(data.dir().c_str(), 0755);
  // Whether the state file is there cannot be told: it is not taken for missing.
  EXPECT_EQ(run.status, 249);
  EXPECT_TRUE(ReportsFailures(
      run.err,
      {{"ZK-BBS: cannot use the data directory ",
        std::filesystem::path(data.dir()).filename().string()},
       {"\n\nFatal Error!\nThe ZK-BBS.DAT file could not be read in the specified directory.\n",
        "ZK-BBS.DAT"}}));
  EXPECT_EQ(Txt(), "old text");
  EXPECT_EQ(Ans(), "old ansi");
  EXPECT_EQ(State(), kOldState);
}

TEST_F(FatalErrorTest, MissingDataDirectory) {
  ExpectFatal(RunProgram(kGenerator, {data.Path("missing")}, {.today = "03-05"}), 1,
              Notice::kMissing, "missing");
  EXPECT_FALSE(data.Exists("missing"));
}

// A write that fails on a full disk is reported like a failed open of the same file, and
// leaves callers yesterday's bulletins: each is replaced only once both are complete. A
// device in a bulletin's place can only be written over in place.
TEST_F(FatalErrorTest, FullDiskUnderTheTextBulletin) {
  data.Remove("QUOTE.TXT");
  data.Link("QUOTE.TXT", "/dev/full");
  ExpectFatal(Generate("03-05"), 1);
  EXPECT_EQ(Ans(), "old ansi");
  EXPECT_EQ(State(), kOldState);
  ExpectNoLeftovers();
}

TEST_F(FatalErrorTest, FullDiskUnderTheAnsiBulletin) {
  data.Remove("QUOTE.ANS");
  data.Link("QUOTE.ANS", "/dev/full");
  ExpectFatal(Generate("03-05"), 2);
  EXPECT_EQ(Txt(), "old text");
  EXPECT_EQ(State(), kOldState);
  ExpectNoLeftovers();
}

// A device in the state file's place is no state: read, it would give all zero bytes, or
// never end (/dev/zero), so nothing is changed.
TEST_F(FatalErrorTest, ADeviceInTheStateFilesPlace) {
  if (UnderLauncher()) GTEST_SKIP() << "devices are this system's";
  data.Remove("ZK-BBS.DAT");
  data.Link("ZK-BBS.DAT", "/dev/full");
  const RunResult run = Generate("03-05");
  EXPECT_EQ(run.status, 249);
  EXPECT_TRUE(ReportsFailure(
      run.err,
      "\n\nFatal Error!\nThe ZK-BBS.DAT file could not be read in the specified directory.\n",
      "ZK-BBS.DAT"));
  ExpectOldBulletins();
}

// A text bulletin that fails after several buffers went out leaves the ANSI bulletin beside
// it as it was.
TEST_F(FatalErrorTest, AFailedBulletinLeavesTheOtherAsItWas) {
  std::string library = "@0042\n";
  for (int i = 0; i < 40; ++i) library += "line " + std::to_string(i) + "\n";
  WriteLibrary(library + "~\n");
  data.Remove("QUOTE.TXT");
  data.Link("QUOTE.TXT", "/dev/full");
  ExpectFatal(Generate("03-05"), 1);
  EXPECT_EQ(Ans(), "old ansi");
  EXPECT_EQ(State(), kOldState);
}

// A size limit, as a nearly full disk gives: a write stores only part of what it was given,
// then fails. Nothing that the run was writing is left: the old bulletins and state stay as
// they were, and no new file is left beside them. A one-line bulletin goes out in one write,
// QUOTE.TXT of 314 bytes, QUOTE.ANS of 383.
TEST_F(FatalErrorTest, AWriteThatStopsPartWayChangesNothing) {
  // Wine, not the Windows program, would get the signal of a file-size limit.
  if (UnderLauncher()) GTEST_SKIP() << "file-size limits are this system's";
  const std::pair<long, int> cases[] = {{100, 1}, {350, 2}, {5, 4}};
  for (const auto& [limit, kind] : cases) {
    SCOPED_TRACE(kind);
    if (kind == 4) {  // a device knows no size limit
      RemoveBulletins();
      data.Link("QUOTE.TXT", "/dev/null");
      data.Link("QUOTE.ANS", "/dev/null");
    }
    ExpectFatal(RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .fileSizeLimit = limit}),
                kind);
    if (kind != 4) ExpectOldBulletins();
    EXPECT_EQ(State(), kOldState);
    ExpectNoLeftovers();
  }
}

// Where closing a file fails, its data may never have reached the disk: the run fails as if
// writing it had, and the file keeps what it held.
TEST_F(FatalErrorTest, AFailedCloseIsAFailedWrite) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  const std::pair<const char*, int> cases[] = {
      {"QUOTE.TXT", 1}, {"QUOTE.ANS", 2}, {"ZK-BBS.DAT", 4}};
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    ExpectFatal(
        RunProgram(kGenerator, {data.dir()}, {.today = "03-05", .env = FailingCloseOf(name)}),
        kind);
    if (kind != 4) ExpectOldBulletins();
    EXPECT_EQ(State(), kOldState);
    ExpectNoLeftovers();
  }
}

}  // namespace
