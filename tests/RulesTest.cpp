// The rules of the maker and the checker, in-process: a row is a text, the options, and the
// quotes, characters or findings that the rule makes of it. The end-to-end tests check the
// same programs as a sysop runs them; here a failing row shows the rule it breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/LibraryCheck.h"
#include "library/CodePage.h"
#include "library/Encoder.h"
#include "library/Text.h"
#include "library/Utf8.h"
#include "maker/Duplicates.h"
#include "maker/LeftOut.h"
#include "maker/MakeOptions.h"
#include "maker/Splitter.h"
#include "maker/Writer.h"
#include "support/Scratch.h"

namespace {

// ---- Quotes: the entry splitter, its decoding and encoding, the layout and the reasons.

// Each quote that the splitter makes of `text`: its lines joined by "|", or "left out: " and
// why. Lines end in a line feed; `utf8` is what the input source found the text to be. Where
// `piece` is not 0, each line longer than it arrives in pieces of that size, as a line longer
// than the reader's buffer does (its first piece at least two bytes, so as not to be a "%").
std::vector<std::string> Quotes(const std::string& text, const MakeOptions& options,
                                bool utf8 = true, bool separating = false, std::size_t piece = 0) {
  static EntrySplitter splitter;  // as large as a quote of 999 lines
  std::vector<std::string> quotes;
  const auto settle = [&](const EndedQuote& quote) {
    if (quote.fault) {
      Text reason;
      DescribeLeftOut(reason, *quote.fault, options, false);
      quotes.push_back("left out: " + std::string(reason.View()));
      return;
    }
    if (quote.lines == 0) return;
    std::string lines;
    for (int k = 0; k < quote.lines; ++k) {
      if (k > 0) lines += '|';
      lines += splitter.entry().Line(k);
    }
    quotes.push_back(lines);
  };
  splitter.Start(options, separating);
  splitter.BeginInput(utf8);
  std::uint64_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::size_t first =
        piece == 0 ? end - at : std::min(end - at, std::max<std::size_t>(piece, 2));
    if (splitter.LineStart(text.data() + at, first, ++lineNumber)) settle(splitter.End());
    for (std::size_t from = at + first; from < end; from += piece)
      splitter.Feed(text.data() + from, std::min(piece, end - from));
    if (splitter.EndLine()) settle(splitter.End());
    at = end + 1;
  }
  if (splitter.EndInput()) settle(splitter.End());
  return quotes;
}

struct QuoteCase {
  const char* name;
  std::string text;
  std::vector<std::string> quotes;
  InputFormat from = InputFormat::kFortune;
  int codePage = 437;
  int maxLines = 18;
  bool utf8 = true;
  bool separating = false;  // as the pass that sets apart what would read as UTF-8
};

void PrintTo(const QuoteCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int k = 0; k < count; ++k) text += line + "\n";
  return text;
}

std::string Repeated(int count, const std::string& text) {
  std::string all;
  for (int k = 0; k < count; ++k) all += text;
  return all;
}

const std::string kTable =
    Lines(3, "Name        | 1991        | Helsinki" + std::string(20, ' ') + "| yes      |");

