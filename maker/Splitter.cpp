#include "maker/Splitter.h"

void EntrySplitter::Start(const MakeOptions& options, bool separating) {
  options_ = &options;
  encoder_.Init(*options.codePage);
  lacked_.Start(*options.codePage);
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
  quoteMarks_ = quoteLetters_ = unreadableWords_ = 0;
  wordMarks_ = wordOther_ = false;
  composer_.ClearDrawn();
}

void EntrySplitter::BeginLine() {
  composer_.BeginLine();
  inLine_ = true;
  decoder_.Reset();
}

bool EntrySplitter::EndLine() {
  if (!inLine_) return false;
  if (decoder_.InSequence()) PutMissing();  // a sequence cut off by the line's end
  EndWord();
  composer_.EndLine();
  inLine_ = false;
  return options_->from == InputFormat::kLines && entry_.open();
}

EndedQuote EntrySplitter::End() {
  composer_.EndQuote();
  lacked_.Letters(quoteLetters_);
  EndWord();
  return entry_.End(composer_.drawn(), quoteMarks_, quoteLetters_, unreadableWords_);
}

void EntrySplitter::Feed(const char* bytes, std::size_t size) {
  if (!inLine_) return;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  const auto* end = at + size;
  if (!utf8_) {
    for (; at != end; ++at) composer_.Put(*at);
    return;
  }
  for (; at != end; ++at) {
    if (*at < 0x80 && !decoder_.InSequence()) {
      const bool letter = static_cast<unsigned>((*at | 0x20) - 'a') < 26u;
      quoteLetters_ += letter;
      if (*at == ' ' || *at == '\t')
        EndWord();
      else if (letter || (*at >= '0' && *at <= '9') || *at == '?')
        wordOther_ = true;
      composer_.Put(*at);
    } else {
      FeedUtf8(*at);
    }
  }
}

// The input was UTF-8 when checked; should it have changed since, what is not becomes "?".
void EntrySplitter::FeedUtf8(unsigned char c) {
  std::int32_t result = decoder_.Feed(c);
  if (result == Utf8Decoder::kCut) {
    PutMissing();
    result = decoder_.Feed(c);
  }
  if (result == Utf8Decoder::kMore) return;
  if (result >= 0)
    PutCodePoint(static_cast<std::uint32_t>(result));
  else
    PutMissing();
}

// Bytes that are no character: a "?" of MAKELST's own, as for one the code page lacks.
void EntrySplitter::PutMissing() {
  ++quoteMarks_;
  wordMarks_ = true;
  composer_.Put('?');
}

void EntrySplitter::PutCodePoint(std::uint32_t codePoint) {
  char bytes[Encoder::kMaxBytes];
  Encoder::Form form = Encoder::Form::kItself;
  const int size = encoder_.Encode(codePoint, bytes, form);
  if (form != Encoder::Form::kItself) lacked_.Lacked(codePoint);
  if (form == Encoder::Form::kTransliterated) ++transliterated_;
  const bool blank =
      codePoint == 0xA0 || codePoint == 0x3000 || (codePoint >= 0x2000 && codePoint <= 0x200A);
  if (blank)
    EndWord();
  else if (form == Encoder::Form::kQuestionMark)
    wordMarks_ = true;
  else if (codePoint >= 0xC0)  // a letter or a sign, not punctuation
    wordOther_ = true;
  if (form == Encoder::Form::kQuestionMark) {
    ++questionMarks_;
    ++quoteMarks_;
  } else if (codePoint >= 0xC0 || ((codePoint | 0x20) >= 'a' && (codePoint | 0x20) <= 'z')) {
    ++quoteLetters_;
  }
  for (int k = 0; k < size; ++k) composer_.Put(static_cast<unsigned char>(bytes[k]));
}
