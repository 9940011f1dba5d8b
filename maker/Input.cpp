// Reading the inputs: each file whole, first to learn whether it is UTF-8, then line by line
// into the layout, decoded.
#include <algorithm>
#include <cstring>

#include "library/Text.h"
#include "library/Utf8.h"
#include "maker/Maker.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "platform/Encoding.h"

namespace {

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
  std::size_t Carried() const { return carried_; }

 private:
  static bool Fail(std::size_t at, std::size_t& bad) {
    bad = at;
    return false;
  }
  std::array<unsigned char, 4> carry_;
  std::size_t carried_ = 0;
};

// The index that strfile makes beside a fortune file, FILE.dat: it starts with its version, 1
// or 2, as four bytes with the most significant first. Its bytes are no quotes.
bool IsFortuneIndex(const char* name, FileHandle file) {
  const std::string_view path = name;
  if (!path.ends_with(".dat") || !Rewind(file)) return false;
  unsigned char version[4] = {};
  const long got = ReadFromFile(file, reinterpret_cast<char*>(version), sizeof version);
  const bool index = got == 4 && version[0] == 0 && version[1] == 0 && version[2] == 0 &&
                     (version[3] == 1 || version[3] == 2);
  return Rewind(file) && index;
}

}  // namespace

bool Maker::ReadInput(const char* name) {
  inputName_ = name;
  const bool standard = std::strcmp(name, "-") == 0;
  const FileHandle opened = standard ? StandardInput() : OpenAnyForReading(name);
  if (opened == kNoFile) {
    SayFailure("cannot open", name, LastFailure());
    return false;
  }
  if (!standard && IsFortuneIndex(name, opened)) {
    if (TellsNotes()) {
      Text note;
      note << name << " is the index of a fortune file, not quotes: it was not read";
      Say(note.View());
    }
    CloseFile(opened);
    return true;
  }

  // The input is read twice, or more: a pipe, from a copy. Standard input is copied once, and
  // read from the copy each time it is named.
  FileHandle input = opened;
  bool read = true;
  if (standard && standardInputCopy_ != kNoFile) {
    input = standardInputCopy_;
  } else if (!Rewind(opened)) {
    input = OpenScratch();
    if (input == kNoFile)
      SayFailure("cannot create a temporary file to read", NameOf(name), LastFailure());
    read = input != kNoFile;
    if (read) {
      const Copied copied = CopyRest(opened, input, chunk_.data(), chunk_.size());
      read = copied == Copied::kDone;
      if (!read)
        SayFailure(copied == Copied::kReadFailed ? "cannot read" : "cannot copy", NameOf(name),
                   LastFailure());
    }
    if (standard && input != kNoFile) standardInputCopy_ = input;
  }
  if (read && input != opened && !Rewind(input)) {
    SayFailure("cannot read back the copy of", NameOf(name), LastFailure());
    read = false;
  }
  FileHandle text = kNoFile;
  if (read) {
    bool failed = false;
    text = AsUtf8(input, name, failed);
    read = !failed && text != kNoFile;
  }
  if (read) {
    reader_.Attach(text);
    ReadLines();
    if (reader_.ReadFailed()) {
      SayFailure("cannot read", NameOf(name), reader_.failure());
      read = false;
    }
  }
  if (read && TellsNotes()) {
    const std::uint64_t after = reader_.CountBytesAfterEnd();
    if (reader_.ReadFailed()) {
      SayFailure("cannot read", NameOf(name), reader_.failure());
      read = false;
    } else if (after > 0) {
      Text note;
      note << "a Ctrl-Z ends the text of " << NameOf(name) << "; the " << after
           << (after == 1 ? " byte after it was not read" : " bytes after it were not read");
      Say(note.View());
    }
  }
  reader_.Close();
  if (text != input && text != kNoFile) CloseFile(text);
  if (input != opened && input != kNoFile && input != standardInputCopy_) CloseFile(input);
  if (!standard) CloseFile(opened);
  return read;
}

// Whether the whole input is UTF-8: it is then converted, else taken as the library's code
// page.
bool Maker::CheckUtf8(const char* name, std::uint64_t& line) {
  Utf8Check check;
  line = 1;
  utf8_ = true;
  for (std::size_t got; (got = reader_.Read(chunk_.data(), chunk_.size())) > 0;) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk_.data());
    std::size_t bad = got;
    utf8_ = check.Feed(bytes, got, bad);
    const auto lines = [&](std::size_t end) {
      return static_cast<std::uint64_t>(std::count(chunk_.data(), chunk_.data() + end, '\n'));
    };
    if (!utf8_) {
      line += lines(bad);
      break;
    }
    line += lines(got - check.Carried());  // a sequence the block cuts holds no line end
  }
  if (reader_.ReadFailed()) {
    SayFailure("cannot read", NameOf(name), reader_.failure());
    return false;
  }
  if (utf8_ && !check.Complete()) utf8_ = false;  // the data ended in a sequence
  return true;
}

