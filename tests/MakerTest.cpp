// MAKELST: the library it makes from fortune files, plain lists and old libraries, byte for
// byte; that the checker finds nothing in it and the generator shows it; and that a failed
// run leaves the old library as it was.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Bulletins.h"
#include "tests/support/Generator.h"
#include "tests/support/Random.h"

namespace {

using namespace std::string_literals;

const std::string kMaker = ZKBBS_MAKELST_EXE;
const std::string kChecker = ZKBBS_CHECKLST_EXE;

// A library's lines with their CR LF line ends.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// One quote as MAKELST writes it.
std::string Quote(int number, const std::vector<std::string>& text, const std::string& comment = "",
                  const std::string& terminator = "") {
  char header[6];
  std::snprintf(header, sizeof header, "@%04d", number);
  std::vector<std::string> lines{header + comment};
  lines.insert(lines.end(), text.begin(), text.end());
  lines.push_back("~" + terminator);
  return Lines(lines);
}

std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

// An attribution as it ends a column short of the box, one blank before the border.
std::string FlushRight(const std::string& text) {
  return Blanks(66 - text.size()) + text;
}

// A run of MAKELST in `dir` whose `out` is the library it wrote to out.lst, byte for byte:
// standard output is a console stream, whose line ends Windows translates.
RunResult MakeLibrary(const std::string& dir, std::vector<std::string> args,
                      const RunOptions& options = {}) {
  std::filesystem::remove(dir + "/out.lst");
  args.insert(args.end(), {"-o", dir + "/out.lst"});
  RunResult run = RunProgram(kMaker, args, options);
  std::ifstream in(dir + "/out.lst", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  run.out = bytes.str();
  return run;
}

class MakerTest : public ::testing::Test {
 protected:
  RunResult Make(const std::vector<std::string>& args, const std::string& input) {
    data.Write("in.txt", input);
    std::vector<std::string> all = args;
    all.push_back("in.txt");
    return MakeLibrary(data.dir(), all, {.cwd = data.dir()});
  }
  // The library made from `input`, on standard output.
  std::string Made(const std::vector<std::string>& args, const std::string& input) {
    const RunResult run = Make(args, input);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  // What CHECKLST says of a library; its exit status is 0 only for no finding.
  RunResult Check(const std::string& library) {
    check.Write("ZK-QUOTE.LST", library);
    return RunProgram(kChecker, {check.dir()}, {});
  }

  Scratch data;
  Scratch check;
};

struct LayoutCase {
  const char* name;
  std::string input;
  std::string library;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kSeventy =
    "The quick brown fox jumps over the lazy dog and runs far away to hide";
const std::string kEighty =
    "The quick brown fox jumps over the lazy dog and runs far away to hide in the woods";

// Quotes of one line each, from `shortest` characters to `longest`, and the library made of
// them.
std::pair<std::string, std::string> LinesOfEveryLength(std::size_t shortest, std::size_t longest) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string input, library;
  for (std::size_t length = shortest; length <= longest; ++length) {
    std::string line;
    for (std::size_t k = 0; k < length; ++k) line += letters[(k * 7 + length) % letters.size()];
    input += (input.empty() ? "" : "%\n") + line + "\n";
    library += Quote(static_cast<int>(length - shortest + 1), {line});
  }
  return {input, library};
}

const LayoutCase kLayoutCases[] = {
    {"NumberedInOrder", "one\n%\ntwo\n%\nthree\n",
     Quote(1, {"one"}) + Quote(2, {"two"}) + Quote(3, {"three"})},
    {"CrLfInput", "one\r\n%\r\ntwo\r\n", Quote(1, {"one"}) + Quote(2, {"two"})},
    // Question marks of the text's own are text: among letters, or one word of them.
    {"QuestionMarksOfTheText", "What??? Really???\n- ???\n<nick> ???????\n???\n",
     Quote(1, {"What??? Really???", "- ???", "<nick> ???????", "???"})},
    {"LastSeparatorWithoutLineFeed", "one\n%", Quote(1, {"one"})},
    {"EmptyEntriesAndEdgeLinesGo", "%\n\n  one  \n\ntwo\n\n\n%\n%\n",
     Quote(1, {"  one", "", "two"})},
    {"TabsToEightColumnStops", "a\tb\n\tc\nabcdefgh\tI\n",
     Quote(1, {"a       b", "        c", "abcdefgh        I"})},
    {"LongLineWrappedAtABlank", kSeventy + "\n",
     Quote(1, {"The quick brown fox jumps over the lazy dog and runs far away", "to hide"})},
    {"WordWiderThanTheBoxSplit", std::string(80, 'x') + "\n",
     Quote(1, {std::string(66, 'x'), std::string(14, 'x')})},
    {"ShorterLinesKeepTheirShape", "  verse   line  \n    indented\n",
     Quote(1, {"  verse   line", "    indented"})},
    {"AttributionFlushRight", "Be.\n\t\t-- Mark Twain\n",
     Quote(1, {"Be.", FlushRight("-- Mark Twain")})},
    {"LongAttributionWrapped", "x\n-- " + kSeventy + "\n",
     Quote(1, {"x", FlushRight("-- The quick brown fox jumps over the lazy dog and runs far away"),
               FlushRight("to hide")})},
    {"TildeShifted", "~ not the end\n", Quote(1, {" ~ not the end"})},
    {"DigitsShifted", "x1234 matches\n12345 too\n1234 does not\n",
     Quote(1, {" x1234 matches", "  12345 too", "1234 does not"})},
    {"WrappedLineShifted", std::string(62, 'a') + " b0001 c\n",
     Quote(1, {std::string(62, 'a'), " b0001 c"})},
    {"OverstrikeAndControlBytes", "_\bB\bBo\x01ld\x7f \x1b[1mbright\x1b[0m\x1a",
     Quote(1, {"Bold bright"})},
    {"EscapeSequencesRemoved", "\x1b[1;33mYellow\x1b[0m and \x1b(B plain \x1b\n",
     Quote(1, {"Yellow and  plain"})},
    {"LoneEscapeBeforeText", "\x1b\x1b[31mred\n", Quote(1, {"red"})},
    {"Utf8ControlGoes",
     "a\xC2\x85"
     "b\n",
     Quote(1, {"ab"})},
    {"EscapeSequenceWithABlankRemovedWhole", "a\x1b[2 qb\n", Quote(1, {"ab"})},
    {"Utf8Converted",
     "\xE2\x80\x9C"
     "Caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x94 na\xC3\xAFve\xE2\x80\xA6\n",
     Quote(1, {"\"Caf\x82\" - na\x8bve..."})},
    {"Utf8Transliterated",
     "\xC5\x91 \xC5\x81\xC3\xB3"
     "d\xC5\xBA \xE2\x82\xAC"
     "5 \xC2\xA9 \xE2\x80\x98x\xE2\x80\x99 "
     "\xE2\x84\xA2\xE2\x98\xBA\xE4\xB8\xAD in a line of words\n",
     Quote(1, {"o L\xa2"
               "dz EUR5 (C) 'x' (TM)?? in a line of words"})},
    {"ByteOrderMark", "\xEF\xBB\xBFone\n", Quote(1, {"one"})},
    {"ByteOrderMarkOfCodePage437Input",
     "\xEF\xBB\xBF"
     "caf\x82\n",
     Quote(1, {"caf\x82"})},
    {"NoBreakSpace",
     "a\xC2\xA0"
     "b\n",
     Quote(1, {"a\xFF"
               "b"})},
    {"GuardOfTwoBlanksWraps", "12345 " + std::string(56, 'w') + " end\n",
     Quote(1, {"  12345 " + std::string(56, 'w'), "end"})},
    {"NotUtf8IsCodePage437", "caf\x82 \xE9t\xE9 \xC3\n", Quote(1, {"caf\x82 \xE9t\xE9 \xC3"})},
    {"PairThatReadsAsUtf8SetApart", "\xE2\x94\x8C\xE2\x94\x90 box\n", Quote(1, {"\xDA \xBF box"})},
    {"PairThatReadsAsUtf8OnceADeleteGoes", "\xDA\x7F\xBF box\n", Quote(1, {"\xDA \xBF box"})},
    {"PairKeptWhereALineEndsInTheMiddleOfASequence", "\xDA\xBF box\ncaf\xC3\n",
     Quote(1, {"\xDA\xBF box", "caf\xC3"})},
    {"PairKeptWhereTheLibraryIsNoUtf8", "\xE2\x94\x8C\xE2\x94\x90 caf\xC3\xA9\n",
     Quote(1, {"\xDA\xBF caf\x82"})},
    {"ParagraphFilledAnewWithItsIndent",
     "  A paragraph whose first line fits in the box, well within it,\n"
     "  and whose second line is wider than the box, so that it is filled anew\n"
     "  with the third.\n"
     "    Indented   more,   kept.\n",
     Quote(1, {"  A paragraph whose first line fits in the box, well within it,",
               "  and whose second line is wider than the box, so that it is",
               "  filled anew with the third.", "    Indented   more,   kept."})},
    {"FirstLineIndentKept",
     "\tA first line indented by a TAB and long enough to reach the border\n"
     "of the box, and a second line that goes on from the first margin.\n",
     Quote(1, {"        A first line indented by a TAB and long enough to reach",
               "the border of the box, and a second line that goes on from the", "first margin."})},
    {"LabelsStartParagraphsAndHangTheirLines",
     "Q:\tHow many bureaucrats does it take to screw in a light bulb?\n"
     "A:\tTwo.  One to assure everyone that everything possible is being\n"
     "\tdone while the other screws the bulb into the water faucet.\n",
     Quote(1, {"Q:      How many bureaucrats does it take to screw in a", "        light bulb?",
               "A:      Two.  One to assure everyone that everything possible",
               "        is being done while the other screws the bulb into the",
               "        water faucet."})},
    {"ShortLinesEndParagraphs",
     "Roses are red,\nand violets are blue, and this line of the verse is far too wide for it,\n"
     "sugar is sweet.\nAnd so are you.\n",
     Quote(1, {"Roses are red,", "and violets are blue, and this line of the verse is far too wide",
               "for it, sugar is sweet.", "And so are you."})},
    {"FortyColumnsBeforeATooWideLineStayAlone",
     "A line of forty columns, give or take it\n"
     "and then a line that is much too wide for the box of the bulletin, to be filled anew\n",
     Quote(1, {"A line of forty columns, give or take it",
               "and then a line that is much too wide for the box of the bulletin,",
               "to be filled anew"})},
    {"DashBetweenWordsAtALineEndKeepsItsBlank",
     "The first line is long enough to fill out the box well, a b -\n"
     "then a second line that is far too wide for the box, so that both are filled anew\n",
     Quote(1, {"The first line is long enough to fill out the box well, a b - then",
               "a second line that is far too wide for the box, so that both are", "filled anew"})},
    {"LabelWithTwoBlanksHangsItsLines",
     "Q:  Why did the chicken cross the road, and why did it take so long to do it?\n",
     Quote(1, {"Q:  Why did the chicken cross the road, and why did it take so",
               "    long to do it?"})},
    {"WordBrokenAtAHyphenJoined",
     "He never claimed to be a god.  But then, he never claimed not to be a god.  Circum-\n"
     "stances being what they were, neither admission could be of any use.\n",
     Quote(1, {"He never claimed to be a god.  But then, he never claimed not to",
               "be a god.  Circum-stances being what they were, neither admission",
               "could be of any use."})},
    {"UrlKeptWhole", "Read the whole of it at https://example.org/a/rather/long/path/to/the/page\n",
     Quote(1, {"Read the whole of it", "at https://example.org/a/rather/long/path/to/the/page"})},
    {"AttributionFilledAsOne",
     "x\n\t-- Someone with a long name, in a book\n"
     "\t   whose title goes on until no line of the box can hold it all\n"
     "\t-- Someone else\n\t   (1999)\n",
     Quote(1, {"x", FlushRight("-- Someone with a long name, in a book whose title goes on until"),
               FlushRight("no line of the box can hold it all"), FlushRight("-- Someone else"),
               "           (1999)"})},
    // A greedy fill leaves "98." alone under a full line.
    {"BalancedFillLeavesNoWordAlone",
     "Ogni baco sufficientemente avanzato e' indistinguibile da Windows 98.\n"
     "\t\t-- Arthur C. Clarke rivisitato dal Zuse, 1998\n",
     Quote(1, {"Ogni baco sufficientemente avanzato e' indistinguibile da", "Windows 98.",
               FlushRight("-- Arthur C. Clarke rivisitato dal Zuse, 1998")})},
    // Twelve words and thirteen leave as many columns empty as thirteen and twelve: of breaks
    // that cost the same, the one found first stays, and the first line is the shorter.
    {"BreaksOfEqualCostTakeTheShorterFirstLine",
     "Nine bold cats walk down this long road when rain hits many tall gray oaks near some deep "
     "cold lake that fish ever left from very well\n",
     Quote(1, {"Nine bold cats walk down this long road when rain hits many",
               "tall gray oaks near some deep cold lake that fish ever left from", "very well"})},
    // Text ends a column short of the box, one blank before the border: a line of 67 is
    // filled anew.
    {"TextEndsAColumnShortOfTheBorder",
     "Every line of this paragraph is as wide as the box, sixty-seven at.\n"
     "And a second line to it.\n",
     Quote(1, {"Every line of this paragraph is as wide as the box, sixty-seven",
               "at. And a second line to it."})},
    // A line drawn rather than written fits in all 67 columns of the box.
    {"DrawnLineTakesTheLastColumn", "+" + std::string(65, '-') + "+\n| a table |\n",
     Quote(1, {"+" + std::string(65, '-') + "+", "| a table |"})},
    // Each line of dialogue starts a line, whichever dash it starts with.
    {"DialogueDashStartsALine",
     "He said that it was all the fault of the computer and never his own, as\n"
     "he told it at dinner:\n"
     " - Dad, the computer did it, and it did it all by itself, while I was out.\n"
     "\xE2\x80\x93 Did it now?\n"
     "\xE2\x80\x94 It did.\n",
     Quote(1, {"He said that it was all the fault of the computer and never his",
               "own, as he told it at dinner:",
               " - Dad, the computer did it, and it did it all by itself, while I", " was out.",
               "- Did it now?", "- It did."})},
    // A word too long for any line is split where the line it starts can hold no more: less the
    // blanks that keep a line of four digits from matching a number, and less a first line's
    // indent.
    {"NumberTooLongForAnyLineSplit", "Digits: " + std::string(66, '7') + "\n",
     Quote(1, {"Digits:", "  " + std::string(64, '7'), "77"})},
    {"IndentedWordTooLongForAnyLineSplit",
     "\thttps://example.org/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/end and more words\n"
     "at the margin from the second line on, as it is kept.\n",
     Quote(1, {"        https://example.org/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/",
               "end and more words at the margin from the second line on, as it", "is kept."})},
    {"WordTooLongForAnyLineAmongOthers", "See " + std::string(80, 'x') + " for more.\n",
     Quote(1, {"See", std::string(66, 'x'), std::string(14, 'x') + " for more."})},
    // A dash alone at a line's end is a word of its own, not a word broken at a hyphen.
    {"DashAloneAtALineEndStaysApart",
     "He said it all along, all through the dinner and after it, and then -\n"
     "and so he left us there.\n",
     Quote(1, {"He said it all along, all through the dinner and after it, and",
               "then - and so he left us there."})},
    // Lines that start with a tilde or four digits are moved right, and so end a column
    // sooner; an attribution's lines after its first are moved right by two blanks at least.
    {"FilledLinesMovedRightStillEndAColumnShort",
     "Read these:\n"
     "~/.bashrc is read first, then ~/.profile and ~/.login, in order of the list.\n"
     "\n"
     " Read these:\n"
     " 1999 was the year it came out, and a long time ago now that we do look at it.\n"
     "\n"
     "x\n"
     "\t-- Someone with a rather long name, in a book whose title is thus:\n"
     "\t   1999: the year it came out, and a long time ago, now that we know\n",
     Quote(1, {"Read these:", " ~/.bashrc is read first, then ~/.profile and ~/.login, in order",
               "of the list.", "",
               " Read these:", "  1999 was the year it came out, and a long time ago now that we",
               " do look at it.", "", "x",
               FlushRight("-- Someone with a rather long name, in a book whose title is"),
               FlushRight("thus: 1999: the year it came out, and a long time ago, now that"),
               FlushRight("we know")})},
    // A word joined again at a hyphen is one word: not left alone on the last line either.
    {"WordJoinedAtAHyphenNotAloneOnTheLastLine",
     "Read:\nNobody ever claimed that it was a god, and none said it was not a circum-\n"
     "stance.\n",
     Quote(1, {"Read:", "Nobody ever claimed that it was a god, and none said it was not",
               "a circum-stance."})},
    // An attribution as wide as the box would touch its border: it is filled.
    {"AttributionAsWideAsTheBoxFilled",
     "x\n-- Someone with a rather long name, in a book whose title is these:\n",
     Quote(1, {"x", FlushRight("-- Someone with a rather long name, in a book whose title"),
               FlushRight("is these:")})},
    // One set as a table, which is kept as it is, may take the box's last column as a
    // drawing does: it stands where it is.
    {"AttributionSetAsATableAsWideAsTheBox", "x\n-- by someone,\t\t\t$\t\t\t\t:xy\n",
     Quote(1, {"x", "-- by someone," + std::string(18, ' ') + "$" + std::string(31, ' ') + ":xy"})},
    // A line's indent and first word, and the columns up to the widest a line may be, each
    // side of where the layout starts to look at them one by one.
    {"FirstWordNearTheBorderKept",
     std::string(58, 'x') + " yz\n%\n" + std::string(59, 'x') + " yz\n%\n" + std::string(60, 'x') +
         " yz\n",
     Quote(1, {std::string(58, 'x') + " yz"}) + Quote(2, {std::string(59, 'x') + " yz"}) +
         Quote(3, {std::string(60, 'x') + " yz"})},
    {"IndentNearTheBorderKept",
     Blanks(58) + "ab cd\n%\n" + Blanks(59) + "ab cd\n%\n" + Blanks(60) + "ab cd\n",
     Quote(1, {Blanks(58) + "ab cd"}) + Quote(2, {Blanks(59) + "ab cd"}) +
         Quote(3, {Blanks(60) + "ab cd"})},
    {"LineAsWideAsItMayBe", kEighty.substr(0, 66) + "\n%\n" + kEighty.substr(0, 67) + "\n",
     Quote(1, {kEighty.substr(0, 66)}) +
         Quote(2, {"The quick brown fox jumps over the lazy dog and runs far away", "to hi"})},
    // Blanks at a line's end take no room: the character before them tells its width.
    {"LineAsWideAsItMayBeBeforeBlanks",
     "Today the" + kEighty.substr(3, 57) + "   \n%\nToday the" + kEighty.substr(3, 58) + "  \n",
     Quote(1, {"Today the" + kEighty.substr(3, 57)}) +
         Quote(2, {"Today the quick brown fox jumps over the lazy dog and runs", "far away"})},
    {"LineMovedRightAsWideAsItMayBe",
     "19999 " + kEighty.substr(0, 58) + "\n%\n19999 " + kEighty.substr(0, 59) + "\n",
     Quote(1, {"  19999 " + kEighty.substr(0, 58)}) +
         Quote(2, {"  19999 The quick brown fox jumps over the lazy dog and runs", "far aw"})},
    {"TildeLineAsWideAsItMayBe",
     "~" + kEighty.substr(0, 64) + "\n%\n~" + kEighty.substr(0, 63) + "hi\n",
     Quote(1, {" ~" + kEighty.substr(0, 64)}) +
         Quote(2, {" ~The quick brown fox jumps over the lazy dog and runs far", "away thi"})},
    // A line whose first word is too short to tell its width by itself: the width is that of
    // this line, not of the one before.
    {"TildeAndABlankAfterAWideLineAsWideAsItMayBe",
     "first line\n~ " + kEighty.substr(0, 63) + "\n%\nfirst line\n~ " + kEighty.substr(0, 64) +
         "\n",
     Quote(1, {"first line", " ~ " + kEighty.substr(0, 63)}) +
         Quote(2, {"first line", " ~ The quick brown fox jumps over the lazy dog and runs far",
                   "away to"})},
    // An attribution whose indent and the blanks after its first word run past the room of a
    // line, which its indent then leaves: every character stays, the blanks as they were.
    {"AttributionWithBlanksPastTheRoomOfALine",
     "x\n\t\t\t" + std::string(29, '-') + "\t\t\t\tabc def ghi jkl mno pqr\n",
     Quote(1, {"x", FlushRight(std::string(29, '-') + Blanks(27) + "abc def"),
               FlushRight("ghi jkl mno pqr")})},
    {"AttributionWithBlanksPastTheRoomAsWideAsItMayBe",
     "x\n\t\t\t" + std::string(29, '-') + Blanks(34) + "abc\n%\ny\n\t\t\t" + std::string(29, '-') +
         Blanks(35) + "abc\n",
     Quote(1, {"x", std::string(29, '-') + Blanks(34) + "abc"}) +
         Quote(2, {"y", FlushRight(std::string(29, '-')), FlushRight("abc")})},
    // TABs reach the stops of the line as it was read, before its indent went.
    {"AttributionWithTabsPastTheRoomOfALine",
     "x\n\t\t    --Anonymous\t\t\t\t\t\t\tin a book\n%\n"
     "y\n\t\t    -- A. Person,\t\t\t\t\t\tin a book\n",
     Quote(1, {"x", FlushRight("--Anonymous" + Blanks(49) + "in"), FlushRight("a book")}) +
         Quote(2, {"y", FlushRight("-- A. Person," + Blanks(47) + "in"), FlushRight("a book")})},
    {"AttributionWithBlanksPastTheRoomFilledWithTheLineAfterIt",
     "x\n\t\t\t" + std::string(29, '-') + Blanks(30) +
         "abc\n\t\t\tand a line of its own that is too wide to be kept as it is\n",
     Quote(1, {"x", FlushRight(std::string(29, '-') + Blanks(30) + "abc and"),
               FlushRight("a line of its own that is too wide to be kept as it is")})},
    // Lines of every length up to the box's, each copied whole.
    {"LinesOfEveryLength", LinesOfEveryLength(1, 66).first, LinesOfEveryLength(1, 66).second},
    {"IndentedAttributionAsWideAsTheBox",
     "x\n\t\t-- " + kEighty.substr(0, 63) + "\n%\ny\n\t\t-- " + kEighty.substr(0, 64) + "\n",
     Quote(1, {"x", "-- " + kEighty.substr(0, 63)}) +
         Quote(2, {"y", FlushRight("-- The quick brown fox jumps over the lazy dog and runs far"),
                   FlushRight("away to")})},
};

class LayoutTest : public MakerTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, WritesTheLibrary) {
  const LayoutCase& c = GetParam();
  const std::string library = Made({}, c.input);
  EXPECT_EQ(library, c.library);
  const RunResult check = Check(library);
  EXPECT_EQ(check.status, 0) << check.out;
}

INSTANTIATE_TEST_SUITE_P(Fortune, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A paragraph longer than the words or the text the fill weighs at once is balanced in parts:
// every word comes out, in order, no line reaches the border, and only the first line keeps
// the first line's indent.
TEST_F(MakerTest, AVeryLongParagraphKeepsEveryWord) {
  const struct {
    const char* name;
    int words;
    std::size_t longest;  // words are 1 to this many letters long
    std::string indent;
  } cases[] = {
      {"more words than are weighed at once", 5000, 9, ""},
      {"more text than is held at once", 800, 60, ""},
      {"a first line's indent", 5000, 9, "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string paragraph = c.indent;
    std::vector<std::string> words;
    for (int k = 0; k < c.words; ++k) {
      const std::size_t length = 1 + static_cast<std::size_t>(k) % c.longest;
      words.push_back(std::string(length, static_cast<char>('a' + k % 26)));
      paragraph += words.back() + (k % 11 == 10 ? "\n" : " ");
    }
    const std::string library = Made({"--max-lines", "999"}, paragraph + "\n");
    std::istringstream lines(library);
    std::string line;
    std::getline(lines, line);
    std::size_t next = 0;
    for (bool first = true; std::getline(lines, line) && line != "~\r"; first = false) {
      line.pop_back();  // the CR
      EXPECT_LE(line.size(), 66u) << line;
      const std::string indent = first ? c.indent : "";
      EXPECT_EQ(line.find_first_not_of(' '), indent.size()) << line;
      std::istringstream inLine(line);
      for (std::string word; inLine >> word; ++next) {
        ASSERT_LT(next, words.size());
        ASSERT_EQ(word, words[next]) << "word " << next;
      }
    }
    EXPECT_EQ(next, words.size());
  }
}

TEST_F(MakerTest, SummaryCountsWhatWasChanged) {
  const RunResult run = Make({}, kSeventy + "\n%\n\xE2\x80\x9Cx\xE2\x80\x9D ~\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "MAKELST: 2 quotes, 0001 to 0002, written to " + data.Path("out.lst") +
                         "\n"
                         "MAKELST: 1 line wrapped, 2 characters transliterated\n");
  // A box pair that would read as UTF-8 makes the input read again: counted once all the same.
  const RunResult again = Make({}, "\xE2\x94\x8C\xE2\x94\x90 wait\xE2\x80\xA6\n");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "MAKELST: 1 quote, 0001, written to " + data.Path("out.lst") +
                           "\n"
                           "MAKELST: 0 lines wrapped, 1 character transliterated, 1 character set "
                           "apart so as not to read as UTF-8\n");
}

// Characters without a form are counted apart from those transliterated, and so are the
// escape sequences removed. A quote with a line that would be mostly "?" is left out, for the
// language it was written in is lost; a name lost in a long line is not.
TEST_F(MakerTest, WhatTheCodePageLacksIsCountedAndMostlyQuestionMarksLeftOut) {
  const RunResult run =
      Make({},
           "Said \xE5\xAD\x94\xE5\xAD\x90zi \x1b[1mto \xC5\x91, and all the crowd of his "
           "listeners went home\n%\n"
           "\xD0\x9C\xD0\xB8\xD1\x80 \xD0\xB2\xD0\xB0\xD0\xBC\n%\nkept\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Quote(1, {"Said ??zi to o, and all the crowd of his listeners went home"}) +
                         Quote(2, {"kept"}));
  EXPECT_EQ(run.err,
            "MAKELST: in.txt:3: left out: mostly written as ? (characters that "
            "code page 437 lacks)\n"
            "MAKELST: 2 quotes, 0001 to 0002, written to " +
                data.Path("out.lst") +
                "\n"
                "MAKELST: left out: 1 mostly written as ? (characters that "
                "code page 437 lacks)\n"
                "MAKELST: 0 lines wrapped, 1 character transliterated, 8 characters "
                "written as ?, 1 escape sequence removed\n");
}

// The lines of a paragraph being filled anew are counted as wrapped where they are too wide
// themselves: a line as wide as the box may be is not, one a column wider is, blanks after
// it or not.
TEST_F(MakerTest, LinesOfAParagraphFilledAnewCountedWhereTooWide) {
  const std::string first =
      "Nobody ever claimed that it was a god, and none said it was not a circumstance\n";
  std::string words;
  for (int k = 0; k < 4; ++k) words += "and so on it went for a long while, ";
  const struct {
    std::size_t width;  // of the paragraph's second line, before a blank where `blank`
    bool blank;
    const char* last;  // the last line filled
    int wrapped;
  } cases[] = {{65, false, "for a long end", 1},
               {66, false, "for a long w end", 1},
               {67, false, "for a long wh end", 2},
               {67, true, "for a long wh end", 2},
               {80, false, "for a long while, and so o end", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const RunResult run =
        Make({}, first + words.substr(0, c.width) + (c.blank ? " " : "") + "\nend\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\r\n" + std::string(c.last) + "\r\n~"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("MAKELST: " + std::to_string(c.wrapped) +
                           (c.wrapped == 1 ? " line wrapped" : " lines wrapped")),
              std::string::npos)
        << run.err;
  }
}

// A line of a paragraph being filled anew, whose first word is long enough to tell its width, is
// counted where it is too wide, blanks after it or not.
TEST_F(MakerTest, ALineFilledAnewCountedWhereTooWideBeforeBlanks) {
  const std::string first =
      "Nobody ever claimed that it was a god, and none said it was not a circumstance\n";
  const std::string words =
      "whatever it was that he said, and so on it went for a long while, and so on";
  const struct {
    std::size_t width;  // of the paragraph's second line, before `blanks`
    const char* blanks;
    int wrapped;
  } cases[] = {{66, "  ", 1}, {67, "", 2}, {67, "  ", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const RunResult run = Make({}, first + words.substr(0, c.width) + c.blanks + "\nend\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("MAKELST: " + std::to_string(c.wrapped) +
                           (c.wrapped == 1 ? " line wrapped" : " lines wrapped")),
              std::string::npos)
        << run.err;
  }
}

// An attribution whose blanks run past the room of a line before its indent goes is counted as
// wrapped only where it is too wide once its indent has gone.
TEST_F(MakerTest, AttributionWithBlanksPastTheRoomCountedWhereTooWide) {
  const std::string head = "x\n\t\t\t" + std::string(29, '-');
  const struct {
    std::string rest;  // of the line, after its first word
    int wrapped;
  } cases[] = {{Blanks(34) + "abc", 0},
               {Blanks(35) + "abc", 1},
               {"\t\t\t\tabc", 0},
               {"\t\t\t\tabc def ghi jkl mno pqr", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    const RunResult run = Make({}, head + c.rest + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("MAKELST: " + std::to_string(c.wrapped) +
                           (c.wrapped == 1 ? " line wrapped" : " lines wrapped")),
              std::string::npos)
        << run.err;
  }
}

// Every character is written and counted as what it is, however often it comes and whatever
// other character came before it: a letter the code page has and one it lacks, one after the
// other, and quotation marks again and again.
TEST_F(MakerTest, EveryCharacterCountedEachTime) {
  const RunResult run =
      Make({},
           "\u00E9\u01E8\u00E9\u01E8 \u00E9 and a line of plain words that are here \u201Cx\u201D "
           "\u201Cy\u201D\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            Quote(1, {"\x82?\x82? \x82 and a line of plain words that are here \"x\" \"y\""}));
  EXPECT_EQ(run.err, "MAKELST: 1 quote, 0001, written to " + data.Path("out.lst") +
                         "\nMAKELST: 0 lines wrapped, 4 characters transliterated, 2 characters "
                         "written as ?\n");
}

// Two "?" or more are weighed against every letter of the quote, however its runs of ASCII
// fall: one for every ten letters is kept, more is left out.
TEST_F(MakerTest, QuestionMarksWeighedAgainstEveryLetter) {
  const struct {
    const char* text;  // between two characters the code page lacks
    bool kept;
  } cases[] = {
      {" abcdefghij klmnopqrst ", true},
      {" abcdefghij klmnopqrs ", false},
      {" abcdefghijklmnopqrst", true},
      {"abcdefghijklmnopqrs", false},
      {"abcdefg hijklmn opqrst", true},
      {"ab cd ef gh ij kl mn op qr s", false},
      {"ab cd ef gh ij kl mn op qr st", true},
      // Runs of ASCII across sixteen bytes, and letters that follow the end of a run.
      {"abcdefghijklmnop qrst", true},
      {"abcdefghijklmnopq rs", false},
      {"................................abcdefghijklmnopqrst", true},
      {"1234567890123456abcdefghijklmnopqrs", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const RunResult run = Make({}, "kept\n%\n\u4E2D" + std::string(c.text) + "\u4E2D\n");
    EXPECT_EQ(run.status, c.kept ? 0 : 1) << run.err;
    EXPECT_EQ(run.out.find("?" + std::string(c.text) + "?") != std::string::npos, c.kept)
        << run.out;
  }
}

// A line mostly of words of "?" leaves out a quote with a character the code page lacks,
// wherever in the line its marks stand and however long it is.
TEST_F(MakerTest, LinesOfQuestionMarksFoundAnywhereInTheLine) {
  const struct {
    const char* line;
    bool kept;
  } cases[] = {
      {"abcdefghi ?? ??", false},
      {"abcdefghij ?? ??", false},
      {"abcdefghijk ?? ??", false},
      {"abcdefghijklmnop ?? ??", false},
      {"?? ?? abcdefghijklmnopqrstuvwxyz012", false},
      {"abcdefghijklmnopqrstuvwxyz ?? ?? ??", false},
      {"abcdefghijklmnopqrstuvwxyz ?? ab cd", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const RunResult run = Make({}, "kept\n%\n\u4E2D\n" + std::string(c.line) + "\n");
    EXPECT_EQ(run.status, c.kept ? 0 : 1) << run.err;
    EXPECT_EQ(run.err.find("left out: mostly written as ?") == std::string::npos, c.kept)
        << run.err;
  }
}

// Letters that follow the end of a run of ASCII, among the bytes read with it, are counted
// once, with their own run.
TEST_F(MakerTest, LettersAfterTheEndOfARunCountedOnce) {
  const struct {
    const char* text;
    bool kept;
  } cases[] = {
      {"abcdefghi\tjklmnopqrs", false},
      {"abcdefghij\tklmnopqrst", true},
      // The final byte of an escape sequence is a letter the sequence drops, but counted.
      {"abc\x1B[1mdefghijklmnopq", false},
      {"abc\x1B[1mdefghijklmnopqrs", true},
      // Past a whole block of sixteen, the end of a run among the last bytes of the line.
      {"defghijklmnopqrsab\tc", false},
      {"defghijklmnopqrsab\tcd", true},
      // Brackets and braces are no letters, whichever block they fall in.
      {"[abcdefghijklmnopqrs]", false},
      {"{abcdefghijklmnopqrs}", false},
      {"[abcdefghijklmnopqrst]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const RunResult run = Make({}, "kept\n%\n\u4E2D" + std::string(c.text) + "\u4E2D\n");
    EXPECT_EQ(run.status, c.kept ? 0 : 1) << run.err;
    EXPECT_EQ(run.out.find("@0002") != std::string::npos, c.kept) << run.out;
  }
}

// Text above ASCII in UTF-8 makes the library that the same text in code page 437 makes, where
// it is not UTF-8 and goes on a byte at a time: in lines and paragraphs of every kind, with
// such characters at the start of a line, among ASCII runs up to and past a few hundred bytes,
// in runs of their own, and before and after TABs, escape sequences and overstrikes.
TEST_F(MakerTest, TextAboveAsciiWrittenAsItsCodePageIs) {
  struct Piece {
    const char* utf8;
    const char* page;
  };
  const Piece pieces[] = {{"\u00E9", "\x82"},
                          {"\u00F1", "\xA4"},
                          {"\u00EF", "\x8B"},
                          {"\u201C", "\""},
                          {"\u201D", "\""},
                          {"\u2019", "'"},
                          {"\u2026", "..."},
                          {"\u2014", "-"},
                          {"\u00A0", "\xFF"},
                          {"\u00C6", "\x92"},
                          {"\u00BE", "3/4"},
                          {"\u00AD", ""},
                          {" ", " "},
                          {"  ", "  "},
                          {"ab", "ab"},
                          {"word", "word"},
                          {"- ", "- "},
                          {"\t", "\t"},
                          {"\x1B[1m", "\x1B[1m"},
                          {"x\b_", "x\b_"},
                          {"\u00E9\b", "\x82\b"}};
  const std::size_t count = std::size(pieces);
  std::string utf8 = "\u00E9\n%\n";  // a lone 0x82 makes the other input no UTF-8
  std::string page = "\x82\n%\n";
  const auto add = [&](const Piece& piece) {
    utf8 += piece.utf8;
    page += piece.page;
  };
  // A character above ASCII after runs of ASCII of every length around the pieces the text
  // is handed on in, and a run of them alone as long.
  for (std::size_t length = 0; length < 300; length += length < 230 ? 23 : 1) {
    for (std::size_t k = 0; k < length; ++k) add(k % 9 == 8 ? pieces[12] : pieces[14]);
    add(pieces[length % 9]);
    add(pieces[15]);
    add({"\n%\n", "\n%\n"});
    for (std::size_t k = 0; k < length / 3; ++k) add(pieces[k % 9]);
    add({"\n%\n", "\n%\n"});
  }
  Random random(34);
  for (int quote = 0; quote < 200; ++quote) {
    for (std::uint32_t line = random.Below(6); line > 0; --line) {
      for (std::uint32_t k = random.Below(line == 1 ? 200 : 40); k > 0; --k)
        add(pieces[random.Below(2) == 0 ? 14 + random.Below(2)
                                        : random.Below(static_cast<std::uint32_t>(count))]);
      add({"\n", "\n"});
    }
    add({"%\n", "%\n"});
  }
  const RunResult fromUtf8 = Make({}, utf8);
  const RunResult fromPage = Make({}, page);
  EXPECT_NE(fromUtf8.out.find("@0250"), std::string::npos) << fromUtf8.err;  // most are kept
  EXPECT_EQ(fromUtf8.err.find("not UTF-8"), std::string::npos) << fromUtf8.err;
  EXPECT_NE(fromPage.err.find("not UTF-8"), std::string::npos) << fromPage.err;
  EXPECT_EQ(fromUtf8.out, fromPage.out);
  // A character cut by the end of a piece of a line too long to be read whole, after and before
  // text above ASCII.
  const auto inPage = [&pieces](std::string text) {
    for (const Piece& piece : {pieces[0], pieces[1], pieces[3], pieces[6]}) {
      const std::string from = piece.utf8;
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), piece.page);
    }
    return text;
  };
  for (const std::size_t before : {1, 2}) {
    for (const Piece& cut : {pieces[0], pieces[6]}) {
      SCOPED_TRACE(testing::Message() << before << " " << cut.page);
      // A line as long as a piece the input is read in, of blanks the indent drops.
      const std::string start = "\u201Cwords \u00F1 in";
      std::string text = Blanks(65535 - before - start.size()) + start;
      text += cut.utf8 + std::string(" are \u00E9 words \u2026\n");
      const std::string library = Make({}, text).out;
      EXPECT_NE(library.find(cut.page + std::string(" are \x82 words ...")), std::string::npos);
      EXPECT_EQ(library, Make({}, inPage(text)).out);
    }
  }
  // Set apart where they would read as UTF-8 with the character before them.
  EXPECT_EQ(Made({}, "\u252C\u00E9 ab \u252C\u00E9\u2026\n"),
            Quote(1, {"\xC2 \x82 ab \xC2 \x82..."}));
}

TEST_F(MakerTest, TallEntriesAreLeftOut) {
  std::string tall;
  for (int k = 1; k <= 19; ++k) tall += "line " + std::to_string(k) + "\n";
  std::string fits;
  for (int k = 1; k <= 18; ++k) fits += "line " + std::to_string(k) + "\n";
  const RunResult run = Make({}, tall + "%\n" + fits + "\n\n\n%\n" + std::string(67 * 18 + 1, 'x'));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, 7), "@0001\r\n");
  EXPECT_EQ(run.out.find("@0002"), std::string::npos);
  // Each quote left out is named at its first line, and the summary counts them.
  EXPECT_TRUE(
      run.err.starts_with("MAKELST: in.txt:1: left out: taller than 18 lines\n"
                          "MAKELST: in.txt:43: left out: taller than 18 lines\n"
                          "MAKELST: 1 quote, 0001, written to "))
      << run.err;
  EXPECT_NE(run.err.find("MAKELST: left out: 2 taller than 18 lines\n"), std::string::npos)
      << run.err;

  const RunResult more = Make({"--max-lines", "19"}, tall);
  EXPECT_EQ(more.status, 0);
  EXPECT_NE(more.out.find("line 19"), std::string::npos);

  // An old library keeps its tall quotes, but for those taller than --max-lines named.
  const RunResult lst = Make({"--from", "lst", "--max-lines", "3"},
                             Quote(1, {"a", "b", "c"}) + Quote(2, {"a", "b", "c", "d"}));
  EXPECT_EQ(lst.status, 1) << lst.err;
  EXPECT_EQ(lst.out, Quote(1, {"a", "b", "c"}));
  EXPECT_TRUE(lst.err.starts_with("MAKELST: in.txt:6: left out: taller than 3 lines\n")) << lst.err;
}

TEST_F(MakerTest, PlainLinesAreOneQuoteEach) {
  EXPECT_EQ(
      Made({"--from", "lines"}, "one\n\n   \n  two\n" + kSeventy),
      Quote(1, {"one"}) + Quote(2, {"  two"}) +
          Quote(3, {"The quick brown fox jumps over the lazy dog and runs far away", "to hide"}));
}

TEST_F(MakerTest, StartAndNoRoomBelowTenThousand) {
  EXPECT_EQ(Made({"--start", "0042"}, "a\n%\nb\n"), Quote(42, {"a"}) + Quote(43, {"b"}));
  const RunResult run = Make({"--start=9998"}, "a\n%\nb\n%\nc\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Quote(9998, {"a"}) + Quote(9999, {"b"}));
  EXPECT_NE(run.err.find("MAKELST: left out: 1 quote from in.txt:5 on, with no number left below "
                         "10000; --shuffle draws the quotes written from all of them\n"),
            std::string::npos)
      << run.err;
  // A library without 0001 shows an empty box each time the rotation comes back to it.
  EXPECT_NE(run.err.find("MAKELST: warning: the library has no quote 0001"), std::string::npos)
      << run.err;
  const RunResult one = Make({}, "a\n");
  EXPECT_EQ(one.err.find("warning"), std::string::npos) << one.err;
}

// Past the last number, the quotes left out are told on one line, from where they start, not
// one line each.
TEST_F(MakerTest, QuotesPastTheLastNumberAreToldOnce) {
  std::string input;
  for (int k = 0; k < 150; ++k) input += "quote " + std::to_string(k) + "\n%\n";
  const RunResult run = Make({"--start", "9990"}, input);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("@9999\r\nquote 9\r\n~\r\n"));
  EXPECT_EQ(run.err,
            "MAKELST: 10 quotes, 9990 to 9999, written to " + data.Path("out.lst") +
                "\n"
                "MAKELST: warning: the library has no quote 0001: the generator starts from 0001 "
                "and comes back to it after the last quote, and shows an empty box there\n"
                "MAKELST: left out: 140 quotes from in.txt:21 on, with no number left below "
                "10000; --shuffle draws the quotes written from all of them\n"
                "MAKELST: 0 lines wrapped, 0 characters transliterated\n");
}

// Debian installs the quotes that may offend in folders named off (fortunes/off, LANG/off),
// which fortune shows only when asked: MAKELST leaves them out but with --offensive, and
// says how many. Other names, and a library numbered anew, are read as ever.
TEST_F(MakerTest, FilesInOffFoldersAreLeftOutUnlessAsked) {
  data.Write("mild.txt", "mild\n");
  data.MakeDir("off");
  data.Write("off/rude.txt", "rude\n%\nruder\n%\n\n");
  data.MakeDir("es");
  data.MakeDir("es/off");
  data.Write("es/off/grosero.txt", "grosero\n");
  data.MakeDir("offbeat");
  data.Write("offbeat/odd.txt", "odd\n");
  data.MakeDir("notes");
  data.Write("notes/off", "note\n");
  data.Write("off/old.lst", "@0007\nold\n~\n");
  std::string tall = "short\n%\n";  // and a quote too tall for the box
  for (int k = 0; k < 19; ++k) tall += "x\n";
  data.Write("off/tall.txt", tall);
  const std::string offLine = "MAKELST: left out: ";
  const std::string mayOffend = " in folders named off, which may offend; --offensive takes them\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string library;
    std::string told;  // the summary's line on them
  } cases[] = {
      {"an off folder",
       {"mild.txt", "off/rude.txt"},
       Quote(1, {"mild"}),
       offLine + "2 quotes of 1 file" + mayOffend},
      {"a language's",
       {"es/off/grosero.txt", "./mild.txt", "off/rude.txt"},
       Quote(1, {"mild"}),
       offLine + "3 quotes of 2 files" + mayOffend},
      {"a quote too tall there",
       {"mild.txt", "off/tall.txt"},
       Quote(1, {"mild"}),
       offLine + "2 quotes of 1 file" + mayOffend},
      {"asked for",
       {"--offensive", "mild.txt", "off/rude.txt"},
       Quote(1, {"mild"}) + Quote(2, {"rude"}) + Quote(3, {"ruder"}),
       ""},
      {"other names", {"offbeat/odd.txt", "notes/off"}, Quote(1, {"odd"}) + Quote(2, {"note"}), ""},
      {"a library", {"--from", "lst", "off/old.lst"}, Quote(1, {"old"}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = MakeLibrary(data.dir(), c.args, {.cwd = data.dir()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.library);
    if (c.told.empty())
      EXPECT_EQ(run.err.find("folders named off"), std::string::npos) << run.err;
    else
      EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
  }
  // On Windows a folder is OFF or off alike, and a backslash separates it as a slash does.
  if (UnderLauncher()) {
    const RunResult windows =
        MakeLibrary(data.dir(), {"mild.txt", "OFF\\rude.txt"}, {.cwd = data.dir()});
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_EQ(windows.out, Quote(1, {"mild"}));
    EXPECT_NE(windows.err.find(offLine + "2 quotes of 1 file" + mayOffend), std::string::npos)
        << windows.err;
  }
  // Nothing but quotes that may offend is nothing to write.
  const RunResult none = MakeLibrary(data.dir(), {"off/rude.txt"}, {.cwd = data.dir()});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "MAKELST: no quote to write: nothing was written\n");
}

// A quote whose text, as laid out, is that of one written before is written once, and the
// summary counts the rest; text that differs in a letter or a blank is another quote. A
// library numbered anew keeps every quote, and its summary counts those with the same lines.
TEST_F(MakerTest, DuplicatesAreWrittenOnce) {
  const std::string wrapped = "The quick brown fox jumps over the lazy dog and runs far away to";
  const std::string filled = "The quick brown fox jumps over the lazy dog and runs far away";
  std::vector<std::string> longLines;  // some 6 KB of text, each line another
  std::string longText;
  for (int k = 0; k < 100; ++k) {
    longLines.push_back("line " + std::to_string(k) +
                        " of a quote that runs to many lines of text");
    longText += longLines.back() + "\n";
  }
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string library;
    std::string told;
  } cases[] = {
      {"the same text",
       {},
       "one\n%\ntwo\n%\none\n%\ntwo\n%\nthree\n",
       Quote(1, {"one"}) + Quote(2, {"two"}) + Quote(3, {"three"}),
       "MAKELST: left out: 2 duplicates, the same text as a quote written before\n"},
      {"the same once laid out",
       {},
       kSeventy + "\n%\n\n" + filled + "  \nto hide\n\n%\n" + wrapped + "\n\n%\n",
       Quote(1, {filled, "to hide"}) + Quote(2, {wrapped}),
       "MAKELST: left out: 1 duplicate, the same text as a quote written before\n"},
      {"another letter or blank",
       {},
       "one\n%\nOne\n%\n one\n%\none\n\ntwo\n%\none\ntwo\n",
       Quote(1, {"one"}) + Quote(2, {"One"}) + Quote(3, {" one"}) + Quote(4, {"one", "", "two"}) +
           Quote(5, {"one", "two"}),
       ""},
      {"lines",
       {"--from", "lines"},
       "a\nb\na\n",
       Quote(1, {"a"}) + Quote(2, {"b"}),
       "MAKELST: left out: 1 duplicate, the same text as a quote written before\n"},
      {"a library",
       {"--from", "lst"},
       "@0001 first\none\n~\n@0002\ntwo\n~\n@0003 again\none\n~ end\n@0004\none\ntwo\n~\n",
       Quote(1, {"one"}, " first") + Quote(2, {"two"}) + Quote(3, {"one"}, " again", " end") +
           Quote(4, {"one", "two"}),
       "MAKELST: 1 quote has the same text as one before; --from lst keeps every quote\n"},
      {"a library's moved lines",
       {"--from", "lst"},
       "@0001\nx0009\n~\n@0002\nx0009\n~\n@0003\n x0009\n~\n",
       Quote(1, {" x0009"}) + Quote(2, {" x0009"}) + Quote(3, {" x0009"}),
       "MAKELST: 1 quote has the same text as one before; --from lst keeps every quote\n"},
      // Quote 0001's line is moved right, as 0002 comes after it; 0002's own is not.
      {"a library's line moved for its number alone",
       {"--from", "lst"},
       "@0001\nx0002\n~\n@0002\nx0002\n~\n",
       Quote(1, {" x0002"}) + Quote(2, {"x0002"}),
       "MAKELST: 1 quote has the same text as one before; --from lst keeps every quote\n"},
      {"from another first number",
       {"--start", "5"},
       "one\n%\ntwo\n%\none\n",
       Quote(5, {"one"}) + Quote(6, {"two"}),
       "MAKELST: left out: 1 duplicate, the same text as a quote written before\n"},
      {"a text longer than a piece read back",
       {"--max-lines", "200"},
       longText + "%\n" + longText,
       Quote(1, longLines),
       "MAKELST: left out: 1 duplicate, the same text as a quote written before\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Make(c.args, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.library);
    if (c.told.empty())
      EXPECT_EQ(run.err.find("same text"), std::string::npos) << run.err;
    else
      EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
  }
}

// With more quotes than numbers, the duplicates among them are not drawn for: every number
// is taken, by a quote of its own.
TEST_F(MakerTest, ShuffleDrawsEveryNumberPastDuplicates) {
  std::string input;
  for (int k = 0; k < 10100; ++k) {
    input += "quote " + std::to_string(k) + "\n%\n";
    if (k % 32 == 31) input += "quote " + std::to_string(k / 2) + "\n%\n";
  }
  const RunResult run = Make({"--shuffle=4"}, input);
  EXPECT_EQ(run.status, 1);
  std::set<std::string> written;
  std::size_t quotes = 0;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("quote ")) continue;
    ++quotes;
    written.insert(line);
  }
  EXPECT_EQ(quotes, 9999u);
  EXPECT_EQ(written.size(), 9999u);
  EXPECT_NE(run.err.find("MAKELST: 9999 quotes, 0001 to 9999, written to "), std::string::npos)
      << run.err;
}

// A draw reads the inputs again, but a quote left out for a fault of its own is named once.
TEST_F(MakerTest, ShuffleNamesAQuoteLeftOutOnce) {
  std::string input;
  for (int k = 0; k < 10000; ++k) input += "quote " + std::to_string(k) + "\n%\n";
  for (int k = 0; k < 19; ++k) input += "tall\n";
  const RunResult run = Make({"--shuffle=3"}, input);
  EXPECT_EQ(run.status, 1);
  const std::string named = "MAKELST: in.txt:20001: left out: taller than 18 lines\n";
  const std::size_t at = run.err.find(named);
  EXPECT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(named, at + 1), std::string::npos) << run.err;
}

