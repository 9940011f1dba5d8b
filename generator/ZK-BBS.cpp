// ZK-BBS: the quote-of-the-day generator. Run as "ZK-BBS DIR", it decides whether a new quote
// is due, advances the quote number, looks the quote up in DIR's ZK-QUOTE.LST, writes it
// boxed as QUOTE.TXT and QUOTE.ANS and stores the new state in ZK-BBS.DAT.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "library/Bulletin.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "platform/DirectoryLock.h"
#include "platform/Files.h"
#include "platform/TextFile.h"
#include "state/QuoteStat.h"
#include "state/StateFile.h"

namespace {

constexpr std::size_t kMaxDirLength = 34;  // characters
constexpr std::size_t kMaxDirBytes = kMaxDirLength * kMaxBytesPerCharacter;
constexpr std::size_t kPathSize = kMaxDirBytes + 16;
constexpr int kBusyStatus = 250;
constexpr int kStateUnreadable = 249;

char zkDir[kMaxDirBytes + 1];

void WriteUsage(Writer write) {
  write(
      "\nFormat for running ZK-BBS.EXE:"
      "\n\n     ZK-BBS [dirpath]"
      "\n\nWhere [dirpath] is the name of the main ZK-BBS directory.\n");
}

constexpr Program kProgram = {"ZK-BBS", WriteUsage, 255};

// zkDir holds at most 34 characters of at most four bytes each, so every path fits.
void MakePath(char (&path)[kPathSize], const char* name) {
  JoinPath(path, kPathSize, zkDir, name);
}

// The fatal error's two strings, then the file and the system's reason, and the end of the
// run with `status`.
[[noreturn]] void Fatal(std::string_view reason, const char* name, int status, SystemError why) {
  char path[kPathSize];
  MakePath(path, name);
  SayOwnText("\n\nFatal Error!");
  SayOwnText(reason);
  FileFailure(path, why);
  EndProgram(status);
}

// Reports a file that could not be opened or written, for the reason `why`, and ends the run;
// kinds 1 to 4.
void BadFile(int inErr, SystemError why) {
  struct Kind {
    std::string_view reason;
    const char* name;
  };
  static constexpr Kind kKinds[] = {
      {"\nThe QUOTE.TXT file could not be written to the specified directory.\n", "QUOTE.TXT"},
      {"\nThe QUOTE.ANS file could not be written to the specified directory.\n", "QUOTE.ANS"},
      {"\nThe ZK-QUOTE.LST file could not be found in the specified directory.\n", "ZK-QUOTE.LST"},
      {"\nUnable to write the new ZK-BBS.DAT file to the specified directory.\n", kStateFileName},
  };
  if (inErr < 1 || inErr > 4) return;
  Fatal(kKinds[inErr - 1].reason, kKinds[inErr - 1].name, 255 - inErr, why);
}

// A state file that is there but cannot be opened or read is no missing one: the default
// state would start the rotation again, so nothing is done.
void GetQuoteInfo(QuoteStat& qInfo) {
  char DATPath[kPathSize];
  MakePath(DATPath, kStateFileName);
  SystemError why;
  const int got = ReadStateFile(DATPath, qInfo, why);
  if (got == kStateNotRead)
    Fatal("\nThe ZK-BBS.DAT file could not be read in the specified directory.\n", kStateFileName,
          kStateUnreadable, why);
  if (got == kStateNotOpened) {
    SayOwnText("\nZK-BBS.DAT file not found in specified directory!");
    SayOwnText("\nUsing default settings...\n");
  }
}

void WriteDATFile(QuoteStat newQinfo) {
  char DATPath[kPathSize];
  MakePath(DATPath, kStateFileName);
  if (SystemError why; !WriteStateFile(DATPath, newQinfo, why)) BadFile(4, why);
}

void CompareQuote(QuoteStat qInfo, bool& needNewQ) {
  Date d1;
  GetDate(d1);
  if (static_cast<int16_t>(d1.da_mon) != qInfo.qMon) {
    needNewQ = true;
    return;
  }
  qInfo.qDay = DecodeDay(qInfo.qDay);
  if (static_cast<int16_t>(d1.da_day) != qInfo.qDay) {
    needNewQ = true;
    return;
  }
  needNewQ = qInfo.runOpt == 1;
}

// Each bulletin is written whole beside the old one, which it replaces only once both are
// complete: callers see yesterday's bulletins until then, and keep them when anything fails.
// Where a bulletin can only be written over in place, everything is opened before anything
// is cut. Opening writes nothing that a caller sees, so each file is tested as it is opened.
void WriteFiles(QuoteStat& newQinfo) {
  char TXTPath[kPathSize];
  char ANSPath[kPathSize];
  char LSTPath[kPathSize];
  MakePath(TXTPath, "QUOTE.TXT");
  MakePath(ANSPath, "QUOTE.ANS");
  MakePath(LSTPath, "ZK-QUOTE.LST");

  TextWriter outfile1;
  TextWriter outfile2;
  TextReader infile2;
  if (!outfile1.OpenReplacing(TXTPath)) BadFile(1, outfile1.failure());
  if (!outfile2.OpenReplacing(ANSPath)) BadFile(2, outfile2.failure());
  if (!infile2.Open(LSTPath)) BadFile(3, infile2.failure());
  outfile1.Cut();
  outfile2.Cut();
  WriteTxtHeader(outfile1);
  WriteAnsHeader(outfile2);

  // A read that fails is no end of the library: the quote would be cut short, or taken for
  // absent and the rotation started again.
  // A bulletin written over in place is cut to empty then, never left with part of a quote.
  const auto failedRead = [&](const TextReader& library) {
    outfile1.Discard();
    outfile2.Discard();
    BadFile(3, library.failure());
  };
  const bool foundIt = CopyQuote(infile2, newQinfo.qId, outfile1, outfile2);
  if (infile2.ReadFailed()) failedRead(infile2);
  infile2.Close();
  if (!foundIt) {
    std::copy_n("0001", 4, &newQinfo.qId[1]);
    TextReader infile3;
    if (!infile3.Open(LSTPath)) failedRead(infile3);
    CopyQuote(infile3, newQinfo.qId, outfile1, outfile2);
    if (infile3.ReadFailed()) failedRead(infile3);
  }

  WriteTxtFooter(outfile1);
  WriteAnsFooter(outfile2);
  if (!outfile1.Finish()) {
    outfile2.Discard();
    BadFile(1, outfile1.failure());
  }
  if (!outfile2.Finish()) BadFile(2, outfile2.failure());
  // The bulletins move together: where the second cannot take its place, the first is put
  // back, so that callers never see two quotes.
  if (!outfile1.KeepOld() || !outfile1.Commit()) BadFile(1, outfile1.failure());
  if (!outfile2.Commit()) {
    outfile1.PutBackOld();
    BadFile(2, outfile2.failure());
  }
  outfile1.DropOld();
}

void SetNewQ(QuoteStat qInfo, QuoteStat& newQinfo) {
  newQinfo.qId[0] = '@';
  AdvanceQuoteNumber(qInfo.qId, newQinfo.qId);
  WriteFiles(newQinfo);
  Date d2;
  GetDate(d2);
  newQinfo.qDay = EncodeDay(d2.da_day);
  newQinfo.qMon = d2.da_mon;
  newQinfo.runOpt = qInfo.runOpt;
}

}  // namespace

