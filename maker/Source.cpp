#include "maker/Source.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "library/Encoder.h"
#include "library/EncodingGuess.h"
#include "library/Text.h"
#include "library/Utf8.h"
#include "maker/Utf16.h"
#include "platform/ByteMasks.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"
#include "platform/Encoding.h"

namespace {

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

InputSource::Opened InputSource::Open(const char* name, const MakeOptions& options, bool tells) {
  name_ = name;
  standard_ = std::strcmp(name, "-") == 0;
  input_ = text_ = kNoFile;
  opened_ = standard_ ? StandardInput() : OpenAnyForReading(name);
  if (opened_ == kNoFile) {
    SayFailure("cannot open", name, LastFailure());
    return Opened::kFailed;
  }
  if (!standard_ && IsFortuneIndex(name, opened_)) {
    if (tells) {
      Text note;
      note << name << " is the index of a fortune file, not quotes: it was not read";
      Say(note.View());
    }
    CloseFile(opened_);
    return Opened::kPassedOver;
  }
  if (!MakeRereadable() || !Decode(options, tells)) {
    CloseHandles();
    return Opened::kFailed;
  }
  reader_.Attach(text_);
  return Opened::kText;
}

// The input is read twice, or more: a pipe, from a copy. Standard input is copied once, and
// read from the copy each time it is named.
bool InputSource::MakeRereadable() {
  input_ = opened_;
  if (standard_ && standardInputCopy_ != kNoFile) {
    input_ = standardInputCopy_;
  } else if (!Rewind(opened_)) {
    input_ = OpenScratch();
    if (input_ == kNoFile) {
      SayFailure("cannot create a temporary file to read", NameOf(name_), LastFailure());
      return false;
    }
    const Copied copied = CopyRest(opened_, input_, chunk_.data(), chunk_.size());
    if (standard_) standardInputCopy_ = input_;
    if (copied != Copied::kDone) {
      SayFailure(copied == Copied::kReadFailed ? "cannot read" : "cannot copy", NameOf(name_),
                 LastFailure());
      return false;
    }
  }
  if (input_ != opened_ && !Rewind(input_)) {
    SayFailure("cannot read back the copy of", NameOf(name_), LastFailure());
    return false;
  }
  return true;
}

// The text to read: the input itself where it is UTF-8 or taken as the library's code page,
// else a copy converted from UTF-16 or from the encoding named. An old library is written in
// the code page only where it is UTF-16 or an encoding is named; else its bytes are kept.
bool InputSource::Decode(const MakeOptions& options, bool tells) {
  unsigned char mark[2] = {};
  const long got = ReadFromFile(input_, reinterpret_cast<char*>(mark), 2);
  if (got < 0 || !Rewind(input_)) {
    SayFailure("cannot read", NameOf(name_), LastFailure());
    return false;
  }
  const bool utf16 =
      got == 2 && ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
  if (utf16) return Convert(options.encoding, utf16, mark[0] == 0xFE);
  std::uint64_t line = 1;
  bool high = false;
  bool lacks = false;
  reader_.Attach(input_);
  const bool library = options.from == InputFormat::kLst;
  // Only an old library's note tells whether converting it would write "?".
  if (!CheckUtf8(library ? options.codePage : nullptr, line, high, lacks)) return false;
  if (!utf8_ && options.encoding == nullptr && tells && !TellEncoding(options, line)) return false;
  if (!Rewind(input_)) {
    SayFailure("cannot read", NameOf(name_), LastFailure());
    return false;
  }
  if (!utf8_ && NamesUtf8(options.encoding)) {
    Text message;
    message << NameOf(name_) << " is not UTF-8 (line " << line
            << "), which --encoding names: nothing was written";
    Say(message.View());
    return false;
  }
  if (utf8_ && high && library && options.encoding == nullptr && tells) {
    Text note;
    note << NameOf(name_) << " reads as UTF-8: its bytes are kept as they are; ";
    // Where the conversion would write "?", it is not named.
    if (lacks)
      note << "read so, it has characters that code page " << options.codePage->number
           << " lacks, which --encoding UTF-8 would write as ?: either its bytes are code page "
           << options.codePage->number
           << " characters that happen to read as UTF-8 together, and a blank between such "
              "characters mends it, or its text is in a script that code page "
           << options.codePage->number << " lacks, and --codepage names the board's own";
    else
      note << "--encoding UTF-8 writes it in code page " << options.codePage->number;
    Say(note.View());
  }
  // A name the system does not know fails every input alike, those that need no conversion too.
  if (options.encoding != nullptr && !NamesUtf8(options.encoding) &&
      !KnowsEncoding(options.encoding)) {
    SayUnknownEncoding(options.encoding);
    return false;
  }
  if (utf8_ || options.encoding == nullptr) {
    text_ = input_;
    if (library && options.encoding == nullptr) utf8_ = false;  // bytes to keep
    return true;
  }
  return Convert(options.encoding, false, false);
}

void InputSource::SayUnknownEncoding(const char* encoding) const {
  Text message;
  message << "the system knows no encoding " << encoding << " to read " << NameOf(name_) << " in";
  Say(message.View());
}

// A copy of the input converted to UTF-8: from UTF-16 or from `encoding`.
bool InputSource::Convert(const char* encoding, bool utf16, bool bigEndian) {
  const FileHandle converted = OpenScratch();
  if (converted == kNoFile) {
    SayFailure("cannot create a temporary file to convert", NameOf(name_), LastFailure());
    return false;
  }
  bool done = true;
  if (utf16) {
    done = ConvertUtf16(input_, converted, bigEndian);
    if (!done) SayFailure("cannot convert", NameOf(name_), LastFailure());
  } else {
    const Converted result = ConvertToUtf8(input_, converted, encoding);
    if (result == Converted::kUnknownEncoding) {
      SayUnknownEncoding(encoding);
    } else if (result == Converted::kFailed) {
      SayFailure("cannot convert", NameOf(name_), LastFailure());
    }
    done = result == Converted::kDone;
  }
  if (!done || !Rewind(converted)) {
    if (done) SayFailure("cannot read back the conversion of", NameOf(name_), LastFailure());
    CloseFile(converted);
    return false;
  }
  utf8_ = true;
  text_ = converted;
  return true;
}

// An input that is not UTF-8 and whose encoding is not named: the note names the encoding its
// bytes read best in, with a word as that and as the library's code page read it, so that the
// sysop sees which is right.
bool InputSource::TellEncoding(const MakeOptions& options, std::uint64_t line) {
  if (!Rewind(input_)) {
    SayFailure("cannot read", NameOf(name_), LastFailure());
    return false;
  }
  EncodingGuess guess;
  guess.Start(*options.codePage);
  reader_.Attach(input_);
  for (std::size_t got; (got = reader_.Read(chunk_.data(), chunk_.size())) > 0;)
    guess.Feed(chunk_.data(), got);
  guess.End();
  if (reader_.ReadFailed()) {
    SayFailure("cannot read", NameOf(name_), reader_.failure());
    return false;
  }
  Text note;
  note << NameOf(name_) << " is not UTF-8 (line " << line << "): it is taken as code page "
       << options.codePage->number;
  const std::size_t best = guess.Best();
  if (best == EncodingGuess::kNone) {
    note << "; name another encoding with --encoding, such as --encoding ISO-8859-1";
    Say(note.View());
    return true;
  }
  const std::string_view word = guess.Word(best);
  note << ", which reads line " << guess.WordLine(best) << " as ";
  WriteWordAs(note, guess.At(guess.Page()), word);
  note << "; it reads best as " << guess.At(best).label << ", ";
  WriteWordAs(note, guess.At(best), word);
  note << " (--encoding " << guess.At(best).name << ")";
  const std::size_t second = guess.Second();
  Text bestWord, secondWord;
  WriteWordAs(bestWord, guess.At(best), word);
  if (second != EncodingGuess::kNone) WriteWordAs(secondWord, guess.At(second), word);
  if (second != EncodingGuess::kNone && secondWord.View() != bestWord.View()) {
    note << ", or as " << guess.At(second).label << ", ";
    WriteWordAs(note, guess.At(second), word);
    note << " (--encoding " << guess.At(second).name << ")";
  }
  Say(note.View());
  return true;
}

// Whether the whole input reads as UTF-8, by the rule the checker reads a library with; where
// it does not, `line` is where it stops. Where it does and a `page` is given, `lacks` tells
// whether it has characters that the page lacks, as the checker tells it.
bool InputSource::CheckUtf8(const CodePage* page, std::uint64_t& line, bool& high, bool& lacks) {
  Utf8Test test;
  LackTest lack(page != nullptr ? *page : DefaultCodePage());
  for (std::size_t got; (got = reader_.Read(chunk_.data(), chunk_.size())) > 0;) {
    std::size_t bad = got;
    const bool utf8 = test.Feed(chunk_.data(), got, bad);
    if (page != nullptr) lack.Feed(chunk_.data(), got);
    line += byte_masks::CountEqual(chunk_.data(), bad, '\n');
    if (!utf8) break;
  }
  if (reader_.ReadFailed()) {
    SayFailure("cannot read", NameOf(name_), reader_.failure());
    return false;
  }
  utf8_ = test.Holds();
  high = test.High();
  lacks = lack.Lacks();
  return true;
}

long InputSource::ReadPiece(const char*& bytes) {
  return reader_.NextPiece(bytes, chunk_.data(), chunk_.size());
}

bool InputSource::Close(bool tells) {
  bool read = !reader_.ReadFailed();
  if (!read) SayFailure("cannot read", NameOf(name_), reader_.failure());
  if (read && tells) {
    const std::uint64_t after = reader_.CountBytesAfterEnd();
    if (reader_.ReadFailed()) {
      SayFailure("cannot read", NameOf(name_), reader_.failure());
      read = false;
    } else if (after > 0) {
      Text note;
      note << "a Ctrl-Z ends the text of " << NameOf(name_) << "; the " << after
           << (after == 1 ? " byte after it was not read" : " bytes after it were not read");
      Say(note.View());
    }
  }
  CloseHandles();
  return read;
}

void InputSource::CloseHandles() {
  reader_.Close();
  if (text_ != input_ && text_ != kNoFile) CloseFile(text_);
  if (input_ != opened_ && input_ != kNoFile && input_ != standardInputCopy_) CloseFile(input_);
  if (!standard_) CloseFile(opened_);
  opened_ = input_ = text_ = kNoFile;
}

void InputSource::EndRun() {
  if (standardInputCopy_ == kNoFile) return;
  CloseFile(standardInputCopy_);
  standardInputCopy_ = kNoFile;
}