// Text that is not UTF-8: in the encoding named, or UTF-16 with its byte-order mark, is
// converted as UTF-8 is; without a name it is code page 437, and the summary says how to
// name another.
TEST_F(MakerTest, InputsInOtherEncodings) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string library;
  };
  const std::string cafe = Quote(1, {"Caf\x82 cr\x8Ame"});
  const Case cases[] = {
      {"ISO-8859-1", {"--encoding", "ISO-8859-1"}, "Caf\xE9 cr\xE8me\n", cafe},
      {"Windows-1252",
       {"--encoding=CP1252"},
       "Caf\xE9 cr\xE8me \x85\n",
       Quote(1, {"Caf\x82 cr\x8Ame ..."})},
      {"ISO-8859-3", {"--encoding", "ISO-8859-3"}, "A\xF8o\n", Quote(1, {"Agho"})},
      {"UTF-16 LE",
       {},
       std::string("\xFF\xFE"
                   "C\0a\0f\0\xE9\0 \0c\0r\0\xE8\0m\0e\0\n\0",
                   24),
       Quote(1, {"Caf\x82 cr\x8Ame"})},
      {"UTF-16 BE",
       {},
       std::string("\xFE\xFF"
                   "\0C\0a\0f\0\xE9\0 \0c\0r\0\xE8\0m\0e\0\n",
                   24),
       Quote(1, {"Caf\x82 cr\x8Ame"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Make(c.args, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.library);
    EXPECT_EQ(run.err.find("not UTF-8"), std::string::npos) << run.err;
  }
  // A pipe is read from a copy, from its start: its byte-order mark tells UTF-16 too.
  const RunResult piped =
      RunProgram(kMaker, {"-o", "out.lst"}, {.cwd = data.dir(), .input = cases[3].input});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(data.Read("out.lst"), cases[3].library);
  // A surrogate without its other half is no character: it is written as ? and counted.
  std::string halves(
      "\xFF\xFE"
      "a\0\x00\xD8"
      "b\0\x00\xDC"
      "c\0",
      12);
  for (const char c : std::string(" stands where the halves were\n")) halves += {c, '\0'};
  const RunResult unpaired = Make({}, halves);
  EXPECT_EQ(unpaired.status, 0) << unpaired.err;
  EXPECT_EQ(unpaired.out, Quote(1, {"a?b?c stands where the halves were"}));
  EXPECT_NE(unpaired.err.find(", 2 characters written as ?"), std::string::npos) << unpaired.err;
  // Without a name the input is taken as the code page, its bytes kept; the note names the
  // encoding they read best in, with a word as each reads it. Windows names its own first.
  const char* const latin1 = UnderLauncher() ? "windows-1252, \"Caf\u00E9\" (--encoding CP1252)"
                                             : "ISO-8859-1, \"Caf\u00E9\" (--encoding ISO-8859-1)";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string note;
  } notes[] = {
      {"Latin-1",
       {},
       "Ok\n%\nCaf\xE9 cr\xE8me\n",
       "MAKELST: in.txt is not UTF-8 (line 3): it is taken as code page 437, which reads line 3 "
       "as \"Caf\u0398\"; it reads best as " +
           std::string(latin1) + "\n"},
      {"Windows-1252",
       {},
       "It\x92s \x93"
       "caf\xE9\x94 \x96 ok\x85\n",
       "MAKELST: in.txt is not UTF-8 (line 1): it is taken as code page 437, which reads line 1 "
       "as \"It\u00C6s\"; it reads best as windows-1252, \"It\u2019s\" (--encoding CP1252)\n"},
      {"Windows-1250",
       {"--codepage", "852"},
       "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9\n",
       "which reads line 1 as \"Za\u2510\u02C7\u2502\u0160\"; it reads best as windows-1250, "
       "\"Za\u017C\u00F3\u0142\u0107\" (--encoding CP1250)"},
      {"Windows-1251",
       {},
       "\xCF\xF0\xE8\xE2\xE5\xF2\n",
       "it reads best as windows-1251, \"\u041F\u0440\u0438\u0432\u0435\u0442\" (--encoding "
       "CP1251)"},
      {"DOS 866",
       {},
       "\x8F\xE0\xA8\xA2\xA5\xE2\n",
       "it reads best as code page 866, \"\u041F\u0440\u0438\u0432\u0435\u0442\" (--encoding "
       "CP866)"},
      {"The code page's own",
       {"--codepage", "850"},
       "Caf\x82 Stra\xE1"
       "e \x84\x94\x81\n",
       "MAKELST: in.txt is not UTF-8 (line 1): it is taken as code page 850; name another "
       "encoding with --encoding, such as --encoding ISO-8859-1\n"},
  };
  for (const auto& c : notes) {
    SCOPED_TRACE(c.name);
    const RunResult run = Make(c.args, c.input);
    EXPECT_LE(run.status, 1) << run.err;
    if (!UnderLauncher()) {
      EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
      continue;
    }
    // Windows shows the words in the console's code page: the rest of the note is the same.
    const auto high = [](char b) { return (b & 0x80) != 0; };
    const auto first = std::find_if(c.note.begin(), c.note.end(), high);
    const auto last = std::find_if(c.note.rbegin(), c.note.rend(), high).base();
    EXPECT_NE(run.err.find(std::string(c.note.begin(), first)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string(last, c.note.end())), std::string::npos) << run.err;
  }
  const RunResult plain = Make({}, "Caf\xE9\n");
  EXPECT_EQ(plain.out, Quote(1, {"Caf\xE9"}));
  const RunResult unknown = Make({"--encoding", "NO-SUCH-ENCODING"}, "Caf\xE9\n");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("MAKELST: the system knows no encoding NO-SUCH-ENCODING to read "
                             "in.txt in"),
            std::string::npos)
      << unknown.err;
  // Named for a file that needs no conversion, an unknown name fails all the same.
  const RunResult unknownForAscii = Make({"--encoding", "NO-SUCH-ENCODING"}, "Cafe\n");
  EXPECT_EQ(unknownForAscii.status, 2);
  EXPECT_EQ(unknownForAscii.out, "");
  EXPECT_NE(unknownForAscii.err.find("MAKELST: the system knows no encoding NO-SUCH-ENCODING to "
                                     "read in.txt in"),
            std::string::npos)
      << unknownForAscii.err;
}

