#include "maker/Maker.h"

#include <string_view>

#include "library/Text.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

bool IsOff(std::string_view folder) {
#ifdef _WIN32
  return folder.size() == 3 && (folder[0] | 0x20) == 'o' && (folder[1] | 0x20) == 'f' &&
         (folder[2] | 0x20) == 'f';
#else
  return folder == "off";
#endif
}

// Whether a file lies in a folder named off: Debian's fortune packages put there the quotes
// that may offend, which fortune shows only when asked.
bool InOffFolder(std::string_view path) {
  for (std::size_t end; (end = path.find_first_of(kSeparators)) != std::string_view::npos;
       path.remove_prefix(end + 1))
    if (IsOff(path.substr(0, end))) return true;
  return false;
}

}  // namespace

MakeResult Maker::Run(const MakeOptions& options) {
  options_ = &options;
  result_ = MakeResult{};
  draw_ = QuoteDraw{};
  if (!writer_.Open(options)) return result_;
  const bool done = writer_.End(ReadAll());
  result_.status = !done ? 2 : result_.leftOut.Total() > 0 ? 1 : 0;
  return result_;
}

// The passes of Pass.h, each where it is needed.
bool Maker::ReadAll() {
  bool done = Read(Pass::kFirst);
  if (Text note; done && splitter_.lacked().Note(note)) Say(note.View());
  const std::uint64_t noRoom = result_.leftOut[LeftOutReason::kNoRoom];
  if (done && options_->shuffle && noRoom > 0) {
    // The draw is over the quotes the first pass wrote or had no number for: the duplicates
    // it found are not drawn for, and in the drawing pass neither are those of quotes drawn.
    draw_ = QuoteDraw(static_cast<std::uint64_t>(result_.written) + noRoom,
                      static_cast<std::uint64_t>(kNumbers - options_->start));
    done = writer_.Restart() && Read(Pass::kDrawing);
  }
  // Bytes kept as they are stay so: a library numbered anew is set apart only where converted.
  const bool separable = options_->from != InputFormat::kLst || renumberer_.converted();
  if (done && separable && writer_.ReadsAsUtf8())
    done = writer_.Restart() && Read(Pass::kSeparating);
  // A later pass may leave out what the first wrote: only the last one's count holds.
  if (done && result_.written == 0) {
    Say("no quote to write: nothing was written");
    done = false;
  }
  source_.EndRun();
  return done;
}

bool Maker::Read(Pass pass) {
  pass_ = pass;
  result_ = MakeResult{};
  next_ = options_->start;
  draw_.Restart(options_->seed);
  writtenQuotes_.Clear();
  splitter_.Start(*options_, pass == Pass::kSeparating);
  renumberer_.Start(*options_, writer_, pass == Pass::kSeparating);
  const char* const standardInput[] = {"-"};
  const char* const* inputs = options_->inputCount > 0 ? options_->inputs : standardInput;
  const int count = options_->inputCount > 0 ? options_->inputCount : 1;
  bool done = true;
  for (int k = 0; k < count && done; ++k) done = ReadInput(inputs[k]);
  result_.written = writer_.written();
  result_.transliterated = splitter_.transliterated() + renumberer_.transliterated();
  result_.questionMarks = splitter_.questionMarks() + renumberer_.questionMarks();
  result_.counts = splitter_.counts();
  result_.counts.shifted += renumberer_.shifted();
  result_.counts.separated += renumberer_.separated();
  result_.terminatorsAdded = renumberer_.terminatorsAdded();
  return done;
}

bool Maker::ReadInput(const char* name) {
  inputName_ = name;
  switch (source_.Open(name, *options_, TellsNotes(pass_))) {
    case InputSource::Opened::kPassedOver:
      return true;
    case InputSource::Opened::kFailed:
      return false;
    case InputSource::Opened::kText:
      break;
  }
  offensive_ = options_->from != InputFormat::kLst && !options_->offensive &&
               std::string_view(name) != "-" && InOffFolder(name);
  if (offensive_) ++result_.offensiveFiles;
  splitter_.BeginInput(source_.utf8());
  renumberer_.BeginInput(source_.utf8());
  ReadLines();
  return source_.Close(TellsNotes(pass_));
}