int main(int argc, char** argv) {
  StartProgram(kProgram);
  AnswerHelpAndVersion(argc, argv, kProgram);
  if (argc != 2) UsageError();
  const std::size_t length = CharacterCount(argv[1]);
  if (length > kMaxDirLength)
    SayDirectoryTooLong(length, kMaxDirLength, "; run ZK-BBS . from the data directory instead");
  if (length == 0 || length > kMaxDirLength) UsageError();
  std::memcpy(zkDir, argv[1], std::strlen(argv[1]) + 1);
  // The files' own messages follow as for any directory; this line says why they fail.
  if (SystemError why; !CheckDirectory(zkDir, why))
    SayFailure("cannot use the data directory", zkDir, why);

  // From before the state is read until the new one is stored, no other run on this
  // directory reads or writes it.
  const DirectoryLock lock(zkDir);
  if (lock.state() == DirectoryLock::State::kBusy) {
    // Another run has held the directory for longer than any run takes: it is stuck, and
    // this one changes nothing.
    SayDirectoryBusy(zkDir);
    EndProgram(kBusyStatus);
  }
  QuoteStat qInfo;
  QuoteStat newQinfo;
  bool needNewQ = false;
  GetQuoteInfo(qInfo);
  CompareQuote(qInfo, needNewQ);
  if (needNewQ) {
    SetNewQ(qInfo, newQinfo);
    WriteDATFile(newQinfo);
  }
  EndProgram(0);
}