// The note on an input that is not UTF-8 names the line of its first byte that is not, however
// far into the input it stands: past the first bytes, and past a whole block read.
TEST_F(MakerTest, TheNoteOnAnInputNotInUtf8NamesItsLine) {
  for (const int before : {0, 3, 70, 20000}) {
    SCOPED_TRACE(before);
    std::string input;
    for (int k = 0; k < before; ++k) input += k % 2 == 0 ? "a line\r\n" : "another line\n";
    input += "Caf\xE9\n%\nok\n";
    const RunResult run = Make({}, input);
    EXPECT_NE(run.err.find("MAKELST: in.txt is not UTF-8 (line " + std::to_string(before + 1) +
                           "): it is taken as code page 437"),
              std::string::npos)
        << run.err;
  }
}

// The same past runs of empty lines that fill whole blocks of the count of line feeds.
TEST_F(MakerTest, TheNoteOnAnInputNotInUtf8NamesItsLineAfterEmptyLines) {
  for (const int before : {15, 16, 17, 4080, 4096, 5000}) {
    SCOPED_TRACE(before);
    const RunResult run = Make({}, "first\n" + std::string(before, '\n') + "Caf\xE9\n");
    EXPECT_NE(run.err.find("MAKELST: in.txt is not UTF-8 (line " + std::to_string(before + 2) +
                           "): it is taken as code page 437"),
              std::string::npos)
        << run.err;
  }
}