const QuoteCase kQuoteCases[] = {
    {"LinesOfAPercentSignSeparate", "one\n%\ntwo\nlines\n%\n%\n", {"one", "two|lines"}},
    {"EachLineAQuoteFromLines", "one\n\ntwo\n", {"one", "two"}, InputFormat::kLines},
    {"EmptyLinesOnlyBetweenText", "\n\n  one  \n\ntwo\n\n\n", {"  one||two"}},
    {"TabsToEightColumnStops", "a\tb\n\tc\n", {"a       b|        c"}},
    {"TildeAndDigitsMovedRight",
     "~ not the end\nx1234 matches\n1234 does not\n",
     {" ~ not the end| x1234 matches|1234 does not"}},
    {"TallerThanAllowed", Lines(19, "x"), {"left out: taller than 18 lines"}},
    {"AsTallAsAllowed", Lines(3, "x"), {"x|x|x"}, InputFormat::kFortune, 437, 3},
    {"EmptyLinesAtTheEndDoNotCount", "x\nx\n\n\n", {"x|x"}, InputFormat::kFortune, 437, 2},
    {"DrawnWiderThanTheBox", kTable, {"left out: drawn or set as a table wider than the box"}},
    {"QuotationMarksAndDashesTransliterated",
     "\xE2\x80\x9C"
     "Caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x94 ok\n",
     {"\"Caf\x82\" - ok"}},
    {"CyrillicWithoutItsCodePage",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80\n",
     {"left out: mostly written as ? (characters that code page 437 lacks)"}},
    // Chinese has no blanks between its words, so no word of "?" stands alone.
    {"ChineseWithoutBlanksMostlyWrittenAsQuestionMarks",
     "Debian \xE5\xB0\x8F\xE8\xB4\xB4\xE5\xA3\xAB #1: "
     "\xE4\xBD\xA0\xE5\x8F\xAF\xE4\xBB\xA5\xE7\x94\xA8\xE5\x9B\xBE\xE5\xBD\xA2\xE7\x95\x8C"
     "\xE9\x9D\xA2\xE6\x8A\xA5\xE5\x91\x8A\xE9\x94\x99\xE8\xAF\xAF\n",
     {"left out: mostly written as ? (characters that code page 437 lacks)"}},
    {"AFewCharactersWrittenAsQuestionMarksStay",
     "Confucius (\xE5\xAD\x94\xE5\xAD\x90) said it first.\n",
     {"Confucius (?\?) said it first."}},
    // A line that began with a lone dash would read as a line of dialogue.
    {"NoLineFilledAnewStartsWithADash",
     "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu - nu xi omicron pi.\n",
     {"Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda|mu - nu xi omicron pi."}},
    // An attribution drawn to the 67th column is kept as it is, not set flush right.
    {"AnAttributionDrawnToTheLastColumn",
     "Text.\n-- " + std::string(64, '#') + "\n",
     {"Text.|-- " + std::string(64, '#')}},
    {"CyrillicInCodePage866",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80\n",
     {"\x8F\xE0\xA8\xA2\xA5\xE2 \xAC\xA8\xE0"},
     InputFormat::kFortune,
     866},
    {"NotUtf8TakenAsTheCodePage",
     "caf\x82 \xC3\n",
     {"caf\x82 \xC3"},
     InputFormat::kFortune,
     437,
     18,
     false},
    {"EscapeSequencesAndOverstrikesGo", "\x1b[1mB\bBold\x1b[0m\n", {"Bold"}},
    // Runs of printable ASCII go to the layout whole: each control character and DEL ends one,
    // wherever it stands among eight bytes, and so do the bytes above ASCII.
    {"ControlCharactersEndRunsOfText",
     "abcdefg\x7Fhijklmnop\x1Fqrstuvw\x01xyz and some more words\x7F\n1234567\x02\n",
     {"abcdefghijklmnopqrstuvwxyz and some more words|  1234567"}},
    {"AnEscapeSequenceTakesTheStartOfARun",
     "\x1b[1mbold and then \x1b(Bplain text after it\x1b[0m \xC3\xA9t\xC3\xA9\x1b[33m\n",
     {"bold and then plain text after it \x82t\x82"}},
    {"RunsFillALineToTheWidthOfTheBox",
     std::string(59, 'a') + " bcdefg\n" + std::string(58, 'a') + " bcdefg\n" +
         "  indented text that reaches past the end of the box, one word at a time here\n",
     {std::string(59, 'a') + " bcdefg|" + std::string(58, 'a') + " bcdefg|" +
      "  indented text that reaches past the end of the box, one word at|  a time here"}},
    {"ALineMovedRightIsWiderThanItsText",
     "12345 five six seven eight nine ten eleven twelve thirteen fourtee  \n",
     {"  12345 five six seven eight nine ten eleven twelve|thirteen fourtee"}},
    {"ARunBetweenAPairThatWouldReadAsUtf8",
     "x\xC3"
     "a\xA9 \xC3\xA9\n",
     {"x\xC3"
      "a\xA9 \xC3 \xA9"},
     InputFormat::kFortune,
     437,
     18,
     false,
     true},
    // A "?" of the text's own is text, in UTF-8 and in the code page alike, however many.
    {"LiteralQuestionMarksStay", "??? ???\n%\n<nick> ???????\n", {"??? ???", "<nick> ???????"}},
    {"LiteralQuestionMarksStayInTheCodePage",
     "??? ???\n",
     {"??? ???"},
     InputFormat::kFortune,
     437,
     18,
     false},
    // Chinese in code page 437: two "?" or more, more than one for every ten letters, leave the
    // quote out though no line is mostly "?"; one "?" in much English does not, nor a word of "?"
    // beside more than ten times as many letters.
    {"AWordWrittenAsQuestionMarks",
     "\xE4\xBD\xA0\xE5\xA5\xBD Hello from DOS\n%\nHello\xE4\xBD\xA0\xE5\xA5\xBD from DOS\n%\n"
     "Hello from a board running on DOS and more\xE5\xA5\xBD\n%\n"
     "\xE4\xBD\xA0\xE5\xA5\xBD said the board running on DOS\n",
     {"left out: mostly written as ? (characters that code page 437 lacks)",
      "left out: mostly written as ? (characters that code page 437 lacks)",
      "Hello from a board running on DOS and more?", "?? said the board running on DOS"}},
    // Two "?" beside fewer than ten times as many letters are more than one for every ten:
    // left out; beside ten times as many, kept. A letter of the code page's own beyond ASCII
    // is one of the letters.
    {"QuestionMarksOneForEveryTenLetters",
     "\xE4\xBD\xA0\xE5\xA5\xBD Hello from an older DOS\n%\n"
     "\xE4\xBD\xA0\xE5\xA5\xBD Hello from the older DOS\n%\n"
     "\xE4\xBD\xA0\xE5\xA5\xBD Hello from an older DOS \xC3\xA9\n",
     {"left out: mostly written as ? (characters that code page 437 lacks)",
      "?? Hello from the older DOS", "?? Hello from an older DOS \x82"}},
    // Every letter is counted, "z" and "Z" too, wherever a run of text ends.
    {"QuestionMarksBesideTenTimesAsManyLettersUpToZ",
     "\xE4\xBD\xA0\xE5\xA5\xBD Zany fuzz from an old DOS\n",
     {"?? Zany fuzz from an old DOS"}},
    // Letters that look the same before "?": Ukrainian i in code page 866.
    {"LookAlikeLetters", "\xD1\x96 \xD0\x86\n", {"i I"}, InputFormat::kFortune, 866},
};

class QuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, MakesTheseQuotes) {
  const QuoteCase& c = GetParam();
  MakeOptions options;
  options.from = c.from;
  options.maxLines = c.maxLines;
  options.codePage = FindCodePage(c.codePage);
  ASSERT_NE(options.codePage, nullptr);
  EXPECT_EQ(Quotes(c.text, options, c.utf8, c.separating), c.quotes);
}

// However a line arrives in pieces, its quotes are the same.
TEST_P(QuoteTest, MakesTheSameQuotesFromALineInPieces) {
  const QuoteCase& c = GetParam();
  MakeOptions options;
  options.from = c.from;
  options.maxLines = c.maxLines;
  options.codePage = FindCodePage(c.codePage);
  ASSERT_NE(options.codePage, nullptr);
  for (const std::size_t piece : {1, 3, 8, 9}) {
    EXPECT_EQ(Quotes(c.text, options, c.utf8, c.separating, piece), c.quotes)
        << "in pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Maker, QuoteTest, ::testing::ValuesIn(kQuoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Characters: how each code page writes a Unicode character.

struct EncodingCase {
  int codePage;
  std::uint32_t codePoint;
  std::string bytes;
  Encoder::Form form;
};

const EncodingCase kEncodingCases[] = {
    {437, 'A', "A", Encoder::Form::kItself},
    {437, 0x00E9, "\x82", Encoder::Form::kItself},          // e with an acute
    {437, 0x2500, "\xC4", Encoder::Form::kItself},          // a line of the box
    {437, 0x2014, "-", Encoder::Form::kTransliterated},     // em dash
    {437, 0x20AC, "EUR", Encoder::Form::kTransliterated},   // euro sign
    {437, 0x0142, "l", Encoder::Form::kTransliterated},     // l with a stroke
    {852, 0x0142, "\x88", Encoder::Form::kItself},          // which 852 has
    {866, 0x0416, "\x86", Encoder::Form::kItself},          // zhe
    {437, 0x0416, "?", Encoder::Form::kQuestionMark},       // which 437 lacks
    {437, 0x4E2D, "?", Encoder::Form::kQuestionMark},       // a Chinese character
    {437, 0x0085, "", Encoder::Form::kItself},              // a C1 control goes
    {866, 0x0456, "i", Encoder::Form::kTransliterated},     // Ukrainian i, as the Latin one
    {866, 0x0491, "\xA3", Encoder::Form::kTransliterated},  // ghe with upturn, as the plain one
    {855, 0x0458, "\x8E", Encoder::Form::kItself},          // Serbian je, which 855 has
    {437, 0x011D, "gh", Encoder::Form::kTransliterated},    // Esperanto g with a circumflex
    {437, 0x016C, "U", Encoder::Form::kTransliterated},     // and U with a breve
    {852, 0x0219, "\xAD", Encoder::Form::kTransliterated},  // s with a comma, as with a cedilla
};

TEST(EncodingTest, EachCodePageWritesACharacterAsItself_ItsTransliterationOrAQuestionMark) {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " U+" + std::to_string(c.codePoint));
    Encoder encoder;
    encoder.Init(*FindCodePage(c.codePage));
    char bytes[Encoder::kMaxBytes];
    Encoder::Form form = Encoder::Form::kItself;
    const int size = encoder.Encode(c.codePoint, bytes, form);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(size)), c.bytes);
    EXPECT_EQ(form, c.form);
  }
}

