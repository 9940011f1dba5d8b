// QUOTE.ANS drawn as a caller's DOS screen draws it, by ansilove in the font of the board's
// code page: a library made in code page 866 or 852 gives bulletins whose frame is drawn in
// those fonts just as in code page 437's, with the quote's own letters inside it.

#include <string>
#include <vector>

#include "tests/support/Generator.h"

namespace {

// The bulletin with every character but the frame's double lines made a blank; its colours
// and line ends stay.
std::string FrameOnly(const std::string& ans) {
  const std::string frame = "\xB9\xBA\xBB\xBC\xC8\xC9\xCC\xCD";
  std::string out;
  for (std::size_t k = 0; k < ans.size(); ++k) {
    const char c = ans[k];
    if (c == '\x1b') {  // an escape sequence, to its final byte
      const std::size_t end = ans.find_first_of("ABCDEFGHJKSTfmsu", k);
      out += ans.substr(k, end + 1 - k);
      k = end;
    } else if (c == '\r' || c == '\n' || c == ' ' || frame.find(c) != std::string::npos) {
      out += c;
    } else {
      out += ' ';
    }
  }
  return out;
}

// A PNG's width and height, from its header.
std::pair<unsigned, unsigned> SizeOf(const std::string& png) {
  const auto at = [&](std::size_t k) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[k]));
  };
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  return {at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19),
          at(20) << 24 | at(21) << 16 | at(22) << 8 | at(23)};
}

class RenderingTest : public GeneratorTest {
 protected:
  void SetUp() override {
    ansilove_ = FindOnPath("ansilove");
    if (ansilove_.empty()) GTEST_SKIP() << "ansilove is not installed";
  }

  // The picture of `ans` in `font`, as PNG bytes.
  std::string Draw(const std::string& ans, const std::string& font) {
    data.Write("screen.ans", ans);
    const RunResult run = RunHostProgram(
        {ansilove_, "-q", "-f", font, "-o", data.Path("screen.png"), data.Path("screen.ans")});
    EXPECT_EQ(run.status, 0) << run.err;
    return data.Read("screen.png").value_or("");
  }

  std::string ansilove_;
};

TEST_F(RenderingTest, TheFrameIsDrawnAlikeInTheFontsOfOtherCodePages) {
  struct Case {
    const char* page;
    const char* font;
    std::string quote;  // UTF-8
  };
  const Case cases[] = {
      {"866", "cp866",
       "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89"
       "\xD1\x91 \xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 \xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE"
       "\xD0\xBA.\n\t-- \xD0\x9F\xD0\xB0\xD0\xBD\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC"
       "\xD0\xBC\xD0\xB0\n"},
      {"852", "cp852",
       "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 "
       "ja\xC5\xBA\xC5\x84.\n\t-- Pangram\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    data.Write("quote.txt", c.quote);
    const RunResult made = RunProgram(
        ZKBBS_MAKELST_EXE,
        {"--codepage", c.page, data.Path("quote.txt"), "-o", data.Path("ZK-QUOTE.LST")}, {});
    ASSERT_EQ(made.status, 0) << made.err;
    data.Remove("ZK-BBS.DAT");
    ASSERT_EQ(Generate("03-05").status, 0);
    const std::string ans = Ans();
    const std::string picture = Draw(ans, c.font);
    // 80 columns of 8 pixels; 7 lines of 16: an empty one, the top border, the quote's two
    // lines with an empty line above and below, and the bottom border.
    EXPECT_EQ(SizeOf(picture), std::make_pair(640u, 112u));
    EXPECT_NE(picture, Draw(ans, "80x25"));  // the letters are this code page's
    EXPECT_EQ(Draw(FrameOnly(ans), c.font), Draw(FrameOnly(ans), "80x25"));
  }
}

}  // namespace
