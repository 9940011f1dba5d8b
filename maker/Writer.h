// The library as it is written: each quote under its header, CR LF line ends, the numbers
// shuffled in place where asked, and the finished file put where it goes. With -o it is
// written beside OUTPUT and replaces it once complete; else, and where OUTPUT can only be
// written over in place, into a temporary file that is copied out at the end, as a later pass
// may write the library anew.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Format.h"
#include "library/Utf8.h"
#include "maker/MakeOptions.h"
#include "platform/Files.h"
#include "platform/Replacement.h"
#include "platform/TextWriter.h"

class LibraryWriter {
 public:
  LibraryWriter() = default;
  LibraryWriter(const LibraryWriter&) = delete;
  LibraryWriter& operator=(const LibraryWriter&) = delete;

  // Where the library goes is made ready; false on a failure, reported.
  bool Open(const MakeOptions& options);
  // What was written goes, for a pass that writes the library anew; false on a failure,
  // reported.
  bool Restart();
  // The library is finished and put in its place, when `complete`, else dropped; false on a
  // failure, reported, or when it was not complete.
  bool End(bool complete);

  // "@NNNN", without its line end; its place is kept for the shuffle.
  void Header(int number);
  // The text of the quote whose header was written last begins, or has ended, here: what lies
  // between can be read back.
  void TextBegins() { textStarts_[static_cast<std::size_t>(written_ - 1)] = out_.Offset(); }
  void TextEnds() { textEnds_[static_cast<std::size_t>(written_ - 1)] = out_.Offset(); }
  // A line of a quote's text, laid out, with its line end.
  void TextLine(const char* bytes, std::size_t size);
  // Bytes and lines as they are.
  void Line(const char* bytes, std::size_t size);
  void Write(std::string_view bytes) {
    utf8_.Feed(bytes.data(), bytes.size());
    out_.Write(bytes);
  }
  void Put(char c) {
    utf8_.Feed(&c, 1);
    out_.Put(c);
  }
  void PutRepeated(char c, std::size_t count) { out_.PutRepeated(c, count); }  // ASCII

  // Reading back the text of quote `k` (counted from 0) of those written, to compare it with
  // another: BeginReadBack(), then what it should hold, piece by piece, each false where the
  // text differs; ReadBackEnds() tells whether all of it was taken. A failure to read counts
  // as a difference and is reported at End().
  void BeginReadBack(int k);
  bool ReadBack(std::string_view bytes);
  bool ReadBackBlanks(std::size_t count);
  bool ReadBackLine(std::string_view bytes) { return ReadBack(bytes) && ReadBack("\r\n"); }
  bool ReadBackEnds() const { return !readFailed_ && readAt_ + pieceUsed_ == readEnd_; }

  // Whether nothing has been written yet.
  bool AtStart() const { return out_.Offset() == 0; }
  int written() const { return written_; }
  // Whether the checker would take the library written for UTF-8: every byte written reads
  // as UTF-8, and some are not ASCII.
  bool ReadsAsUtf8() const { return utf8_.Holds() && utf8_.High(); }

 private:
  bool BeginOutput();
  bool Finish();
  bool Shuffle();
  bool CopyOut();
  bool Refill();
  const char* Where() const;
  const char* Destination() const;

  const MakeOptions* options_ = nullptr;
  // The library as it is written, in large blocks.
  std::array<char, 256 * 1024> buffer_;
  TextWriter out_{buffer_};
  FileHandle file_ = kNoFile;
  bool scratch_ = false;  // file_ is a temporary file, copied out once the library is finished
  int written_ = 0;       // quotes
  std::array<std::uint64_t, kNumbers> headerOffsets_;
  std::array<std::uint64_t, kNumbers> textStarts_;
  std::array<std::uint64_t, kNumbers> textEnds_;
  // The text being read back: where its piece in hand starts, where it ends, and that piece.
  std::uint64_t readAt_ = 0;
  std::uint64_t readEnd_ = 0;
  std::array<char, 4096> readPiece_;
  std::size_t pieceUsed_ = 0;
  std::size_t pieceSize_ = 0;
  bool readFailed_ = false;
  SystemError readFailure_;
  std::array<std::int16_t, kNumbers> order_;
  Utf8Test utf8_;
  std::array<char, 4096> target_;  // the file that OUTPUT names, links followed
  Replacement replacement_;        // the new file beside it
};