// ---- Whether text reads as UTF-8: one rule for CHECKLST's library, MAKELST's inputs and the
// library it writes, whatever blocks the text comes in.

struct Utf8Case {
  const char* name;
  std::string text;
  bool utf8;
  std::size_t bad;  // where, in the text fed whole, the fault is found
};

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "plain text\r\n", true, 0},
    {"TwoAndThreeBytes", "caf\xC3\xA9 \xE2\x94\x8C\r\n", true, 0},
    {"FourBytes", "\xF0\x9F\x99\x82", true, 0},
    {"LeadByteAtTheEnd", "caf\xC3", false, 0},
    {"LeadByteBeforeALetter", "x\xC3y", false, 2},
    {"LeadByteBeforeALineEnd", "x\xC3\r\n", false, 2},
    {"CodePage437PairThatReadsAsUtf8", "\xDA\xBF", true, 0},  // which MAKELST sets apart
    {"Overlong", "\xC0\x80", false, 0},
    {"OverlongOfThree", "\xE0\x80\x80", false, 2},
    {"Surrogate", "\xED\xA0\x80", false, 2},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", false, 3},
    {"LoneContinuation", "ab\x80", false, 2},
    // Where the ASCII before a sequence ends, eight bytes at a time, and in the last few.
    {"LoneContinuationAfterEightBytes", "12345678\x80", false, 8},
    {"LeadByteBeforeALetterInTheLastBytes", "1234567890\xC3(", false, 11},
    {"SequencesAcrossEightBytes",
     "1234567\xE2\x94\x8C"
     "abcd\xC3\xA9xy\xF0\x9F\x99\x82",
     true, 0},
    {"OverlongOfFourAfterText", "abcdefghij\xF0\x80\x80\x80", false, 13},
    {"SurrogateAfterText", "abcdefghijk\xED\xBF\xBFz", false, 13},
    // Where the ASCII before a sequence ends, sixteen bytes at a time, and in the last few.
    {"LoneContinuationAtTheSixteenthByte", "123456789012345\x80", false, 15},
    {"LoneContinuationAfterSixteenBytes", "1234567890123456\x80", false, 16},
    {"LeadByteBeforeALetterAfterSeventeenBytes", "12345678901234567\xC3(", false, 18},
    {"LoneContinuationAfterThirtyTwoBytes", "12345678901234567890123456789012\x80", false, 32},
    {"SequencesAcrossSixteenBytes",
     "123456789012345\xE2\x94\x8C"
     "abcdefghijklm\xC3\xA9"
     "0123456789abcdef\xF0\x9F\x99\x82z",
     true, 0},
};

