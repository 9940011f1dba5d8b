// Which single-byte encoding a text that is not UTF-8 was most likely written in, told from
// its bytes: Windows-1252 where bytes 0x80 to 0x9F stand for its quotes and dashes, an ISO-8859
// or Windows code page, or a DOS code page, where the bytes read as letters of one script in
// the case they have beside the letters around them. MAKELST names it for an input, CHECKLST
// for a library; each shows a word as the likeliest encoding and as the code page read it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/CodePage.h"
#include "library/Text.h"

struct ByteEncoding {
  const char* name;                     // as --encoding takes it on every platform
  const char* label;                    // as a sysop knows it
  std::array<std::uint16_t, 128> high;  // the characters of bytes 0x80 to 0xFF; 0 for none
};

class EncodingGuess {
 public:
  // The most bytes of a word kept to show.
  static constexpr std::size_t kWordSize = 24;
  static constexpr std::size_t kNone = ~std::size_t{0};

  void Start(const CodePage& page);
  void Feed(const char* bytes, std::size_t size);
  // The text has ended.
  void End() { EndWord(); }

  // The encoding that reads the text better than the code page, or kNone; and the next best.
  std::size_t Best() const;
  std::size_t Second() const;
  // Best() where the evidence is plain: three words or more, and half the words beyond ASCII,
  // that it reads well and the code page badly. A library is named for this alone.
  std::size_t Plain() const;
  const ByteEncoding& At(std::size_t k) const;
  // The first word that the encoding reads better than the code page, its raw bytes, and the
  // line it stands in, counted from 1.
  std::string_view Word(std::size_t k) const { return {words_[k].data(), wordSizes_[k]}; }
  std::uint64_t WordLine(std::size_t k) const { return wordLines_[k]; }
  // The code page's own place, which the others are measured against.
  std::size_t Page() const { return page_; }

 private:
  static constexpr std::size_t kCandidates = 5 + 14;

  std::size_t PassAscii(const char* bytes, std::size_t from, std::size_t size);
  void EndWord();
  int Score(std::size_t candidate) const;

  std::array<ByteEncoding, kCandidates> candidates_{};
  // What each byte reads as in each candidate, worked out once at Start.
  std::array<std::array<std::uint8_t, 256>, kCandidates> classes_{};
  std::size_t count_ = 0;
  std::size_t page_ = 0;
  std::array<std::int64_t, kCandidates> scores_{};
  std::array<std::uint64_t, kCandidates> wins_{};
  std::uint64_t highWords_ = 0;
  std::array<std::array<char, kWordSize>, kCandidates> words_{};
  std::array<std::size_t, kCandidates> wordSizes_{};
  std::array<std::uint64_t, kCandidates> wordLines_{};
  std::array<char, kWordSize> word_{};
  std::size_t wordSize_ = 0;
  bool wordHigh_ = false;
  std::uint64_t line_ = 1;
};

// The character `byte` stands for in `encoding`, U+FFFD for none; as UTF-8 into `out`, which
// has room for three bytes for each of `text`'s. The count made.
std::size_t EncodingToUtf8(const ByteEncoding& encoding, std::string_view text, char* out);

// `word` as `encoding` reads it, in double quotes, as UTF-8.
void WriteWordAs(Text& out, const ByteEncoding& encoding, std::string_view word);
