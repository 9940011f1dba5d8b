// CHECKLST: what it finds in a library, the rotation and the state it reports, and the
// bulletins it shows, compared with what the generator writes.
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tests/support/Generator.h"

namespace {

using namespace std::string_literals;

const std::string kChecker = ZKBBS_CHECKLST_EXE;
const std::string kOne = "@0001\nquote one\n~\n";

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int k = 0; k < times; ++k) text += piece;
  return text;
}

struct Expected {
  int line;
  std::string says;  // a part of the finding's text
};

struct FindingCase {
  const char* name;
  std::string library;
  std::vector<Expected> findings;
};

// Test names show the case's name, not its bytes.
void PrintTo(const FindingCase& c, std::ostream* out) {
  *out << c.name;
}

const FindingCase kFindingCases[] = {
    {"Clean", kOne + "@0002\ntwo\n\n~\n", {}},
    {"ThreeDigits",
     kOne + "@001 x\ny\n~\n",
     {{4, "\"@001 x\" is never taken as a header: characters 1 to 4 must be"}}},
    {"MissingAtSign",
     kOne + "0002 two\ntwo\n~\n",
     {{4, "its first character is missing, so characters 1 to 4 are \"002 \""}}},
    {"ByteOrderMark",
     "\xEF\xBB\xBF" + kOne + "@0002\ntwo\n~\n",
     {{1, "byte-order mark, so its first line, \"@0001\", is never taken as a header"},
      {1, "no line matches quote 0001"}}},
    {"Gap",
     kOne + "@0002\ntwo\n~\n@0004\nfour\n~\n",
     {{7, "quote 0004 is never shown: no line matches 0003, so after 0002 the rotation"}}},
    {"Duplicate",
     kOne + "@0001\nagain\n~\n",
     {{4, "quote 0001 here is never shown: line 1 matches 0001 first"}}},
    // The lines that the scan passes before a header count, plain or marked, short or long.
    {"DuplicateAfterAPlainLine",
     kOne + "note\n@0001 dup\n~\n",
     {{5, "quote 0001 here is never shown: line 1 matches 0001 first"}}},
    {"DuplicateAfterAMarkedLine",
     kOne + "; c\n@0001 dup\n~\n",
     {{5, "quote 0001 here is never shown: line 1 matches 0001 first"}}},
    // A line with a lone CR stops the scan and is passed by hand.
    // Only four digits after the first character match a number; three make no header.
    {"ThreeDigitsAndAnotherCharacter",
     kOne + "note\n100% sure\n@12x4\n@0002\ntwo\n~\n",
     {{6, "\"@12x4\" is never taken as a header: characters 1 to 4 must be"}}},
    // A digit as the fourth character after others that are not, which as if they were
    // digits would make a number that has a header: no number.
    {"NotDigitsBeforeADigit",
     kOne + "@0/:1 x\n@0002\ntwo\n~\n",
     {{4, "\"@0/:1 x\" is never taken as a header: characters 1 to 4 must be"}}},
    {"DuplicateAfterALoneCr",
     kOne + "a\rb\n@0001 dup\n~\n",
     {{5, "quote 0001 here is never shown: line 1 matches 0001 first"}}},
    {"NoTextAfterALineOfTwoPieces",
     kOne + std::string(74, 'a') + "b9\n@0002\n~\n",
     {{5, "quote 0002 has no text: its box is empty"}}},
    {"MissingTerminator",
     "@0001\none\n@0002\ntwo\n~\n",
     {{3, "no ~ line before \"@0002\", so quote 0001's bulletin shows this line"}}},
    {"UnterminatedAtTheEnd",
     kOne + "@0002\ntwo\n",
     {{4, "quote 0002 has no ~ line after its text"}}},
    {"TextTakenAsHeader",
     "@0001\nIn\n 0002 was a year\nlater\n~\n@0002\ntwo\n~\n",
     {{3, "this line of quote 0001's text is the first to match quote 0002"},
      {6, "quote 0002 here is never shown: line 3 matches 0002 first"}}},
    {"TildeMatchesFirst",
     kOne + "~0002\n@0002\ntwo\n~\n",
     {{4,
       "starts with a tilde but is the first to match quote 0002, so quote 0002's "
       "bulletin shows the text after line 5"}}},
    {"NoText", kOne + "@0002\n~\n", {{4, "quote 0002 has no text: its box is empty"}}},
    {"NoQuoteOne", "@0002\ntwo\n~\n", {{1, "no line matches quote 0001"}}},
    {"QuoteZero", "@0000\nzero\n~\n" + kOne, {{1, "quote 0000 is never shown"}}},
    {"Width67", "@0001\n" + std::string(67, 'x') + "\n~\n", {}},
    {"Width68",
     "@0001\n" + std::string(68, 'x') + "\n~\n",
     {{2,
       "line is 68 characters long, 1 more than the box holds: the right border moves 1 column "
       "out"}}},
    // A line of 74 bytes or more outside the quotes is one line, however many pieces.
    {"LineNumbersAfterALongLineOutside",
     kOne + std::string(74, 'c') + "\n" + std::string(150, 'c') + "\n@0002\n" +
         std::string(70, 'x') + "\n~\n",
     {{7, "line is 70 characters long"}}},
    {"Width70",
     "@0001\n" + std::string(70, 'x') + "\n~\n",
     {{2, "line is 70 characters long, 3 more than the box holds: the right border moves 3"}}},
    {"Width70CrLf",
     "@0001\r\n" + std::string(70, 'x') + "\r\n~\r\n",
     {{2, "line is 70 characters long, 3 more"}}},
    {"Exactly74",
     "@0001\n" + std::string(74, 'x') + "\n~\n",
     {{2, "74 characters long: it moves the right border 7 columns out and is followed by"}}},
    {"Split",
     "@0001\n" + std::string(70, 'a') + "bcdefghijk\n~\n",
     {{2,
       "80 characters long: it shows as 2 box lines, split after character 74 "
       "(\"aabcde|fghijk\")"}}},
    {"TildeAfterTheSplit",
     "@0001\n" + std::string(74, 'a') + "~rest\nmore\n~\n",
     {{2, "from character 75 on starts with a tilde, so quote 0001's text ends there"},
      {2,
       "79 characters long: only its first 74 show, as a box line that moves the right "
       "border 7 columns out"}}},
    {"LongHeader",
     "@0001 " + std::string(80, 'c') + "\ntext\n~\n",
     {{1,
       "header line is 86 characters long: the characters after the 74th show as the "
       "first line of quote 0001's text"}}},
    {"Tall",
     "@0001\n" + std::string(19, '\n') + "~\n",
     {{1, "quote 0001 has 19 lines of text: with the frame its bulletin is 25 lines"}}},
    {"NotTall", "@0001\n" + std::string(18, '\n') + "~\n", {}},
    {"TabControlNul",
     "@0001\na\tb\nbell\x07\nnul\0x\n~\n"s,
     {{2, "line holds a TAB"}, {3, "control byte 0x07"}, {4, "NUL byte"}}},
    {"Delete", "@0001\ndel\x7f\n~\n", {{2, "control byte 0x7F"}}},
    {"CodePage437CapitalCedillaIsNoControlByte",
     "@0001\n\x80"
     "a\n~\n",
     {}},
    {"ColourCode",
     "@0001\n\x1b[31mred\n~\n",
     {{2, "line holds an escape sequence at character 1: QUOTE.ANS's right border moves in"}}},
    {"LoneEscapeAfterAPieceOfALongLine",
     "@0001\n" + std::string(74, 'x') + "red \x1b\n~\n",
     {{2, "79 characters long"}, {2, "escape sequence at character 79"}}},
    {"MostlyQuestionMarks",
     "@0001\n\xab??? ??? ???, ??.\n~\n",
     {{2, "line is mostly question marks (3 of its 4 words are question marks alone)"}}},
    {"QuestionsOfTheAuthor", "@0001\nWhat??? Really???\n- ???\n<nick> ???????\n???\n~\n", {}},
    {"AsManyQuestionMarksAsLetters", "@0001\n???? abcd\n~\n", {}},
    {"AsManyWordsOfQuestionMarksAsOthers", "@0001\n??? ?? ab cd\n~\n", {}},
    {"TwoWordsOfQuestionMarksAreTooMany",
     "@0001\n- ???? ??\n~\n",
     {{2, "mostly question marks (2 of its 3 words"}}},
    // A word with letters that runs on from a piece without a mark into one with a mark.
    {"WordOfLettersAcrossPieces",
     "@0001\n" + Repeated("ab ", 11) + Repeated("?? ", 13) + "! " + std::string(69, 'c') + " abcd" +
         "? " + Repeated("?? ", 30) + "\n~\n",
     {{2, "characters long"}, {2, "mostly question marks (43 of its 57 words"}}},
    // More marks than characters, but one word of them: text, as MAKELST keeps it.
    {"QuestionMarksInAWord",
     "@0001\n[1:3" + std::string(20, '?') +
         "\xc5"
         "B(\xad\x94#\xd0\xb8\xd0\x9c\xd2\xb8\x94\xf1\x94\xf1\x80\n~\n",
     {}},
    {"Utf8",
     "@0001\nCaf\xC3\xA9 cr\xC3\xA8me\n~\n",
     {{2,
       "UTF-8 character U+00E9 \"\xC3\xA9\" and 1 more: code page 437 terminals show "
       "other characters for its 2 bytes"}}},
    {"Utf8LeadByteDF", "@0001\n\xDF\xBF\n~\n", {{2, "UTF-8 character U+07FF"}}},
    {"CodePage437IsFine", "@0001\nCaf\x82\n~\n", {}},
    {"CodePage437WordsAreFine", "@0001\nCaf\x82 cr\x8Ame na\x8Bve \x85 la fa\x87on\n~\n", {}},
    // Saved by Notepad as "ANSI": letters and quotes of Windows-1252, which callers of a code
    // page 437 board see as other characters; the command that converts it is named.
    {"Windows1252",
     "@0001\nCaf\xE9 cr\xE8me, it\x92s \x93"
     "fine\x94 \x97 na\xEFve\n~\n",
     {{2,
       "the library reads as windows-1252, not as code page 437: callers see \"Caf\u0398\" for "
       "\"Caf\u00E9\"; MAKELST --from lst --encoding CP1252 ZK-QUOTE.LST -o ZK-QUOTE.LST "
       "converts it"}}},
    // Three words that read better so are enough, two are not, nor three among seven.
    {"Windows1252ThreeWords",
     "@0001\nCaf\xE9 it\x92s na\xEFve\n~\n",
     {{2,
       "the library reads as windows-1252, not as code page 437: callers see \"Caf\u0398\" for "
       "\"Caf\u00E9\"; MAKELST --from lst --encoding CP1252 ZK-QUOTE.LST -o ZK-QUOTE.LST "
       "converts it"}}},
    // Russian saved as "ANSI" on a Russian Windows, or in code page 866, on a board of code
    // page 437, whose few Greek letters among its signs read no better than the rest.
    {"Windows1251",
     "@0001\n\xC0\xEF\xEF\xE5\xF2\xE8\xF2 \xEF\xF0\xE8\xF5\xEE\xE4\xE8\xF2 \xE2\xEE "
     "\xE2\xF0\xE5\xEC\xFF \xE5\xE4\xFB.\n~\n@0002\n\xD2\xE8\xF8\xE5 \xE5\xE4\xE5\xF8\xFC - "
     "\xE4\xE0\xEB\xFC\xF8\xE5 \xE1\xF3\xE4\xE5\xF8\xFC.\n~\n",
     {{2,
       "the library reads as windows-1251, not as code page 437: callers see "
       "\"\u2514\u2229\u2229\u03C3\u2265\u03A6\u2265\" for \"\u0410\u043F\u043F\u0435\u0442\u0438"
       "\u0442\"; MAKELST --from lst --encoding CP1251"}}},
    {"CodePage866",
     "@0001\n\x80\xAF\xAF\xA5\xE2\xA8\xE2 \xAF\xE0\xA8\xE5\xAE\xA4\xA8\xE2 \xA2\xAE "
     "\xA2\xE0\xA5\xAC\xEF \xA5\xA4\xEB.\n~\n@0002\n\x92\xA8\xE8\xA5 \xA5\xA4\xA5\xE8\xEC - "
     "\xA4\xA0\xAB\xEC\xE8\xA5 \xA1\xE3\xA4\xA5\xE8\xEC.\n~\n",
     {{2,
       "the library reads as code page 866, not as code page 437: callers see "
       "\"\u00C7\u00BB\u00BB\u00D1\u0393\u00BF\u0393\" for \"\u0410\u043F\u043F\u0435\u0442\u0438"
       "\u0442\"; if callers see code page 866, check it with CHECKLST --codepage 866"}}},
    {"Windows1252TwoWordsAreNotEnough", "@0001\nCaf\xE9 it\x92s\n~\n", {}},
    {"Windows1252ThreeWordsOfSevenAreNotEnough",
     "@0001\nCaf\xE9 it\x92s na\xEFve Caf\x82 cr\x8Ame na\x8Bve caf\x82\n~\n",
     {}},
    // Saved by Notepad as "Unicode": two bytes a character, no header the generator matches.
    {"Utf16",
     std::string("\xFF\xFE@\0"
                 "0\0"
                 "0\0"
                 "0\0"
                 "1\0\r\0\n\0x\0\r\0\n\0~\0\r\0\n\0",
                 28),
     {{1,
       "the library is written in UTF-16 (what Notepad saves as \"Unicode\"), two bytes or "
       "more for each character, so the generator matches no header in it; MAKELST --from lst "
       "ZK-QUOTE.LST -o ZK-QUOTE.LST converts it to code page 437"},
      {1, "no line matches quote 0001"}}},
    // Read as UTF-8, a character code page 437 lacks: the conversion would write "?" for it,
    // so it is not named; the bytes are more likely box characters.
    {"CodePage437BoxPairsThroughout",
     "@0001\n\xDA\xBF wait\n~\n",
     {{2,
       "UTF-8 character U+06BF \"\xDA\xBF\": read as UTF-8, the library has characters that "
       "code page 437 lacks, which converting it from UTF-8 would write as ?: either its bytes "
       "are code page 437 characters that happen to read as UTF-8 together (box-drawing "
       "characters often do), and a blank between such characters mends it, or its text is in "
       "a script that code page 437 lacks, and CHECKLST --codepage names the board's own"}}},
    // The conversion writes the lines outside the quotes too.
    {"LackedOutsideTheQuotes",
     "; \xDA\xBF\n@0001\nCaf\xC3\xA9\n~\n",
     {{3, "U+00E9 \"\xC3\xA9\": read as UTF-8, the library has characters that code page 437"}}},
    // A character transliterated is not lost: the conversion is named.
    {"Utf8Transliterated",
     "@0001\nwait\xE2\x80\xA6\n~\n",
     {{2,
       "U+2026 \"\xE2\x80\xA6\": code page 437 terminals show other characters for its 3 "
       "bytes, and the box counts bytes, not columns; MAKELST --from lst --encoding UTF-8 "
       "ZK-QUOTE.LST -o ZK-QUOTE.LST converts it"}}},
    // Box characters that happen to read as UTF-8, in a file that as a whole does not.
    {"CodePage437BoxCharacters", "@0001\n\xDA\xBF corner \xDA\xBF\n\xC0\xC4\xC4\xD9\n~\n", {}},
    {"CodePage437OutsideTheQuotes", "; \x82t\xE9\n@0001\n\xDA\xBF\n~\n", {}},
    // A file that is UTF-8 but for one byte is not UTF-8 throughout: its UTF-8 pairs are
    // code page 437 characters.
    {"Utf8ButALeadByteAtTheEnd", "@0001\nCaf\xC3\xA9\n~\n\xC3", {}},
    {"Utf8ButALeadByteBeforeALetter", "x\xC3y\n@0001\nCaf\xC3\xA9\n~\n", {}},
    // A sequence that the split of a long line cuts is still UTF-8 in a UTF-8 file.
    {"Utf8CutByTheSplitOfALongLine",
     "@0001\n" + std::string(73, 'x') + "\xC3\xA9\nCaf\xC3\xA9\n~\n",
     {{2, "75 characters long"}, {3, "UTF-8 character U+00E9"}}},
    {"CtrlZ",
     kOne + "\x1a@0002\ntwo\n~\n",
     {{4, "a Ctrl-Z ends the library here: the 12 bytes after it are never read"}}},
    {"CtrlZAtTheEnd", kOne + "\x1a", {}},
    {"CtrlZInTheMiddleOfALine",
     kOne + "text\x1arest\n@0002\ntwo\n~\n",
     {{4, "a Ctrl-Z ends the library here: the 17 bytes after it are never read"}}},
    // Quotes outside the rotation are never shown, so their text is not looked at.
    {"TextOutsideTheRotation",
     kOne + "@0003\n" + std::string(70, 'x') + "\n\t\n~\n",
     {{4, "quote 0003 is never shown"}}},
};