TEST(Utf8Test, OneRuleInBlocksOfAnySize) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    Utf8Test whole;
    std::size_t bad = 0;
    EXPECT_EQ(whole.Feed(c.text.data(), c.text.size(), bad) && whole.Holds(), c.utf8);
    if (!c.utf8) {
      EXPECT_EQ(bad, c.bad);
    }
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      Utf8Test pieces;
      for (std::size_t at = 0; at < c.text.size(); at += block)
        pieces.Feed(c.text.data() + at, std::min(block, c.text.size() - at));
      EXPECT_EQ(pieces.Holds(), c.utf8) << "in blocks of " << block;
    }
  }
}

// A sequence decoded at once is what the rules a byte at a time make of the same bytes: every
// lead byte, every byte after it, and the bytes at the edges of each range after those, cut
// short at every length.
TEST(Utf8Test, SequencesDecodedAtOnceByTheSameRules) {
  const unsigned char edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  int differences = 0;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
    for (unsigned second = 0; second <= 0xFF; ++second)
      for (const unsigned char third : edges)
        for (const unsigned char fourth : edges) {
          const unsigned char bytes[] = {static_cast<unsigned char>(lead),
                                         static_cast<unsigned char>(second), third, fourth};
          for (std::size_t size = 1; size <= sizeof bytes; ++size) {
            Utf8Decoder decoder;
            std::int32_t expected = Utf8Decoder::kMore;
            std::size_t length = 0;
            while (expected == Utf8Decoder::kMore && length < size)
              expected = decoder.Feed(bytes[length++]);
            std::uint32_t codePoint = 0;
            const int got = DecodeUtf8(bytes, bytes + size, codePoint);
            const bool same = expected >= 0 ? got == static_cast<int>(length) &&
                                                  codePoint == static_cast<std::uint32_t>(expected)
                                            : got == 0;
            if (!same && ++differences <= 5)
              ADD_FAILURE() << std::hex << lead << " " << second << " " << int{third} << " "
                            << int{fourth} << ", " << size << " bytes: " << got;
          }
        }
  EXPECT_EQ(differences, 0);
}

