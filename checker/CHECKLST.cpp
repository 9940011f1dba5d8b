// CHECKLST: checks a quote library the way the generator reads it, and shows the bulletin
// that any quote gives. It changes no file.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "checker/LibraryCheck.h"
#include "checker/Report.h"
#include "checker/StateCheck.h"
#include "library/Bulletin.h"
#include "platform/CodePageText.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/TextFile.h"
#include "state/QuoteStat.h"
#include "state/StateFile.h"

namespace {

constexpr std::string_view kUsage =
    "usage: CHECKLST [--codepage N] DIR\n"
    "       CHECKLST [--codepage N] DIR NNNN [--txt] [--raw]\n"
    "\n"
    "Checks DIR/ZK-QUOTE.LST the way ZK-BBS reads it, lists every line where a bulletin\n"
    "will differ from what was written, and shows the rotation and the state in\n"
    "DIR/ZK-BBS.DAT. With a quote number it shows the bulletin that quote gives instead:\n"
    "QUOTE.ANS, or QUOTE.TXT with --txt, in this terminal's characters, as a caller's\n"
    "terminal shows them; with --raw the bulletin's exact bytes. No file is changed.\n"
    "  --codepage N  the DOS code page of the library and of the callers' terminals:\n"
    "                437 (the default), 737, 775, 850, 852, 855, 857, 860, 861, 862,\n"
    "                863, 865, 866 or 869\n"
    "\n"
    "Exit status: 0 no finding, 1 findings or no such quote, 2 an error.\n"
    "CHECKLST --version prints its version.\n";

// Which bulletin a preview shows, and whether as its bytes or in this terminal's characters.
struct Show {
  bool txt = false;
  bool raw = false;
};

constexpr std::size_t kPathSize = 4096;

[[noreturn]] void Fail(std::string_view message) {
  WriteToError(message);
  EndProcess(2);
}

// A file that could not be read, and the system's reason. The report so far stays. A file
// that is missing may be there under a name in other letters, from a DOS or Windows copy.
[[noreturn]] void CannotRead(const char* path, const char* dir = nullptr,
                             const char* name = nullptr) {
  FlushOutput();
  Text message;
  message << "CHECKLST: cannot read " << path << ": " << FailureReason();
  char other[256];
  if (dir != nullptr && FailureWasMissing() && FindNameInOtherCase(dir, name, other, sizeof other))
    message << "; there is " << other << ", but file names are case-sensitive here: name it "
            << name;
  Fail((message << "\n").View());
}

void MakePath(char (&path)[kPathSize], const char* dir, const char* name) {
  if (JoinPath(path, kPathSize, dir, name)) return;
  Text message;
  message << "CHECKLST: the directory name is too long: " << dir << "\n";
  Fail(message.View());
}

int NumberOf(const QuoteNumber& qId) {
  return HeaderNumber(qId.data(), static_cast<long>(qId.size()));
}

// The first match of `qId` in the library: from the table for four digits, else by a pass of
// its own.
FirstMatch Lookup(const LibraryCheck& check, const char* LSTPath, const QuoteNumber& qId) {
  const int number = NumberOf(qId);
  if (number < 0) return FindFirstMatch(LSTPath, qId);
  const QuoteEntry& entry = check.Entry(number);
  return {entry.matched, entry.firstLine, entry.headerLine};
}

void WriteQuote(Text& out, const QuoteNumber& qId) {
  out << "quote ";
  if (const int number = NumberOf(qId); number >= 0)
    out.Quote(number);
  else
    out.Quoted({&qId[1], 4});
}

// A quote that some line matches: the line its text follows, or its empty box.
void WriteMatch(Text& out, const FirstMatch& match) {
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
  if (NumberOf(qId) == 1) {
    out << ", which no line matches: an empty box";
    return;
  }
  out << ", which no line matches, so quote 0001 instead";
  const QuoteEntry& one = check.Entry(1);
  if (one.matched)
    WriteMatch(out, {one.matched, one.firstLine, one.headerLine});
  else
    out << ", an empty box";
}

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

int Check(const char* dir) {
  static LibraryCheck check;  // the table of every number: too large for the stack
  char LSTPath[kPathSize];
  MakePath(LSTPath, dir, "ZK-QUOTE.LST");
  if (!check.Run(LSTPath)) CannotRead(LSTPath, dir, "ZK-QUOTE.LST");

  char DATPath[kPathSize];
  MakePath(DATPath, dir, kStateFileName);
  QuoteStat state;
  const int got = ReadStateFile(DATPath, state);
  if (got == kStateNotRead) CannotRead(DATPath);
  QuoteNumber following = state.qId;
  following[0] = '@';
  AdvanceQuoteNumber(state.qId, following);
  Text next;
  DescribeLookup(next, check, LSTPath, following);

  std::uint64_t shown = 0;
  for (std::size_t k = 0; k < check.FindingCount(); ++k) {
    const Finding& finding = check.FindingAt(k);
    if (finding.kind == FindingKind::kCount) continue;
    WriteFinding(finding);
    ++shown;
  }
  const int stateFindings = got >= 0 ? WriteStateFindings(state, next.View()) : 0;
  shown += static_cast<std::uint64_t>(stateFindings);
  if (shown > 0) WriteToOutput("\n");
  WriteRotation(check);
  WriteState(check, LSTPath, state, got, next.View());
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

bool DropAll(FileHandle, const char*, std::size_t) {
  return true;
}

// The bulletin through the generator's own lookup and writer, to standard output.
int Preview(const char* dir, const char* digits, Show show) {
  char LSTPath[kPathSize];
  MakePath(LSTPath, dir, "ZK-QUOTE.LST");
  QuoteNumber qId = {'@', digits[0], digits[1], digits[2], digits[3]};
  TextReader library;
  if (!library.Open(LSTPath)) CannotRead(LSTPath, dir, "ZK-QUOTE.LST");
  TextWriter txt;
  TextWriter ans;
  const FileHandle output = StandardOutput();
  const TextWriter::Sink shown = show.raw ? WriteToFile : WriteShown;
  txt.Attach(output, show.txt ? shown : DropAll);
  ans.Attach(output, show.txt ? DropAll : shown);
  const bool matched = WriteBulletinsOf(library, qId, txt, ans);
  if (library.ReadFailed()) CannotRead(LSTPath);
  if (!matched) {
    Text out;
    out << "No line of ZK-QUOTE.LST matches quote " << std::string_view(digits, 4)
        << ": the generator would show quote 0001 instead.\n";
    WriteToOutput(out.View());
    return 1;
  }
  const bool txtWritten = txt.Close();
  const bool ansWritten = ans.Close();
  if (!txtWritten || !ansWritten) {
    Text message;
    message << "CHECKLST: cannot write standard output: " << FailureReason() << "\n";
    Fail(message.View());
  }
  return 0;
}

[[noreturn]] void Usage() {
  Fail(kUsage);
}

bool IsQuoteNumber(const char* arg) {
  return std::strlen(arg) == 4 &&
         std::all_of(arg, arg + 4, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int main(int argc, char** argv) {
  AnswerHelpAndVersion(argc, argv, "CHECKLST", kUsage);
  const char* operands[2] = {};
  int count = 0;
  Show show;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--codepage" || arg.starts_with("--codepage=")) {
      if (arg == "--codepage" && k + 1 == argc) Usage();
      const char* value = arg == "--codepage" ? argv[++k] : argv[k] + std::strlen("--codepage=");
      const CodePage* page = FindCodePage(std::string_view(value));
      if (page == nullptr) {
        Text reason;
        reason << "CHECKLST: --codepage takes one of the code pages below, not " << value << "\n";
        WriteToError(reason.View());
        Usage();
      }
      ShowInCodePage(*page);
    } else if (arg == "--txt" || arg == "--raw") {
      bool& given = arg == "--txt" ? show.txt : show.raw;
      if (given) Usage();
      given = true;
    } else if (count < 2 && !arg.starts_with("--") && !arg.empty()) {
      operands[count++] = argv[k];
    } else {
      Usage();
    }
  }
  if (count == 0 || (count == 1 && (show.txt || show.raw))) Usage();
  if (count == 2 && !IsQuoteNumber(operands[1])) {
    Text reason;
    reason << "CHECKLST: " << operands[1] << " is no quote number: it has four digits, as 0042\n";
    WriteToError(reason.View());
    Usage();
  }
  const int status = count == 1 ? Check(operands[0]) : Preview(operands[0], operands[1], show);
  EndAfterOutput("CHECKLST", status, 2);
}