class CheckerTest : public GeneratorTest {
 protected:
  RunResult Check(std::vector<std::string> args = {}) {
    args.insert(args.begin(), data.dir());
    return RunProgram(kChecker, args, {});
  }

  // The finding lines of a report, before its summary.
  static std::vector<std::string> Findings(const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != out.npos; at = end + 1) {
      const std::string line = out.substr(at, end - at);
      if (line.starts_with("ZK-QUOTE.LST:")) lines.push_back(line);
    }
    return lines;
  }

  static std::string Line(const std::string& out, std::string_view start) {
    const std::string text = '\n' + out;
    const std::size_t at = text.find(std::string("\n").append(start));
    if (at == text.npos) return std::string("<no line ").append(start) + ">";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  }
};

class CheckerFindingTest : public CheckerTest, public ::testing::WithParamInterface<FindingCase> {};

TEST_P(CheckerFindingTest, ListsEachFindingAtItsLine) {
  const FindingCase& c = GetParam();
  WriteLibrary(c.library);
  const RunResult run = Check();
  const std::vector<std::string> found = Findings(run.out);
  ASSERT_EQ(found.size(), c.findings.size()) << run.out;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const std::string prefix =
        std::string("ZK-QUOTE.LST:").append(std::to_string(c.findings[k].line)) + ": warning: ";
    EXPECT_TRUE(found[k].starts_with(prefix)) << found[k];
    EXPECT_NE(found[k].find(c.findings[k].says), std::string::npos) << found[k];
  }
  EXPECT_EQ(run.status, c.findings.empty() ? 0 : 1);
  EXPECT_EQ(run.err, "");
  const std::string count = c.findings.empty() ? "No findings."
                            : c.findings.size() == 1
                                ? "1 finding."
                                : std::to_string(c.findings.size()) + " findings.";
  EXPECT_TRUE(run.out.ends_with("\n" + count + "\n")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Checker, CheckerFindingTest, ::testing::ValuesIn(kFindingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At most a hundred of a kind are listed, of the findings on headers as of those on lines of
// text, which are kept until the rotation is known.
TEST_F(CheckerTest, ListsAHundredOfAKindAndCountsTheRest) {
  const std::pair<const char*, std::string> kinds[] = {
      {"never shown", "x"},
      {"too wide", std::string(70, 'x')},
  };
  for (const auto& [kind, text] : kinds) {
    SCOPED_TRACE(kind);
    std::string library = kOne;
    char header[8];
    for (int n = 2; n <= 151; ++n) {
      std::snprintf(header, sizeof header, "@%04d\n", kind == kinds[0].first ? n + 5000 : n);
      library += header + text + "\n~\n";
    }
    WriteLibrary(library);
    const RunResult run = Check();
    EXPECT_EQ(Findings(run.out).size(), 100u);
    EXPECT_NE(run.out.find("\nNot listed: 50 more findings"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n150 findings.\n"));
    EXPECT_EQ(run.status, 1);
  }
}

// The findings made once the lines are read, the encoding of the whole library and a quote's
// height, are listed however many findings of text came before them.
TEST_F(CheckerTest, AnEncodingIsListedAfterManyFindings) {
  std::string library =
      "@0001\nCaf\xE9 cr\xE8me, it\x92s \x93"
      "fine\x94 na\xEFve\n";
  for (int k = 0; k < 20000; ++k) library += "\tx\n";
  WriteLibrary(library + "~\n");
  const RunResult run = Check();
  EXPECT_NE(run.out.find("ZK-QUOTE.LST:2: warning: the library reads as windows-1252"),
            std::string::npos)
      << run.out.substr(0, 2000);
  EXPECT_EQ(Findings(run.out).size(), 102u);  // the encoding, 100 TABs, the quote's height
}

// The library is read 64 KiB at a time: a word that ends where a piece ends is not the start
// of the word after the blank that opens the next piece.
TEST_F(CheckerTest, TheWordShownStartsAfterABlankThatOpensAPiece) {
  const std::string before = "@0001\n" + std::string(65536 - 6 - 4, 'y') + "\nabc";
  ASSERT_EQ(before.size(), 65536u);
  WriteLibrary(before +
               " Caf\xE9 cr\xE8me, it\x92s \x93"
               "fine\x94 na\xEFve\n~\n");
  const RunResult run = Check();
  EXPECT_NE(run.out.find("ZK-QUOTE.LST:3: warning: the library reads as windows-1252, not as code "
                         "page 437: callers see \"Caf\u0398\" for \"Caf\u00E9\""),
            std::string::npos)
      << run.out.substr(0, 2000);
}

// The line of the word shown counts every line before it, the empty line that follows a word
// beyond ASCII too.
TEST_F(CheckerTest, TheWordShownIsOnItsLineAfterEmptyLines) {
  WriteLibrary(
      "@0001\ncaf\x82\n\nCaf\xE9 cr\xE8me, it\x92s \x93"
      "fine\x94 na\xEFve\n~\n");
  const RunResult run = Check();
  EXPECT_NE(run.out.find("ZK-QUOTE.LST:4: warning: the library reads as windows-1252"),
            std::string::npos)
      << run.out;
}

// Every number there is: the rotation runs through all of them and none is left out.
TEST_F(CheckerTest, AFullLibraryHasEveryQuoteInItsRotation) {
  std::string library;
  char header[8];
  for (int n = 1; n <= 9999; ++n) {
    std::snprintf(header, sizeof header, "@%04d\n", n);
    library += header + std::string("x\n~\n");
  }
  WriteLibrary(library);
  const RunResult run = Check();
  EXPECT_EQ(Line(run.out, "Rotation:"),
            "Rotation: 9999 quotes, 0001 to 9999; with option 0 a full cycle takes 9999 days.");
  EXPECT_TRUE(run.out.ends_with("\nNo findings.\n")) << run.out;
  EXPECT_EQ(run.status, 0);
}

TEST_F(CheckerTest, ReportsTheRotation) {
  const std::pair<std::string, std::string> cases[] = {
      {kOne, "Rotation: 1 quote, 0001; with option 0 a full cycle takes 1 day."},
      {kOne + "@0002\nb\n~\n@0003\nc\n~\n@0005\ne\n~\n",
       "Rotation: 3 quotes, 0001 to 0003; with option 0 a full cycle takes 3 days."},
      {"@0003\nc\n~\n@0002\nb\n~\n",
       "Rotation: 2 quotes, 0002 to 0003, and an empty box for 0001; with option 0 a full "
       "cycle takes 3 days."},
      {"",
       "Rotation: 0 quotes, and an empty box for 0001; with option 0 a full cycle takes 1 "
       "day."},
  };
  for (const auto& [library, rotation] : cases) {
    SCOPED_TRACE(library);
    WriteLibrary(library);
    EXPECT_EQ(Line(Check().out, "Rotation:"), rotation);
  }
}

TEST_F(CheckerTest, ReportsTheStateAndWhatTheNextRunShows) {
  struct Case {
    std::optional<std::string> state;
    std::string says;
    std::string next;
  };
  const Case cases[] = {
      {std::nullopt,
       "State: no ZK-BBS.DAT, so the generator starts from @0000, day 1, month 1, option 0; it "
       "names no quote of the library.",
       "Next due run: quote 0001, line 1."},
      {StateFileBytes("@0001", 256, 10, 1),
       "State: ZK-BBS.DAT holds \"@0001\", day 13, month 10, option 1; it names quote 0001, "
       "line 1.",
       "Next due run: quote 0002, line 4."},
      {StateFileBytes("@0002", 512, 3, 0),
       "State: ZK-BBS.DAT holds \"@0002\", day 26, month 3, option 0; it names quote 0002, line "
       "4.",
       "Next due run: quote 0003, which no line matches, so quote 0001 instead, line 1."},
      {StateFileBytes("@A123", 5, 3, 0),
       "State: ZK-BBS.DAT holds \"@A123\", day 5, month 3, option 0; it names no quote of the "
       "library.",
       "Next due run: quote \"A124\", line 7."},
      {StateFileBytes("@A124", 5, 3, 0),
       "State: ZK-BBS.DAT holds \"@A124\", day 5, month 3, option 0; it names quote \"A124\", "
       "line 7.",
       "Next due run: quote \"A125\", which no line matches, so quote 0001 instead, line 1."},
      {"@0001",
       "State: ZK-BBS.DAT holds \"@0001\", day 1, month 1, option 0 (only 5 of its 11 "
       "bytes: the rest is the default record's); it names quote 0001, line 1.",
       "Next due run: quote 0002, line 4."},
  };
  WriteLibrary(kOne + "@0002\ntwo\n~\n@A124\nodd\n~\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    data.Remove("ZK-BBS.DAT");
    if (c.state) WriteState(*c.state);
    const RunResult run = Check();
    EXPECT_EQ(Line(run.out, "State:"), c.says);
    EXPECT_EQ(Line(run.out, "Next due run:"), c.next);
  }
}

// Other libraries for the state: a line of two pieces before the quote that a reference of
// other characters than digits names, which is found by a pass of its own; and no quote 0001
// for the fallback.
TEST_F(CheckerTest, ReportsTheStateOfOtherLibraries) {
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {kOne + "@0002\n" + std::string(80, 'w') + "\n~\n@A124\nodd\n~\n",
       StateFileBytes("@A124", 5, 3, 0),
       "State: ZK-BBS.DAT holds \"@A124\", day 5, month 3, option 0; it names quote \"A124\", "
       "line 7.",
       "Next due run: quote \"A125\", which no line matches, so quote 0001 instead, line 1."},
      {"@0002\ntwo\n~\n", StateFileBytes("@0002", 5, 3, 0),
       "State: ZK-BBS.DAT holds \"@0002\", day 5, month 3, option 0; it names quote 0002, line "
       "1.",
       "Next due run: quote 0003, which no line matches, so quote 0001 instead, an empty box."},
  };
  for (const auto& [library, state, says, next] : cases) {
    SCOPED_TRACE(says);
    WriteLibrary(library);
    WriteState(state);
    const RunResult run = Check();
    EXPECT_EQ(Line(run.out, "State:"), says);
    EXPECT_EQ(Line(run.out, "Next due run:"), next);
  }
}

// What the generator will make of a state that EDITSTAT stored as typed, or that is broken:
// each field it takes otherwise than meant is a finding, and counts like one of the library.
TEST_F(CheckerTest, FindsAStateTheGeneratorWillMisread) {
  struct Case {
    const char* name;
    std::string state;
    std::vector<std::string> says;  // a part of each finding's text, in order
  };
  const Case cases[] = {
      {"as meant", StateFileBytes("@0001", 256, 2, 1), {}},
      {"the last day of February", StateFileBytes("@0001", 29, 2, 0), {}},
      {"a reference without its at sign",
       StateFileBytes("0041", 20, 12, 0),
       {"the quote reference \"0041\\x00\" is not \"@\" and four digits; the generator takes "
        "characters 1 to 4 as the number, so the next due run shows quote \"041\\x00\", which "
        "no line matches, so quote 0001 instead, line 1"}},
      {"a day no month has",
       StateFileBytes("@0001", 32, 1, 0),
       {"day 32 of month 1 is no date: no day ever matches it, so the next run is due"}},
      {"the 31st of April", StateFileBytes("@0001", 31, 4, 0), {"day 31 of month 4 is no date"}},
      {"no month", StateFileBytes("@0001", 5, 0, 0), {"month 0 is no month"}},
      {"day 0", StateFileBytes("@0001", 0, 3, 0), {"day 0 of month 3 is no date"}},
      {"another sign than the at sign",
       StateFileBytes("#0001", 5, 3, 0),
       {"the quote reference \"#0001\" is not \"@\" and four digits"}},
      {"a letter among the digits",
       StateFileBytes("@000A", 5, 3, 0),
       {"the quote reference \"@000A\" is not \"@\" and four digits"}},
      {"an option that acts as 0",
       StateFileBytes("@0001", 5, 3, 2),
       {"the update option 2 is neither 0 nor 1: the generator takes it as 0"}},
      {"random bytes",
       StateFileBytes("@19\x85\xfe", 1941, 21995, -16961),
       {"is not \"@\" and four digits", "month 21995 is no month",
        "the update option -16961 is neither 0 nor 1"}},
  };
  WriteLibrary(kOne + "@0002\ntwo\n~\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteState(c.state);
    const RunResult run = Check();
    std::vector<std::string> found;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != run.out.npos; at = end + 1)
      if (run.out.compare(at, 21, "ZK-BBS.DAT: warning: ") == 0)
        found.push_back(run.out.substr(at + 21, end - at - 21));
    ASSERT_EQ(found.size(), c.says.size()) << run.out;
    for (std::size_t k = 0; k < found.size(); ++k)
      EXPECT_NE(found[k].find(c.says[k]), std::string::npos) << found[k];
    EXPECT_EQ(run.status, c.says.empty() ? 0 : 1);
    const std::string count = c.says.empty()       ? "No findings."
                              : c.says.size() == 1 ? "1 finding."
                                                   : std::to_string(c.says.size()) + " findings.";
    EXPECT_TRUE(run.out.ends_with("\n" + count + "\n")) << run.out;
  }
}

// A library copied from DOS or Windows may have its name in small letters.
TEST_F(CheckerTest, ALibraryNamedInOtherLettersIsPointedOut) {
  if (UnderLauncher()) GTEST_SKIP() << "Windows names ignore case";
  data.Write("zk-quote.lst", kOne);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"0001"}}) {
    const RunResult run = Check(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("CHECKLST: cannot read " + data.Path("ZK-QUOTE.LST") + ": "))
        << run.err;
    EXPECT_TRUE(
        run.err.ends_with("; there is zk-quote.lst, but file names are case-sensitive "
                          "here: name it ZK-QUOTE.LST\n"))
        << run.err;
  }
}