// Text above ASCII is tested sixteen bytes at a time, each byte against the three before it,
// even in the block before: every lead byte with the bytes after it at the edges of their
// ranges, at every place in and across blocks of sixteen, among other sequences, gives what
// the rules a byte at a time give, where it fails too; so does the same text cut in two, and
// the same after a stretch of ASCII.
TEST(Utf8Test, BlocksOfSixteenTestedByTheSameRules) {
  const unsigned char seconds[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                   0xA0, 0xBF, 0xC0, 0xC3, 0xE2, 0xFF};
  const unsigned char lasts[] = {0x41, 0x80, 0xBF, 0xC3};
  const auto byRules = [](const std::string& text, std::size_t& bad) {
    Utf8Decoder decoder;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const std::int32_t result = decoder.Feed(static_cast<unsigned char>(text[k]));
      if (result == Utf8Decoder::kInvalid || result == Utf8Decoder::kCut) {
        bad = k;
        return false;
      }
    }
    return !decoder.InSequence();
  };
  std::string filler;
  while (filler.size() < 64) filler += "x\xC3\xA9\xE2\x80\x94";
  filler.resize(64);
  // The same after a letter above ASCII and ten blocks of ASCII, where the search for the
  // end of the ASCII takes over again.
  const std::string afterAscii = "\xC3\xA9" + std::string(158, 'x');
  int differences = 0;
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
    for (const unsigned char second : seconds)
      for (const unsigned char third : lasts)
        for (const unsigned char fourth : lasts)
          for (std::size_t place = 0; place + 4 <= 2 * 52; ++place) {
            const bool first = place < 52;
            const std::size_t at = first ? place : afterAscii.size() + place - 52;
            std::string text = first ? filler : afterAscii + filler;
            text[at] = static_cast<char>(lead);
            text[at + 1] = static_cast<char>(second);
            text[at + 2] = static_cast<char>(third);
            text[at + 3] = static_cast<char>(fourth);
            std::size_t expectedBad = 0;
            const bool expected = byRules(text, expectedBad);
            Utf8Test whole;
            std::size_t bad = 0;
            const bool got = whole.Feed(text.data(), text.size(), bad) && whole.Holds();
            Utf8Test pieces;
            pieces.Feed(text.data(), 21);
            pieces.Feed(text.data() + 21, text.size() - 21);
            const bool same =
                got == expected && (expected || bad == expectedBad) && pieces.Holds() == expected;
            if (!same && ++differences <= 5)
              ADD_FAILURE() << std::hex << lead << " " << int{second} << " " << int{third} << " "
                            << int{fourth} << std::dec << " at " << at << ": " << got << " at "
                            << bad;
          }
  EXPECT_EQ(differences, 0);
}

// ---- The reasons a quote is left out, as the line of a quote and the summary give them.

TEST(LeftOutTest, EachReasonIsToldOneWayAloneAndCounted) {
  MakeOptions options;
  options.maxLines = 10;
  options.codePage = FindCodePage(866);
  const std::pair<LeftOutReason, const char*> reasons[] = {
      {LeftOutReason::kTooLarge, "larger than 1 MiB"},
      {LeftOutReason::kDrawn, "drawn or set as a table wider than the box"},
      {LeftOutReason::kMostlyQuestionMarks,
       "mostly written as ? (characters that code page 866 lacks)"},
      {LeftOutReason::kTooTall, "taller than 10 lines"},
      {LeftOutReason::kNoRoom, "no number left below 10000"},
      {LeftOutReason::kNoText, "no text"},
  };
  LeftOutCounts counts;
  std::string summary = "left out:";
  int count = 0;
  for (const auto& [reason, told] : reasons) {
    Text alone;
    DescribeLeftOut(alone, reason, options, false);
    EXPECT_EQ(alone.View(), told);
    ++count;
    for (int k = 0; k < count; ++k) counts.Count(reason);
    Text counted;
    DescribeLeftOut(counted, reason, options, true);
    if (reason == LeftOutReason::kNoRoom) continue;  // told on a line of its own
    summary += count == 1 ? " " : ", ";
    summary += std::to_string(count) + " ";
    summary += counted.View();
  }
  Text written;
  WriteLeftOutSummary(written, counts, options);
  EXPECT_EQ(written.View(),
            "left out: 1 larger than 1 MiB, 2 drawn or set as a table wider than the box, 3 mostly "
            "written as ? (characters that code page 866 lacks), 4 taller than 10 lines, 6 with no "
            "text");
  EXPECT_EQ(written.View(), summary);
  EXPECT_EQ(counts.Total(), 21u);
}

