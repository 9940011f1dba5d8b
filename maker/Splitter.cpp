#include "maker/Splitter.h"

#include <algorithm>
#include <bit>
#include <cstring>

void EntrySplitter::Start(const MakeOptions& options, bool separating) {
  options_ = &options;
  transcoder_.Start(*options.codePage);
  composer_.SetSeparating(separating);
  composer_.ResetCounts();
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
  entry_.Begin(lineNumber, MaxLinesOf(*options_));
  transcoder_.BeginQuote();
  composer_.ClearDrawn();
}

void EntrySplitter::BeginLine() {
  composer_.BeginLine();
  inLine_ = true;
  transcoder_.BeginLine();
}

bool EntrySplitter::EndLine() {
  if (!inLine_) return false;
  transcoder_.EndLine([this](unsigned char c) { composer_.Put(c); });
  composer_.EndLine();
  inLine_ = false;
  return options_->from == InputFormat::kLines && entry_.open();
}

EndedQuote EntrySplitter::End() {
  composer_.EndQuote();
  return entry_.End(composer_.drawn(), transcoder_.EndQuote());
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
  const auto put = [this](unsigned char c) { composer_.Put(c); };
  for (const auto* at = begin; at != end;) {
    if (!transcoder_.InSequence()) {
      const auto* run = at;
      at = PrintableEnd(begin, at, end);
      if (at != run) {
        const auto size = static_cast<std::size_t>(at - run);
        transcoder_.TakeAscii(run, size);
        composer_.PutPrintable(run, size);
        continue;
      }
    }
    if (utf8_)
      at += transcoder_.FeedOne(at, end, put);
    else
      put(*at++);
  }
}