// An old library in UTF-8 is read in blocks: a character that the code page lacks is found
// wherever it lies, its bytes split between two blocks too, after long runs of ASCII. Its
// lines end in LF alone, so that the character is where it is said to be in the blocks.
TEST_F(MakerTest, ACharacterThePageLacksFoundWhereverTheLibraryIsRead) {
  for (const std::size_t at :
       {std::size_t{20}, std::size_t{65534}, std::size_t{65535}, std::size_t{65536}}) {
    SCOPED_TRACE(at);
    // Lines before the first quote, kept as they are.
    std::string library;
    while (library.size() < at) library += std::string(59, 'x') + "\n";
    library.resize(at - 7);
    library += "\n@0001\n\u0416 w\n~\n";  // a Cyrillic letter that 437 lacks
    const RunResult run = Make({"--from", "lst"}, library);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("in.txt reads as UTF-8: its bytes are kept as they are; read so, it "
                           "has characters that code page 437 lacks"),
              std::string::npos)
        << run.err;
  }
}

// A library in each DOS code page: the letters of its language as themselves, those it lacks
// as their plain letters, the rest as "?"; CHECKLST shows the letters again, and numbering the
// library anew keeps its bytes.
TEST_F(MakerTest, LibrariesInTheCodePagesOfOtherLanguages) {
  struct Case {
    int page;
    std::string letters;  // UTF-8
    std::string bytes;    // in the code page
    std::string stroke;   // what becomes of "\u0141"
  };
  const Case cases[] = {
      {437, "Café naïve Straße",
       "Caf\x82 na\x8Bve Stra\xE1"
       "e",
       "L"},
      {737, "Καλημέρα κόσμε", "\x89\x98\xA2\x9E\xA3\xE2\xA8\x98 \xA1\xE6\xA9\xA3\x9C", "L"},
      {775, "Ąžuolas ėjo į Rygą", "\xB5\xD8uolas \xD3jo \xD4 Ryg\xD0", "\xAD"},
      {850, "Ça coûte à Øresund",
       "\x80"
       "a co\x96te \x85 \x9Dresund",
       "L"},
      {852, "Zażółć gęślą jaźń", "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4", "\x9D"},
      {855, "Ђорђе Љубиша", "\x81\xD6\xE1\x80\xA8 \x91\xE7\xA2\xB7\xF5\xA0", "L"},
      {857, "Ağaç İstanbul ılık şeker",
       "A\xA7"
       "a\x87 \x98stanbul \x8Dl\x8Dk \x9F"
       "eker",
       "L"},
      {860, "Ação São João", "A\x87\x84o S\x84o Jo\x84o", "L"},
      {861, "Þórður Ýr", "\x8D\xA2r\x8Cur \x97r", "L"},
      {862, "שלום עולם", "\x99\x8C\x85\x8D \x92\x85\x8C\x8D", "L"},
      {863, "Ça été où Élodie",
       "\x80"
       "a \x82t\x82 o\x97 \x90lodie",
       "L"},
      {865, "Blåbærsyltetøy",
       "Bl\x86"
       "b\x91rsyltet\x9By",
       "L"},
      {866, "Съешь же ещё этих булок",
       "\x91\xEA\xA5\xE8\xEC \xA6\xA5 \xA5\xE9\xF1 \xED\xE2\xA8\xE5 \xA1\xE3\xAB\xAE\xAA", "L"},
      {869, "Καλημέρα κόσμε", "\xB5\xD6\xE5\xE1\xE6\x9D\xEB\xD6 \xE4\xA2\xEC\xE6\xDE", "L"},
  };
  for (const Case& c : cases) {
    const std::string page = std::to_string(c.page);
    SCOPED_TRACE(page);
    const RunResult run = Make({"--codepage", page}, c.letters + " \u0141\u20AC\u4E2D\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string library = Quote(1, {c.bytes + " " + c.stroke + "EUR?"});
    EXPECT_EQ(run.out, library);
    check.Write("ZK-QUOTE.LST", library);
    const RunResult checked = RunProgram(kChecker, {"--codepage=" + page, check.dir()}, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
    const RunResult shown =
        RunProgram(kChecker, {"--codepage", page, check.dir(), "0001", "--txt"}, {});
    EXPECT_EQ(shown.status, 0) << shown.err;
    // Through a pipe the preview is UTF-8, or on Windows the library's own bytes.
    const std::string letters = UnderLauncher()
                                    ? c.bytes + " " + c.stroke
                                    : c.letters + " " + (c.stroke == "L" ? "L" : "\u0141");
    EXPECT_NE(shown.out.find(letters + "EUR?"), std::string::npos) << shown.out;
    EXPECT_EQ(Made({"--from", "lst", "--codepage", page}, library), library);
  }
}

// The texts of a library's quotes, each with its lines.
std::vector<std::string> QuoteTexts(const std::string& library) {
  std::vector<std::string> texts;
  std::istringstream lines(library);
  bool inQuote = false;
  for (std::string line; std::getline(lines, line);) {
    if (!inQuote && line.starts_with("@")) {
      texts.emplace_back();
      inQuote = true;
    } else if (inQuote && line.starts_with("~")) {
      inQuote = false;
    } else if (inQuote) {
      texts.back() += line + "\n";
    }
  }
  return texts;
}

// A letter the code page lacks becomes one it has that looks the same, before any "?"; and
// Esperanto's letters with a circumflex take the h of the language's own fallback.
TEST_F(MakerTest, LettersThatLookAlikeAndEsperantosFallback) {
  struct Case {
    const char* page;
    std::string letters;  // UTF-8
    std::string bytes;    // in the code page
  };
  const Case cases[] = {
      {"866", "\u0406\u0432\u0430\u043D \u0456 \u0407\u0436\u0430\u043A \u0491",
       "I\xA2\xA0\xAD i \xF4\xA6\xA0\xAA \xA3"},
      {"866", "\u0408\u0430\u0458 \u0405\u0455", "J\xA0j Ss"},
      {"852", "\u0218i \u021Bar\u0103",
       "\xB8i \xEE"
       "ar\xC7"},
      {"437", "A\u011Do \u0108u \u0109iu \u015Dan\u011Do \u0125oro \u0135a\u016Dde \u016C",
       "Agho Chu chiu shangho hhoro jhaude U"},
      {"437", "\u011Co \u0124o \u0134o \u015Co", "Gho Hho Jho Sho"},
      {"737", "5 \u00B5m \u2126", "5 \xA3m \x97"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const RunResult run = Make({"--codepage", c.page}, c.letters + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Quote(1, {c.bytes}));
    EXPECT_EQ(run.err.find("written as ?"), std::string::npos) << run.err;
  }
}

// Letters that the code page lacks and another has: one note names the other, before the
// summary or the "no quote to write" of a run without it; a name or two from another language, or a
// script that no code page here has whole, gets none.
TEST_F(MakerTest, AScriptTheCodePageLacksNamesTheCodePageThatHasIt) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // UTF-8
    std::string note;   // empty for none
  };
  const std::string russian = "\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451\n";
  const Case cases[] = {
      {"Russian",
       {},
       russian,
       "MAKELST: 10 letters that code page 437 lacks are in code page 866 (Russian, Ukrainian, "
       "Belarusian) or 855 (Serbian, Macedonian, Bulgarian); --codepage 866 writes them as they "
       "are\nMAKELST: no quote to write: nothing was written\n"},
      {"Serbian",
       {},
       "\u0402\u043E\u0440\u0452\u0435 \u0409\u0443\u0431\u0438\u0448\u0430\n",
       "are in code page 855 (Serbian, Macedonian, Bulgarian)"},
      {"Polish",
       {},
       "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144\n",
       "MAKELST: 8 letters that code page 437 lacks are in code page 852 (Central European: "
       "Polish, Czech, Slovak, Hungarian, Croatian, Romanian); --codepage 852 writes them as "
       "they are\n"},
      {"Greek",
       {},
       "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1\n",
       "are in code page 737 or 869 (Greek); --codepage 737"},
      {"Hebrew",
       {"--codepage", "866"},
       "\u05E9\u05DC\u05D5\u05DD\n",
       "that code page 866 lacks are in code page 862 (Hebrew)"},
      {"Turkish", {}, "A\u011Fa\u00E7 \u0131l\u0131k \u015Feker\n", "in code page 857 (Turkish)"},
      {"RussianIn866", {"--codepage", "866"}, russian, ""},
      {"ANameInEnglish", {}, "Said \u0141ukasz, and all the crowd went home at last\n", ""},
      {"Vietnamese", {}, "Ti\u1EBFng Vi\u1EC7t c\u00F3 d\u1EA5u\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Make(c.args, c.input);
    if (c.note.empty())
      EXPECT_EQ(run.err.find("lacks are in"), std::string::npos) << run.err;
    else
      EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
  }
}

// Debian's collections in other languages, each made into one library from its files in
// order, those of its off/ folder among them: the checker finds nothing in it, so no quote
// written is mostly "?"; no two quotes have the same text; and the library is the one made
// without the off/ files, whose quotes the summary counts.
TEST_F(MakerTest, DebianCollectionsInOtherLanguages) {
  struct Collection {
    const char* language;
    std::vector<std::string> options;
    std::string letters;    // that the library must hold, in its code page
    std::string note = "";  // that the run must say
  };
  const Collection collections[] = {
      {"es", {}, ""},
      // The README's Spanish board: n with a tilde, a, e, i, o and u with an acute.
      {"es", {"--codepage", "850"}, "\xA4\xA0\x82\xA1\xA2\xA3"},
      {"pl", {}, "", "are in code page 852"},
      // Russian without its code page: a few quotes of English and a note that names 866.
      {"ru", {}, "", "are in code page 866"},
      {"eo-iso3", {"--encoding", "ISO-8859-3"}, ""},
      // Polish in code page 852 keeps its letters: l with a stroke, a and e with an ogonek,
      // s, z, c and n with an acute, z with a dot.
      {"pl", {"--codepage", "852"}, "\x88\xA5\xA9\x98\xBE\xAB\x86\xE4"},
      {"cs", {"--codepage", "852"}, "\xD8\xE7\x9F\xFD\xA7"},  // c, s, z, r, e with a caron
      {"ru", {"--codepage", "866"}, "\xA6\xE9\xEA\xF1"},      // zhe, shcha, hard sign, yo
  };
  int tried = 0;
  for (const Collection& c : collections) {
    SCOPED_TRACE(c.language + (c.options.empty() ? "" : " " + c.options.back()));
    const std::string dir = std::string("/usr/share/games/fortunes/") + c.language;
    if (!std::filesystem::is_directory(dir)) continue;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file() && !path.ends_with(".dat") && !path.ends_with(".u8"))
        files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), files.begin(), files.end());
    std::vector<std::string> kind = c.options;  // the files of no off/ folder
    std::copy_if(files.begin(), files.end(), std::back_inserter(kind),
                 [](const std::string& path) { return path.find("/off/") == std::string::npos; });
    ++tried;
    const RunResult run = MakeLibrary(data.dir(), args);
    ASSERT_LE(run.status, 1) << run.err;
    const std::vector<std::string> texts = QuoteTexts(run.out);
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size());
    if (kind.size() < args.size()) {
      EXPECT_NE(run.err.find(" in folders named off, which may offend"), std::string::npos)
          << run.err;
      EXPECT_EQ(MakeLibrary(data.dir(), kind).out, run.out);
    }
    EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
    for (const char letter : c.letters)
      EXPECT_NE(run.out.find(letter), std::string::npos) << static_cast<int>(letter & 0xFF);
    std::vector<std::string> checkArgs{check.dir()};
    if (c.options.size() == 2 && c.options[0] == "--codepage")
      checkArgs.insert(checkArgs.begin(), c.options.begin(), c.options.end());
    check.Write("ZK-QUOTE.LST", run.out);
    const RunResult checked = RunProgram(kChecker, checkArgs, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
  }
  if (tried == 0) GTEST_SKIP() << "none of Debian's fortunes in other languages is installed";
}

