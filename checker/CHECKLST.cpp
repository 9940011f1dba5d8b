// CHECKLST: checks a quote library the way the generator reads it, and shows the bulletin
// that any quote gives. It changes no file.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "checker/CodePageText.h"
#include "checker/LibraryCheck.h"
#include "checker/Report.h"
#include "checker/StateCheck.h"
#include "library/Bulletin.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "platform/Options.h"
#include "platform/TextFile.h"
#include "state/QuoteStat.h"
#include "state/StateFile.h"

namespace {

void WriteUsage(Writer write) {
  write(
      "usage: CHECKLST [--codepage N] DIR\n"
      "       CHECKLST [--codepage N] DIR NNNN [--txt] [--raw]\n"
      "\n"
      "Checks DIR/ZK-QUOTE.LST the way ZK-BBS reads it, lists every line where a bulletin\n"
      "will differ from what was written, and shows the rotation and the state in\n"
      "DIR/ZK-BBS.DAT. With a quote number (one to four digits: 42 is 0042) it shows the\n"
      "bulletin that quote gives instead: QUOTE.ANS, or QUOTE.TXT with --txt, in this\n"
      "terminal's characters, as a caller's terminal shows them; with --raw the\n"
      "bulletin's exact bytes. Options may stand anywhere. No file is changed.\n");
  // Both strings end in the same run of blanks, so that the lines of the list start in one column.
  WriteCodePageList(write,
                    "  --codepage N  the DOS code page of the library and of the callers' "
                    "terminals:\n                ",
                    "                ");
  write(
      "\n"
      "Exit status: 0 no finding, 1 findings or no such quote, 2 an error.\n"
      "CHECKLST --version prints its version.\n");
}

constexpr Program kProgram = {"CHECKLST", WriteUsage, 2};

// Which bulletin a preview shows, and whether as its bytes or in this terminal's characters.
struct Show {
  // Without it the preview shows QUOTE.ANS.
  bool txt = false;
  bool raw = false;
};

// Counts the separator and the closing NUL too: with the 12 letters of ZK-QUOTE.LST, DIR may have
// 4096 - 2 - 12 = 4082 bytes.
constexpr std::size_t kPathSize = 4096;

// A file that could not be read, and the system's reason. The report so far stays. A file
// that is missing may be there under a name in other letters, from a DOS or Windows copy.
[[noreturn]] void CannotRead(const char* path, SystemError why, const char* dir = nullptr,
                             const char* name = nullptr) {
  // Flushed first, so that the report written so far comes before the failure message.
  FlushOutput();
  Text more;
  char other[256];
  // Callers pass `dir` and `name` only where the file was being opened. Once it has been open, its
  // name was right and the hint would be pointless.
  if (dir != nullptr && IsMissing(why) && FindNameInOtherCase(dir, name, other, sizeof other))
    more << "; there is " << other << ", but file names are case-sensitive here: name it " << name;
  SayFailure("cannot read", path, why, more.View());
  EndProgram(2);
}

// Joins the two into `path`, or ends the program when they do not fit, so callers use the path
// without a test.
void MakePath(char (&path)[kPathSize], const char* dir, const char* name) {
  if (JoinPath(path, kPathSize, dir, name)) return;
  SayDirectoryTooLong(std::strlen(dir), kPathSize - 2 - std::strlen(name));
  EndProgram(2);
}

// Negative when the characters after the first are not four digits, which a state record can hold.
// Such a number has no place in the table of LibraryCheck.
int NumberOf(const QuoteNumber& qId) {
  return HeaderNumber(qId.data(), static_cast<long>(qId.size()));
}

FirstMatch MatchOf(const QuoteEntry& entry) {
  FirstMatch match;
  match.matched = entry.matched;
  match.firstLine = entry.firstLine;
  match.headerLine = entry.headerLine;
  return match;
}

// The first match of `qId` in the library: from the table for four digits, else by a pass of
// its own.
FirstMatch Lookup(const LibraryCheck& check, const char* LSTPath, const QuoteNumber& qId) {
  // The table answers without reading the library again; FindFirstMatch() opens it anew. A failed
  // pass ends the program here, so callers never see a match with `failed` set.
  const int number = NumberOf(qId);
  if (number < 0) {
    const FirstMatch match = FindFirstMatch(LSTPath, qId);
    if (match.failed) CannotRead(LSTPath, match.failure);
    return match;
  }
  return MatchOf(check.Entry(number));
}

// The first character is left out: @0042 is written by its number, and a name that is not four
// digits as its four characters, quoted.
void WriteQuote(Text& out, const QuoteNumber& qId) {
  out << "quote ";
  if (const int number = NumberOf(qId); number >= 0)
    out.Quote(number);
  else
    out.Quoted({&qId[1], 4});
}

// A quote that some line matches: the line its text follows, or its empty box.
void WriteMatch(Text& out, const FirstMatch& match) {
  // Lines count from 1, so 0 means that no header was found: each line that matched starts with a
  // tilde, which ends the text before it begins.
  if (match.headerLine != 0)
    out << ", line " << match.headerLine;
  else
    out << ", an empty box (line " << match.firstLine << ")";
}

// What the generator shows for `qId`: a quote and the line it starts at, or the fallback.
void DescribeLookup(Text& out, const LibraryCheck& check, const char* LSTPath,
                    const QuoteNumber& qId) {
  const FirstMatch match = Lookup(check, LSTPath, qId);
  WriteQuote(out, qId);
  if (match.matched) {
    WriteMatch(out, match);
    return;
  }
  // Quote 0001 is itself the fallback, so when it is missing there is nothing further to look up.
  if (NumberOf(qId) == 1) {
    out << ", which no line matches: an empty box";
    return;
  }
  out << ", which no line matches, so quote 0001 instead";
  const QuoteEntry& one = check.Entry(1);
  if (one.matched)
    WriteMatch(out, MatchOf(one));
  else
    out << ", an empty box";
}

// The rotation runs from 1 up to the last number before the first gap, and 1 belongs to it even
// when no line matches it. With 0001 to 0005 present that is 4 + 1 = 5 quotes in 5 days. Without
// 0001 it is 4 quotes, 0002 to 0005, and still 5 days, one of them with an empty box.
void WriteRotation(const LibraryCheck& check) {
  const int last = check.Last();
  const bool one = check.Entry(1).matched;
  const int quotes = last - 1 + (one ? 1 : 0);
  Text out;
  out << "Rotation: " << quotes << (quotes == 1 ? " quote" : " quotes");
  if (quotes > 0) {
    out << ", ";
    out.Quote(one ? 1 : 2);
  }
  if (quotes > 1) {
    out << " to ";
    out.Quote(last);
  }
  if (!one) out << ", and an empty box for 0001";
  out << "; with option 0 a full cycle takes " << last << (last == 1 ? " day.\n" : " days.\n");
  WriteToOutput(out.View());
}

// The summary of the state, and what the next due run shows, which `next` tells.
void WriteState(const LibraryCheck& check, const char* LSTPath, const QuoteStat& state, int got,
                std::string_view next) {
  Text out;
  // Check() has already ended the program for a file that failed to read, so `got` is either this
  // value or the number of bytes read.
  if (got == kStateNotOpened) {
    out << "State: no ZK-BBS.DAT, so the generator starts from @0000, day 1, month 1, option 0";
  } else {
    out << "State: ZK-BBS.DAT holds ";
    out.Quoted({state.qId.data(), state.qId.size()})
        << ", day " << DecodeDay(state.qDay) << ", month " << state.qMon << ", option "
        << state.runOpt;
    if (got < static_cast<int>(kRecordSize))
      out << " (only " << got << " of its 11 bytes: the rest is the default record's)";
  }
  // Looked up as the record has it, before any advance: this is the quote the state names, while
  // `next` tells of the one that follows.
  if (const FirstMatch named = Lookup(check, LSTPath, state.qId); named.matched) {
    out << "; it names ";
    WriteQuote(out, state.qId);
    WriteMatch(out, named);
  } else {
    out << "; it names no quote of the library";
  }
  out << ".\n";
  WriteToOutput(out.View());
  Text shows;
  shows << "Next due run: " << next << ".\n";
  WriteToOutput(shows.View());
}

// Checks the library first, since both the lookup of the next quote and the summary of the state
// need its finished table. The findings are written before the summaries, and the total comes
// last.
int Check(const char* dir) {
  static LibraryCheck check;  // the table of every number: too large for the stack
  char LSTPath[kPathSize];
  MakePath(LSTPath, dir, "ZK-QUOTE.LST");
  if (!check.Run(LSTPath, ShownCodePage()))
    CannotRead(LSTPath, check.failure(), dir, "ZK-QUOTE.LST");

  char DATPath[kPathSize];
  MakePath(DATPath, dir, kStateFileName);
  QuoteStat state;
  SystemError why;
  const int got = ReadStateFile(DATPath, state, why);
  // A file that could not be opened is no error here: the generator then starts from its default
  // record, and WriteState() says so.
  if (got == kStateNotRead) CannotRead(DATPath, why);
  // The number to look up starts with an at sign whatever first character the record holds, as the
  // one Preview() builds does.
  QuoteNumber following = state.qId;
  following[0] = '@';
  AdvanceQuoteNumber(state.qId, following);
  // Described once for both the state's findings and its summary. They get views of this text, so
  // it must outlive them.
  Text next;
  DescribeLookup(next, check, LSTPath, following);

  std::uint64_t shown = 0;
  for (std::size_t k = 0; k < check.FindingCount(); ++k) {
    const Finding& finding = check.FindingAt(k);
    // LibraryCheck marks with kCount a finding it has struck out, such as one in text that no
    // bulletin shows.
    if (finding.kind == FindingKind::kCount) continue;
    WriteFinding(finding);
    ++shown;
  }
  // Without a state file there is only the default record, which gives no findings.
  const int stateFindings = got >= 0 ? WriteStateFindings(state, next.View()) : 0;
  shown += static_cast<std::uint64_t>(stateFindings);
  if (shown > 0) WriteToOutput("\n");
  WriteRotation(check);
  WriteState(check, LSTPath, state, got, next.View());
  // FindingTotal() also counts what was too much to list. If 130 were found and 100 written, the
  // line below says 30. The state's findings are in both numbers and cancel out.
  const std::uint64_t total = check.FindingTotal() + static_cast<std::uint64_t>(stateFindings);
  Text out;
  if (total > shown)
    out << "Not listed: " << total - shown << " more findings of the kinds above (at most "
        << LibraryCheck::kListed << " of a kind are listed).\n";
  if (total == 0)
    out << "No findings.\n";
  else
    out << total << (total == 1 ? " finding.\n" : " findings.\n");
  WriteToOutput(out.View());
  return total == 0 ? 0 : 1;
}

// A sink for the bulletin not asked for. It reports success, so that its writer never counts as
// failed.
bool DropAll(FileHandle, const char*, std::size_t) {
  return true;
}

// The bulletin through the generator's own lookup and writer, to standard output.
int Preview(const char* dir, const char* digits, Show show) {
  char LSTPath[kPathSize];
  MakePath(LSTPath, dir, "ZK-QUOTE.LST");
  QuoteNumber qId = {'@', digits[0], digits[1], digits[2], digits[3]};
  TextReader library;
  if (!library.Open(LSTPath)) CannotRead(LSTPath, library.failure(), dir, "ZK-QUOTE.LST");
  TextWriter txt;
  TextWriter ans;
  const FileHandle output = StandardOutput();
  const TextWriter::Sink shown = show.raw ? WriteToFile : WriteShown;
  // The lookup fills both bulletins in one pass, so both writers need a sink; only the chosen one
  // reaches the output.
  txt.Attach(output, show.txt ? shown : DropAll);
  ans.Attach(output, show.txt ? DropAll : shown);
  const bool matched = WriteBulletinsOf(library, qId, txt, ans);
  // Asked before `matched`: a read that broke off may have missed the quote, and must not be
  // reported as a quote that is absent.
  if (library.ReadFailed()) CannotRead(LSTPath, library.failure());
  if (!matched) {
    Text out;
    out << "No line of ZK-QUOTE.LST matches quote " << std::string_view(digits, 4)
        << ": the generator would show quote 0001 instead.\n";
    WriteToOutput(out.View());
    return 1;
  }
  // Both are closed before either result is tested, so a failure of the first does not leave the
  // second open.
  const bool txtWritten = txt.Close();
  const bool ansWritten = ans.Close();
  if (!txtWritten || !ansWritten) {
    SayFailure("cannot write", "standard output", txtWritten ? ans.failure() : txt.failure());
    EndProgram(2);
  }
  return 0;
}

// A quote number of one to four digits, as four: 42 is 0042.
bool ReadQuoteNumber(std::string_view arg, char (&digits)[4]) {
  // The limit of four also keeps `4 - arg.size()` below from wrapping around. On false `digits` is
  // left untouched.
  if (arg.empty() || arg.size() > 4 ||
      !std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // For "7" this writes three zeros, and the copy puts the 7 at index 3.
  std::fill_n(digits, 4 - arg.size(), '0');
  std::memcpy(digits + 4 - arg.size(), arg.data(), arg.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  StartProgram(kProgram);
  AnswerHelpAndVersion(argc, argv, kProgram);
  const char* operands[2] = {};
  int count = 0;
  Show show;
  OptionReader args(argc, argv);
  while (args.Next()) {
    std::string_view value;
    if (args.IsOperand()) {
      // UsageError() must not return: a third operand would be stored past the end of `operands`.
      if (count == 2) {
        Text message;
        UsageError(
            (message << "one directory and one quote number at most, not also " << args.arg())
                .View());
      }
      operands[count++] = args.arg();
    } else if (args.Take("--codepage", value)) {
      const CodePage* page = FindCodePage(value);
      if (page == nullptr)
        OptionReader::BadValue("--codepage", "one of the code pages below", value);
      // Only the address is kept, so the page must live as long as the program writes. All options
      // are read before Check() or Preview() asks for it.
      ShowInCodePage(*page);
    } else if (args.Flag("--txt") || args.Flag("--raw")) {
      // Either flag may have matched, so the argument itself tells which field to set. The
      // reference lets one test catch a repeat of either.
      bool& given = std::string_view(args.arg()) == "--txt" ? show.txt : show.raw;
      if (given) {
        Text message;
        UsageError((message << args.arg() << " is given twice").View());
      }
      given = true;
    } else {
      args.Unknown();
    }
  }
  // `count` is tested first because operands[0] is null without an operand. An empty DIR, as from
  // an unset shell variable, is refused too.
  if (count == 0 || operands[0][0] == '\0') UsageError();
  if (count == 1 && (show.txt || show.raw))
    UsageError("--txt and --raw show a quote's bulletin: give its number after DIR");
  char digits[4];
  // `digits` is filled only when there is a second operand, and only then does Preview() read it.
  if (count == 2 && !ReadQuoteNumber(operands[1], digits)) {
    Text message;
    UsageError(
        (message << operands[1] << " is no quote number: it has one to four digits, as 42").View());
  }
  // Status 0 or 1 comes back from here; errors have ended the program with 2 on the way.
  const int status = count == 1 ? Check(operands[0]) : Preview(operands[0], digits, show);
  EndProgram(status);
}
