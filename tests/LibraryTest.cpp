#include <cstdint>
#include <fstream>

#include "tests/support/Generator.h"

namespace {

// Every case wants quote 0042: the state says @0041, last changed on 4 March.
class LibraryTest : public GeneratorTest {
 protected:
  void GenerateFrom(std::string_view library) {
    WriteLibrary(library);
    WriteState(StateFileBytes("@0041", 4, 3, 0));
    const RunResult run = Generate("03-05");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.err, "");
  }

  void ExpectQuote(const std::vector<std::string>& lines, const char* stored) {
    EXPECT_EQ(Txt(), TxtBulletin(lines));
    EXPECT_EQ(Ans(), AnsBulletin(lines));
    EXPECT_EQ(State(), StateFileBytes(stored, 5, 3, 0));
  }
};

struct LookupCase {
  const char* name;
  std::string library;
  std::vector<std::string> shown;
  const char* stored;
};

const std::string kOne = "@0001\nquote one\n~\n";
const std::string k74(74, 'x');

const LookupCase kLookupCases[] = {
    {"plain", kOne + "@0042\nForty-two\n~\n", {"Forty-two"}, "@0042"},
    {"hash header with comment", kOne + "#0042 the answer\nA\n~\n", {"A"}, "@0042"},
    {"letter header", kOne + "X0042\nA\n~\n", {"A"}, "@0042"},
    {"blank before the at sign", kOne + " @0042\nA\n~\n", {"quote one"}, "@0001"},
    {"a line of another quote matches",
     "@0001\n 0042 years on\nthe sage\n~\n@0042\nA\n~\n",
     {"the sage"},
     "@0042"},
    {"tilde line ends the quote", kOne + "@0042\nA\n~B\nC\n~\n", {"A"}, "@0042"},
    {"empty line in a quote", kOne + "@0042\nA\n\nB\n~\n", {"A", "", "B"}, "@0042"},
    {"header then terminator", kOne + "@0042\n~\n", {}, "@0042"},
    {"80-byte line",
     kOne + "@0042\n" + std::string(74, 'a') + "bbbbbb\n~\n",
     {std::string(74, 'a'), "bbbbbb"},
     "@0042"},
    {"74-byte line", kOne + "@0042\n" + k74 + "\n~\n", {k74, ""}, "@0042"},
    {"long header",
     kOne + "@0042 " + std::string(68, '-') + "tail\nBody\n~\n",
     {"tail", "Body"},
     "@0042"},
    {"quote after Ctrl-Z", kOne + "\x1a@0042\nA\n~\n", {"quote one"}, "@0001"},
    {"Ctrl-Z inside a quote",
     kOne + "@0042\nA\nB\x1a"
            "C\n~\n",
     {"A", "B"},
     "@0042"},
    {"last line without LF", kOne + "@0042\nA\nB", {"A", "B"}, "@0042"},
    {"no terminator at all", kOne + "@0042\nA\n", {"A"}, "@0042"},
    {"first of two with one number",
     kOne + "@0042\nfirst\n~\n@0042\nsecond\n~\n",
     {"first"},
     "@0042"},
    {"NUL ends the shown text",
     kOne + "@0042\n" + std::string("A\0B", 3) + "\n~\n",
     {"A"},
     "@0042"},
    {"lone CR vanishes", kOne + "@0042\nA\rB\n~\n", {"AB"}, "@0042"},
    {"TAB, ESC and high bytes pass",
     kOne + "@0042\n\tt\n\x1b[31mred\n\x82\xfe\n~\n",
     {"\tt", "\x1b[31mred", "\x82\xfe"},
     "@0042"},
    {"numbers 0001 to 0041 only", kOne + "@0041\nA\n~\n", {"quote one"}, "@0001"},
    {"no quote 0001 either", "@0005\nA\n~\n", {}, "@0001"},
    {"empty library", "", {}, "@0001"},
    {"Ctrl-Z first", "\x1a" + kOne, {}, "@0001"},
    {"matching tilde line is an empty quote", kOne + "~0042\n~\n@0042\nA\n~\n", {"A"}, "@0042"},
    {"matching tilde line alone keeps the number", kOne + "~0042\nA\n~\n", {}, "@0042"},
    {"lines 66 to 68 bytes",
     kOne + "@0042\n" + std::string(66, 'a') + "\n" + std::string(67, 'b') + "\n" +
         std::string(68, 'c') + "\n~\n",
     {std::string(66, 'a'), std::string(67, 'b'), std::string(68, 'c')},
     "@0042"},
};

