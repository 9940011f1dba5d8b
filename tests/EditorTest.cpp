// EDITSTAT: the answers a sysop may type, and the state file each gives.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/Tools.h"

namespace {

using namespace std::string_view_literals;

// Fields are read in order, each from where the one before it stopped: 0178 gives day 15, since
// octal ends before the 8, and the 8 left over becomes the month. A field that fails ends the
// reading: after 12abc the day is 12, the month fails on abc, and the 3 and 0 further on go
// unused.
struct AnswerCase {
  // Also the last part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores, as GoogleTest asks.
  const char* name;
  // Input that holds a NUL needs a literal with the sv suffix: made from a plain literal, the view
  // would end at the first NUL.
  std::string_view answers;
  // Numbers keep their low 16 bits, signed: 40000 is stored as 40000 - 65536 = -25536. After that
  // a day of 13 becomes 256 and one of 26 becomes 512, so 65549, which reduces to 13, is stored as
  // 256 too. The whole number counts, not its low byte: 269 (256 + 13) stays as it is, and so do a
  // month of 13 and an option of 26.
  std::string expected;  // the state file on disk
};

// Unset bytes are zero: a failed or unread field is 0, a short reference is padded with NULs.
const AnswerCase kAnswerCases[] = {
    {"FourLines", "@0042\n5\n3\n0\n", StateFileBytes("@0042", 5, 3, 0)},
    {"OneLine", "@0042 5 3 0\n", StateFileBytes("@0042", 5, 3, 0)},
    {"CrLfLineEnds", "@0042\r\n5\r\n3\r\n0\r\n", StateFileBytes("@0042", 5, 3, 0)},
    {"TabsAndFormFeeds", "@0042\t\v5\f\n3\t0", StateFileBytes("@0042", 5, 3, 0)},
    {"SixthCharacterIsTheDay", "@00421\n3\n0\n", StateFileBytes("@0042", 1, 3, 0)},
    {"LeadingBlankKept", " @0042\n3\n0\n", StateFileBytes(" @004", 2, 3, 0)},
    {"ShortReference", "@42\n5\n3\n0\n", StateFileBytes("@42", 5, 3, 0)},
    {"EmptyReferenceLine", "\n5\n3\n0\n", StateFileBytes("", 5, 3, 0)},
    {"ReferenceUnchecked", "#4x!\n5\n3\n0\n", StateFileBytes("#4x!", 5, 3, 0)},
    {"ByteFFIsNoEndOfInput",
     "\xFF"
     "0042\n5\n3\n0\n",
     StateFileBytes("\xFF"
                    "0042",
                    5, 3, 0)},
    {"NulInReference", "@0\0\x32\x33\n5\n3\n0\n"sv, StateFileBytes("@0\0\x32\x33"sv, 5, 3, 0)},
    {"EmptyLinesBeforeNumbers", "@0042\n\n\n5\n \n\n3\n\n0\n", StateFileBytes("@0042", 5, 3, 0)},
    {"Day13Encoded", "@0042\n13\n5\n1\n", StateFileBytes("@0042", 256, 5, 1)},
    {"Day26Encoded", "@0042\n26\n5\n1\n", StateFileBytes("@0042", 512, 5, 1)},
    {"Day256Stored", "@0042\n256\n5\n1\n", StateFileBytes("@0042", 256, 5, 1)},
    {"Day65549IsEncoded", "@0042\n65549\n5\n1\n", StateFileBytes("@0042", 256, 5, 1)},
    {"Day10WrittenWithCr", "@0042\n10\n5\n0\n", StateFileBytes("@0042", 10, 5, 0)},
    {"Day10InOctober", "@0042\n10\n10\n0\n", StateFileBytes("@0042", 10, 10, 0)},
    // The bytes 00 0D 0A 00: the LF after a CR byte still gets a CR of its own.
    {"CrByteBeforeALineFeed", "@0042\n3328\n10\n0\n", StateFileBytes("@0042", 3328, 10, 0)},
    {"Month13NotEncoded", "@0042\n1\n13\n26\n", StateFileBytes("@0042", 1, 13, 26)},
    {"Day269NotEncoded", "@0042\n269\n1\n0\n", StateFileBytes("@0042", 269, 1, 0)},
    {"Zero8LeavesThe8", "@0042\n08\n1\n", StateFileBytes("@0042", 0, 8, 1)},
    {"Octal", "@0042\n010\n017\n00\n", StateFileBytes("@0042", 8, 15, 0)},
    {"OctalStopsAt8", "@0042\n0178\n1\n", StateFileBytes("@0042", 15, 8, 1)},
    {"Hexadecimal", "@0042\n0x1a\n0XC\n0x1\n", StateFileBytes("@0042", 512, 12, 1)},
    {"HexadecimalF", "@0042\n0xf\n0XF\n0xaF\n", StateFileBytes("@0042", 15, 15, 175)},
    {"HexWithoutDigits", "@0042\n0xg\n5\n1\n", StateFileBytes("@0042", 0, 0, 0)},
    {"Negative", "@0042\n-3\n-0x10\n-1\n", StateFileBytes("@0042", -3, -16, -1)},
    {"PlusSign", "@0042\n+5\n+3\n+0\n", StateFileBytes("@0042", 5, 3, 0)},
    {"BlankAfterSign", "@0042\n+ 5\n3\n0\n", StateFileBytes("@0042", 0, 0, 0)},
    {"Reduced", "@0042\n40000\n65535\n65536\n", StateFileBytes("@0042", -25536, -1, 0)},
    {"ReducedNotSaturated", "@0042\n123456789012345678901234567890\n1\n0\n",
     StateFileBytes("@0042", 2770, 1, 0)},
    {"LetterForDay", "@0042\nx\n3\n0\n", StateFileBytes("@0042", 0, 0, 0)},
    {"DigitsThenLetters", "@0042\n12abc\n3\n0\n", StateFileBytes("@0042", 12, 0, 0)},
    {"OptionTwo", "@0042\n5\n3\n2\n", StateFileBytes("@0042", 5, 3, 2)},
    {"NoInput", "", StateFileBytes("", 0, 0, 0)},
    {"EndInReference", "@00", StateFileBytes("@00", 0, 0, 0)},
    {"EndAfterReference", "@0042\n", StateFileBytes("@0042", 0, 0, 0)},
    {"EndRightAfterDigits", "@0042\n13", StateFileBytes("@0042", 256, 0, 0)},
    {"EndAfterLoneZero", "@0042\n5\n0", StateFileBytes("@0042", 5, 0, 0)},
    {"EndAfterSign", "@0042\n5\n-", StateFileBytes("@0042", 5, 0, 0)},
    {"EndBeforeOption", "@0042\n5\n3\n", StateFileBytes("@0042", 5, 3, 0)},
    {"OptionWithoutLineEnd", "@0042\n5\n3\n1", StateFileBytes("@0042", 5, 3, 1)},
    {"CtrlZEndsInput", "@0042\n5\x1a\n3\n1\n", StateFileBytes("@0042", 5, 0, 0)},
};

// GoogleTest finds this by argument type when it prints a parameter; without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

// ToolTest already brings in GoogleTest's base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class AnswersTest : public ToolTest, public ::testing::WithParamInterface<AnswerCase> {};

// Bad or missing answers are no failure: even with no input at all the status is 0, the dialogue
// is the same and a state of zeros is stored.
TEST_P(AnswersTest, StoresWhatWasReadAndPrintsEveryPrompt) {
  const RunResult run = Edit(GetParam().answers);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(State(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Editor, AnswersTest, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, EditorReplacesAnExistingStateFileWhole) {
  // Longer than the new record, so that old bytes left past its end would show.
  dir.Write("ZK-BBS.DAT", StateFileBytes("@0417", 10, 10, 1) + "trailing bytes");
  const RunResult run = Edit("@0042\n5\n3\n0\n");
  EXPECT_EQ(run.status, 0);
  // Spelled out byte by byte, to pin the layout without the helper: five characters, then day,
  // month and option in two bytes each, low byte first, 11 bytes in all.
  EXPECT_EQ(State(), Bytes({0x40, 0x30, 0x30, 0x34, 0x32, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00}));
}

// A sysop at the console types each answer only once its prompt shows.
TEST_F(ToolTest, EditorShowsEachPromptBeforeItWaits) {
  // The empty line in the second turn is no answer: the editor goes on reading for the day and
  // takes the 26 of the third turn, stored as 512. It prints no second prompt for that, as the
  // output must equal the dialogue of a run without empty lines.
  const RunResult run = RunProgram(kEditor, {},
                                   {.cwd = dir.dir(),
                                    .turns = {{"\nYOU MUST INCLUDE THE @ SYMBOL!\n>", "@0042\n"},
                                              {"\nEnter the new day.\n>", "\n"},
                                              {"\nEnter the new day.\n>", "26\n"},
                                              {"\nEnter the new month.\n>", "10\n"},
                                              {"\n\nYour choice <0,1>", "1\n"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_EQ(State(), StateFileBytes("@0042", 512, 10, 1));
}

// Once the answers are there, or the input has failed, the editor must finish without
// waiting for more input that will never come.
TEST_F(ToolTest, EditorDoesNotWaitForInputItDoesNotNeed) {
  // Three ways to be done early: all four answers on one line, a day that fails so that month and
  // option are not asked of the input, and a sixth character that is already the day (1, then
  // month 3 and option 1).
  for (const std::string_view answers : {"@0042 5 3 0\n"sv, "@0042\nx\n"sv, "@00421 3 1\n"sv}) {
    SCOPED_TRACE(answers);
    const RunResult run = Edit(answers, {.keepInputOpen = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kDialogue);
  }
}

// A write that stops part way is a failed write too; the old state stays as it was, and
// nothing is left beside it.
TEST_F(ToolTest, EditorReportsAStateFileWrittenOnlyInPart) {
  // Wine, not the Windows program, would get the signal of a file-size limit.
  if (UnderLauncher()) GTEST_SKIP() << "file-size limits are this system's";
  const std::string old = StateFileBytes("@0417", 26, 10, 0);
  dir.Write("ZK-BBS.DAT", old);
  // The new record has 11 bytes, so a limit of 5 cuts it off right after the reference.
  const RunResult run = Edit("@0042\n5\n3\n0\n", {.fileSizeLimit = 5});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kDialogue);
  EXPECT_TRUE(ReportsFailure(run.err, kCannotWrite, "ZK-BBS.DAT"));
  EXPECT_EQ(State(), old);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ZK-BBS.DAT"});
}

// A system may report a failed write as late as the close, so the close's result counts as well.
// There is no old state here: neither a new one nor any other file may remain.
TEST_F(ToolTest, EditorReportsAFailedClose) {
  if (UnderLauncher()) GTEST_SKIP() << "a preloaded library cannot reach a Windows program";
  const RunResult run = Edit("@0042\n5\n3\n0\n", {.env = FailingCloseOf("ZK-BBS.DAT")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(ReportsFailure(run.err, kCannotWrite, "ZK-BBS.DAT"));
  EXPECT_EQ(State(), "<missing>");
  EXPECT_TRUE(dir.Names().empty());
}

// The sysop must learn when nothing was stored; the dialogue itself stays as it is.
TEST_F(ToolTest, EditorReportsAStateFileItCannotWrite) {
  struct Case {
    const char* name;
    void (*prepare)(const Scratch&);
  };
  // Opening /dev/full succeeds and each write to it fails for want of space; the other cases can
  // fail before a byte is written.
  const Case cases[] = {
      {"full disk", [](const Scratch& d) { d.Link("ZK-BBS.DAT", "/dev/full"); }},
      {"directory in its place", [](const Scratch& d) { d.MakeDir("ZK-BBS.DAT"); }},
      {"read-only file",
       [](const Scratch& d) {
         d.Write("ZK-BBS.DAT", StateFileBytes("@0417", 26, 10, 0));
         // A rename asks for rights to the directory, not to the file it replaces, so the file's
         // own mode has to be respected separately.
         d.MakeReadOnly("ZK-BBS.DAT");
         d.HandToUnprivilegedUser();
       }},
      {"read-only directory",
       [](const Scratch& d) {
         d.HandToUnprivilegedUser();
         // Mode 0555 still lets the user enter the directory, which the run needs as its current
         // one, but not create a file in it.
         chmod(d.dir().c_str(), 0555);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory of its own for each case, so that no obstacle or mode carries over to the next.
    const Scratch fresh;
    c.prepare(fresh);
    // Taken after the set-up, so the comparison at the end also covers the case that starts with
    // no state file: there must still be none.
    const std::optional<std::string> before = fresh.Read("ZK-BBS.DAT");
    // Root is not held back by permission bits, so as root the read-only cases could succeed.
    const RunResult run = RunProgram(
        kEditor, {}, {.cwd = fresh.dir(), .input = "@0042\n5\n3\n0\n", .unprivileged = true});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kDialogue);
    EXPECT_TRUE(ReportsFailure(run.err, kCannotWrite, "ZK-BBS.DAT"));
    EXPECT_EQ(fresh.Read("ZK-BBS.DAT"), before);
  }
}

}  // namespace