TEST(LeftOutTest, TheFirstHundredOfAReasonAreNamed) {
  LeftOutCounts counts;
  for (int k = 1; k <= 100; ++k) EXPECT_TRUE(counts.Count(LeftOutReason::kTooTall)) << k;
  EXPECT_FALSE(counts.Count(LeftOutReason::kTooTall));
  EXPECT_TRUE(counts.Count(LeftOutReason::kDrawn));
  EXPECT_EQ(counts[LeftOutReason::kTooTall], 101u);
}

// ---- Duplicates: the quotes written, found again by the hash of their text, and their text
// read back from the library to be compared byte for byte.

TEST(DuplicatesTest, AHashOnlyPointsAtQuotesToCompare) {
  static WrittenQuotes written;
  written.Clear();
  written.Add(42, 0);
  written.Add(42 + 16384, 1);  // another hash in the same slot
  written.Add(42, 2);          // the same hash, another text
  std::vector<int> compared;
  const auto none = [&](int k) {
    compared.push_back(k);
    return false;
  };
  EXPECT_EQ(written.Find(42, none), -1);
  EXPECT_EQ(compared, (std::vector<int>{0, 2}));
  EXPECT_EQ(written.Find(42, [](int k) { return k == 2; }), 2);
  EXPECT_EQ(written.Find(42 + 16384, [](int) { return true; }), 1);
  EXPECT_EQ(written.Find(7, [](int) { return true; }), -1);
  written.Clear();
  EXPECT_EQ(written.Find(42, [](int) { return true; }), -1);
}

TEST(DuplicatesTest, TheTextWrittenIsReadBackByteForByte) {
  MakeOptions options;
  static LibraryWriter writer;
  ASSERT_TRUE(writer.Open(options));
  for (int number = 1; number <= 2; ++number) {
    writer.Header(number);
    writer.Put('\n');
    writer.TextBegins();
    writer.TextLine("one", 3);
    if (number == 2) writer.TextLine("two", 3);
    writer.TextEnds();
    writer.Line("~", 1);
  }
  const auto holds = [&](int k, const std::vector<std::string>& lines) {
    writer.BeginReadBack(k);
    for (const std::string& line : lines)
      if (!writer.ReadBackLine(line)) return false;
    return writer.ReadBackEnds();
  };
  EXPECT_TRUE(holds(0, {"one"}));
  EXPECT_TRUE(holds(1, {"one", "two"}));
  EXPECT_FALSE(holds(1, {"one"}));  // a quote that starts another is not it
  EXPECT_FALSE(holds(0, {"one", "two"}));
  EXPECT_TRUE(holds(1, {"one", "two"}));  // a longer text read against it is no failure
  EXPECT_FALSE(holds(1, {"one", "twO"}));
  EXPECT_FALSE(holds(0, {"on"}));
  writer.BeginReadBack(0);
  EXPECT_TRUE(writer.ReadBackBlanks(0));
  EXPECT_FALSE(writer.ReadBackBlanks(1));
  writer.End(false);
}

// ---- Findings: what CHECKLST's pass finds in a library, by kind and its fields.

struct Found {
  std::uint64_t line;
  FindingKind kind;
  std::uint64_t detail = 0;
  std::int16_t quote = kNone;
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* out) {
  *out << "{line " << f.line << ", kind " << static_cast<int>(f.kind) << ", detail " << f.detail
       << ", quote " << f.quote << "}";
}

struct FindingCase {
  const char* name;
  std::string library;
  std::vector<Found> found;
};

void PrintTo(const FindingCase& c, std::ostream* out) {
  *out << c.name;
}

