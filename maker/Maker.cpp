#include "maker/Maker.h"

#include <cstring>
#include <string_view>

#include "library/Text.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"

Maker::Maker() : composer_(Receive, this) {}

MakeResult Maker::Run(const MakeOptions& options) {
  options_ = &options;
  telling_ = options.shuffle ? Telling::kAllButNoRoom : Telling::kAll;
  draw_ = Draw{};
  composer_.SetSeparating(false);
  encoder_.Init(*options.codePage);
  StartReading();

  FileHandle file = StandardOutput();
  bool scratch = false;
  if (options.output != nullptr) {
    if (!FollowLinks(options.output, target_.data(), target_.size())) {
      SayFailure("cannot write", options.output, LastFailure());
      return result_;
    }
    if (!IsOrdinaryOrMissing(target_.data())) {
      Text message;
      message << target_.data() << " is not an ordinary file, which -o would replace";
      Say(message.View());
      return result_;
    }
    // The generator's rules: a read-only library is refused, and one that can only be written
    // over in place (a second hard link) is written whole first, since it may be an input.
    if (!replacement_.Begin(target_.data())) {
      SayFailure("cannot write", target_.data(), replacement_.failure());
      return result_;
    }
    file = replacement_.file();
  }
  if (options.output == nullptr || replacement_.inPlace()) {
    // the library may be written more than once before it is finished
    file = OpenScratch();
    if (file == kNoFile) {
      SayFailure("cannot create a temporary file to write", "the library", LastFailure());
      return result_;
    }
    scratch = true;
  }
  out_.Attach(file);

  bool done = ReadInputs();
  if (done && result_.written == 0) {
    Say("no quote to write: nothing was written");
    done = false;
  }
  if (done && options.shuffle && result_.LeftOut(LeftOutReason::kNoRoom) > 0) {
    PrepareDraw();
    telling_ = Telling::kOnlyNoRoom;
    done = ReadAgain(file);
  }
  if (done && writtenHigh_ && writtenUtf8_) {
    composer_.SetSeparating(true);
    telling_ = Telling::kNothing;
    done = ReadAgain(file);
  }
  if (standardInputCopy_ != kNoFile) {
    CloseFile(standardInputCopy_);
    standardInputCopy_ = kNoFile;
  }
  if (done) done = Finish(file, scratch);
  if (scratch) CloseFile(file);
  // A library written over in place is cut to empty only where the copy into it failed.
  if (options.output != nullptr && !done) replacement_.Abandon();
  result_.counts = composer_.counts();
  result_.counts.shifted += lstShifted_;
  if (!done) {
    result_.status = 2;
    return result_;
  }
  result_.status = result_.LeftOutTotal() > 0 ? 1 : 0;
  return result_;
}

// What each reading of the inputs starts from.
void Maker::StartReading() {
  result_ = MakeResult{};
  composer_.ResetCounts();
  lstShifted_ = 0;
  lstKind_ = LstKind::kNone;
  next_ = options_->start;
  entry_.open = false;
  draw_.seen = draw_.taken = 0;
  drawRandom_ = SplitMix(~options_->seed);
  writtenUtf8_ = true;
  writtenHigh_ = false;
}

bool Maker::ReadInputs() {
  const char* const standardInput[] = {"-"};
  const char* const* inputs = options_->inputCount > 0 ? options_->inputs : standardInput;
  const int count = options_->inputCount > 0 ? options_->inputCount : 1;
  bool done = true;
  for (int k = 0; k < count && done; ++k) done = ReadInput(inputs[k]);
  return done;
}

// The quotes written are to be drawn over all that could be written.
void Maker::PrepareDraw() {
  draw_ = Draw{};
  draw_.on = true;
  draw_.quotes =
      static_cast<std::uint64_t>(result_.written) + result_.LeftOut(LeftOutReason::kNoRoom);
  draw_.wanted = static_cast<std::uint64_t>(kNumbers - options_->start);
}

// The library written so far goes, and the inputs are read once more.
bool Maker::ReadAgain(FileHandle file) {
  const bool flushed = out_.Flush();
  if (!flushed || !Rewind(file) || !CutFile(file)) {
    SayFailure("cannot write", options_->output != nullptr ? target_.data() : "a temporary file",
               flushed ? LastFailure() : out_.failure());
    return false;
  }
  out_.Attach(file);
  StartReading();
  return ReadInputs();
}