std::vector<std::vector<std::string>> QuotesOf(const std::string& library);

// Debian's Chinese collections in code page 437: no quote of "?" is written, and what is
// written, if anything, the checker finds nothing in; Russian in 866 has no character written
// as "?", only the question marks of its text.
TEST_F(MakerTest, DebianCollectionsWithoutQuestionMarks) {
  const std::string fortunes = "/usr/share/games/fortunes/";
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> options;
    bool ownMarks;  // the text has question marks of its own
  } collections[] = {
      {{"chinese", "song100", "tang300", "zh_CN/debian-hints", "zh_TW/debian-hints"}, {}, false},
      {{"ru"}, {"--codepage", "866"}, true},
  };
  int tried = 0;
  for (const auto& c : collections) {
    std::vector<std::string> args = c.options;
    for (const std::string& name : c.files) {
      const std::filesystem::path path = fortunes + name;
      if (std::filesystem::is_regular_file(path)) args.push_back(path.string());
      if (!std::filesystem::is_directory(path)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        const std::string file = entry.path().string();
        if (entry.is_regular_file() && !file.ends_with(".dat") && !file.ends_with(".u8"))
          args.push_back(file);
      }
    }
    if (args.size() == c.options.size()) continue;
    SCOPED_TRACE(c.files.front());
    ++tried;
    const RunResult run = MakeLibrary(data.dir(), args);
    ASSERT_LE(run.status, 2) << run.err;
    if (c.ownMarks) {
      EXPECT_EQ(run.err.find(" written as ?"), std::string::npos) << run.err;
    } else {
      // What is written is English with at most a word or a sign of "?" in it, which callers
      // read past: one "?" alone, or no more than one for every ten letters.
      for (const auto& quote : QuotesOf(run.out)) {
        std::size_t marks = 0, letters = 0;
        for (const std::string& line : quote)
          for (const char c : line) {
            marks += c == '?';
            letters += std::isalpha(static_cast<unsigned char>(c)) != 0;
          }
        EXPECT_TRUE(marks <= 1 || marks * 10 <= letters) << quote.front();
      }
    }
    if (run.status == 2) continue;
    std::vector<std::string> checkArgs = c.options;
    checkArgs.push_back(check.dir());
    check.Write("ZK-QUOTE.LST", run.out);
    const RunResult checked = RunProgram(kChecker, checkArgs, {});
    EXPECT_EQ(checked.status, 0) << checked.out;
  }
  if (tried == 0) GTEST_SKIP() << "Debian's Chinese and Russian fortunes are not installed";
}

