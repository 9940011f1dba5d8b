#include "maker/Splitter.h"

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
  return entry_.End(composer_.drawn());
}

void EntrySplitter::Feed(const char* bytes, std::size_t size) {
  if (!inLine_) return;
  if (utf8_) {
    transcoder_.Feed(bytes, size, [this](unsigned char c) { composer_.Put(c); });
    return;
  }
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  for (const auto* end = at + size; at != end; ++at) composer_.Put(*at);
}
