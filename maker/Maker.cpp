#include "maker/Maker.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "library/Text.h"
#include "library/Utf8.h"
#include "platform/Console.h"

namespace {

bool quiet = false;

void Report(std::string_view what, std::string_view name = {}, bool failed = false) {
  if (quiet) return;
  Text message;
  message << "MAKELST: " << what;
  if (!name.empty()) message << " " << name;
  if (failed) message << ": " << FailureReason();
  WriteToError((message << "\n").View());
}

// What the system refused, and its reason.
void ReportFailure(std::string_view what, std::string_view name = {}) {
  Report(what, name, true);
}

std::string_view NameOf(const char* input) {
  return std::strcmp(input, "-") == 0 ? std::string_view("standard input") : input;
}

// A sequence of numbers, the same for a seed on every platform.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Uniform below `bound`.
  std::uint64_t Below(std::uint64_t bound) {
    const std::uint64_t limit = ~std::uint64_t{0} - ~std::uint64_t{0} % bound;
    std::uint64_t value;
    do value = Next();
    while (value >= limit);
    return value % bound;
  }

 private:
  std::uint64_t state_;
};

// Where the bytes of a UTF-8 file stop being well formed, checked block by block by the rule
// the checker reads UTF-8 with. A sequence that the end of a block cuts is finished with the
// start of the next.
class Utf8Check {
 public:
  // False once the bytes are not UTF-8; `bad` is then where in them the fault is.
  bool Feed(const unsigned char* bytes, std::size_t size, std::size_t& bad) {
    std::size_t k = 0;
    std::uint32_t codePoint;
    if (carried_ > 0) {
      const std::size_t added = std::min(size, carry_.size() - carried_);
      std::memcpy(carry_.data() + carried_, bytes, added);
      const int length = DecodeUtf8(carry_.data(), carry_.data() + carried_ + added, codePoint);
      if (length == 0) return Fail(0, bad);
      k = static_cast<std::size_t>(length) - carried_;
      carried_ = 0;
    }
    while (k < size) {
      // Most text is ASCII, eight bytes at a time.
      for (std::uint64_t eight; size - k >= 8; k += 8) {
        std::memcpy(&eight, bytes + k, 8);
        if ((eight & 0x8080808080808080u) != 0) break;
      }
      if (k == size) break;
      if (bytes[k] < 0x80) {
        ++k;
        continue;
      }
      const int length = DecodeUtf8(bytes + k, bytes + size, codePoint);
      if (length > 0) {
        k += static_cast<std::size_t>(length);
      } else if (size - k < carry_.size()) {
        carried_ = size - k;
        std::memcpy(carry_.data(), bytes + k, carried_);
        break;
      } else {
        return Fail(k, bad);
      }
    }
    return true;
  }
  bool Complete() const { return carried_ == 0; }

 private:
  static bool Fail(std::size_t at, std::size_t& bad) {
    bad = at;
    return false;
  }
  std::array<unsigned char, 4> carry_;
  std::size_t carried_ = 0;
};

}  // namespace

void Maker::WriteLine(const char* bytes, std::size_t size) {
  out_.Write({bytes, size});
  out_.Put('\n');
}

Maker::Maker() : composer_(Receive, this) {}

MakeResult Maker::Run(const MakeOptions& options) {
  options_ = &options;
  quiet = options.quiet;
  result_ = MakeResult{};
  next_ = options.start;
  entry_.open = false;
  composer_.ResetCounts();
  // Without the table every accented letter would be transliterated, silently.
  if (!encoder_.Init()) {
    Report("the system gives no table of code page 437's characters: nothing was written");
    result_.status = 2;
    return result_;
  }

  FileHandle file = StandardOutput();
  bool scratch = false;
  if (options.output != nullptr) {
    if (!FollowLinks(options.output, target_.data(), target_.size())) {
      Report("the name is too long:", options.output);
      return result_;
    }
    if (!IsOrdinaryOrMissing(target_.data())) {
      Text message;
      message << target_.data() << " is not an ordinary file, which -o would replace";
      Report(message.View());
      return result_;
    }
    if (!replacement_.Begin(target_.data(), Replacement::Fallback::kNone, false)) {
      ReportFailure("cannot create a new file beside", target_.data());
      return result_;
    }
    file = replacement_.file();
  } else if (options.shuffle) {
    file = OpenScratch();
    if (file == kNoFile) {
      ReportFailure("cannot create a temporary file to shuffle the quotes in");
      return result_;
    }
    scratch = true;
  }
  out_.Attach(file);

  bool done = true;
  const char* const standardInput[] = {"-"};
  const char* const* inputs = options.inputCount > 0 ? options.inputs : standardInput;
  const int count = options.inputCount > 0 ? options.inputCount : 1;
  for (int k = 0; k < count && done; ++k) done = ReadInput(inputs[k]);
  if (done && result_.written == 0) {
    Report("no quote to write: nothing was written");
    done = false;
  }
  if (done) done = Finish(file, scratch);
  if (options.output != nullptr) {
    if (!done) replacement_.RollBack();
  } else if (scratch) {
    CloseFile(file);
  }
  result_.counts = composer_.counts();
  if (!done) {
    result_.status = 2;
    return result_;
  }
  result_.status = result_.tooTall + result_.noRoom + result_.noText > 0 ? 1 : 0;
  return result_;
}