// Where the name in other letters is no way out, no hint is given: the file of the name given
// is there, but a directory or a link to nothing, or no file of the directory may be opened.
TEST_F(CheckerTest, NoOtherLettersHintWhereItIsNoWayOut) {
  if (UnderLauncher()) GTEST_SKIP() << "Windows names ignore case";
  struct Case {
    const char* name;
    void (*prepare)(const Scratch&);
    bool unprivileged;
  };
  const Case cases[] = {
      {"a directory in its place", [](const Scratch& d) { d.MakeDir("ZK-QUOTE.LST"); }, false},
      {"a link to nothing", [](const Scratch& d) { d.Link("ZK-QUOTE.LST", "nowhere"); }, false},
      {"a directory that may be listed but not entered",
       [](const Scratch& d) {
         d.HandToUnprivilegedUser();
         chmod(d.dir().c_str(), 0444);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scratch fresh;
    fresh.Write("zk-quote.lst", kOne);
    c.prepare(fresh);
    const RunResult run = RunProgram(kChecker, {fresh.dir()}, {.unprivileged = c.unprivileged});
    chmod(fresh.dir().c_str(), 0755);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(ReportsFailure(run.err, "CHECKLST: cannot read ", "ZK-QUOTE.LST")) << run.err;
    EXPECT_EQ(run.err.find("zk-quote.lst"), std::string::npos) << run.err;
  }
}

// The findings that depend on the callers' code page name the one given.
TEST_F(CheckerTest, FindingsNameTheCodePageGiven) {
  WriteLibrary("@0001\nCaf\xC3\xA9\n??? ??? ???, ??.\n~\n");
  for (const std::string page : {"437", "866", "852"}) {
    SCOPED_TRACE(page);
    const RunResult run = RunProgram(kChecker, {"--codepage", page, data.dir()}, {});
    const std::vector<std::string> found = Findings(run.out);
    ASSERT_EQ(found.size(), 2u) << run.out;
    EXPECT_NE(found[0].find(": code page " + page + " terminals show"), std::string::npos)
        << found[0];
    EXPECT_NE(found[1].find("letters that code page " + page + " lacks"), std::string::npos)
        << found[1];
  }
}

// Code page 437 and its kin hold a few Greek letters among their signs for mathematics:
// words of a code page's own letters, however odd their cases, are not taken for Greek words
// of those pages.
TEST_F(CheckerTest, TheGreekSignsOfAnotherCodePageReadAsNoWords) {
  // Three words of "ÚśŹ" in code page 852, which code page 863 reads as "Θ¤‗".
  WriteLibrary(
      "@0001\n\"&&\xE9\x98\x8D\xE9\x98\x8D\x98\x8D\"ell; c\"\xE9\x98\x8D\"\"ell; "
      "c\"\xE9\x98\x8D\"\n~\n");
  const RunResult run = RunProgram(kChecker, {"--codepage", "852", data.dir()}, {});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Findings(run.out).size(), 0u) << run.out;
}

TEST_F(CheckerTest, TheSampleLibraryHasNoFinding) {
  const RunResult run = RunProgram(kChecker, {ZKBBS_SAMPLE_DIR}, {});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(run.out.ends_with("\nNo findings.\n"));
}

// The code page 437 bytes of a bulletin as UTF-8, from a table of the characters the test's
// bulletin holds; any other byte above 0x7F shows as "<XX>", which no preview gives.
std::string Utf8FromCp437(const std::string& bytes) {
  static const std::pair<unsigned char, const char*> kCharacters[] = {
      {0x82, "\u00E9"}, {0xB0, "\u2591"}, {0xB9, "\u2563"}, {0xBA, "\u2551"}, {0xBB, "\u2557"},
      {0xBC, "\u255D"}, {0xC8, "\u255A"}, {0xC9, "\u2554"}, {0xCC, "\u2560"}, {0xCD, "\u2550"},
  };
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    const auto* found = std::find_if(std::begin(kCharacters), std::end(kCharacters),
                                     [&](const auto& entry) { return entry.first == byte; });
    if (found != std::end(kCharacters)) {
      out += found->second;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      out += hex;
    }
  }
  return out;
}

