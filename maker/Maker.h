// A quote library made from the collections sysops already have: fortune files, plain lists
// of one quote a line, or a library to number anew. It holds one quote at a time, however
// large the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/CodePage.h"
#include "library/Format.h"
#include "library/Text.h"
#include "library/Utf8.h"
#include "maker/Composer.h"
#include "maker/Encoder.h"
#include "maker/Random.h"
#include "platform/TextFile.h"

enum class InputFormat : std::uint8_t { kFortune, kLines, kLst };

// An input's name as the messages give it: "-" is standard input.
inline std::string_view NameOf(const char* input) {
  return std::string_view(input) == "-" ? std::string_view("standard input") : input;
}

struct MakeOptions {
  InputFormat from = InputFormat::kFortune;
  int start = 1;
  bool shuffle = false;
  std::uint64_t seed = 0;
  int maxLines = static_cast<int>(kScreenTextLines);
  const char* output = nullptr;  // standard output when none
  // The input files in order; "-" is standard input, as is an empty list.
  const char* const* inputs = nullptr;
  int inputCount = 0;
  // The encoding of the inputs that are not UTF-8; the library's code page where none is
  // named.
  const char* encoding = nullptr;
  // The code page the library is written in.
  const CodePage* codePage = &DefaultCodePage();
};

// Why a quote is left out, in the order the summary counts them.
enum class LeftOutReason : std::uint8_t {
  kTooLarge,             // a quote of an old library too large to keep whole
  kDrawn,                // drawn wider than the box, which wrapping would tear
  kMostlyQuestionMarks,  // a line of which most became "?"
  kTooTall,
  kNoRoom,  // no number left below 10000
  kNoText,  // a quote of a library with nothing to show
  kCount
};

// The reason as the messages give it: alone after the place of a quote ("left out: taller
// than 18 lines"), or after a count in the summary (`counted`: "left out: 2 taller than 18
// lines").
void DescribeLeftOut(Text& out, LeftOutReason reason, const MakeOptions& options, bool counted);

struct MakeResult {
  int status = 2;  // 0 written, 1 written with quotes left out, 2 an error (reported)
  int written = 0;
  std::array<std::uint64_t, static_cast<std::size_t>(LeftOutReason::kCount)> leftOut{};
  std::uint64_t& LeftOut(LeftOutReason reason) { return leftOut[static_cast<std::size_t>(reason)]; }
  std::uint64_t LeftOutTotal() const {
    std::uint64_t total = 0;
    for (const std::uint64_t count : leftOut) total += count;
    return total;
  }
  std::uint64_t transliterated = 0;
  std::uint64_t questionMarks = 0;  // characters the code page has no form for
  Composer::Counts counts;
};

class Maker {
 public:
  static constexpr int kMaxLines = 999;

  Maker();
  Maker(const Maker&) = delete;
  Maker& operator=(const Maker&) = delete;

  MakeResult Run(const MakeOptions& options);

 private:
  void WriteLine(const char* bytes, std::size_t size);

  // The quote being read: its lines as set in the box.
  struct Entry {
    bool open = false;
    std::uint64_t firstLine = 0;  // of its input
    bool tooTall = false;
    bool tooLarge = false;
    bool mostlyQuestionMarks = false;
    int lines = 0;
    int emptyAfter = 0;  // empty lines after the last one, kept only if text follows
    std::array<char, kMaxLines * kBoxWidth> text;
    std::array<std::uint8_t, kMaxLines> lengths;
  };

