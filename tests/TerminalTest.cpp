// The bulletins as a caller's terminal shows them: QUOTE.ANS, converted from code page 437 to
// UTF-8, goes through libvterm's unterm, and the test reads the screen it leaves, cell by
// cell, with each cell's colours.

#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Generator.h"

namespace {

struct Cell {
  char32_t c = U' ';
  bool bold = false;
  int fg = 39;  // SGR colour numbers; 39 and 49 are the terminal's defaults
  int bg = 49;
};
using Row = std::vector<Cell>;  // the columns of one screen line, 1 at index 0

std::string Cp437ToUtf8(const std::string& bytes) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP437 in iconv");
  std::string in = bytes;
  std::string out(bytes.size() * 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size();
  std::size_t room = out.size();
  const std::size_t done = iconv(convert, &from, &left, &to, &room);
  iconv_close(convert);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv failed");
  out.resize(out.size() - room);
  return out;
}

char32_t DecodeUtf8(const std::string& s, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(at);
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (++at; extra > 0; --extra, ++at) c = (c << 6) | (byte(at) & 0x3F);
  return c;
}

// unterm's "sgr" output: each screen line as text with SGR sequences where attributes change.
std::vector<Row> ParseScreen(const std::string& screen) {
  std::vector<Row> rows(1);
  Cell pen;
  for (std::size_t at = 0; at < screen.size();) {
    if (screen[at] == '\n') {
      rows.emplace_back();
      ++at;
    } else if (screen.compare(at, 2, "\x1b[") == 0) {
      at += 2;
      do {  // numbers separated by ';' up to the final 'm'; an empty one is 0
        int n = 0;
        while (at < screen.size() && screen[at] >= '0' && screen[at] <= '9')
          n = n * 10 + (screen[at++] - '0');
        if (n == 0)
          pen = Cell{};
        else if (n == 1)
          pen.bold = true;
        else if (n == 22)
          pen.bold = false;
        else if ((n >= 30 && n <= 37) || n == 39)
          pen.fg = n;
        else if ((n >= 40 && n <= 47) || n == 49)
          pen.bg = n;
      } while (at < screen.size() && screen[at++] == ';');
    } else {
      Cell cell = pen;
      cell.c = DecodeUtf8(screen, at);
      rows.back().push_back(cell);
    }
  }
  return rows;
}

std::u32string Text(const Row& row, std::size_t from, std::size_t to) {  // columns, inclusive
  std::u32string text;
  for (std::size_t col = from; col <= to && col <= row.size(); ++col) text += row[col - 1].c;
  return text;
}

// A frame line from column 5 to column 75.
std::u32string Edge(char32_t left, char32_t fill, char32_t right) {
  std::u32string edge(71, fill);
  edge.front() = left;
  edge.back() = right;
  return edge;
}

std::size_t Width(const Row& row) {  // the last column that is not blank
  std::size_t width = row.size();
  while (width > 0 && row[width - 1].c == U' ') --width;
  return width;
}

::testing::AssertionResult Coloured(const Row& row, std::size_t from, std::size_t to, bool bold,
                                    int fg, int bg) {
  for (std::size_t col = from; col <= to; ++col) {
    const Cell& cell = row.at(col - 1);
    if (cell.bold != bold || cell.fg != fg || (bg != 0 && cell.bg != bg))
      return ::testing::AssertionFailure()
             << "column " << col << ": bold " << cell.bold << ", SGR " << cell.fg << ";" << cell.bg;
  }
  return ::testing::AssertionSuccess();
}

const std::vector<std::string> kQuote = {"The first line.", "", std::string(67, 'w')};

class TerminalTest : public GeneratorTest {
 protected:
  void SetUp() override {
    unterm_ = FindOnPath("unterm");
    if (unterm_.empty()) GTEST_SKIP() << "unterm (Debian: libvterm-bin) is not installed";
    WriteLibrary("@0001\n" + kQuote[0] + "\n" + kQuote[1] + "\n" + kQuote[2] + "\n~\n");
    ASSERT_EQ(Generate("03-05").status, 0);
  }

  std::vector<Row> Show(const std::string& bulletin) {
    data.Write("screen.in", Cp437ToUtf8(bulletin));
    const RunResult run =
        RunHostProgram({unterm_, "-f", "sgr", "-c", "80", "-l", "25", data.Path("screen.in")});
    EXPECT_EQ(run.status, 0) << run.err;
    return ParseScreen(run.out);
  }

  // What CHECKLST writes for this terminal, as it is. The harness takes the CR off each CR LF
  // of a Windows program's console; a bulletin's lines all end in CR LF.
  std::vector<Row> ShowAsItIs(const std::string& utf8) {
    std::string screen;
    for (std::size_t k = 0; k < utf8.size(); ++k) {
      if (utf8[k] == '\n' && (k == 0 || utf8[k - 1] != '\r')) screen += '\r';
      screen += utf8[k];
    }
    data.Write("screen.in", screen);
    const RunResult run =
        RunHostProgram({unterm_, "-f", "sgr", "-c", "80", "-l", "25", data.Path("screen.in")});
    EXPECT_EQ(run.status, 0) << run.err;
    return ParseScreen(run.out);
  }