// Writes out the library, shuffles its numbers and puts it in place.
bool Maker::Finish(FileHandle file, bool scratch) {
  const char* where = options_->output != nullptr ? target_.data() : "standard output";
  if (!out_.Flush()) {
    ReportFailure("cannot write", scratch ? "a temporary file" : where);
    return false;
  }
  if (options_->shuffle && !Shuffle(file)) {
    ReportFailure("cannot write the shuffled numbers to", scratch ? "a temporary file" : where);
    return false;
  }
  if (scratch) {  // the shuffled library goes on to standard output
    if (!Rewind(file)) {
      ReportFailure("cannot read back a temporary file");
      return false;
    }
    const FileHandle output = StandardOutput();
    for (long got; (got = ReadFromFile(file, chunk_.data(), chunk_.size())) != 0;) {
      if (got < 0 || !WriteToFile(output, chunk_.data(), static_cast<std::size_t>(got))) {
        ReportFailure(got < 0 ? "cannot read back a temporary file"
                              : "cannot write standard output");
        return false;
      }
    }
    return true;
  }
  if (options_->output == nullptr) return true;
  if (!replacement_.Finish()) {
    ReportFailure("cannot write", where);
    return false;
  }
  if (!replacement_.Commit()) {
    ReportFailure("cannot put the new library in place of", target_.data());
    return false;
  }
  return true;
}

// Numbers the quotes in a shuffled order: each header's four digits, written over in place.
bool Maker::Shuffle(FileHandle file) {
  const int count = result_.written;
  for (int k = 0; k < count; ++k)
    order_[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
  SplitMix random(options_->seed);
  for (int k = count - 1; k > 0; --k)
    std::swap(order_[static_cast<std::size_t>(k)],
              order_[random.Below(static_cast<std::uint64_t>(k) + 1)]);
  for (int k = 0; k < count; ++k) {
    Text digits;
    digits.Quote(options_->start + order_[static_cast<std::size_t>(k)]);
    if (!WriteAt(file, headerOffsets_[static_cast<std::size_t>(k)] + 1, digits.View().data(), 4))
      return false;
  }
  return true;
}

bool Maker::ReadInput(const char* name) {
  const bool standard = std::strcmp(name, "-") == 0;
  const FileHandle opened = standard ? StandardInput() : OpenForReading(name);
  if (opened == kNoFile) {
    ReportFailure("cannot open", name);
    return false;
  }
  // The input is read twice: a pipe, from a copy.
  FileHandle input = opened;
  bool read = true;
  if (!Rewind(opened)) {
    input = OpenScratch();
    if (input == kNoFile) ReportFailure("cannot create a temporary file to read", NameOf(name));
    read = input != kNoFile;
    for (long got; read && (got = ReadFromFile(opened, chunk_.data(), chunk_.size())) != 0;) {
      read = got > 0 && WriteToFile(input, chunk_.data(), static_cast<std::size_t>(got));
      if (!read) ReportFailure(got < 0 ? "cannot read" : "cannot copy", NameOf(name));
    }
  }
  if (read) {
    reader_.Attach(input);
    read = CheckUtf8(name);
  }
  if (read && !Rewind(input)) {
    ReportFailure("cannot read", NameOf(name));
    read = false;
  }
  if (read) {
    reader_.Attach(input);
    ReadLines();
    if (reader_.ReadFailed()) {
      ReportFailure("cannot read", NameOf(name));
      read = false;
    }
  }
  if (read) {
    if (const std::uint64_t after = reader_.CountBytesAfterEnd(); after > 0) {
      Text note;
      note << "a Ctrl-Z ends the text of " << NameOf(name) << "; the " << after
           << " bytes after it were not read";
      Report(note.View());
    }
  }
  reader_.Close();
  if (input != opened && input != kNoFile) CloseFile(input);
  if (!standard) CloseFile(opened);
  return read;
}

// Whether the whole input is UTF-8: it is then converted, else taken as code page 437.
bool Maker::CheckUtf8(const char* name) {
  Utf8Check check;
  std::uint64_t line = 1;
  utf8_ = true;
  for (std::size_t got; (got = reader_.Read(chunk_.data(), chunk_.size())) > 0;) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk_.data());
    std::size_t bad = got;
    utf8_ = check.Feed(bytes, got, bad);
    line += static_cast<std::uint64_t>(std::count(chunk_.data(), chunk_.data() + bad, '\n'));
    if (!utf8_) break;
  }
  if (reader_.ReadFailed()) {
    ReportFailure("cannot read", NameOf(name));
    return false;
  }
  if (utf8_ && !check.Complete()) utf8_ = false;
  if (!utf8_) {
    Text note;
    note << NameOf(name) << " is not UTF-8 (line " << line << "): it is taken as code page 437";
    Report(note.View());
  }
  return true;
}

