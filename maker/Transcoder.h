// UTF-8 text as the library's code page writes it, byte by byte as it arrives: each character
// as itself, transliterated, or "?", counted by how it was written. The fortune files' entries
// and an old library being converted both go through it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/CodePage.h"
#include "library/Encoder.h"
#include "library/Utf8.h"
#include "maker/LetterTally.h"
#include "maker/Quote.h"

class Transcoder {
 public:
  // A pass starts: the counts start again.
  void Start(const CodePage& page) {
    encoder_.Init(page);
    for (Encoded& entry : encoded_) entry.codePoint = kNoCodePoint;
    lacked_.Start(page);
    transliterated_ = questionMarks_ = 0;
    decoder_.Reset();
  }
  void BeginLine() { decoder_.Reset(); }
  // A quote starts and ends: what was written in it, the letters of which go to the tally.
  void BeginQuote() { written_ = MarksWritten{}; }
  MarksWritten EndQuote() {
    lacked_.Letters(written_.letters);
    return written_;
  }
  // A run of printable ASCII that goes on as it is, with this many letters.
  void TakeAscii(std::uint64_t letters) { written_.letters += letters; }

  // Hands `put` each byte of the code page that the UTF-8 `bytes` stand for; a sequence may
  // run on into the next call.
  template <typename Put>
  void Feed(const char* bytes, std::size_t size, Put&& put) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    for (const auto* end = at + size; at != end;) at += FeedOne(at, end, put);
  }
  // The same for the character at `at`, decoded at once where its sequence lies whole before
  // `end`, else its first byte alone; the bytes taken.
  template <typename Put>
  std::size_t FeedOne(const unsigned char* at, const unsigned char* end, Put&& put) {
    if (!decoder_.InSequence()) {
      if (*at < 0x80) {
        written_.letters += static_cast<unsigned>((*at | 0x20) - 'a') < 26u;
        put(*at);
        return 1;
      }
      std::uint32_t codePoint;
      const int length = DecodeUtf8(at, end, codePoint);
      if (length > 0) {
        PutCodePoint(codePoint, put);
        return static_cast<std::size_t>(length);
      }
    }
    // The input was UTF-8 when checked; should it have changed since, what is not becomes "?".
    std::int32_t result = decoder_.Feed(*at);
    if (result == Utf8Decoder::kCut) {
      PutMissing(put);
      result = decoder_.Feed(*at);
    }
    if (result >= 0)
      PutCodePoint(static_cast<std::uint32_t>(result), put);
    else if (result != Utf8Decoder::kMore)
      PutMissing(put);
    return 1;
  }
  // The character whose UTF-8 sequence starts at `at` and lies whole before `end`, where
  // each byte that stands for it is one the composer takes as it is (0x20 to 0x7E, 0x80 and
  // above): its bytes into `out`, which has room for Encoder::kMaxBytes, and their count into
  // `written`; the bytes taken from `at`. None are taken, and nothing counted, where it is
  // not so: the character then goes on by FeedOne(). No sequence may be open.
  std::size_t TakeWhole(const unsigned char* at, const unsigned char* end, unsigned char* out,
                        std::size_t& written) {
    std::uint32_t codePoint;
    const int length = DecodeUtf8(at, end, codePoint);
    if (length <= 0) return 0;
    const Encoded& encoded = EncodedOf(codePoint);
    if (!encoded.plain) return 0;
    Count(codePoint, encoded);
    std::memcpy(out, encoded.bytes, Encoder::kMaxBytes);
    written = encoded.size;
    return static_cast<std::size_t>(length);
  }
  // Whether a sequence begun in an earlier call is still open.
  bool InSequence() const { return decoder_.InSequence(); }
  // The line ends: a sequence cut off by it is a "?".
  template <typename Put>
  void EndLine(Put&& put) {
    if (!decoder_.InSequence()) return;
    decoder_.Reset();
    PutMissing(put);
  }

  // The ASCII letters among eight bytes: a byte with 0x20 set, from 'a' to 'z', carries into
  // its top bit when 0x1F is added but not when 0x05 is. A NUL is none.
  static std::uint64_t AsciiLetters(std::uint64_t eight) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    const std::uint64_t lower = (eight & ~kTops) | 0x20 * kOnes;
    const std::uint64_t fromA = lower + 0x1F * kOnes;  // 0x61 and above set the top bit
    const std::uint64_t pastZ = lower + 0x05 * kOnes;  // 0x7B and above set it
    return (((fromA & ~pastZ & ~eight & kTops) >> 7) * kOnes) >> 56;  // the bytes' sum
  }

  std::uint64_t transliterated() const { return transliterated_; }
  std::uint64_t questionMarks() const { return questionMarks_; }  // characters the page lacks
  const LetterTally& lacked() const { return lacked_; }

 private:
  template <typename Put>
  void PutCodePoint(std::uint32_t codePoint, Put&& put) {
    const Encoded& encoded = EncodedOf(codePoint);
    Count(codePoint, encoded);
    for (int k = 0; k < encoded.size; ++k) put(static_cast<unsigned char>(encoded.bytes[k]));
  }
  struct Encoded;
  // What is counted for a character, every time; from counts worked out once, as the text
  // mixes characters written as themselves and transliterated ones too finely to guess which.
  void Count(std::uint32_t codePoint, const Encoded& encoded) {
    if (encoded.tallied) lacked_.Lacked(codePoint);
    transliterated_ += encoded.transliterated;
    questionMarks_ += encoded.marks;
    written_.marks += encoded.marks;
    written_.letters += encoded.letters;
  }
  // How a character is written depends on it alone, so that the few a text uses again and
  // again are looked up once each; what is counted for it is counted every time.
  static constexpr std::uint32_t kNoCodePoint = 0xFFFFFFFFu;
  struct Encoded {
    std::uint32_t codePoint = kNoCodePoint;
    Encoder::Form form = Encoder::Form::kItself;
    std::uint8_t size = 0;
    bool plain = false;    // no control character and no DEL among the bytes
    bool tallied = false;  // a letter the code page lacks
    std::uint8_t transliterated = 0;
    std::uint8_t marks = 0;    // "?" for a character the page lacks
    std::uint8_t letters = 0;  // a letter written as itself or transliterated
    char bytes[Encoder::kMaxBytes] = {};
  };
  static constexpr std::size_t kEncodedRoom = 256;
  const Encoded& EncodedOf(std::uint32_t codePoint) {
    Encoded& entry = encoded_[(codePoint ^ codePoint >> 8) % kEncodedRoom];
    if (entry.codePoint != codePoint) {
      entry.codePoint = codePoint;
      entry.size = static_cast<std::uint8_t>(encoder_.Encode(codePoint, entry.bytes, entry.form));
      const Encoder::Form form = entry.form;
      const bool letter =
          codePoint >= 0xC0 || ((codePoint | 0x20) >= 'a' && (codePoint | 0x20) <= 'z');
      entry.tallied = form != Encoder::Form::kItself && LetterTally::Tallies(codePoint);
      entry.transliterated = form == Encoder::Form::kTransliterated;
      entry.marks = form == Encoder::Form::kQuestionMark;
      entry.letters = form != Encoder::Form::kQuestionMark && letter;
      entry.plain = true;
      for (int k = 0; k < entry.size; ++k) {
        const auto c = static_cast<unsigned char>(entry.bytes[k]);
        entry.plain = entry.plain && c >= 0x20 && c != 0x7F;
      }
    }
    return entry;
  }
  // Bytes that are no character: a "?" of the run's own, as for one the code page lacks.
  template <typename Put>
  void PutMissing(Put&& put) {
    ++written_.marks;
    put('?');
  }
  Encoder encoder_;
  std::array<Encoded, kEncodedRoom> encoded_;
  Utf8Decoder decoder_;
  std::uint64_t transliterated_ = 0;
  std::uint64_t questionMarks_ = 0;
  LetterTally lacked_;
  MarksWritten written_;
};
