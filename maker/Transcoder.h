// UTF-8 text as the library's code page writes it, byte by byte as it arrives: each character
// as itself, transliterated, or "?", counted by how it was written. The fortune files' entries
// and an old library being converted both go through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/CodePage.h"
#include "library/Encoder.h"
#include "library/Utf8.h"

class Transcoder {
 public:
  // A pass starts: the counts start again.
  void Start(const CodePage& page) {
    encoder_.Init(page);
    transliterated_ = questionMarks_ = 0;
    decoder_.Reset();
  }
  void BeginLine() { decoder_.Reset(); }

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
      PutCodePoint('?', put);
      result = decoder_.Feed(*at);
    }
    if (result != Utf8Decoder::kMore)
      PutCodePoint(result >= 0 ? static_cast<std::uint32_t>(result) : '?', put);
    return 1;
  }
  // Whether a sequence begun in an earlier call is still open.
  bool InSequence() const { return decoder_.InSequence(); }
  // The line ends: a sequence cut off by it is a "?".
  template <typename Put>
  void EndLine(Put&& put) {
    if (!decoder_.InSequence()) return;
    decoder_.Reset();
    PutCodePoint('?', put);
  }

  std::uint64_t transliterated() const { return transliterated_; }
  std::uint64_t questionMarks() const { return questionMarks_; }  // characters the page lacks

 private:
  template <typename Put>
  void PutCodePoint(std::uint32_t codePoint, Put&& put) {
    char bytes[Encoder::kMaxBytes];
    Encoder::Form form = Encoder::Form::kItself;
    const int size = encoder_.Encode(codePoint, bytes, form);
    if (form == Encoder::Form::kTransliterated) ++transliterated_;
    if (form == Encoder::Form::kQuestionMark) ++questionMarks_;
    for (int k = 0; k < size; ++k) put(static_cast<unsigned char>(bytes[k]));
  }

  Encoder encoder_;
  Utf8Decoder decoder_;
  std::uint64_t transliterated_ = 0;
  std::uint64_t questionMarks_ = 0;
};