  std::string unterm_;
};

TEST_F(TerminalTest, AnsiBulletinOnScreen) {
  // What the BBS shows next, here an X, starts on the line after the empty one, in the
  // terminal's own colours.
  const std::vector<Row> rows = Show(Ans() + "X");
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(Width(rows[0]), 0u);
  EXPECT_EQ(Width(rows[1]), 0u);
  const Row& title = rows[2];
  const Row& separator = rows[3];
  const Row& bottom = rows[7];
  for (std::size_t r = 2; r <= 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Width(rows[r]), 75u);
    EXPECT_EQ(Text(rows[r], 1, 4), U"    ");
  }

  EXPECT_EQ(Text(title, 5, 5), U"╔");
  EXPECT_TRUE(Coloured(title, 5, 5, true, 34, 49));
  EXPECT_EQ(Text(title, 6, 74),
            U"        Zephyrkind (ZK-BBS)     Version 2.00     By Orvandale        ");
  EXPECT_TRUE(Coloured(title, 6, 74, false, 31, 47));
  EXPECT_EQ(Text(title, 75, 75), U"╗");
  EXPECT_TRUE(Coloured(title, 75, 75, true, 34, 40));

  EXPECT_EQ(Text(separator, 5, 75), Edge(U'╠', U'═', U'╣'));
  EXPECT_TRUE(Coloured(separator, 5, 75, true, 34, 40));

  for (std::size_t line = 0; line < kQuote.size(); ++line) {
    SCOPED_TRACE(line);
    const Row& row = rows[4 + line];
    EXPECT_EQ(Text(row, 5, 7), U"║  ");
    EXPECT_TRUE(Coloured(row, 5, 7, true, 34, 40));
    const std::u32string text(kQuote[line].begin(), kQuote[line].end());
    EXPECT_EQ(Text(row, 8, 7 + text.size()), text);
    EXPECT_TRUE(Coloured(row, 8, 74, true, 33, 40));
    EXPECT_EQ(Text(row, 75, 75), U"║");
    EXPECT_TRUE(Coloured(row, 75, 75, true, 34, 40));
  }

  EXPECT_EQ(Text(bottom, 5, 75), Edge(U'╚', U'═', U'╝'));
  EXPECT_TRUE(Coloured(bottom, 5, 75, true, 34, 40));
  EXPECT_EQ(Width(rows[8]), 0u);
  EXPECT_EQ(Text(rows[9], 1, 2), U"X");
  EXPECT_TRUE(Coloured(rows[9], 1, 1, false, 39, 49));
}

// CHECKLST's previews show on this terminal what a caller's code page 437 terminal shows of
// each bulletin, accented letters and box characters included.
TEST_F(TerminalTest, PreviewsShowWhatCallersSee) {
  if (UnderLauncher()) GTEST_SKIP() << "through a pipe a Windows preview is the code page's bytes";
  WriteLibrary("@0001\nCaf\x82 cr\x8ame \xb0\xb1\xb2\n~\n");
  WriteState(StateFileBytes("@0000", 1, 1, 0));
  ASSERT_EQ(Generate("03-05").status, 0);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"0001"}, Ans()},
      {{"0001", "--txt"}, Txt()},
  };
  for (const auto& [args, bulletin] : cases) {
    SCOPED_TRACE(args.back());
    std::vector<std::string> all = {data.dir()};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult preview = RunProgram(ZKBBS_CHECKLST_EXE, all, {});
    ASSERT_EQ(preview.status, 0) << preview.err;
    const std::vector<Row> shown = ShowAsItIs(preview.out);
    const std::vector<Row> expected = Show(bulletin);
    ASSERT_GE(shown.size(), 8u);
    for (std::size_t r = 0; r < 8; ++r) EXPECT_EQ(Text(shown[r], 1, 80), Text(expected[r], 1, 80));
    EXPECT_EQ(Text(shown[4], 8, 20), U"Café crème ░▒");
  }
}

TEST_F(TerminalTest, TextBulletinOnScreen) {
  const std::vector<Row> rows = Show(Txt());
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(Text(rows[2], 1, 75),
            U"    +========Zephyrkind (ZK-BBS)=====Version 2.00=====By Orvandale========+");
  EXPECT_EQ(Text(rows[3], 5, 75), Edge(U'|', U' ', U'|'));
  for (std::size_t line = 0; line < kQuote.size(); ++line) {
    SCOPED_TRACE(line);
    const Row& row = rows[4 + line];
    const std::u32string text(kQuote[line].begin(), kQuote[line].end());
    std::u32string boxed = Edge(U'|', U' ', U'|');
    boxed.replace(3, text.size(), text);
    EXPECT_EQ(Text(row, 5, 75), boxed);
  }
  EXPECT_EQ(Text(rows[7], 5, 75), Edge(U'+', U'=', U'+'));
  for (std::size_t r = 2; r <= 7; ++r) {
    EXPECT_EQ(Width(rows[r]), 75u);
    EXPECT_EQ(Text(rows[r], 1, 4), U"    ");
  }
  for (const Row& row : rows) EXPECT_TRUE(Coloured(row, 1, Width(row), false, 39, 49));
}

}  // namespace