TEST_F(LibraryTest, LookupTable) {
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(c.name);
    GenerateFrom(c.library);
    ExpectQuote(c.shown, c.stored);
  }
}

// A text dense with pairs of the number's first digits, up to the 16th window of 64 bytes the
// search has looked at, after which it goes on with its test of all four bytes: the header
// across the first bytes of that test, whether the search starts at the first quote or after it.
TEST_F(LibraryTest, AHeaderWhereTheSearchChangesItsTest) {
  std::string pairs;
  while (pairs.size() < 1000) pairs += "00 x00\n";
  for (std::size_t offset = 0; offset <= 60; ++offset) {
    SCOPED_TRACE(offset);
    GenerateFrom(kOne + pairs + std::string(offset, 'g') + "\n@0042\nA\n~\n");
    ExpectQuote({"A"}, "@0042");
  }
}

TEST_F(LibraryTest, CrLfAndLfLibrariesGiveTheSameBulletins) {
  const std::string lf = kOne + "@0042\nFirst line\n\nThird line\n~\n";
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  GenerateFrom(lf);
  ExpectQuote({"First line", "", "Third line"}, "@0042");
  GenerateFrom(crlf);
  ExpectQuote({"First line", "", "Third line"}, "@0042");
}

TEST_F(LibraryTest, AShortReferenceNeedsFiveBytesToMatch) {
  // "@003" and a zero byte: the number wanted is '0' '0' '3' NUL, which the four bytes of the
  // line "@003" and its terminator would equal if the length were not checked.
  // With CR LF line ends the reader cannot pass over the line "@003" unread.
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd.size());
    WriteState(std::string("@003\0", 5) + StateFileBytes("", 4, 3, 0).substr(5));
    WriteLibrary("@003" + lineEnd + "wrong" + lineEnd + "~" + lineEnd + kOne);
    ASSERT_EQ(Generate("03-05").status, 0);
    ExpectQuote({"quote one"}, "@0001");
  }
}

TEST_F(LibraryTest, FrameSizesOnDisk) {
  GenerateFrom(kOne + "@0042\n~\n");
  EXPECT_EQ(Txt().size(), 237u);
  EXPECT_EQ(Ans().size(), 286u);
  GenerateFrom(kOne + "@0042\n\nshort\n" + std::string(67, 'x') + "\n~\n");
  EXPECT_EQ(Txt().size(), 237u + 3 * 77);
  EXPECT_EQ(Ans().size(), 286u + 3 * 97);
  GenerateFrom(kOne + "@0042\n" + std::string(70, 'x') + "\n~\n");
  EXPECT_EQ(Txt().size(), 237u + 70 + 10);
  EXPECT_EQ(Ans().size(), 286u + 70 + 30);
}