void Maker::ReadLines() {
  bool atStart = true;
  bool first = true;
  for (long got; (got = reader_.ReadLine(chunk_.data(), chunk_.size())) >= 0;) {
    const char* bytes = chunk_.data();
    auto size = static_cast<std::size_t>(got);
    if (first && StartsWithByteOrderMark(bytes, size)) {
      bytes += kByteOrderMarkSize;
      size -= kByteOrderMarkSize;
    }
    first = false;
    const bool ends = reader_.AtLineStart();
    if (atStart)
      LineStart(bytes, size);
    else
      Feed(bytes, size);
    if (ends) EndLine();
    atStart = ends;
  }
  if (!atStart) EndLine();
  // Entries end with their file; so does a quote of a library whose terminator is missing.
  if (entry_.open) EndEntry();
}

void Maker::LineStart(const char* bytes, std::size_t size) {
  using Kind = Composer::Kind;
  switch (options_->from) {
    case InputFormat::kFortune:
      // A line of one byte arrives whole unless the data ends after it, without a line feed.
      if (size == 1 && bytes[0] == '%') {
        if (entry_.open) EndEntry();
        return;
      }
      if (!entry_.open) BeginEntry();
      BeginLine(Kind::kText);
      break;
    case InputFormat::kLines:
      BeginEntry();
      BeginLine(Kind::kText);
      break;
    case InputFormat::kLst:
      if (StartsWithAtSign(bytes, static_cast<long>(size))) {  // the old number goes
        if (entry_.open) EndEntry();
        BeginEntry();
        std::size_t skip = 1;
        while (skip < 5 && skip < size && IsDigit(bytes[skip])) ++skip;
        bytes += skip;
        size -= skip;
        BeginLine(Kind::kComment);
      } else if (size > 0 && IsTerminator(bytes) && entry_.open) {
        ++bytes;
        --size;
        BeginLine(Kind::kTerminator);
        terminatorLine_ = true;
      } else {
        BeginLine(entry_.open ? Kind::kText : Kind::kOutside);
      }
      break;
  }
  Feed(bytes, size);
}

void Maker::BeginLine(Composer::Kind kind) {
  composer_.BeginLine(kind);
  inLine_ = true;
  decoder_.Reset();
}

void Maker::EndLine() {
  if (!inLine_) return;
  if (decoder_.InSequence()) PutCodePoint('?');  // a sequence cut off by the line's end
  composer_.EndLine();
  inLine_ = false;
  if (terminatorLine_) {
    terminatorLine_ = false;
    EndEntry();
  }
  if (options_->from == InputFormat::kLines && entry_.open) EndEntry();
}