// A preview through a pipe: UTF-8, or on Windows the bulletin's own bytes, which a console
// of its code page shows.
std::string Piped(const std::string& bulletin) {
  return UnderLauncher() ? bulletin : Utf8FromCp437(bulletin);
}

std::vector<std::pair<std::string, std::string>> Contents(const Scratch& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir())) {
    const std::string name = entry.path().filename().string();
    files.emplace_back(name, dir.Read(name).value_or("<not a file>"));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(CheckerTest, ShowsTheBulletinsTheGeneratorWrites) {
  WriteLibrary(kOne + "@0002 the quote to show\nFirst line\n\n" + std::string(80, 'w') +
               "\nTab\there, \x82\xb0 and \x1b[31mred\n~\n");
  WriteState(StateFileBytes("@0001", 4, 3, 0));
  ASSERT_EQ(Generate("03-05").status, 0);
  const auto before = Contents(data);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"0002", "--txt"}, Piped(Txt())},   {{"0002", "--raw"}, Ans()},
      {{"--raw", "0002"}, Ans()},          {{"0002", "--txt", "--raw"}, Txt()},
      {{"0002", "--raw", "--txt"}, Txt()}, {{"0002"}, Piped(Ans())},
  };
  for (const auto& [args, shown] : cases) {
    SCOPED_TRACE(args.back());
    const RunResult run = Check(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, AsConsoleOutput(shown));
  }
  EXPECT_EQ(Contents(data), before);
}