  void StartReading();
  bool ReadInputs();
  void PrepareDraw();
  bool ReadAgain(FileHandle file);
  void NoteWritten(const char* line, std::size_t size);
  bool ReadInput(const char* name);
  bool CheckUtf8(const char* name, std::uint64_t& line);
  FileHandle AsUtf8(FileHandle input, const char* name, bool& failed);
  bool ConvertUtf16(FileHandle from, FileHandle to, bool bigEndian);
  void ReadLines();
  void LineStart(const char* bytes, std::size_t size);
  void Feed(const char* bytes, std::size_t size);
  void FeedUtf8(unsigned char c);
  void PutCodePoint(std::uint32_t codePoint);
  void BeginLine();
  void EndLine();
  void BeginEntry();
  void EndEntry();
  // At most this many quotes left out for a reason are named; all are counted.
  static constexpr std::uint64_t kListedLeftOut = 100;
  void LeftOut(LeftOutReason reason);
  bool IsDrawn();
  void WriteEntry(int number);
  static void Receive(void* context, const char* line, std::size_t size);
  void Store(const char* line, std::size_t size);
  // --from lst: an old library numbered anew, its text as it is (Renumber.cpp).
  enum class LstKind : std::uint8_t { kNone, kOutside, kHeader, kText, kTerminator };
  bool MatchesLater(const char* line, std::size_t size, int last) const;
  void LstLineStart(const char* bytes, std::size_t size);
  void LstFeed(const char* bytes, std::size_t size);
  void LstStore(const char* bytes, std::size_t size);
  void LstEndLine();
  void WriteLstEntry(int number);
  bool Shuffle(FileHandle file);
  bool Finish(FileHandle file, bool scratch);

  const MakeOptions* options_ = nullptr;
  MakeResult result_;
  Encoder encoder_;
  Composer composer_;
  // The library as it is written, with CR LF line ends, in large blocks.
  std::array<char, 256 * 1024> outBuffer_;
  TextWriter out_{outBuffer_};
  TextReader reader_;
  bool utf8_ = false;
  Utf8Decoder decoder_;
  bool inLine_ = false;
  int next_ = 1;
  const char* inputName_ = "-";
  std::uint64_t lineNumber_ = 0;  // of the line being read, in its input
  Entry entry_;
  std::array<std::uint64_t, kNumbers> headerOffsets_;
  std::array<std::int16_t, kNumbers> order_;
  std::array<char, 64 * 1024> chunk_;
  // The quote of an old library being read: the rest of its header, its lines of text and its
  // terminator, one after the other, and where each line of text ends.
  std::array<char, 1024 * 1024> lstText_;
  std::array<std::size_t, kMaxLines> lstEnds_;
  std::size_t lstUsed_ = 0;
  std::size_t lstStart_ = 0;  // of the line being read
  std::size_t lstHeaderEnd_ = 0;
  std::size_t lstTerminator_ = 0;
  bool lstOverflow_ = false;
  LstKind lstKind_ = LstKind::kNone;
  std::uint64_t lstShifted_ = 0;
  // With --shuffle, where the inputs hold more quotes than there are numbers left, they are
  // read again and the quotes written drawn over all of them, each as likely as the next.
  // What a reading of the inputs says: a reading again says nothing said before, and the one
  // that draws the quotes names those left out for want of a number.
  enum class Telling : std::uint8_t { kAll, kAllButNoRoom, kOnlyNoRoom, kNothing };
  Telling telling_ = Telling::kAll;
  bool TellsNotes() const {
    return telling_ == Telling::kAll || telling_ == Telling::kAllButNoRoom;
  }
  struct Draw {
    bool on = false;
    std::uint64_t quotes = 0;  // that could be written
    std::uint64_t seen = 0;
    std::uint64_t wanted = 0;  // the numbers there are
    std::uint64_t taken = 0;
  };
  Draw draw_;
  SplitMix drawRandom_{0};
  // Whether the text written so far, every byte of it, reads as UTF-8 (and has any byte that
  // is not ASCII): the checker would take the whole library for UTF-8. The inputs are then
  // read again, and characters that would read as UTF-8 set apart.
  bool writtenUtf8_ = true;
  bool writtenHigh_ = false;
  FileHandle standardInputCopy_ = kNoFile;
  std::array<char, 4096> target_;  // the file that OUTPUT names, links followed
  Replacement replacement_;        // the new file beside it
};
