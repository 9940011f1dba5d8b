// CHECKLST's report, byte for byte, against a build of it that reads every line piece by
// piece: the scan that passes over lines a window at a time, and takes lines that only
// count or only add a finding, must change nothing of what it says, on libraries of every
// kind of line, many of them around the windows' and the blocks' ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "tests/support/Harness.h"
#include "tests/support/Random.h"

namespace {

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kPiecewise = ZKBBS_CHECKLST_PIECEWISE_EXE;

// The lines a library is made of: headers, good and gone wrong, numbers where a header's
// stand, terminators, text of every kind, long lines and lone CRs.
std::string Line(Random& random, int quotes) {
  char number[8];
  std::snprintf(number, sizeof number, "%04u",
                1 + random.Below(static_cast<std::uint32_t>(quotes)));
  switch (random.Below(30)) {
    case 0:
    case 1:
    case 2:
      return std::string("@") + number + " header";
    case 3:
      return std::string("@") + number;
    case 4:
      return "~";
    case 5:
      return std::string("~") + number;
    case 6:
      return "@abc not a header";
    case 7:
      return "@ 9 pm";
    case 8:
      return "@999";
    case 9:
      return std::string(number) + " no at sign";
    case 10:
      return std::string(" ") + number + " was a year";
    case 11:
      return "99@9 text";
    case 12:
      return "a@b text";
    case 13:
      return "x9";
    case 14:
      return std::string(random.Below(200), 'l') + (random.Below(2) == 0 ? "@0002" : "");
    case 15:
      return "lone\rCR";
    case 16:
      return "tab\there";
    case 17:
      return "caf\xC3\xA9";
    case 18:
      return "????";
    case 19:
      return "";
    // As short as a line that matches a number, or one short of it.
    case 20:
      return number;
    case 21:
      return std::string("9") + number;
    case 22:
      return std::string("@") + (number + 1);
    case 23:
      return std::string("~") + (number + 1);
    case 24:
      return "@";
    default: {
      std::string text;
      for (std::uint32_t n = random.Below(70); n > 0; --n)
        text += random.Below(6) == 0 ? ' ' : static_cast<char>('a' + random.Below(26));
      return text;
    }
  }
}

constexpr char kCtrlZ = '\x1a';

std::string Library(std::uint64_t seed, std::size_t size) {
  Random random(seed);
  const int quotes = 1 + static_cast<int>(random.Below(40));
  const bool crLf = random.Below(3) != 0;
  std::string library;
  while (library.size() < size) {
    library += Line(random, quotes);
    library += crLf ? "\r\n" : "\n";
  }
  if (random.Below(8) == 0)
    library.insert(random.Below(static_cast<std::uint32_t>(library.size())), 1, kCtrlZ);
  return library;
}

TEST(CheckerScanTest, ReportsWhatThePieceByPieceReadingReports) {
  if (UnderLauncher()) GTEST_SKIP() << "the piece-by-piece build is this machine's own";
  Scratch dir;
  for (std::uint64_t seed = 1; seed <= 120; ++seed) {
    // Most small, some across the reader's block of 256 KiB.
    const std::size_t size = seed % 10 == 0 ? 600 * 1024 : 200 + 97 * seed;
    dir.Write("ZK-QUOTE.LST", Library(seed, size));
    const RunResult fast = RunProgram(kChecker, {dir.dir()}, {});
    const RunResult slow = RunProgram(kPiecewise, {dir.dir()}, {});
    ASSERT_EQ(fast.status, slow.status) << "seed " << seed;
    ASSERT_EQ(fast.out, slow.out) << "seed " << seed;
    ASSERT_EQ(fast.err, slow.err) << "seed " << seed;
  }
}

// Lines that look like headers at every place around the ends of the windows, where the
// scan reads the masks of the window after: a line cut off by a Ctrl-Z, with lines after it
// that the generator never reads, and a line that starts with a lone CR.
TEST(CheckerScanTest, ReportsWhatThePieceByPieceReadingReportsWhereWindowsEnd) {
  if (UnderLauncher()) GTEST_SKIP() << "the piece-by-piece build is this machine's own";
  const std::string rest = "@0002\r\ntwo\r\n~\r\n" + std::string(150, 'z') + "\r\n";
  const std::string afterCtrlZ = kCtrlZ + ("after\r\n" + rest);
  const std::pair<std::string, std::string> cases[] = {
      {"@abc", afterCtrlZ}, {"@12", afterCtrlZ},
      {"1234", afterCtrlZ}, {std::string("@").append(40, 'x'), afterCtrlZ},
      {"\r@abc\r\n", rest}, {"\r1234\r\n", rest}};
  Scratch dir;
  for (const auto& [line, after] : cases)
    for (std::size_t offset = 1; offset <= 200; ++offset) {
      std::string library = "@0001\r\none\r\n~\r\n";
      const std::size_t size = library.size() + offset;
      while (library.size() + 40 < size) library += std::string(38, 'f') + "\r\n";
      library += std::string(size - library.size(), 'g') + "\n";
      dir.Write("ZK-QUOTE.LST", library + line + after);
      const RunResult fast = RunProgram(kChecker, {dir.dir()}, {});
      const RunResult slow = RunProgram(kPiecewise, {dir.dir()}, {});
      const std::string where = testing::PrintToString(line) + " at " + std::to_string(offset);
      ASSERT_EQ(fast.status, slow.status) << where;
      ASSERT_EQ(fast.out, slow.out) << where;
      ASSERT_EQ(fast.err, slow.err) << where;
    }
}

// The scan lists the first hundred lines of each kind it finds outside the quotes and only
// counts the rest, each kind on its own: one kind at its hundredth line or past it while the
// others are not, all past it, mixed in every order, and numbers first headed or first met
// as a tilde line once they are.
TEST(CheckerScanTest, ReportsWhatThePieceByPieceReadingReportsAroundTheHundredthOfAKind) {
  if (UnderLauncher()) GTEST_SKIP() << "the piece-by-piece build is this machine's own";
  const std::string kinds[] = {"@0001 again", "@abc", "1234 x"};
  const int rows[][3] = {{99, 0, 0},     {100, 0, 0},    {101, 0, 0},     {0, 101, 3},
                         {3, 0, 101},    {0, 100, 102},  {101, 101, 101}, {150, 99, 101},
                         {99, 150, 150}, {102, 100, 99}, {200, 200, 200}};
  const std::string later = "@0077 new\r\nits text\r\n~\r\n~0078\r\n@0078\r\n~\r\n";
  Scratch dir;
  for (const auto& counts : rows) {
    std::string library = "@0001\r\none\r\n~\r\n@0002\r\ntwo\r\n~\r\n";
    int left[3] = {counts[0], counts[1], counts[2]};
    for (int line = 0; left[0] + left[1] + left[2] > 0; ++line) {
      const int kind = (line * 7 / 3) % 3;  // the kinds mixed, none in a fixed turn
      if (left[kind] == 0) continue;
      --left[kind];
      library += kinds[kind] + (line % 4 == 0 ? "\r\nplain line\r\n" : "\r\n");
    }
    library += later;
    for (const std::string& kind : kinds) library += kind + "\r\n@0077 again\r\n";
    dir.Write("ZK-QUOTE.LST", library);
    const RunResult fast = RunProgram(kChecker, {dir.dir()}, {});
    const RunResult slow = RunProgram(kPiecewise, {dir.dir()}, {});
    const std::string where = std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " " +
                              std::to_string(counts[2]);
    ASSERT_EQ(fast.status, slow.status) << where;
    ASSERT_EQ(fast.out, slow.out) << where;
    ASSERT_EQ(fast.err, slow.err) << where;
  }
}

}  // namespace