// The characters of bytes 0x80 to 0xFF of a code page, each as UTF-8.
using Characters = std::vector<std::string>;

// As the C library's converter gives them; a byte it takes for no character is U+FFFD.
Characters CharactersByTheCLibrary(int page) {
  const std::string name = "CP" + std::to_string(page);
  const iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  Characters characters;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char made[8];
    char* from = in;
    char* to = made;
    std::size_t left = 1;
    std::size_t room = sizeof made;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &from, &left, &to, &room) == static_cast<std::size_t>(-1) || left != 0)
      characters.push_back("\uFFFD");
    else
      characters.emplace_back(made, static_cast<std::size_t>(to - made));
  }
  iconv_close(converter);
  return characters;
}

// As Windows' own conversion gives them, where the programs under test are Windows programs
// built with the small program that asks it; none elsewhere. Windows gives a byte that stands for
// no character a C1 control, which no screen shows: it is U+FFFD too.
Characters CharactersByWindows(int page) {
  const std::filesystem::path asker =
      std::filesystem::path(kChecker).parent_path() / "zk-codepage-windows.EXE";
  if (!UnderLauncher() || !std::filesystem::exists(asker)) return {};
  const RunResult run = RunProgram(asker.string(), {std::to_string(page)}, {});
  Characters characters;
  for (std::size_t at = 0; at < run.out.size();) {
    const auto lead = static_cast<unsigned char>(run.out[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string c = run.out.substr(at, size);
    characters.push_back(c >= "\u0080" && c <= "\u009F" ? "\uFFFD" : c);
    at += size;
  }
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(characters.size(), 128u) << run.out;
  return characters;
}

// Bytes in a code page as UTF-8, by a table of its upper half.
std::string Utf8FromCodePage(const std::string& bytes, const Characters& characters) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x80 ? std::string(1, c) : characters.at(byte - 0x80u);
  }
  return out;
}