// Written out in full once, so that the expectations above rest on the literal frames.
TEST_F(LibraryTest, OneLineBulletinsByteForByte) {
  GenerateFrom(kOne + "@0042\nHi\n~\n");
  const std::string txt =
      "\r\n\r\n"
      "    +========Zephyrkind (ZK-BBS)=====Version 2.00=====By Orvandale========+\r\n"
      "    |                                                                     |\r\n"
      "    |  Hi                                                                 |\r\n"
      "    +=====================================================================+\r\n"
      "\r\n";
  EXPECT_EQ(Txt(), txt);
  const std::string bar(69, '\xCD');
  const std::string ans =
      "\r\n\r\n    \x1b[0;1;34m\xC9\x1b[0;31;47m        Zephyrkind (ZK-BBS)"
      "     Version 2.00     By Orvandale        \x1b[1;34;40m\xBB\r\n"
      "    \xCC" +
      bar +
      "\xB9\r\n"
      "    \x1b[1;34;40m\xBA  \x1b[33mHi" +
      std::string(65, ' ') +
      "\x1b[34m\xBA\r\n"
      "    \x1b[1;34;40m\xC8" +
      bar + "\xBC\x1b[0m\x1b[255D\r\n\r\n";
  EXPECT_EQ(Ans(), ans);
}

TEST_F(LibraryTest, ALongerOldBulletinIsReplacedWhole) {
  data.Write("QUOTE.TXT", std::string(5000, 'o'));
  data.Write("QUOTE.ANS", std::string(5000, 'o'));
  GenerateFrom(kOne + "@0042\nA\n~\n");
  ExpectQuote({"A"}, "@0042");
}

TEST_F(LibraryTest, AQuoteLongerThanTheWriteBufferIsWhole) {
  std::string library = kOne + "@0042\n";
  for (int i = 0; i < 40; ++i) library += "line " + std::to_string(i) + "\n";
  GenerateFrom(library + "~\n");
  const std::string txt = Txt();
  EXPECT_EQ(txt.size(), 237u + 40 * 77);
  EXPECT_NE(txt.find("|  line 39 "), std::string::npos);
}

// A library without a single LF is still read in pieces of 74 bytes, all the way through.
// Every filler piece holds the wanted digits, though never as characters 1 to 4.
TEST_F(LibraryTest, AHundredMebibyteLibraryWithoutALineFeed) {
  const auto piece = [](std::string text) { return text + std::string(74 - text.size(), ' '); };
  const std::string filler = piece("--0042 0042");
  std::string library;
  library.reserve((100 << 20) + 3 * 74);
  while (library.size() < (100 << 20)) library += filler;
  library += piece("@0042") + piece("forty-two") + "~ and the rest";
  GenerateFrom(library);
  ExpectQuote({piece("forty-two")}, "@0042");
}

// The kernel's copy of a file costs least in whole blocks read into aligned memory: the start
// of a line that a block's end cut off, which the skip over lines carries, must not shift
// the reads after it.
TEST_F(LibraryTest, TheLibraryIsReadInWholeBlocksIntoAlignedMemory) {
  if (UnderLauncher()) GTEST_SKIP() << "the read log is a preloaded library";
  constexpr std::size_t kBlock = 256 * 1024;
  std::string library = kOne;
  for (int k = 0; library.size() < 3 * kBlock + 1000; ++k) {
    library += '@';
    library += std::to_string(1000 + k % 9000);
    library += "\r\n" + std::string(60 + k % 90, 'a') + "\r\n~\r\n";
  }
  library += "@0042\r\nForty-two\r\n~\r\n";
  WriteLibrary(library);
  WriteState(StateFileBytes("@0041", 4, 3, 0));
  const std::string log = data.dir() + "/reads.log";
  const RunResult run = RunProgram(kGenerator, {data.dir()},
                                   {.today = "03-05", .env = LoggingReadsOf("ZK-QUOTE.LST", log)});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectQuote({"Forty-two"}, "@0042");
  std::ifstream reads(log);
  std::uint64_t offset = 0;
  std::size_t size = 0;
  unsigned alignment = 0;
  int count = 0;
  while (reads >> offset >> size >> alignment) {
    ++count;
    EXPECT_EQ(offset % kBlock, 0u) << "read " << count;
    EXPECT_EQ(size, kBlock) << "read " << count;
    EXPECT_EQ(alignment, 0u) << "read " << count;
  }
  EXPECT_GE(count, 4);  // a read for each block
}

}  // namespace
