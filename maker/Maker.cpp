#include "maker/Maker.h"

#include "library/Text.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"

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
    draw_ = QuoteDraw(static_cast<std::uint64_t>(result_.written) + noRoom,
                      static_cast<std::uint64_t>(kNumbers - options_->start));
    done = writer_.Restart() && Read(Pass::kDrawing);
  }
  if (done && writer_.ReadsAsUtf8()) done = writer_.Restart() && Read(Pass::kSeparating);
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
  splitter_.Start(*options_, pass == Pass::kSeparating);
  renumberer_.Start(*options_, writer_);
  const char* const standardInput[] = {"-"};
  const char* const* inputs = options_->inputCount > 0 ? options_->inputs : standardInput;
  const int count = options_->inputCount > 0 ? options_->inputCount : 1;
  bool done = true;
  for (int k = 0; k < count && done; ++k) done = ReadInput(inputs[k]);
  result_.written = writer_.written();
  result_.transliterated = splitter_.transliterated();
  result_.questionMarks = splitter_.questionMarks();
  result_.counts = splitter_.counts();
  result_.counts.shifted += renumberer_.shifted();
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
  splitter_.BeginInput(source_.utf8());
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
  if (options_->from == InputFormat::kLst)
    renumberer_.LineStart(bytes, size, lineNumber_, next_);
  else if (splitter_.LineStart(bytes, size, lineNumber_))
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

// A quote has ended: it is written under the next number, or left out.
void Maker::Settle(const EndedQuote& quote) {
  if (quote.fault) {
    LeftOut(*quote.fault, quote.firstLine);
  } else if (quote.lines == 0) {
    // an entry of blank lines is none
  } else if (next_ >= kNumbers || !draw_.Takes()) {
    LeftOut(LeftOutReason::kNoRoom, quote.firstLine);
  } else if (options_->from == InputFormat::kLst) {
    renumberer_.Write(next_++);
  } else {
    splitter_.Write(next_++, writer_);
  }
}

// Counts a quote left out and, the first hundred of a reason, says where it stands, where the
// pass names such quotes.
void Maker::LeftOut(LeftOutReason reason, std::uint64_t firstLine) {
  if (!result_.leftOut.Count(reason) || !TellsLeftOut(pass_, options_->shuffle, reason)) return;
  Text where;
  where << NameOf(inputName_) << ":" << firstLine << ": left out: ";
  DescribeLeftOut(where, reason, *options_, false);
  Say(where.View());
}