void Maker::Feed(const char* bytes, std::size_t size) {
  if (!inLine_) return;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes);
  const auto* end = at + size;
  if (!utf8_) {
    for (; at != end; ++at) composer_.Put(*at);
    return;
  }
  for (; at != end; ++at) {
    if (*at < 0x80 && !decoder_.InSequence())
      composer_.Put(*at);
    else
      FeedUtf8(*at);
  }
}

// The input was UTF-8 when checked; should it have changed since, what is not becomes "?".
void Maker::FeedUtf8(unsigned char c) {
  std::int32_t result = decoder_.Feed(c);
  if (result == Utf8Decoder::kCut) {
    PutCodePoint('?');
    result = decoder_.Feed(c);
  }
  if (result == Utf8Decoder::kMore) return;
  PutCodePoint(result >= 0 ? static_cast<std::uint32_t>(result) : '?');
}

void Maker::PutCodePoint(std::uint32_t codePoint) {
  char bytes[Encoder::kMaxBytes];
  bool transliterated = false;
  const int size = encoder_.Encode(codePoint, bytes, transliterated);
  if (transliterated) ++result_.transliterated;
  for (int k = 0; k < size; ++k) composer_.Put(static_cast<unsigned char>(bytes[k]));
}

void Maker::BeginEntry() {
  entry_.open = true;
  entry_.tooTall = false;
  entry_.lines = entry_.emptyAfter = 0;
  entry_.commentSize = entry_.terminatorSize = 0;
}

void Maker::EndEntry() {
  entry_.open = false;
  if (entry_.tooTall) {
    ++result_.tooTall;
  } else if (entry_.lines == 0) {
    if (options_->from == InputFormat::kLst) ++result_.noText;
  } else if (next_ >= kNumbers) {
    ++result_.noRoom;
  } else {
    WriteEntry(next_++);
  }
}

void Maker::WriteEntry(int number) {
  std::array<char, 5 + Composer::kCommentRoom> header;
  Text digits;
  digits.Quote(number);
  header[0] = '@';
  std::memcpy(header.data() + 1, digits.View().data(), 4);
  std::memcpy(header.data() + 5, entry_.comment.data(), entry_.commentSize);
  headerOffsets_[static_cast<std::size_t>(result_.written++)] = out_.Offset();
  WriteLine(header.data(), 5 + entry_.commentSize);
  for (int k = 0; k < entry_.lines; ++k)
    WriteLine(entry_.text.data() + static_cast<std::size_t>(k) * kBoxWidth,
              entry_.lengths[static_cast<std::size_t>(k)]);
  std::array<char, 1 + Composer::kTerminatorRoom + 1> terminator;
  terminator[0] = '~';
  std::memcpy(terminator.data() + 1, entry_.terminator.data(), entry_.terminatorSize);
  WriteLine(terminator.data(), 1 + entry_.terminatorSize);
}

void Maker::Receive(void* context, Composer::Kind kind, const char* line, std::size_t size) {
  static_cast<Maker*>(context)->Store(kind, line, size);
}

void Maker::Store(Composer::Kind kind, const char* line, std::size_t size) {
  using Kind = Composer::Kind;
  switch (kind) {
    case Kind::kOutside:
      WriteLine(line, size);
      return;
    case Kind::kComment:
      entry_.commentSize = std::min(size, entry_.comment.size());
      std::memcpy(entry_.comment.data(), line, entry_.commentSize);
      return;
    case Kind::kTerminator:
      entry_.terminatorSize = std::min(size, entry_.terminator.size());
      std::memcpy(entry_.terminator.data(), line, entry_.terminatorSize);
      return;
    case Kind::kText:
      break;
  }
  if (size == 0) {  // empty lines count once text follows them
    if (entry_.lines > 0) ++entry_.emptyAfter;
    return;
  }
  if (entry_.tooTall || entry_.lines + entry_.emptyAfter + 1 > options_->maxLines) {
    entry_.tooTall = true;
    return;
  }
  for (; entry_.emptyAfter > 0; --entry_.emptyAfter)
    entry_.lengths[static_cast<std::size_t>(entry_.lines++)] = 0;
  std::memcpy(entry_.text.data() + static_cast<std::size_t>(entry_.lines) * kBoxWidth, line, size);
  entry_.lengths[static_cast<std::size_t>(entry_.lines++)] = static_cast<std::uint8_t>(size);
}