// A preview through a pipe: UTF-8 by the table `characters`, or on Windows the bytes as they
// are.
std::string Piped(const std::string& bytes, const Characters& characters) {
  return UnderLauncher() ? bytes : Utf8FromCodePage(bytes, characters);
}

// Every byte above 0x7F of each code page is shown as the character that the C library's
// converter makes of it, the same as Windows' own conversion under Wine; a byte that stands
// for no character as U+FFFD.
TEST_F(CheckerTest, ShowsEveryByteOfEachCodePage) {
  std::vector<std::string> lines;
  for (int row = 0x80; row < 0x100; row += 16) {
    std::string line;
    for (int byte = row; byte < row + 16; ++byte) line += static_cast<char>(byte);
    lines.push_back(line);
  }
  std::string library = "@0001\n";
  for (const std::string& line : lines) library += line + "\n";
  WriteLibrary(library + "~\n");
  int standForNone = 0;
  for (const int page : {437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869}) {
    SCOPED_TRACE(page);
    const Characters reference = CharactersByTheCLibrary(page);
    ASSERT_EQ(reference.size(), 128u) << "the C library has no converter for this code page";
    standForNone += static_cast<int>(std::count(reference.begin(), reference.end(), "\uFFFD"));
    const RunResult run = Check({"--codepage", std::to_string(page), "0001", "--txt"});
    EXPECT_EQ(run.status, 0);
    // Through a pipe a Windows preview is the bulletin's own bytes. The table that a console
    // window gets is the one the native run checks against the C library's converter, which
    // is compared here with Windows' own.
    EXPECT_EQ(run.out, AsConsoleOutput(Piped(TxtBulletin(lines), reference)));
    const Characters windows = CharactersByWindows(page);
    if (windows.size() == 128u) {
      EXPECT_EQ(windows, reference) << "Windows' own conversion";
    }
  }
  EXPECT_GT(standForNone, 0);  // code pages 857 and 869 leave some bytes without a character
}