// Drawing and tables wider than the box would be torn apart by wrapping: such a quote is
// left out, while prose as wide is wrapped.
TEST_F(MakerTest, DrawnQuotesWiderThanTheBoxAreLeftOut) {
  std::string table;
  for (const char* row : {"Name", "Linus", "Ada"})
    table += std::string(row) + std::string(12 - std::strlen(row), ' ') +
             "| 1991        | Helsinki" + std::string(20, ' ') + "| yes      |\n";
  const std::string banner =
      "#####   #   #  ####  #####  #####  #   #  ####  #####  #####  #   #  ##\n";
  const RunResult run = Make({}, table + "%\n" + banner + "%\n" + kSeventy + "\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            Quote(1, {"The quick brown fox jumps over the lazy dog and runs far away", "to hide"}));
  EXPECT_TRUE(run.err.starts_with(
      "MAKELST: in.txt:1: left out: drawn or set as a table wider than the box\n"
      "MAKELST: in.txt:5: left out: drawn or set as a table wider than the box\n"))
      << run.err;
  EXPECT_NE(run.err.find("MAKELST: left out: 2 drawn or set as a table wider than the box\n"),
            std::string::npos)
      << run.err;
  // Two runs of three blanks are enough to make a line drawn.
  const RunResult gaps = Make(
      {}, "Name   Value   and then words enough to make the line wider than the box\n%\nkept\n");
  EXPECT_EQ(gaps.status, 1);
  EXPECT_EQ(gaps.out, Quote(1, {"kept"}));
  EXPECT_TRUE(gaps.err.starts_with(
      "MAKELST: in.txt:1: left out: drawn or set as a table wider than the box\n"))
      << gaps.err;
  // So is an attribution whose blanks run past the room of a line before its indent goes.
  const RunResult attribution =
      Make({}, "x\n\t\t\t" + std::string(29, '-') + "\t\t\t\tabc&&&&&&f&&&&& more\n%\nkept\n");
  EXPECT_EQ(attribution.status, 1);
  EXPECT_EQ(attribution.out, Quote(1, {"kept"}));
  EXPECT_TRUE(attribution.err.starts_with(
      "MAKELST: in.txt:1: left out: drawn or set as a table wider than the box\n"))
      << attribution.err;
}

// The first hundred quotes left out for a reason are named; all of them are counted.
TEST_F(MakerTest, AHundredQuotesLeftOutAreNamed) {
  std::string input = "kept\n";
  for (int k = 0; k < 150; ++k) input += "%\n" + std::string(67 * 18 + 1, 'x') + "\n";
  const RunResult run = Make({}, input);
  EXPECT_EQ(run.status, 1);
  std::size_t named = 0;
  for (std::size_t at = 0; (at = run.err.find(": left out: taller", at)) != std::string::npos; ++at)
    ++named;
  EXPECT_EQ(named, 100u);
  EXPECT_NE(run.err.find("MAKELST: left out: 150 taller than 18 lines"), std::string::npos);
}

// A library reached through a symbolic link is named as the command line gives it, never as the
// link's target.
TEST_F(MakerTest, AnOutputThroughALinkIsNamedAsGiven) {
  if (UnderLauncher()) GTEST_SKIP() << "symbolic links and a preloaded library are POSIX set-ups";
  data.Write("in.txt", "A quote.\n");
  data.MakeDir("dir");
  data.Link("to-dir.lst", "dir");
  data.Write("real.lst", "old\n");
  data.Link("link.lst", "real.lst");
  const struct {
    std::string output;
    std::vector<std::string> env;
    std::string said;
  } cases[] = {
      {"to-dir.lst", {}, "MAKELST: to-dir.lst is not an ordinary file, which -o would replace\n"},
      {"link.lst",
       {std::string("LD_PRELOAD=") + ZKBBS_FAILING_CLOSE, "ZKBBS_TEST_FAIL_FCHMOD=real.lst"},
       std::string("MAKELST: cannot write link.lst: ") + std::strerror(EPERM) + "\n"},
  };
  for (const auto& [output, env, said] : cases) {
    SCOPED_TRACE(output);
    const RunResult run =
        RunProgram(kMaker, {"in.txt", "-o", output}, {.cwd = data.dir(), .env = env});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, said);
    EXPECT_EQ(data.Read("real.lst"), "old\n");
  }
}

TEST_F(MakerTest, ShuffleWithASeedIsRepeatable) {
  std::string input;
  for (int k = 1; k <= 40; ++k) input += "quote " + std::to_string(k) + "\n%\n";
  const std::string first = Made({"--shuffle=7"}, input);
  EXPECT_EQ(Made({"--shuffle=7"}, input), first);
  EXPECT_NE(Made({"--shuffle=8"}, input), first);
  // The quotes stay in their order; their numbers are 0001 to 0040, each once, not in order.
  std::istringstream lines(first);
  std::vector<int> numbers;
  int expectedText = 1;
  for (std::string line; std::getline(lines, line);) {
    if (line[0] == '@') numbers.push_back(std::stoi(line.substr(1, 4)));
    if (line.rfind("quote ", 0) == 0) {
      EXPECT_EQ(line, "quote " + std::to_string(expectedText++) + "\r");
    }
  }
  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 40; ++k) EXPECT_EQ(sorted[static_cast<std::size_t>(k)], k + 1);
  EXPECT_NE(numbers, sorted);
  const RunResult check = Check(first);
  EXPECT_EQ(check.status, 0) << check.out;

  // The same order whether it goes to standard output or to a file.
  ASSERT_EQ(
      RunProgram(kMaker, {"--shuffle=7", "in.txt", "-o", "out.lst"}, {.cwd = data.dir()}).status,
      0);
  EXPECT_EQ(data.Read("out.lst"), first);

  // A plain --shuffle draws a seed and names it: given again, it makes the same order.
  const RunResult drawn =
      RunProgram(kMaker, {"--shuffle", "in.txt", "-o", "drawn.lst"}, {.cwd = data.dir()});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string named = " in an order shuffled with seed ";
  const std::size_t at = drawn.err.find(named);
  ASSERT_NE(at, std::string::npos) << drawn.err;
  const std::string seed =
      drawn.err.substr(at + named.size(), drawn.err.find('\n', at) - at - named.size());
  ASSERT_FALSE(seed.empty()) << drawn.err;
  EXPECT_EQ(seed.find_first_not_of("0123456789"), std::string::npos) << drawn.err;
  EXPECT_EQ(Made({"--shuffle=" + seed}, input), data.Read("drawn.lst"));
}

// With more quotes than numbers, --shuffle draws the quotes written over all the inputs, not
// only the first 9,999 of them; those left out are counted on one line, once, though text
// that would read as UTF-8 throughout has the inputs read a third time.
TEST_F(MakerTest, ShuffleDrawsFromTheWholeInput) {
  std::vector<std::string> args{"--shuffle=5"};
  for (int file = 0; file < 3; ++file) {
    std::string input;
    for (int k = 0; k < 4000; ++k)
      input +=
          "file " + std::to_string(file) + " quote \u250C\u2510 " + std::to_string(k) + "\n%\n";
    const std::string name = "in" + std::to_string(file) + ".txt";
    data.Write(name, input);
    args.push_back(name);
  }
  const RunResult run = MakeLibrary(data.dir(), args, {.cwd = data.dir()});
  EXPECT_EQ(run.status, 1);
  for (int file = 0; file < 3; ++file) {
    std::size_t count = 0;
    const std::string text = "\nfile " + std::to_string(file) + " quote \xDA \xBF ";
    for (std::size_t at = 0; (at = run.out.find(text, at)) != std::string::npos; ++at) ++count;
    EXPECT_GT(count, 3000u) << "file " << file;  // 3,333 of each, as likely as any
  }
  EXPECT_NE(run.err.find("MAKELST: 9999 quotes, 0001 to 9999, written to "), std::string::npos);
  EXPECT_NE(run.err.find("MAKELST: left out: 2001 quotes not drawn, with no number left below "
                         "10000 for them\n"),
            std::string::npos)
      << run.err;
  std::size_t told = 0;  // on that line alone
  for (std::size_t at = 0; (at = run.err.find("no number left", at)) != std::string::npos; ++at)
    ++told;
  EXPECT_EQ(told, 1u) << run.err;
  EXPECT_EQ(Check(run.out).status, 0);
  EXPECT_EQ(MakeLibrary(data.dir(), args, {.cwd = data.dir()}).out, run.out);
}

// Of 10,200 quotes, the 9,999 written are drawn alike from all of them: the last ones are
// written as often as any, and another seed leaves out other quotes.
TEST_F(MakerTest, ShuffleDrawsTheLastQuotesAtTheirFairRate) {
  std::string input;
  for (int k = 0; k < 10200; ++k) input += "quote " + std::to_string(k) + "\n%\n";
  data.Write("in.txt", input);
  std::set<std::string> leftOutBefore;
  for (const char* seed : {"--shuffle=1", "--shuffle=2", "--shuffle=3"}) {
    SCOPED_TRACE(seed);
    const RunResult run = MakeLibrary(data.dir(), {seed, "in.txt"}, {.cwd = data.dir()});
    EXPECT_EQ(run.status, 1);
    std::set<std::string> written;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("quote ")) written.insert(line.substr(6, line.size() - 7));
    EXPECT_EQ(written.size(), 9999u);
    int last = 0;  // of the last 200, 196 are written on average, 2 more or fewer as a rule
    for (int k = 10000; k < 10200; ++k) last += written.count(std::to_string(k)) > 0 ? 1 : 0;
    EXPECT_GE(last, 185);
    std::set<std::string> leftOut;
    for (int k = 0; k < 10200; ++k)
      if (written.count(std::to_string(k)) == 0) leftOut.insert(std::to_string(k));
    EXPECT_NE(leftOut, leftOutBefore);
    leftOutBefore = leftOut;
  }
}

TEST_F(MakerTest, LibraryRenumberedInPlace) {
  data.Write("ZK-QUOTE.LST",
             "; my quotes\n"
             "@0007 Twain\n"
             "Be good.\n"
             "~\n"
             "1234 outside\n"
             "\x01@ not a header\n"
             "@0007 again\n"
             "\t\t-- attribution\n"
             "~~~ end ~~~\n"
             "@12 short number\n"
             "no terminator\n"
             "@0003\n"
             "three\n"
             "~0012 end\n"
             "@0004 empty\n"
             "~\n"
             "@0005\n"
             "@00099 last\n"
             "last text\n");
  const RunResult run = RunProgram(kMaker, {"--from", "lst", "ZK-QUOTE.LST", "-o", "ZK-QUOTE.LST"},
                                   {.cwd = data.dir()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // Read as the generator reads it: a quote's text runs to the next line that starts with a
  // tilde, but a header in it ("@0003", "@00099 last") is the next quote's, with the tilde
  // line before it put in. Only the numbers change, the blanks that keep a line from being
  // found first as a later quote's header, and the tilde lines added; a quote without text
  // is kept.
  EXPECT_EQ(data.Read("ZK-QUOTE.LST"),
            Lines({"; my quotes"}) + Quote(1, {"Be good."}, " Twain") +
                Lines({"1234 outside", "\x01@ not a header"}) +
                Quote(2, {"\t\t-- attribution"}, " again", "~~ end ~~~") +
                Quote(3, {"no terminator"}, " short number") +
                Quote(4, {"three"}, "", " 0012 end") + Quote(5, {}, " empty") + Quote(6, {}) +
                Quote(7, {"last text"}, "9 last"));
  EXPECT_NE(run.err.find("1 line moved right so as not to end a quote or match a number"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("3 missing ~ lines added"), std::string::npos) << run.err;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(data.dir()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"ZK-QUOTE.LST"});
}

// Numbering a library anew keeps every byte of its text: lines that start with an at sign,
// drawn art, attributions and wrapped lines as they stand.
TEST_F(MakerTest, RenumberingKeepsTheText) {
  const std::string library =
      "@0009 Ward\r\nAs @jack said:\r\n@everyone be nice\r\n~\r\n"
      "@0002 art\r\n@@@   @@@\r\n  @@@@@@@@@\r\n~\r\n"
      "@0030\r\nA line\r\n   that was wrapped\r\n-- Someone\r\n"
      "                                 -- Someone Else\r\n~\r\n";
  const RunResult run = MakeLibrary(data.dir(), {"--from", "lst", "-"}, {.input = library});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected = library;  // the art stays quote 0002
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"@0009", "@0001"}, {"@0030", "@0003"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(run.out, expected);
}

// A line that the next number would match is moved right: outside the quotes before the
// first, or as the terminator of the quote before, which would otherwise end at it and hide
// the quote of that number.
TEST_F(MakerTest, RenumberingMovesWhatTheNextNumberWouldMatch) {
  const RunResult run =
      MakeLibrary(data.dir(), {"--from", "lst", "-"},
                  {.input = "x0001 note\n@0007\nseven\n~0002 end\n@0009\nnine\n~\n"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            Lines({" x0001 note"}) + Quote(1, {"seven"}, "", " 0002 end") + Quote(2, {"nine"}));
}

// A quote of an old library too large to keep whole, up to its terminator, is left out.
TEST_F(MakerTest, RenumberingLeavesOutAQuoteTooLargeToKeep) {
  const std::string library = "@0001\n" + std::string(1024 * 1024 - 4, 'x') + "\n~" +
                              std::string(100, 'y') + "\n@0002\ntwo\n~\n";
  const RunResult run =
      MakeLibrary(data.dir(), {"--from", "lst", "--max-lines", "999", "-"}, {.input = library});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, Quote(1, {"two"}));
  EXPECT_NE(run.err.find("MAKELST: standard input:1: left out: larger than 1 MiB\n"),
            std::string::npos)
      << run.err;
  // The same for the last quote, whose terminator is missing: it is not written cut.
  std::string unended = "@0001\ntwo\n~\n@0002\n";
  for (int k = 0; k < 600; ++k) unended += std::string(2000, 'x') + "\n";
  const RunResult last =
      MakeLibrary(data.dir(), {"--from", "lst", "--max-lines", "999", "-"}, {.input = unended});
  EXPECT_EQ(last.status, 1) << last.err;
  EXPECT_EQ(last.out, Quote(1, {"two"}));
  EXPECT_NE(last.err.find("MAKELST: standard input:4: left out: larger than 1 MiB\n"),
            std::string::npos)
      << last.err;
}

// A library that MAKELST wrote, numbered anew, comes out byte for byte the same.
TEST_F(MakerTest, RenumberingTwiceChangesNothing) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    const RunResult again = MakeLibrary(data.dir(), {"--from", "lst", "-"}, {.input = c.library});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, c.library);
  }
}

