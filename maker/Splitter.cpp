#include "maker/Splitter.h"

#include <algorithm>
#include <bit>
#include <cstring>

void EntrySplitter::Start(const MakeOptions& options, bool separating) {
  options_ = &options;
  encoder_.Init(*options.codePage);
  composer_.SetSeparating(separating);
  composer_.ResetCounts();
  transliterated_ = questionMarks_ = 0;
  inLine_ = false;
  // A quote left open by a pass that failed is not taken into the next.
  if (entry_.open()) entry_.End(false);
}

bool EntrySplitter::LineStart(const char* bytes, std::size_t size, std::uint64_t lineNumber) {
  if (options_->from == InputFormat::kLines) {
    BeginEntry(lineNumber);
  } else if (size == 1 && bytes[0] == '%') {
    // A line of one byte arrives whole unless the data ends after it, without a line feed.
    return entry_.open();
  } else if (!entry_.open()) {
    BeginEntry(lineNumber);
  }
  BeginLine();
  Feed(bytes, size);
  return false;
}

void EntrySplitter::BeginEntry(std::uint64_t lineNumber) {
  entry_.Begin(lineNumber, options_->maxLines);
  composer_.ClearDrawn();
}

void EntrySplitter::BeginLine() {
  composer_.BeginLine();
  inLine_ = true;
  decoder_.Reset();
}

bool EntrySplitter::EndLine() {
  if (!inLine_) return false;
  if (decoder_.InSequence()) PutCodePoint('?');  // a sequence cut off by the line's end
  composer_.EndLine();
  inLine_ = false;
  return options_->from == InputFormat::kLines && entry_.open();
}

EndedQuote EntrySplitter::End() {
  composer_.EndQuote();
  return entry_.End(composer_.drawn());
}

namespace {

// The end of the run of printable ASCII, 0x20 to 0x7E, that starts at `at` in the bytes from
// `begin` to `end`, found eight bytes at a time: a byte below 0x20 borrows into its top bit,
// one above 0x7E carries into it, and neither touches a byte before it, so that the lowest top
// bit set is the run's end. The last few bytes are read with those before them, shifted out
// for NULs, which end the run where the bytes end.
const unsigned char* PrintableEnd(const unsigned char* begin, const unsigned char* at,
                                  const unsigned char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  if (std::endian::native != std::endian::little || end - begin < 8) {
    while (at != end && *at >= 0x20 && *at < 0x7F) ++at;
    return at;
  }
  while (at != end) {
    const auto left = static_cast<std::size_t>(end - at);
    std::uint64_t eight;
    if (left >= 8) {
      std::memcpy(&eight, at, 8);
    } else {
      std::memcpy(&eight, end - 8, 8);
      eight >>= 8 * (8 - left);
    }
    const std::uint64_t stops =
        (((eight - 0x20 * kOnes) & ~eight) | (eight + kOnes) | eight) & kTops;
    if (stops != 0) return at + static_cast<std::size_t>(std::countr_zero(stops)) / 8;
    at += 8;
  }
  return at;
}

}  // namespace

// Runs of printable ASCII go on whole, and a UTF-8 sequence that lies whole in the bytes is
// decoded at once; every other byte goes on by itself.
void EntrySplitter::Feed(const char* bytes, std::size_t size) {
  if (!inLine_) return;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
  const auto* end = begin + size;
  for (const auto* at = begin; at != end;) {
    if (!decoder_.InSequence()) {
      const auto* run = at;
      at = PrintableEnd(begin, at, end);
      if (at != run) {
        composer_.PutPrintable(run, static_cast<std::size_t>(at - run));
        continue;
      }
    }
    if (!utf8_ || (*at < 0x80 && !decoder_.InSequence())) {
      composer_.Put(*at++);
      continue;
    }
    std::uint32_t codePoint;
    const int length = decoder_.InSequence() ? 0 : DecodeUtf8(at, end, codePoint);
    if (length > 0) {
      PutCodePoint(codePoint);
      at += length;
    } else {
      FeedUtf8(*at++);
    }
  }
}

// The input was UTF-8 when checked; should it have changed since, what is not becomes "?".
void EntrySplitter::FeedUtf8(unsigned char c) {
  std::int32_t result = decoder_.Feed(c);
  if (result == Utf8Decoder::kCut) {
    PutCodePoint('?');
    result = decoder_.Feed(c);
  }
  if (result == Utf8Decoder::kMore) return;
  PutCodePoint(result >= 0 ? static_cast<std::uint32_t>(result) : '?');
}

void EntrySplitter::PutCodePoint(std::uint32_t codePoint) {
  char bytes[Encoder::kMaxBytes];
  Encoder::Form form = Encoder::Form::kItself;
  const int size = encoder_.Encode(codePoint, bytes, form);
  if (form == Encoder::Form::kTransliterated) ++transliterated_;
  if (form == Encoder::Form::kQuestionMark) ++questionMarks_;
  for (int k = 0; k < size; ++k) composer_.Put(static_cast<unsigned char>(bytes[k]));
}
