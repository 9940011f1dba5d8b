// SHOWSTAT: what it reports for the state files it may find.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "tests/support/Tools.h"

namespace {

using namespace std::string_view_literals;

struct ReportCase {
  const char* name;
  std::string file;  // ZK-BBS.DAT as it lies on disk
  std::string expected;
};

// A plain day byte of 13 would be dropped as a CR and one of 26 would end the input as Ctrl-Z, so
// those days are stored as 256 and 512. In CrAfterEveryByte, what remains after the reference once
// the CRs are dropped is 0 2, 10 0, 1 0, low byte first: day 512, shown as 26, month 10, option 1.
// The sv literals keep the zero byte inside a reference, where a plain literal would end.
const ReportCase kReportCases[] = {
    {"Day13", StateFileBytes("@0042", 256, 3, 0), Report("@0042", "13", "3", "0")},
    {"Day26", StateFileBytes("@0042", 512, 3, 1), Report("@0042", "26", "3", "1")},
    {"Day10AndOctober", StateFileBytes("@0042", 10, 10, 0), Report("@0042", "10", "10", "0")},
    {"ZeroAndNegative", StateFileBytes("@0001", 0, -1, -32768),
     Report("@0001", "0", "-1", "-32768")},
    {"Largest", StateFileBytes("@9999", 32767, 12, 2), Report("@9999", "32767", "12", "2")},
    {"ShortReferenceBytesAsTheyAre", StateFileBytes("@42\0\x07"sv, 5, 3, 0),
     Report("@42\0\x07"sv, "5", "3", "0")},
    {"LineFeedInReference", StateFileBytes("@0\n42", 5, 3, 0), Report("@0\n42", "5", "3", "0")},
    {"CrAfterEveryByte", Bytes({'@', 13, '0', 13, '4', 13, '1', 13, '7', 13, 0, 13,
                                2,   13, 13,  10, 13,  0,  13,  1,  13,  0,  13}),
     Report("@0417", "26", "10", "1")},
    {"BytesAfterTheRecord", StateFileBytes("@0042", 256, 5, 1) + "@0099 and more\x1a",
     Report("@0042", "13", "5", "1")},
};

// googletest finds this overload by argument-dependent lookup and prints the name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const ReportCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportTest : public ToolTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, ShowsTheStoredValues) {
  dir.Write("ZK-BBS.DAT", GetParam().file);
  const RunResult run = Show();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, GetParam().expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(State(), GetParam().file);
}

// The case name becomes part of the test name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Viewer, ReportTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes the file does not supply are shown as the generator would take them: from the
// default record, @0000 on 1 January with option 0.
TEST_F(ToolTest, ViewerReportsAShortStateFile) {
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  // A whole record is 11 bytes: five of reference, then two each for day, month and option. Ctrl-Z
  // ends the input after day 5, so month and option keep the default 1 and 0. The dropped CR
  // leaves 0 0 0: month 0, and an option whose high byte comes from the default. Ten bytes lack
  // that same high byte, so 1 is still option 1.
  const Case cases[] = {
      {"empty", "", Report("@0000", "1", "1", "0")},
      {"reference only", "@0042", Report("@0042", "1", "1", "0")},
      {"Ctrl-Z inside", Bytes({'@', '0', '0', '4', '2', 5, 0, 0x1a, 3, 0, 0, 0}),
       Report("@0042", "5", "1", "0")},
      {"plain CR eaten", Bytes({'@', '0', '0', '4', '2', 5, 0, 13, 0, 0, 0}),
       Report("@0042", "5", "0", "0")},
      {"ten bytes", Bytes({'@', '0', '0', '4', '2', 5, 0, 3, 0, 1}),
       Report("@0042", "5", "3", "1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("ZK-BBS.DAT", c.file);
    const RunResult run = Show();
    // A short file still gets its full report; only the status and the message tell it from a
    // whole one.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, kViewerShortFile);
    EXPECT_EQ(State(), c.file);
  }
}

TEST_F(ToolTest, ViewerReportsAMissingStateFileAndCreatesNone) {
  for (const bool asDirectory : {false, true}) {
    SCOPED_TRACE(asDirectory ? "directory in its place" : "no file");
    const Scratch fresh;
    if (asDirectory) fresh.MakeDir("ZK-BBS.DAT");
    const RunResult run = RunProgram(kViewer, {}, {.cwd = fresh.dir()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Report("@0000", "1", "1", "0"));
    EXPECT_TRUE(ReportsFailure(
        run.err, asDirectory ? "\nZK-BBS.DAT file could not be read!\n" : kViewerNoFile,
        "ZK-BBS.DAT"));
    EXPECT_EQ(fresh.Exists("ZK-BBS.DAT"), asDirectory);
  }
}

// The viewer only reads: a read-only file in a read-only directory shows as usual, and
// arguments change nothing.
TEST_F(ToolTest, ViewerReadsAReadOnlyFileInAReadOnlyDirectory) {
  dir.Write("ZK-BBS.DAT", StateFileBytes("@0042", 512, 10, 1));
  dir.MakeReadOnly("ZK-BBS.DAT");
  // Permission bits do not hold back root, so the viewer must run as an ordinary user for the
  // modes to count.
  dir.HandToUnprivilegedUser();
  // 0555 allows listing and entering but no creating or removing, so it comes after the file is
  // written.
  chmod(dir.dir().c_str(), 0555);
  const RunResult run = RunProgram(kViewer, {}, {.cwd = dir.dir(), .unprivileged = true});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Report("@0042", "26", "10", "1"));
  EXPECT_EQ(run.err, "");
}

}  // namespace
