// MAKELST: makes a quote library from fortune files, from plain lists of one quote a line,
// or from a library whose quotes it numbers anew.

#include <cstring>
#include <string_view>

#include "library/Text.h"
#include "maker/Maker.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "platform/Options.h"

namespace {

#ifdef _WIN32
constexpr std::string_view kEndOfInput = "Ctrl-Z and Enter";
#else
constexpr std::string_view kEndOfInput = "Ctrl-D";
#endif

// The defaults and limits are spelled out in the text, so a change to one in MakeOptions or
// ParseOptions needs the same change here. The text comes in two parts because the list of code
// pages is written between them.
void WriteUsage(Writer write) {
  write(
      "usage: MAKELST [--from fortune|lines|lst] [-o OUTPUT] [--start NNNN]\n"
      "               [--shuffle[=SEED]] [--max-lines N] [--offensive]\n"
      "               [--encoding NAME] [--codepage N] [FILE...]\n"
      "\n"
      "Makes a quote library for ZK-BBS from the FILEs, or from standard input where there\n"
      "is none or a FILE is -, and writes it to standard output or to OUTPUT. Options\n"
      "may stand anywhere; -- ends them.\n"
      "  --from fortune  entries separated by lines of a single % (the default)\n"
      "  --from lines    a quote on each line that is not empty\n"
      "  --from lst      a quote library, numbered anew; comments and lines outside\n"
      "                  the quotes are kept, every quote too, and a missing ~ line is\n"
      "                  put in before a header\n"
      "  -o OUTPUT       replace OUTPUT once the new library is complete; it may be one\n"
      "                  of the FILEs\n"
      "  --start NNNN    the first number (0001)\n"
      "  --shuffle       number the quotes in a random order; a SEED gives the same\n"
      "                  order every time\n"
      "  --max-lines N   leave out quotes taller than N lines in the box (18; none\n"
      "                  for --from lst)\n"
      "  --offensive     take the FILEs in folders named off too, where Debian's\n"
      "                  fortunes keep the quotes that may offend\n"
      "  --encoding NAME the encoding of FILEs that are not UTF-8, such as ISO-8859-1,\n"
      "                  latin1 or CP1252 (the library's code page when none is named;\n"
      "                  UTF-16 with a byte-order mark is known without it); with\n"
      "                  --from lst, the library's text is converted only where it is\n"
      "                  named, UTF-8 for a library in UTF-8\n");
  WriteCodePageList(
      write, "  --codepage N    write the library in DOS code page N: ", "                  ");
  write(
      "\n"
      "UTF-8 is converted to the code page, TABs are expanded, a paragraph with a line\n"
      "wider than the box is filled anew to it, and attributions that start with -- are\n"
      "set flush right. A quote whose text is that of one written before is written once.\n"
      "\n"
      "Exit status: 0 written, 1 written with quotes left out, 2 an error.\n"
      "MAKELST --version prints its version.\n");
}

constexpr Program kProgram = {"MAKELST", WriteUsage, 2};

// A decimal number from `low` to `high`, digits only.
bool ParseNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& value) {
  // Twenty digits are as many as the largest 64-bit number has. Leading zeros count towards them,
  // so "0001" is read as 1, but a 1 after twenty zeros is refused. Empty text must fail here, or
  // it would pass as 0 where `low` is 0.
  if (text.empty() || text.size() > 20) return false;
  // The value is overwritten even when the text is then refused, so it means something only after
  // a true result.
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, as unsigned arithmetic would wrap round unnoticed. After
    // 1844674407370955161 a digit 5 passes, since (18446744073709551615 - 5) / 10 is that very
    // number; a digit 6 gives a limit one lower and is refused.
    if (value > (~std::uint64_t{0} - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return value >= low && value <= high;
}

// Reads the options; the FILEs are left at the start of argv, and their count is returned.
// One branch for each option, in the order of the usage: a table, longer than a function
// should be for that reason alone.
int ParseOptions(int argc, char** argv, MakeOptions& options) {
  int files = 0;
  OptionReader args(argc, argv);
  while (args.Next()) {
    std::string_view value;
    std::uint64_t number = 0;
    bool given = false;
    if (args.IsOperand()) {
      // Gathers the operands at the front of argv while the rest is still being read. This works
      // because the write position does not overtake the reader: each operand stored has itself
      // been read first. "a.txt --start 5 b.txt" leaves a.txt and b.txt in the first two places
      // and returns 2.
      argv[files++] = const_cast<char*>(args.arg());
    } else if (args.Take("--from", value)) {
      if (value == "fortune")
        options.from = InputFormat::kFortune;
      else if (value == "lines")
        options.from = InputFormat::kLines;
      else if (value == "lst")
        options.from = InputFormat::kLst;
      else
        OptionReader::BadValue("--from", "fortune, lines or lst", value);
    } else if (args.Take("--encoding", value)) {
      if (value.empty()) UsageError("--encoding takes the name of an encoding");
      // Only the pointer is kept, so the view has to run to the end of its argument, where the
      // terminating null stands. The same holds for the output name below.
      options.encoding = value.data();
    } else if (args.Take("-o", value) || args.Take("--output", value)) {
      if (value.empty()) UsageError("the file name after -o is empty");
      options.output = value.data();
    } else if (args.Take("--start", value)) {
      if (!ParseNumber(value, 1, kNumbers - 1, number))
        OptionReader::BadValue("--start", "a number from 1 to 9999", value);
      options.start = static_cast<int>(number);
    } else if (args.TakeAttached("--shuffle", value, given)) {
      // The full 64-bit range is allowed, 0 included, so no value can stand for "no seed"; `given`
      // tells the two cases apart.
      if (given && !ParseNumber(value, 0, ~std::uint64_t{0}, number))
        OptionReader::BadValue("--shuffle=", "a number as its seed", value);
      options.shuffle = true;
      // The seed is settled once, here, because the Maker restarts its draw from it at the start
      // of each pass, and the summary prints it so that the order can be had again.
      options.seed = given ? number : FreshSeed();
    } else if (args.Take("--codepage", value)) {
      options.codePage = FindCodePage(value);
      if (options.codePage == nullptr)
        OptionReader::BadValue("--codepage", "one of the code pages below", value);
    } else if (args.Flag("--offensive")) {
      options.offensive = true;
    } else if (args.Take("--max-lines", value)) {
      // The lowest value is 1 because MaxLinesOf() takes 0 to mean that no limit was named.
      if (!ParseNumber(value, 1, Maker::kMaxLines, number))
        OptionReader::BadValue("--max-lines", "a number from 1 to 999", value);
      options.maxLines = static_cast<int>(number);
    } else {
      args.Unknown();
    }
  }
  return files;
}

// Zero takes the plural, as in "0 lines wrapped". Spaces and commas belong to the strings passed
// in.
std::string_view Plural(std::uint64_t count, std::string_view one, std::string_view more) {
  return count == 1 ? one : more;
}

// What was changed in the quotes written: one count for each kind of change.
void WriteCounts(const MakeResult& result) {
  // The first two counts are told even when they are 0, so the line is never empty; the others
  // appear only above 0.
  Text counts;
  counts << result.counts.wrapped
         << Plural(result.counts.wrapped, " line wrapped, ", " lines wrapped, ")
         << result.transliterated
         << Plural(result.transliterated, " character transliterated",
                   " characters transliterated");
  if (result.terminatorsAdded > 0)
    counts << ", " << result.terminatorsAdded
           << Plural(result.terminatorsAdded, " missing ~ line", " missing ~ lines") << " added";
  if (result.counts.shifted > 0)
    counts << ", " << result.counts.shifted << Plural(result.counts.shifted, " line", " lines")
           << " moved right so as not to end a quote or match a number";
  if (result.questionMarks > 0)
    counts << ", " << result.questionMarks
           << Plural(result.questionMarks, " character", " characters") << " written as ?";
  if (result.counts.escapes > 0)
    counts << ", " << result.counts.escapes
           << Plural(result.counts.escapes, " escape sequence", " escape sequences") << " removed";
  if (result.counts.separated > 0)
    counts << ", " << result.counts.separated
           << Plural(result.counts.separated, " character", " characters")
           << " set apart so as not to read as UTF-8";
  Say(counts.View());
}

// The quotes for which no number was left, in one line: from where they start, or, where the
// quotes written were drawn, those not drawn.
void WriteNoRoom(const MakeOptions& options, const MakeResult& result) {
  // Called only when this count is above 0: the Maker notes the input and line at the first such
  // quote, and NameOf() below needs that name not to be null.
  const std::uint64_t noRoom = result.leftOut[LeftOutReason::kNoRoom];
  Text out;
  out << "left out: " << noRoom << Plural(noRoom, " quote", " quotes");
  // In a draw the quotes passed over lie scattered through the inputs, so no single place can be
  // given from which they start.
  if (options.shuffle) {
    out << " not drawn, with ";
    // `counted` is false because "with " is already in the text before; true would write it twice.
    DescribeLeftOut(out, LeftOutReason::kNoRoom, options, false);
    out << " for " << Plural(noRoom, "it", "them");
  } else {
    out << " from " << NameOf(result.noRoomInput) << ":" << result.noRoomLine << " on, with ";
    DescribeLeftOut(out, LeftOutReason::kNoRoom, options, false);
    out << "; --shuffle draws the quotes written from all of them";
  }
  Say(out.View());
}

void WriteDuplicates(const MakeOptions& options, const MakeResult& result) {
  if (result.duplicates == 0) return;
  Text out;
  // The Maker counts these duplicates but writes them all the same, so they must not be announced
  // as left out.
  if (options.from == InputFormat::kLst)
    out << result.duplicates << Plural(result.duplicates, " quote has", " quotes have")
        << " the same text as one before; --from lst keeps every quote";
  else
    out << "left out: " << result.duplicates
        << Plural(result.duplicates, " duplicate", " duplicates")
        << ", the same text as a quote written before";
  Say(out.View());
}

// Expects a run that succeeded, in which at least one quote was written: the Maker ends a run
// without any as an error.
void WriteSummary(const MakeOptions& options, const MakeResult& result) {
  Text line;
  line << result.written << Plural(result.written, " quote", " quotes") << ", ";
  line.Quote(options.start);
  if (result.written > 1) {
    line << " to ";
    // Numbers are given out without gaps, so the last follows from the count: 3 quotes from 5 on
    // end at 7.
    line.Quote(options.start + result.written - 1);
  }
  line << ", written to " << (options.output != nullptr ? options.output : "standard output");
  if (options.shuffle) line << " in an order shuffled with seed " << options.seed;
  Say(line.View());
  if (options.start > 1)
    SayWarning(
        "the library has no quote 0001: the generator starts from 0001 and comes back to it "
        "after the last quote, and shows an empty box there");
  const std::uint64_t noRoom = result.leftOut[LeftOutReason::kNoRoom];
  // WriteLeftOutSummary() skips the quotes without a number. If they were the only ones left out,
  // it would write a bare "left out:", so their count is compared with the total first.
  if (result.leftOut.Total() > noRoom) {
    Text out;
    WriteLeftOutSummary(out, result.leftOut, options);
    Say(out.View());
  }
  if (noRoom > 0) WriteNoRoom(options, result);
  // A file in such a folder may hold no quotes and is still reported. These quotes are not part of
  // leftOut, so they alone do not turn the exit status into 1.
  if (result.offensive > 0 || result.offensiveFiles > 0) {
    Text out;
    out << "left out: " << result.offensive << Plural(result.offensive, " quote", " quotes")
        << " of " << result.offensiveFiles << Plural(result.offensiveFiles, " file", " files")
        << " in folders named off, which may offend; --offensive takes them";
    Say(out.View());
  }
  WriteDuplicates(options, result);
  WriteCounts(result);
}

}  // namespace

int main(int argc, char** argv) {
  StartProgram(kProgram);
  // Has to come before ParseOptions, which has no branch for help or version and moves the entries
  // of argv.
  AnswerHelpAndVersion(argc, argv, kProgram);
  static MakeOptions options;
  options.inputCount = ParseOptions(argc, argv, options);
  // Relies on ParseOptions having put the FILEs at the front of argv, with inputCount telling how
  // many there are.
  options.inputs = ExpandFileNames(argv, options.inputCount);
  // Someone who typed no file may not know that the quotes are awaited from the keyboard.
  if (options.inputCount == 0 && IsTerminal(StandardInput())) {
    Text note;
    note << "reading quotes from the terminal, as no FILE was given; end them with " << kEndOfInput;
    Say(note.View());
  }
  // Static storage keeps the Maker, with all its parts as members, off the stack. It holds a
  // pointer to the options, which must therefore last as long as the run.
  static Maker maker;
  const MakeResult result = maker.Run(options);
  // After an error the counts may come from a pass that broke off, so no summary is given.
  if (result.status != 2) WriteSummary(options, result);
  EndProgram(result.status);
}