// The input as UTF-8: itself where it is UTF-8 or taken as the library's code page, else a copy
// converted from UTF-16 (which a byte-order mark tells) or from the encoding named.
FileHandle Maker::AsUtf8(FileHandle input, const char* name, bool& failed) {
  failed = true;
  unsigned char mark[2] = {};
  const long got = ReadFromFile(input, reinterpret_cast<char*>(mark), 2);
  if (got < 0 || !Rewind(input)) {
    SayFailure("cannot read", NameOf(name), LastFailure());
    return kNoFile;
  }
  const bool utf16 =
      got == 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
  std::uint64_t line = 1;
  if (!utf16) {
    reader_.Attach(input);
    if (!CheckUtf8(name, line)) return kNoFile;
    if (utf8_ || options_->encoding == nullptr) {
      if (!utf8_ && TellsNotes()) {
        Text note;
        note << NameOf(name) << " is not UTF-8 (line " << line << "): it is taken as code page "
             << options_->codePage->number
             << "; name another encoding with --encoding, "
                "such as --encoding ISO-8859-1";
        Say(note.View());
      }
      failed = !Rewind(input);
      if (failed) SayFailure("cannot read", NameOf(name), LastFailure());
      return input;
    }
    if (!Rewind(input)) {
      SayFailure("cannot read", NameOf(name), LastFailure());
      return kNoFile;
    }
  }
  const FileHandle converted = OpenScratch();
  if (converted == kNoFile) {
    SayFailure("cannot create a temporary file to convert", NameOf(name), LastFailure());
    return kNoFile;
  }
  bool done = true;
  if (utf16) {
    done = ConvertUtf16(input, converted, mark[0] == 0xFE);
    if (!done) SayFailure("cannot convert", NameOf(name), LastFailure());
  } else {
    const Converted result = ConvertToUtf8(input, converted, options_->encoding);
    if (result == Converted::kUnknownEncoding) {
      Text message;
      message << "the system knows no encoding " << options_->encoding << " to read "
              << NameOf(name) << " in";
      Say(message.View());
    } else if (result == Converted::kFailed) {
      SayFailure("cannot convert", NameOf(name), LastFailure());
    }
    done = result == Converted::kDone;
  }
  if (!done || !Rewind(converted)) {
    if (done) SayFailure("cannot read back the conversion of", NameOf(name), LastFailure());
    CloseFile(converted);
    return kNoFile;
  }
  utf8_ = true;
  failed = false;
  return converted;
}

// UTF-16 after its byte-order mark, into UTF-8; a unit that is no character becomes U+FFFD.
bool Maker::ConvertUtf16(FileHandle from, FileHandle to, bool bigEndian) {
  std::array<unsigned char, 32 * 1024> in;
  std::array<char, 48 * 1024 + 8> out;
  std::size_t carried = 0;
  std::uint32_t high = 0;  // a high surrogate waiting for its low one
  bool first = true;
  for (long got; (got = ReadFromFile(from, reinterpret_cast<char*>(in.data()) + carried,
                                     in.size() - carried)) != 0;) {
    if (got < 0) return false;
    const std::size_t size = carried + static_cast<std::size_t>(got);
    std::size_t used = 0;
    std::size_t k = first ? 2 : 0;  // the byte-order mark
    first = false;
    for (; k + 2 <= size; k += 2) {
      const std::uint32_t unit = bigEndian ? in[k] << 8 | in[k + 1] : in[k + 1] << 8 | in[k];
      std::uint32_t c = unit;
      if (unit >= 0xD800 && unit < 0xDC00) {
        if (high != 0) used += PutUtf8(out.data() + used, 0xFFFD);
        high = unit;
        continue;
      }
      if (unit >= 0xDC00 && unit < 0xE000) {
        c = high != 0 ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
      } else if (high != 0) {
        used += PutUtf8(out.data() + used, 0xFFFD);
      }
      high = 0;
      used += PutUtf8(out.data() + used, c);
    }
    carried = size - k;
    if (carried > 0) in[0] = in[k];
    if (!WriteToFile(to, out.data(), used)) return false;
  }
  if (high != 0 || carried > 0) {
    char bad[4];
    return WriteToFile(to, bad, PutUtf8(bad, 0xFFFD));
  }
  return true;
}
void Maker::ReadLines() {
  bool atStart = true;
  bool first = true;
  lineNumber_ = 0;
  for (long got; (got = reader_.ReadLine(chunk_.data(), chunk_.size())) >= 0;) {
    if (atStart) ++lineNumber_;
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
  switch (options_->from) {
    case InputFormat::kFortune:
      // A line of one byte arrives whole unless the data ends after it, without a line feed.
      if (size == 1 && bytes[0] == '%') {
        if (entry_.open) EndEntry();
        return;
      }
      if (!entry_.open) BeginEntry();
      BeginLine();
      break;
    case InputFormat::kLines:
      BeginEntry();
      BeginLine();
      break;
    case InputFormat::kLst:
      LstLineStart(bytes, size);
      return;
  }
  Feed(bytes, size);
}

void Maker::BeginLine() {
  composer_.BeginLine();
  inLine_ = true;
  decoder_.Reset();
}

void Maker::EndLine() {
  if (options_->from == InputFormat::kLst) {
    LstEndLine();
    return;
  }
  if (!inLine_) return;
  if (decoder_.InSequence()) PutCodePoint('?');  // a sequence cut off by the line's end
  composer_.EndLine();
  inLine_ = false;
  if (options_->from == InputFormat::kLines && entry_.open) EndEntry();
}

void Maker::Feed(const char* bytes, std::size_t size) {
  if (options_->from == InputFormat::kLst) {
    LstFeed(bytes, size);
    return;
  }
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
  Encoder::Form form = Encoder::Form::kItself;
  const int size = encoder_.Encode(codePoint, bytes, form);
  if (form == Encoder::Form::kTransliterated) ++result_.transliterated;
  if (form == Encoder::Form::kQuestionMark) ++result_.questionMarks;
  for (int k = 0; k < size; ++k) composer_.Put(static_cast<unsigned char>(bytes[k]));
}
