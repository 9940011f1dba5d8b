// A quote library made from the collections sysops already have: fortune files, plain lists
// of one quote a line, or a library to number anew. A run is a pipeline: the input source
// gives each input as text, the entry splitter (or, for an old library, the renumberer) makes
// quotes of it, and each quote is written by the library writer under the next number or
// counted left out. It holds one quote at a time, however large the input. The passes a run
// makes are in Pass.h.
#pragma once

#include <cstdint>

#include "maker/Composer.h"
#include "maker/Draw.h"
#include "maker/Duplicates.h"
#include "maker/LeftOut.h"
#include "maker/MakeOptions.h"
#include "maker/Pass.h"
#include "maker/Quote.h"
#include "maker/Renumber.h"
#include "maker/Source.h"
#include "maker/Splitter.h"
#include "maker/Writer.h"

struct MakeResult {
  int status = 2;  // 0 written, 1 written with quotes left out, 2 an error (reported)
  int written = 0;
  LeftOutCounts leftOut;
  std::uint64_t transliterated = 0;
  std::uint64_t questionMarks = 0;     // characters the code page has no form for
  std::uint64_t terminatorsAdded = 0;  // ~ lines put in where a library had none
  Composer::Counts counts;
  // Quotes with the same text as one written before: left out, or with --from lst kept.
  std::uint64_t duplicates = 0;
  // Quotes of the files in off/ folders, left out without --offensive, and those files.
  std::uint64_t offensive = 0;
  int offensiveFiles = 0;
  // Where the first quote left out for want of a number stands.
  const char* noRoomInput = nullptr;
  std::uint64_t noRoomLine = 0;
};

class Maker {
 public:
  static constexpr int kMaxLines = kMaxQuoteLines;

  Maker() = default;
  Maker(const Maker&) = delete;
  Maker& operator=(const Maker&) = delete;

  MakeResult Run(const MakeOptions& options);

 private:
  bool ReadAll();
  bool Read(Pass pass);
  bool ReadInput(const char* name);
  void ReadLines();
  void LineStart(const char* bytes, std::size_t size);
  void Feed(const char* bytes, std::size_t size);
  void EndLine();
  void EndInput();
  void Settle(const EndedQuote& quote);
  int FindWritten(std::uint64_t hash);
  void Write(std::uint64_t hash);
  void LeftOut(LeftOutReason reason, std::uint64_t firstLine);

  const MakeOptions* options_ = nullptr;
  Pass pass_ = Pass::kFirst;
  InputSource source_;
  EntrySplitter splitter_;
  Renumberer renumberer_;
  QuoteDraw draw_;
  LibraryWriter writer_;
  WrittenQuotes writtenQuotes_;
  MakeResult result_;
  int next_ = 1;  // the number of the next quote written
  const char* inputName_ = "-";
  bool offensive_ = false;        // the input is in an off/ folder, and its quotes are left out
  std::uint64_t lineNumber_ = 0;  // of the line being read, in its input
};