void Maker::ReadLines() {
  bool atStart = true;
  bool first = true;
  lineNumber_ = 0;
  const char* bytes = nullptr;
  for (long got; (got = source_.ReadPiece(bytes)) >= 0;) {
    if (atStart) ++lineNumber_;
    auto size = static_cast<std::size_t>(got);
    if (first && StartsWithByteOrderMark(bytes, size)) {
      bytes += kByteOrderMarkSize;
      size -= kByteOrderMarkSize;
    }
    first = false;
    const bool ends = source_.AtLineStart();
    if (atStart)
      LineStart(bytes, size);
    else
      Feed(bytes, size);
    if (ends) EndLine();
    atStart = ends;
  }
  if (!atStart) EndLine();
  // Entries end with their file; so does a quote of a library whose terminator is missing.
  EndInput();
}

void Maker::LineStart(const char* bytes, std::size_t size) {
  if (options_->from == InputFormat::kLst) {
    if (renumberer_.Arrive(bytes, size)) Settle(renumberer_.End());
    renumberer_.LineStart(lineNumber_, next_);
  } else if (splitter_.LineStart(bytes, size, lineNumber_))
    Settle(splitter_.End());
}

void Maker::Feed(const char* bytes, std::size_t size) {
  if (options_->from == InputFormat::kLst)
    renumberer_.Feed(bytes, size);
  else
    splitter_.Feed(bytes, size);
}

void Maker::EndLine() {
  if (options_->from == InputFormat::kLst) {
    if (renumberer_.EndLine()) Settle(renumberer_.End());
  } else if (splitter_.EndLine()) {
    Settle(splitter_.End());
  }
}

void Maker::EndInput() {
  if (options_->from == InputFormat::kLst) {
    if (renumberer_.EndInput()) Settle(renumberer_.End());
  } else if (splitter_.EndInput()) {
    Settle(splitter_.End());
  }
}

// A quote has ended: it is written under the next number, or left out. A duplicate is not
// drawn for; with --from lst it is written all the same.
void Maker::Settle(const EndedQuote& quote) {
  if (offensive_ && (quote.fault || quote.lines > 0)) {
    ++result_.offensive;
    return;
  }
  if (quote.fault) {
    LeftOut(*quote.fault, quote.firstLine);
    return;
  }
  // an entry of blank lines is none; a quote of a library is kept as it is
  if (quote.lines == 0 && options_->from != InputFormat::kLst) return;
  // Past the last number, duplicate or not, a quote is left out; but a draw must know them.
  if (next_ >= kNumbers && !options_->shuffle) {
    LeftOut(LeftOutReason::kNoRoom, quote.firstLine);
    return;
  }
  const bool renumbering = options_->from == InputFormat::kLst;
  const std::uint64_t hash = renumbering ? renumberer_.Hash() : splitter_.entry().Hash();
  const bool duplicate = FindWritten(hash) >= 0;
  if (duplicate && !renumbering) {
    ++result_.duplicates;
  } else if (next_ >= kNumbers || !draw_.Takes()) {
    LeftOut(LeftOutReason::kNoRoom, quote.firstLine);
  } else {
    if (duplicate) ++result_.duplicates;
    Write(hash);
  }
}

// The first quote written whose text is the same as that of the quote ended; -1 where none is.
int Maker::FindWritten(std::uint64_t hash) {
  return writtenQuotes_.Find(hash, [&](int k) {
    if (options_->from == InputFormat::kLst)
      return renumberer_.SameAs(k, options_->start + k, writer_);
    return splitter_.entry().SameAs(k, writer_);
  });
}

void Maker::Write(std::uint64_t hash) {
  writtenQuotes_.Add(hash, next_ - options_->start);
  if (options_->from == InputFormat::kLst)
    renumberer_.Write(next_++);
  else
    splitter_.Write(next_++, writer_);
}

// Counts a quote left out and, the first hundred of a reason, says where it stands, where the
// pass names such quotes. Those left out for want of a number are told in the summary alone,
// from where they start.
void Maker::LeftOut(LeftOutReason reason, std::uint64_t firstLine) {
  if (reason == LeftOutReason::kNoRoom && result_.noRoomInput == nullptr) {
    result_.noRoomInput = inputName_;
    result_.noRoomLine = firstLine;
  }
  if (!result_.leftOut.Count(reason) || !TellsLeftOut(pass_, reason)) return;
  Text where;
  where << NameOf(inputName_) << ":" << firstLine << ": left out: ";
  DescribeLeftOut(where, reason, *options_, false);
  Say(where.View());
}