struct ConversionCase {
  const char* name;
  std::vector<std::string> args;
  std::string library;   // the old library
  std::string made;      // the library MAKELST writes of it
  std::string says;      // a part of the summary
  const char* codePage;  // that CHECKLST reads the new library in
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kLatin1Library = "@0001 Caf\xE9\r\nna\xEFve \xAB\xE9t\xE9\xBB\r\n~\r\n";
const std::string kCp437Quote = Quote(1, {"na\x8Bve \xAE\x82t\x82\xAF"}, " Caf\x82");
const std::string k1252Library = "@0001\r\n\x93\x43\x61\x66\xE9\x94 \x96 pr\xEAt\x85\r\n~\r\n";
const std::string k1252As437 = Quote(1, {"\"Caf\x82\" - pr\x88t..."});
const std::string kUtf8Library =
    "@0001 Caf\u00E9\r\n\u201CCaf\u00E9\u201D \u2013 pr\u00EAt\u2026\r\n~\r\n";

// UTF-16 with its byte-order mark, of ASCII and Latin-1 text.
std::string Utf16(const std::string& latin1, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : latin1) {
    const std::string unit = {c, '\0'};
    bytes += bigEndian ? std::string{'\0', c} : unit;
  }
  return bytes;
}

// An old library is written in the target code page where an encoding is named, or it is
// UTF-16; else its bytes stay. Where a header line stands in a quote's text, its ~ is put in.
const ConversionCase kConversionCases[] = {
    {"MissingTerminatorPutIn",
     {},
     "@0001\r\none\r\n@0002 two\r\ntwo\r\n~\r\n@0003\r\nthree\r\n",
     Quote(1, {"one"}) + Quote(2, {"two"}, " two") + Quote(3, {"three"}),
     "0 characters transliterated, 2 missing ~ lines added",
     "437"},
    // A header of a number the rotation never shows is a header all the same.
    {"MissingTerminatorBeforeZero",
     {},
     "@0001\r\none\r\n@0000\r\nzero\r\n~\r\n",
     Quote(1, {"one"}) + Quote(2, {"zero"}),
     "0 characters transliterated, 1 missing ~ line added",
     "437"},
    // Converted, a line is a header where the code page's bytes make one: here a character
    // written as nothing stands before its at sign.
    {"MissingTerminatorOnceConverted",
     {"--encoding", "UTF-8"},
     "@0001\r\none\r\n\xEF\xBB\xBF@0002\r\ntwo\r\n~\r\n",
     Quote(1, {"one"}) + Quote(2, {"two"}),
     "1 character transliterated, 1 missing ~ line added",
     "437"},
    // Every quote is kept: one taller than a screen too, unless --max-lines is named.
    {"TallQuoteKept",
     {},
     Quote(1, std::vector<std::string>(20, "line")),
     Quote(1, std::vector<std::string>(20, "line")),
     "MAKELST: 1 quote, 0001, written to ",
     nullptr},
    {"Latin1BytesKept", {}, kLatin1Library, kLatin1Library, "0 characters transliterated", nullptr},
    {"Utf8BytesKept",
     {},
     kUtf8Library,
     kUtf8Library,
     "in.txt reads as UTF-8: its bytes are kept as they are; --encoding UTF-8 writes it in code "
     "page 437",
     nullptr},
    {"Latin1", {"--encoding", "latin1"}, kLatin1Library, kCp437Quote, "0 characters", "437"},
    {"Iso88591", {"--encoding", "ISO-8859-1"}, kLatin1Library, kCp437Quote, "0 characters", "437"},
    {"Cp1252", {"--encoding", "CP1252"}, k1252Library, k1252As437, "4 characters", "437"},
    {"Windows1252", {"--encoding", "windows-1252"}, k1252Library, k1252As437, "4 char", "437"},
    {"Number1252", {"--encoding", "1252"}, k1252Library, k1252As437, "4 characters", "437"},
    {"Utf8",
     {"--encoding", "UTF-8"},
     kUtf8Library,
     Quote(1, {"\"Caf\x82\" - pr\x88t..."}, " Caf\x82"),
     "4 characters transliterated",
     "437"},
    {"Utf8To850",
     {"--encoding", "utf8", "--codepage", "850"},
     "@0001\r\n\u00C6sir \u00D8l \u20AC\r\n~\r\n",
     Quote(1, {"\x92sir \x9Dl EUR"}),
     "1 character transliterated",
     "850"},
    {"Utf16LittleEndian", {}, Utf16(kLatin1Library, false), kCp437Quote, "0 characters", "437"},
    {"Utf16BigEndian", {}, Utf16(kLatin1Library, true), kCp437Quote, "0 characters", "437"},
    // What would read as a UTF-16 byte-order mark the next time is moved right.
    {"Utf16MarkNotWrittenAgain",
     {},
     "\xFF\xFE\xA0\0\xA0\x25"s + Utf16(" note\r\n" + kLatin1Library, false).substr(2),
     " \xFF\xFE note\r\n" + kCp437Quote,
     "0 characters transliterated",
     "437"},
    {"Utf16BigEndianMarkNotWrittenAgain",
     {"--encoding", "UTF-8"},
     "\u25A0\u00A0 note\r\n@0001\r\none\r\n~\r\n",
     " \xFE\xFF note\r\n" + Quote(1, {"one"}),
     "0 characters transliterated",
     "437"},
    // Only a library's first bytes are read as a byte-order mark: later lines stay as they are.
    {"MarkAfterTheStartKept",
     {},
     Quote(1, {"one"}) + "\xFF\xFE note\r\n",
     Quote(1, {"one"}) + "\xFF\xFE note\r\n",
     "0 characters transliterated",
     nullptr},
    {"Latin9",
     {"--encoding", "latin9"},
     "@0001\r\n\xA4 5\r\n~\r\n",
     Quote(1, {"EUR 5"}),
     "1 char",
     "437"},
    {"Cp866KeepsItsSize",
     {"--encoding", "CP866", "--codepage", "866"},
     "@0001\r\n\x91\xEA\xA5\xE8\xEC \xA6\xA5\r\n~\r\n",
     "@0001\r\n\x91\xEA\xA5\xE8\xEC \xA6\xA5\r\n~\r\n",
     "0 characters transliterated",
     "866"},
    {"Utf8To866",
     {"--encoding", "UTF-8", "--codepage", "866"},
     "@0001\r\n\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u00E9\r\n~\r\n",
     "@0001\r\n\x91\xEA\xA5\xE8\xEC \xA6\xA5 e\r\n~\r\n",
     "1 character transliterated",
     "866"},
    // Box characters whose two bytes in 437 read as UTF-8 are set apart by a blank, in the
    // text and outside the quotes alike, so that the library is not taken for UTF-8.
    {"Utf8BoxPairsSetApart",
     {"--encoding", "UTF-8"},
     "\u250C\u2510 note\r\n@0001\r\n\u250C\u2510 wait\u2026\r\n~\r\n",
     "\xDA \xBF note\r\n" + Quote(1, {"\xDA \xBF wait..."}),
     "2 characters set apart so as not to read as UTF-8",
     "437"},
    // Four bytes that would read as one character are set apart before the last.
    {"Utf8FourBytesSetApart",
     {"--encoding", "UTF-8"},
     "@0001\r\n\u2261\u00C9\u00C9\u00C9\r\n~\r\n",
     Quote(1, {"\xF0\x90\x90 \x90"}),
     "1 character set apart so as not to read as UTF-8",
     "437"},
    // Bytes kept are not set apart; read as UTF-8 they hold a character that 437 lacks, so
    // the note names no conversion, as the checker does not.
    {"BoxPairBytesKept",
     {},
     "@0001\r\n\xDA\xBF wait\r\n~\r\n",
     "@0001\r\n\xDA\xBF wait\r\n~\r\n",
     "in.txt reads as UTF-8: its bytes are kept as they are; read so, it has characters that "
     "code page 437 lacks, which --encoding UTF-8 would write as ?: either its bytes are code "
     "page 437 characters that happen to read as UTF-8 together, and a blank between such "
     "characters mends it, or its text is in a script that code page 437 lacks, and --codepage "
     "names the board's own\n",
     nullptr},
    {"QuestionMarksCounted",
     {"--encoding", "UTF-8"},
     "@0001\r\n\u4E2D x\r\n~\r\n",
     Quote(1, {"? x"}),
     "0 characters transliterated, 1 character written as ?",
     "437"},
};

class MakerConversionTest : public MakerTest,
                            public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(MakerConversionTest, LibraryWrittenInItsCodePage) {
  const ConversionCase& c = GetParam();
  std::vector<std::string> args = {"--from", "lst"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = Make(args, c.library);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, c.made);
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  if (c.codePage == nullptr) return;  // bytes kept, as they were
  check.Write("ZK-QUOTE.LST", run.out);
  const RunResult checked = RunProgram(kChecker, {"--codepage", c.codePage, check.dir()}, {});
  EXPECT_EQ(checked.status, 0) << checked.out;
  // Numbered anew, it stays as it is.
  const RunResult again = Make({"--from", "lst", "--codepage", c.codePage}, run.out);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, run.out);
}

INSTANTIATE_TEST_SUITE_P(Maker, MakerConversionTest, ::testing::ValuesIn(kConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What CHECKLST names as the remedy MAKELST does: run as it says, on the library itself, it
// leaves no finding and every quote of the rotation.
TEST_F(MakerTest, TheCommandCheckerNamesMendsTheLibrary) {
  const struct {
    const char* name;
    std::string library;
    const char* codePage;
    std::string keeps = {};  // bytes the library mended holds
    bool named = true;       // whether CHECKLST names a command
  } cases[] = {
      {"MissingTerminator", "@0001\r\none\r\n@0002\r\ntwo\r\n~\r\n@0003\r\nthree\r\n~\r\n", "437"},
      {"MissingLastTerminator", "@0001\r\none\r\n~\r\n@0002\r\ntwo\r\n", "437"},
      {"Utf8", kUtf8Library + "@0002\r\nna\u00EFve\r\n~\r\n", "437"},
      {"Utf8In866", "@0001\r\n\u0421\u044A\u0435\u0448\u044C\r\n~\r\n", "866"},
      // Written in any other code page than 866, its words would be lost to "?".
      {"Utf8WordsIn866", "@0001\r\n\u0421\u044A\u0435\u0448\u044C \u0436\u0435\r\n~\r\n", "866"},
      // In 437 the box characters' bytes read as UTF-8 themselves: converted, they stay.
      {"Utf8BoxCharacters", "@0001\r\n\u250C\u2510 wait\u2026\r\n~\r\n", "437",
       "\xDA \xBF wait..."},
      // Box characters of 437 that read as UTF-8: converting them from UTF-8 would lose them.
      {"CodePage437BoxCharacters", "@0001\r\n\xDA\xBF wait\r\n~\r\n", "437", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check.Write("ZK-QUOTE.LST", c.library);
    const std::vector<std::string> checking = {"--codepage", c.codePage, check.dir()};
    const RunResult found = RunProgram(kChecker, checking, {});
    EXPECT_EQ(found.status, 1);
    if (!c.named) {
      EXPECT_EQ(found.out.find("MAKELST --from lst --encoding"), std::string::npos) << found.out;
      continue;
    }
    const std::size_t at = found.out.find("MAKELST ");
    ASSERT_NE(at, std::string::npos) << found.out;
    const std::size_t end = found.out.find(" converts it", at);
    std::istringstream words(
        found.out.substr(at, std::min(end, found.out.find(" add it", at)) - at));
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    args.erase(args.begin());  // MAKELST
    if (end == std::string::npos) args.insert(args.end(), {"ZK-QUOTE.LST", "-o", "ZK-QUOTE.LST"});
    const RunResult mended = RunProgram(kMaker, args, {.cwd = check.dir()});
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(mended.err.find("written as ?"), std::string::npos) << mended.err;
    const RunResult again = RunProgram(kChecker, checking, {});
    EXPECT_EQ(again.status, 0) << again.out;
    const auto rotation = [](const std::string& out) {
      const std::size_t from = out.find("Rotation: ");
      return from == std::string::npos ? out : out.substr(from, out.find(';', from) - from);
    };
    EXPECT_EQ(rotation(again.out), rotation(found.out));
    EXPECT_NE(check.Read("ZK-QUOTE.LST").value_or("").find(c.keeps), std::string::npos);
  }
}

// Converting the library in place: whatever fails, the sysop's library stays as it was.
TEST_F(MakerTest, ConvertingTheLibraryInPlaceKeepsItOnAnyError) {
  std::string old;
  for (int n = 1; n <= 3000; ++n)
    old += Quote(n, {"\x91\xEA\xA5\xE8\xEC \xA6\xA5 " + std::to_string(n) + " " + Blanks(30)});
  data.Write("ZK-QUOTE.LST", old);
  const std::vector<std::string> convert = {"--from",       "lst", "--codepage",  "866",
                                            "ZK-QUOTE.LST", "-o",  "ZK-QUOTE.LST"};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), convert.begin(), convert.end());
    return more;
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string says;
  } cases[] = {
      {"UnknownEncoding",
       with({"--encoding", "NO-SUCH-CODE"}),
       {},
       "MAKELST: the system knows no encoding NO-SUCH-CODE to read ZK-QUOTE.LST in\n"},
      {"NotUtf8",
       with({"--encoding", "UTF-8"}),
       {},
       "MAKELST: ZK-QUOTE.LST is not UTF-8 (line 2), which --encoding names: nothing was "
       "written\n"},
      {"NotUtf8NamedUtf8",
       with({"--encoding", "utf8"}),
       {},
       "MAKELST: ZK-QUOTE.LST is not UTF-8 (line 2), which --encoding names: nothing was "
       "written\n"},
      {"ReadFails", with({"--encoding", "CP866"}), FailingReadOf("ZK-QUOTE.LST"),
       "MAKELST: cannot "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.env.empty() && UnderLauncher()) continue;  // a preloaded library is POSIX's
    const RunResult run = RunProgram(kMaker, c.args, {.cwd = data.dir(), .env = c.env});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with(c.says)) << run.err;
    EXPECT_EQ(data.Read("ZK-QUOTE.LST"), old);
    EXPECT_EQ(data.Names(), std::vector<std::string>{"ZK-QUOTE.LST"});
  }
}

