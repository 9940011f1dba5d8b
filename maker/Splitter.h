// Fortune files and lists split into quotes (--from fortune: entries between lines of a single
// %; --from lines: each line that is not empty), each line decoded and made ready for the box:
// UTF-8 to the library's code page, then the composer and its layout, whose lines the entry
// keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "maker/Composer.h"
#include "maker/Entry.h"
#include "maker/MakeOptions.h"
#include "maker/Quote.h"
#include "maker/Transcoder.h"
#include "maker/Writer.h"

class EntrySplitter {
 public:
  EntrySplitter() : composer_(Receive, this) {}
  EntrySplitter(const EntrySplitter&) = delete;
  EntrySplitter& operator=(const EntrySplitter&) = delete;

  // A pass starts; `separating` where characters that would read as UTF-8 are to be set apart.
  void Start(const MakeOptions& options, bool separating);
  // An input starts: UTF-8 to decode, or bytes of the library's code page.
  void BeginInput(bool utf8) { utf8_ = utf8; }
  // A line starts with these bytes. True where it ended a quote: End() then tells what it is.
  bool LineStart(const char* bytes, std::size_t size, std::uint64_t lineNumber);
  void Feed(const char* bytes, std::size_t size);
  // True where the line ended a quote.
  bool EndLine();
  // The input ends; true where it ended a quote.
  bool EndInput() const { return entry_.open(); }
  EndedQuote End();
  void Write(int number, LibraryWriter& out) const { entry_.Write(number, out); }
  const Entry& entry() const { return entry_; }

  Composer::Counts counts() const { return composer_.counts(); }
  std::uint64_t transliterated() const { return transcoder_.transliterated(); }
  // characters the page lacks
  std::uint64_t questionMarks() const { return transcoder_.questionMarks(); }
  const LetterTally& lacked() const { return transcoder_.lacked(); }

 private:
  static void Receive(void* context, const char* line, std::size_t size) {
    static_cast<EntrySplitter*>(context)->entry_.Store(line, size);
  }
  void BeginEntry(std::uint64_t lineNumber);
  void BeginLine();
  const unsigned char* FeedPlain(const unsigned char* begin, const unsigned char* at,
                                 const unsigned char* end, bool high);

  const MakeOptions* options_ = nullptr;
  Transcoder transcoder_;
  Composer composer_;
  Entry entry_;
  bool utf8_ = false;
  bool inLine_ = false;
};