using enum FindingKind;
const std::string kOne = "@0001\none\n~\n";

const FindingCase kFindingCases[] = {
    {"None", kOne, {}},
    {"ThreeDigits", "@001 x\n~\n" + kOne, {{1, kNotFourDigits}}},
    {"FirstCharacterMissing", kOne + "0002 x\ntwo\n~\n", {{4, kMissingFirstCharacter}}},
    {"Duplicate", kOne + "@0001\nagain\n~\n", {{4, kDuplicate, 1, 1}}},
    {"Gap", kOne + "@0003\nthree\n~\n", {{4, kNeverReached, 1, 3}}},
    {"CtrlZ", kOne + "\x1Arest\n", {{4, kCtrlZ, 5}}},
    {"TooTall", "@0001\n" + Lines(19, "x") + "~\n", {{1, kTooTall, 19, 1}}},
    {"Unterminated", "@0001\none\n", {{1, kUnterminated, 0, 1}}},
    {"NoTerminatorBeforeHeader",
     "@0001\none\n@0002\ntwo\n~\n",
     {{3, kNoTerminatorBeforeHeader, 0, 1}}},
    {"Wide", "@0001\n" + std::string(70, 'x') + "\n~\n", {{2, kWide, 70, 1}}},
    {"Tab", "@0001\na\tb\n~\n", {{2, kTab, 0, 1}}},
    {"Control",
     "@0001\na\x07"
     "b\n~\n",
     {{2, kControl, 7, 1}}},
    {"Escape", "@0001\nab\x1b[1m\n~\n", {{2, kEscape, 3, 1}}},
    {"Utf8WhereAllIsUtf8", "@0001\ncaf\xC3\xA9\n~\n", {{2, kUtf8, 0xE9, 1}}},
    {"NoUtf8WhereSomeIsNot", "@0001\ncaf\xC3\xA9\n\x82\n~\n", {}},
    {"QuestionMarks", "@0001\n??? ??, abc\n~\n", {{2, kQuestionMarks, 2, 1}}},
    {"QuestionMarksInOneWord", "@0001\n???? abc\n~\n", {}},
    // The last word of the first piece ends in the second: 13 words of question marks to 12.
    {"QuestionMarksOverPieces",
     "@0001\n" + Repeated(12, "ab ") + Repeated(12, "?? ") + "??,,\n~\n",
     {{2, kLong, 76, 1}, {2, kQuestionMarks, 13, 1}}},
    // The second piece, without a question mark, ends the open word "??x" as no word of them.
    {"QuestionMarksWordEndsInAPieceWithout",
     "@0001\n" + Repeated(10, "ab ") + Repeated(14, "?? ") + "??x yz\n~\n",
     {{2, kLong, 78, 1}, {2, kQuestionMarks, 14, 1}}},
    // A word starts at byte 64 of a piece without a question mark: 22 words to 22 of them,
    // which are not the most.
    {"QuestionMarksAfterAWordAtByte64",
     "@0001\n" + Repeated(21, "ab ") + " efghijklm " + Repeated(22, "?? ") + "\n~\n",
     {{2, kLong, 140, 1}}},
};

class FindingTest : public ::testing::TestWithParam<FindingCase> {};

TEST_P(FindingTest, FindsTheseInTheLibrary) {
  const FindingCase& c = GetParam();
  Scratch dir;
  dir.Write("ZK-QUOTE.LST", c.library);
  const auto check = std::make_unique<LibraryCheck>();
  ASSERT_TRUE(check->Run(dir.Path("ZK-QUOTE.LST").c_str()));
  std::vector<Found> found;
  for (std::size_t k = 0; k < check->FindingCount(); ++k) {
    const Finding& f = check->FindingAt(k);
    if (f.kind != FindingKind::kCount) found.push_back({f.line, f.kind, f.detail, f.quote});
  }
  EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(Checker, FindingTest, ::testing::ValuesIn(kFindingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
