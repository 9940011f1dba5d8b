// MAKELST: makes a quote library from fortune files, from plain lists of one quote a line,
// or from a library whose quotes it numbers anew.

#include <cstring>
#include <string_view>

#include "library/Text.h"
#include "maker/Maker.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"

namespace {

constexpr std::string_view kUsage =
    "usage: MAKELST [--from fortune|lines|lst] [-o OUTPUT] [--start NNNN]\n"
    "               [--shuffle[=SEED]] [--max-lines N] [--encoding NAME]\n"
    "               [--codepage N] [FILE...]\n"
    "\n"
    "Makes a quote library for ZK-BBS from the FILEs, or from standard input where there\n"
    "is none or a FILE is -, and writes it to standard output or to OUTPUT.\n"
    "  --from fortune  entries separated by lines of a single % (the default)\n"
    "  --from lines    a quote on each line that is not empty\n"
    "  --from lst      a quote library, numbered anew; comments and lines outside\n"
    "                  the quotes are kept\n"
    "  -o OUTPUT       replace OUTPUT once the new library is complete; it may be one\n"
    "                  of the FILEs\n"
    "  --start NNNN    the first number (0001)\n"
    "  --shuffle       number the quotes in a random order; a SEED gives the same\n"
    "                  order every time\n"
    "  --max-lines N   leave out quotes taller than N lines in the box (18)\n"
    "  --encoding NAME the encoding of FILEs that are not UTF-8, such as ISO-8859-1\n"
    "                  (the library's code page when none is named; UTF-16 with a\n"
    "                  byte-order mark is known without it)\n"
    "  --codepage N    write the library in DOS code page N: 437 (the default), 737,\n"
    "                  775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866 or 869\n"
    "\n"
    "UTF-8 is converted to the code page, TABs are expanded, a paragraph with a line\n"
    "wider than the box is filled anew to it, and attributions that start with -- are\n"
    "set flush right.\n"
    "\n"
    "Exit status: 0 written, 1 written with quotes left out, 2 an error.\n"
    "MAKELST --version prints its version.\n";

[[noreturn]] void UsageError(std::string_view what, std::string_view argument = {}) {
  Text message;
  message << "MAKELST: " << what;
  if (!argument.empty()) message << " " << argument;
  WriteToError((message << "\n\n").View());
  WriteToError(kUsage);
  EndProcess(2);
}

// A decimal number from `low` to `high`, digits only.
bool ParseNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (~std::uint64_t{0} - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return value >= low && value <= high;
}

// What follows the first `count` characters.
std::string_view After(std::string_view arg, std::size_t count) {
  return {arg.data() + count, arg.size() - count};
}

// An option's value: after "=" in the same argument, or the next argument.
std::string_view ValueOf(std::string_view name, std::string_view arg, int& k, int argc,
                         char** argv) {
  if (arg.size() > name.size()) return After(arg, name.size() + 1);
  if (k + 1 >= argc) UsageError("a value is missing after", name);
  return argv[++k];
}

bool IsOption(std::string_view arg, std::string_view name) {
  return arg == name ||
         (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
}

// Reads the options; the FILEs are left at the start of argv, and their count is returned.
int ParseOptions(int argc, char** argv, MakeOptions& options) {
  int files = 0;
  bool optionsEnd = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    std::uint64_t number = 0;
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      argv[files++] = argv[k];
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (IsOption(arg, "--from")) {
      const std::string_view from = ValueOf("--from", arg, k, argc, argv);
      if (from == "fortune")
        options.from = InputFormat::kFortune;
      else if (from == "lines")
        options.from = InputFormat::kLines;
      else if (from == "lst")
        options.from = InputFormat::kLst;
      else
        UsageError("--from takes fortune, lines or lst, not", from);
    } else if (IsOption(arg, "--encoding")) {
      options.encoding = ValueOf("--encoding", arg, k, argc, argv).data();
      if (options.encoding[0] == '\0') UsageError("--encoding takes the name of an encoding");
    } else if (arg == "-o" || IsOption(arg, "--output")) {
      options.output = ValueOf(arg == "-o" ? "-o" : "--output", arg, k, argc, argv).data();
    } else if (IsOption(arg, "--start")) {
      const std::string_view value = ValueOf("--start", arg, k, argc, argv);
      if (!ParseNumber(value, 1, kNumbers - 1, number))
        UsageError("--start takes a number from 1 to 9999, not", value);
      options.start = static_cast<int>(number);
    } else if (arg == "--shuffle") {
      options.shuffle = true;
      options.seed = FreshSeed();
    } else if (IsOption(arg, "--shuffle")) {
      const std::string_view value = After(arg, std::strlen("--shuffle="));
      if (!ParseNumber(value, 0, ~std::uint64_t{0}, number))
        UsageError("--shuffle= takes a number as its seed, not", value);
      options.shuffle = true;
      options.seed = number;
    } else if (IsOption(arg, "--codepage")) {
      const std::string_view value = ValueOf("--codepage", arg, k, argc, argv);
      options.codePage = FindCodePage(value);
      if (options.codePage == nullptr)
        UsageError("--codepage takes one of the code pages below, not", value);
    } else if (IsOption(arg, "--max-lines")) {
      const std::string_view value = ValueOf("--max-lines", arg, k, argc, argv);
      if (!ParseNumber(value, 1, Maker::kMaxLines, number))
        UsageError("--max-lines takes a number from 1 to 999, not", value);
      options.maxLines = static_cast<int>(number);
    } else {
      UsageError("unknown option", arg);
    }
  }
  if (options.output != nullptr && options.output[0] == '\0')
    UsageError("the file name after -o is empty");
  return files;
}

std::string_view Plural(std::uint64_t count, std::string_view one, std::string_view more) {
  return count == 1 ? one : more;
}

void WriteSummary(const MakeOptions& options, const MakeResult& result) {
  Text line;
  line << "MAKELST: " << result.written << Plural(result.written, " quote", " quotes") << ", ";
  line.Quote(options.start);
  if (result.written > 1) {
    line << " to ";
    line.Quote(options.start + result.written - 1);
  }
  line << ", written to " << (options.output != nullptr ? options.output : "standard output");
  if (options.shuffle) line << " in an order shuffled with seed " << options.seed;
  WriteToError((line << "\n").View());
  if (options.start > 1) {
    Text warning;
    warning << "MAKELST: warning: the library has no quote 0001: the generator starts from "
               "0001 and comes back to it after the last quote, and shows an empty box there";
    WriteToError((warning << "\n").View());
  }
  const std::uint64_t leftOut = result.tooLarge + result.drawn + result.mostlyQuestionMarks +
                                result.tooTall + result.noRoom + result.noText;
  if (leftOut > 0) {
    Text out;
    out << "MAKELST: left out:";
    const char* comma = "";
    if (result.tooLarge > 0) {
      out << " " << result.tooLarge << " larger than 1 MiB";
      comma = ",";
    }
    if (result.drawn > 0) {
      out << comma << " " << result.drawn << " drawn or set as a table wider than the box";
      comma = ",";
    }
    if (result.mostlyQuestionMarks > 0) {
      out << comma << " " << result.mostlyQuestionMarks
          << " with a line mostly written as ? (characters that code page "
          << options.codePage->number << " lacks)";
      comma = ",";
    }
    if (result.tooTall > 0) {
      out << comma << " " << result.tooTall << " taller than " << options.maxLines << " lines";
      comma = ",";
    }
    if (result.noRoom > 0) {
      out << comma << " " << result.noRoom << " with no number left below 10000";
      comma = ",";
    }
    if (result.noText > 0) out << comma << " " << result.noText << " with no text";
    WriteToError((out << "\n").View());
  }
  Text counts;
  counts << "MAKELST: " << result.counts.wrapped
         << Plural(result.counts.wrapped, " line wrapped, ", " lines wrapped, ")
         << result.transliterated
         << Plural(result.transliterated, " character transliterated",
                   " characters transliterated");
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
  WriteToError((counts << "\n").View());
}

}  // namespace

int main(int argc, char** argv) {
  AnswerHelpAndVersion(argc, argv, "MAKELST", kUsage);
  static MakeOptions options;
  options.inputCount = ParseOptions(argc, argv, options);
  options.inputs = argv;
  static Maker maker;
  const MakeResult result = maker.Run(options);
  if (result.status != 2) WriteSummary(options, result);
  EndProcess(result.status);
}