TEST_F(CheckerTest, AQuoteTheLibraryLacks) {
  WriteLibrary(kOne + "~0003\n");
  const RunResult missing = Check({"0009"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out,
            "No line of ZK-QUOTE.LST matches quote 0009: the generator would show quote 0001 "
            "instead.\n");
  // A tilde line that matches is an empty quote, not a missing one.
  const RunResult empty = Check({"0003", "--txt", "--raw"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, AsConsoleOutput(TxtBulletin({})));
}

TEST_F(CheckerTest, WrongArgumentsAndAMissingLibrary) {
  WriteLibrary(kOne);
  // Each wrong command line is said in one line before the usage, but for one of nothing.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } wrong[] = {
      {{}, ""},
      {{data.dir(), "--txt"},
       "CHECKLST: --txt and --raw show a quote's bulletin: give its number after DIR\n"},
      {{data.dir(), "--all"}, "CHECKLST: unknown option --all\n"},
      {{data.dir(), "--codepage"}, "CHECKLST: a value is missing after --codepage\n"},
      {{data.dir(), "0001", "--txt=1"}, "CHECKLST: --txt takes no value\n"},
      {{data.dir(), "0001", "--txt", "--txt"}, "CHECKLST: --txt is given twice\n"},
      {{data.dir(), "0001", "0002"},
       "CHECKLST: one directory and one quote number at most, not also 0002\n"},
  };
  for (const auto& [args, said] : wrong) {
    SCOPED_TRACE(said);
    const RunResult run = RunProgram(kChecker, args, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(said + "usage: CHECKLST [--codepage N] DIR\n")) << run.err;
  }
  // A quote number or a code page that is none is said to be none before the usage.
  for (const std::string number : {"x", "00421", "004a", ""}) {
    SCOPED_TRACE(number);
    const RunResult run = RunProgram(kChecker, {data.dir(), number}, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("CHECKLST: " + number +
                                    " is no quote number: it has one to four digits, as "
                                    "42\nusage: "))
        << run.err;
  }
  for (const std::string page : {"1252", "8500", "x", "", "00437"}) {
    SCOPED_TRACE(page);
    const RunResult run = RunProgram(kChecker, {"--codepage=" + page, data.dir()}, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("CHECKLST: --codepage takes one of the code pages below, not " +
                                    page + "\nusage: "))
        << run.err;
  }
  const RunResult help = RunProgram(kChecker, {"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: CHECKLST [--codepage N] DIR\n"));
  EXPECT_EQ(help.err, "");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{data.Path("missing")}, {data.Path("missing"), "0001"}}) {
    const RunResult run = RunProgram(kChecker, args, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(ReportsFailure(run.err, "CHECKLST: cannot read ", "ZK-QUOTE.LST")) << run.err;
  }
}

// A library that cannot be read is named with the system's reason, for each way it fails.
TEST_F(CheckerTest, ALibraryThatCannotBeReadIsNamedWithTheReason) {
  struct Case {
    const char* name;
    void (*prepare)(const Scratch&);
    bool unprivileged;
  };
  const Case cases[] = {
      {"missing", [](const Scratch&) {}, false},
      {"a directory in its place", [](const Scratch& d) { d.MakeDir("ZK-QUOTE.LST"); }, false},
      {"no permission to read it",
       [](const Scratch& d) {
         d.Write("ZK-QUOTE.LST", "@0001\none\n~\n");
         chmod(d.Path("ZK-QUOTE.LST").c_str(), 0);
         d.HandToUnprivilegedUser();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unprivileged && UnderLauncher()) continue;  // Windows knows no such mode
    const Scratch fresh;
    c.prepare(fresh);
    const RunResult run = RunProgram(kChecker, {fresh.dir()}, {.unprivileged = c.unprivileged});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ReportsFailure(run.err, "CHECKLST: cannot read ", "ZK-QUOTE.LST"));
  }
}

}  // namespace