TEST_F(MakerTest, OutputKeepsTheOldLibrarysPermissionsAndLink) {
  if (UnderLauncher()) GTEST_SKIP() << "file modes and symbolic links are this system's";
  data.Write("real.lst", "old");
  chmod(data.Path("real.lst").c_str(), 0640);
  data.Link("ZK-QUOTE.LST", "real.lst");
  data.Write("in.txt", "a\n");
  ASSERT_EQ(RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"}, {.cwd = data.dir()}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(data.Path("ZK-QUOTE.LST")));
  EXPECT_EQ(data.Read("real.lst"), Quote(1, {"a"}));
  struct stat status {};
  stat(data.Path("real.lst").c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(MakerTest, FailedRunsLeaveTheOldLibrary) {
  const std::string old = "@0001\r\nold\r\n~\r\n";
  data.Write("ZK-QUOTE.LST", old);
  data.Write("in.txt", "new\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string says;  // the whole message, or its start before the system's reason
    bool reason;
  };
  const Case cases[] = {
      {"missing input",
       {"in.txt", "missing.txt", "-o", "ZK-QUOTE.LST"},
       "MAKELST: cannot open missing.txt: ",
       true},
      {"no quote",
       {"--from", "lst", "in.txt", "-o", "ZK-QUOTE.LST"},
       "MAKELST: no quote to write: nothing was written\n",
       false},
      {"directory as input", {".", "-o", "ZK-QUOTE.LST"}, "MAKELST: cannot open .: ", true},
      {"directory as output",
       {"in.txt", "-o", "."},
       "MAKELST: . is not an ordinary file, which -o would replace\n",
       false},
  };
  for (const Case& c : cases) {
    const RunResult run = RunProgram(kMaker, c.args, {.cwd = data.dir()});
    EXPECT_EQ(run.status, 2) << c.name;
    if (c.reason) {
      EXPECT_TRUE(run.err.starts_with(c.says) && run.err.size() > c.says.size() + 4 &&
                  run.err.find('\n') == run.err.size() - 1)
          << c.name << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, c.says) << c.name;
    }
    EXPECT_EQ(data.Read("ZK-QUOTE.LST"), old) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.dir()), {}), 2) << c.name;
  }
}

// A quote that the first pass writes may be left out by a later one: this one as drawn wider
// than the box, by the pass that sets UTF-8 pairs apart. Then there is no quote to write, and
// the old library stays.
TEST_F(MakerTest, NoQuoteLeftByALaterPassLeavesTheOldLibrary) {
  const std::string old = "@0001\r\nold\r\n~\r\n";
  data.Write("ZK-QUOTE.LST", old);
  data.Write("in.txt", "\t\t9\t\t\t\r\t\t\tB\xD0" + std::string(1, '\0') + "\x01" +
                           std::string(1, '\0') + "\xB8\t\t\x12\x12\x12\x12");
  const RunResult run = RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"}, {.cwd = data.dir()});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.ends_with("\nMAKELST: no quote to write: nothing was written\n")) << run.err;
  EXPECT_EQ(data.Read("ZK-QUOTE.LST"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.dir()), {}), 2);
}

// A device or a pipe named as OUTPUT stays what it is: a root run must never put a file in
// the place of /dev/null.
TEST_F(MakerTest, OnlyAnOrdinaryFileIsReplaced) {
  if (UnderLauncher()) GTEST_SKIP() << "named pipes are this system's";
  data.Write("in.txt", "a\n");
  ASSERT_EQ(mkfifo(data.Path("pipe").c_str(), 0644), 0);
  const RunResult run = RunProgram(kMaker, {"in.txt", "-o", "pipe"}, {.cwd = data.dir()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "MAKELST: pipe is not an ordinary file, which -o would replace\n");
  struct stat status {};
  ASSERT_EQ(lstat(data.Path("pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// As for the generator's files: in a directory where no file may be created, the library is
// written over in place, once it is complete; one that may not be written is refused.
TEST_F(MakerTest, AReadOnlyDirectoryHasTheLibraryWrittenInPlace) {
  if (UnderLauncher()) GTEST_SKIP() << "file modes are this system's";
  // The old library, larger than MAKELST reads or writes at once, is an input too: it is
  // read whole before it is written.
  std::string old;
  for (int n = 1; n <= 6000; ++n)
    old += Quote(n, {"The quote numbered " + std::to_string(n) + ", long enough to fill a line"});
  data.Write("ZK-QUOTE.LST", old);
  // The new quotes come first, more of them than one read takes in.
  std::string added;
  for (int n = 1; n <= 3000; ++n)
    added +=
        "@0001\nA new quote, number " + std::to_string(n) + ", long enough to fill a line\n~\n";
  data.Write("in.txt", added);
  const std::vector<std::string> args = {"--from", "lst", "in.txt", "ZK-QUOTE.LST"};
  const std::string made = RunProgram(kMaker, args, {.cwd = data.dir()}).out;
  data.HandToUnprivilegedUser();
  chmod(data.dir().c_str(), 0555);
  std::vector<std::string> output = args;
  output.insert(output.end(), {"-o", "ZK-QUOTE.LST"});
  const RunResult run = RunProgram(kMaker, output, {.cwd = data.dir(), .unprivileged = true});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(data.Read("ZK-QUOTE.LST"), made);
  chmod(data.Path("ZK-QUOTE.LST").c_str(), 0444);
  const RunResult refused = RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"},
                                       {.cwd = data.dir(), .unprivileged = true});
  chmod(data.dir().c_str(), 0755);
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.err.starts_with("MAKELST: cannot write ZK-QUOTE.LST: ")) << refused.err;
  EXPECT_EQ(data.Names(), (std::vector<std::string>{"ZK-QUOTE.LST", "in.txt"}));
}

// The message names the library the sysop named, never the new file beside it.
TEST_F(MakerTest, ASizeLimitNamesTheLibraryAndTheReason) {
  // Wine, not the Windows program, would get the signal of a file-size limit.
  if (UnderLauncher()) GTEST_SKIP() << "file-size limits are this system's";
  const std::string old = "@0001\r\nold\r\n~\r\n";
  data.Write("ZK-QUOTE.LST", old);
  data.Write("in.txt", "A quote that is long enough to pass the limit.\n");
  const RunResult run = RunProgram(kMaker, {"in.txt", "-o", "ZK-QUOTE.LST"},
                                   {.cwd = data.dir(), .fileSizeLimit = 20});
  EXPECT_EQ(run.status, 2);
  const std::string says = "MAKELST: cannot write ZK-QUOTE.LST: ";
  EXPECT_TRUE(run.err.starts_with(says) && run.err.size() > says.size() + 4 &&
              run.err.find(".zk-") == std::string::npos)
      << run.err;
  EXPECT_EQ(data.Read("ZK-QUOTE.LST"), old);
  EXPECT_EQ(data.Names(), (std::vector<std::string>{"ZK-QUOTE.LST", "in.txt"}));
}

// Ctrl-C, a hang-up or a request to end while MAKELST still reads its input: the new file
// beside the library goes, and the old library stays.
TEST_F(MakerTest, AnInterruptedRunLeavesNothingBehind) {
  if (UnderLauncher()) GTEST_SKIP() << "signals are this system's";
  const std::string old = "@0001\r\nold\r\n~\r\n";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    data.Write("ZK-QUOTE.LST", old);
    const RunResult run = RunProgram(kMaker, {"-", "-o", "ZK-QUOTE.LST"},
                                     {.cwd = data.dir(),
                                      .input = "A quote.\n%\n",
                                      .keepInputOpen = true,
                                      .interrupt = signal,
                                      .interruptOnce = data.Path("ZK-QUOTE.LST.zk-")});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(data.Read("ZK-QUOTE.LST"), old);
    EXPECT_EQ(data.Names(), std::vector<std::string>{"ZK-QUOTE.LST"});
  }
}

TEST_F(MakerTest, AFullDiskIsAnError) {
  data.Write("in.txt", "a\n");
  std::string launcher = ZKBBS_LAUNCHER;
  const RunResult run = RunHostProgram(
      {"/bin/sh", "-c", launcher + " '" + kMaker + "' '" + data.Path("in.txt") + "' >/dev/full"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("MAKELST: cannot write standard output"), std::string::npos) << run.err;
}

// The index files that strfile makes beside fortune files, as in Debian's directories, are
// passed over with a note, where their offsets would have made quotes of stray bytes; a file
// of quotes that only ends in .dat is read.
TEST_F(MakerTest, FortuneIndexFilesAreNotRead) {
  data.Write("one", "one\n%\ntwo\n");
  data.Write("one.dat", std::string("\0\0\0\x02\0\0\0\x02\0\0\0\x04\0\0\0\x03\0\0\0\0%\0\0\0", 24) +
                            std::string("\0\0\0\0\0\0AB\0\0CD", 12));
  data.Write("quotes.dat", "three\n");
  // The index of an older strfile: version 1.
  data.Write("old.dat", std::string("\0\0\0\x01\0\0\0\x02\0\0\0\x04\0\0\0\x03\0\0\0\0%\0\0\0", 24) +
                            std::string("\0\0\0\0\0\0\0\x0A", 8));
  const RunResult run =
      MakeLibrary(data.dir(), {"one", "one.dat", "quotes.dat", "old.dat"}, {.cwd = data.dir()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Quote(1, {"one"}) + Quote(2, {"two"}) + Quote(3, {"three"}));
  EXPECT_NE(run.err.find("MAKELST: one.dat is the index of a fortune file, not quotes: it was "
                         "not read\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("MAKELST: old.dat is the index of a fortune file"), std::string::npos)
      << run.err;
}

TEST_F(MakerTest, StandardInputAndUsage) {
  const RunResult piped = MakeLibrary(data.dir(), {"--from=lines", "-"}, {.input = "a\nb\n"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, Quote(1, {"a"}) + Quote(2, {"b"}));
  // Box-drawing characters, whose pairs would read as UTF-8, have the input read again: from
  // the copy of what came through the pipe.
  const RunResult drawn = MakeLibrary(data.dir(), {"-"}, {.input = "\u250C\u2510 box\n"});
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, Quote(1, {"\xDA \xBF box"}));

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--from", "csv"},
                                             {"--start", "0"},
                                             {"--start", "10000"},
                                             {"--max-lines", "0"},
                                             {"--shuffle=x"},
                                             {"--codepage", "1252"},
                                             {"--codepage=8500"},
                                             {"--codepage", "00437"},
                                             {"-x"},
                                             {"-o"}}) {
    const RunResult run = RunProgram(kMaker, args, {.input = "a\n"});
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_NE(run.err.find("usage: MAKELST"), std::string::npos) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
  }
  const RunResult help = RunProgram(kMaker, {"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: MAKELST", 0), 0u);
}

// A fortune file with every trap: UTF-8 punctuation and letters, TABs, long lines and long
// words, attributions, tildes and digits at the start of lines, overstrikes, control bytes,
// empty entries, and entries too tall.
std::string GeneratedFortunes(std::uint64_t seed, int entries) {
  Random random(seed);
  const char* const words[] = {"time",
                               "~tilde",
                               "1234",
                               "x0001",
                               "--",
                               "\t",
                               "caf\xC3\xA9",
                               "\xE2\x80\x9Cquoted\xE2\x80\x9D",
                               "\xE2\x80\xA6",
                               "\xC5\x91",
                               "_\bu",
                               "\x01",
                               "\x1b[1m",
                               ("a-very-long-word-"
                                "that-goes-on"),
                               "%",
                               "@0002",
                               "x\xE4\xB8\xAD",
                               "\xDA\xBF",
                               "  "};
  std::string text;
  for (int e = 0; e < entries; ++e) {
    const int lines = static_cast<int>(random.Below(e % 17 == 0 ? 30 : 6));
    for (int l = 0; l < lines; ++l) {
      const int count = static_cast<int>(random.Below(l % 5 == 4 ? 40 : 10));
      if (random.Below(6) == 0) text += "\t\t-- ";
      for (int w = 0; w < count; ++w) {
        text += words[random.Below(sizeof words / sizeof words[0])];
        if (random.Below(4) != 0) text += " ";
      }
      text += "\n";
    }
    text += "%\n";
  }
  return text;
}

// The text lines of each quote of a library as MAKELST writes it.
std::vector<std::vector<std::string>> QuotesOf(const std::string& library) {
  std::vector<std::vector<std::string>> quotes;
  std::istringstream lines(library);
  bool open = false;
  for (std::string line; std::getline(lines, line);) {
    line.pop_back();  // the CR
    if (!open && line[0] == '@') {
      quotes.emplace_back();
      open = true;
    } else if (open && line[0] == '~') {
      open = false;
    } else if (open) {
      quotes.back().push_back(line);
    }
  }
  return quotes;
}

TEST_F(MakerTest, GeneratedFortunesPassTheCheckerAndShowInOrder) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    const RunResult run = Make({}, GeneratedFortunes(seed, 60));
    ASSERT_LE(run.status, 1) << run.err;
    const RunResult check = Check(run.out);
    EXPECT_EQ(check.status, 0) << "seed " << seed << "\n" << check.out;

    // Day after day, with option 1, the generator shows every quote in turn.
    const auto quotes = QuotesOf(run.out);
    ASSERT_GT(quotes.size(), 20u);
    Scratch bbs;
    bbs.Write("ZK-QUOTE.LST", run.out);
    bbs.Write("ZK-BBS.DAT", StateFileBytes("@0000", 1, 1, 1));
    for (std::size_t k = 0; k < quotes.size(); ++k) {
      ASSERT_EQ(RunProgram(kGenerator, {bbs.dir()}, {.today = "03-13"}).status, 0);
      ASSERT_EQ(bbs.Read("QUOTE.TXT"), TxtBulletin(quotes[k]))
          << "seed " << seed << " quote " << k + 1;
    }
  }
}

// Debian's fortunes-min, where it is installed: every entry becomes a quote or is counted
// as left out, and the checker finds nothing.
TEST_F(MakerTest, DebianFortunes) {
  const std::string dir = "/usr/share/games/fortunes/";
  int files = 0;
  for (const char* name : {"fortunes", "literature", "riddles"}) {
    std::ifstream in(dir + name, std::ios::binary);
    if (!in) continue;
    ++files;
    std::stringstream whole;
    whole << in.rdbuf();
    std::istringstream lines(whole.str());
    int entries = 0;
    bool text = false;
    for (std::string line; std::getline(lines, line);) {
      if (line == "%") {
        entries += text ? 1 : 0;
        text = false;
      } else if (line.find_first_not_of(" \t") != std::string::npos) {
        text = true;
      }
    }
    entries += text ? 1 : 0;

    const RunResult run = MakeLibrary(data.dir(), {dir + name});
    ASSERT_LE(run.status, 1) << name << run.err;
    const RunResult check = Check(run.out);
    EXPECT_EQ(check.status, 0) << name << "\n" << check.out;
    const std::size_t written = QuotesOf(run.out).size();
    std::size_t leftOut = 0;  // the counts of every reason
    if (auto at = run.err.find("MAKELST: left out:"); at != std::string::npos) {
      const std::string line = run.err.substr(at + 18, run.err.find('\n', at) - at - 18);
      for (std::size_t from = 0; from < line.size(); from = line.find(',', from) + 1) {
        leftOut += std::stoul(line.substr(from));
        if (line.find(',', from) == std::string::npos) break;
      }
    }
    EXPECT_EQ(written + leftOut, static_cast<std::size_t>(entries)) << name << "\n" << run.err;
  }
  if (files == 0) GTEST_SKIP() << "fortunes-min is not installed";
}

}  // namespace
