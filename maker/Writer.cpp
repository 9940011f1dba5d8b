#include "maker/Writer.h"

#include <utility>

#include "library/Text.h"
#include "maker/Random.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"

namespace {

// Copying the finished library to standard output takes it in pieces of this size.
constexpr std::size_t kCopyPiece = 64 * 1024;

}  // namespace

bool LibraryWriter::Open(const MakeOptions& options) {
  options_ = &options;
  written_ = 0;
  utf8_ = Utf8Test{};
  if (options.output == nullptr) {  // the library may be written more than once
    file_ = OpenScratch();
    if (file_ == kNoFile) {
      SayFailure("cannot create a temporary file to write", "the library", LastFailure());
      return false;
    }
    out_.Attach(file_);
    return true;
  }
  if (!FollowLinks(options.output, target_.data(), target_.size())) {
    SayFailure("cannot write", options.output, LastFailure());
    return false;
  }
  if (!IsOrdinaryOrMissing(target_.data())) {
    Text message;
    message << target_.data() << " is not an ordinary file, which -o would replace";
    Say(message.View());
    return false;
  }
  if (!replacement_.Begin(target_.data(), Replacement::Fallback::kNone, false)) {
    SayFailure("cannot create a new file beside", target_.data(), replacement_.failure());
    return false;
  }
  file_ = replacement_.file();
  out_.Attach(file_);
  return true;
}

bool LibraryWriter::Restart() {
  const bool flushed = out_.Flush();
  if (!flushed || !Rewind(file_) || !CutFile(file_)) {
    SayFailure("cannot write", options_->output != nullptr ? target_.data() : "a temporary file",
               flushed ? LastFailure() : out_.failure());
    return false;
  }
  out_.Attach(file_);
  written_ = 0;
  utf8_ = Utf8Test{};
  return true;
}

bool LibraryWriter::End(bool complete) {
  const bool done = complete && Finish();
  if (options_->output != nullptr) {
    if (!done) replacement_.RollBack();
  } else {
    CloseFile(file_);
  }
  file_ = kNoFile;
  return done;
}

void LibraryWriter::Header(int number) {
  Text header;
  header << "@";
  header.Quote(number);
  headerOffsets_[static_cast<std::size_t>(written_++)] = out_.Offset();
  out_.Write(header.View());
}

void LibraryWriter::TextLine(const char* bytes, std::size_t size) {
  utf8_.Feed(bytes, size);
  utf8_.Feed("\n", 1);  // a sequence may not run on into the next line
  Line(bytes, size);
}

void LibraryWriter::Line(const char* bytes, std::size_t size) {
  out_.Write({bytes, size});
  out_.Put('\n');
}

const char* LibraryWriter::Where() const {
  return options_->output != nullptr ? target_.data() : "a temporary file";
}

bool LibraryWriter::Finish() {
  if (!out_.Flush()) {
    SayFailure("cannot write", Where(), out_.failure());
    return false;
  }
  if (options_->shuffle && !Shuffle()) {
    SayFailure("cannot write the shuffled numbers to", Where(), LastFailure());
    return false;
  }
  if (options_->output == nullptr) {  // the finished library goes on to standard output
    if (!Rewind(file_)) {
      SayFailure("cannot read back", "a temporary file", LastFailure());
      return false;
    }
    const Copied copied = CopyRest(file_, StandardOutput(), buffer_.data(), kCopyPiece);
    if (copied != Copied::kDone)
      SayFailure(copied == Copied::kReadFailed ? "cannot read back" : "cannot write",
                 copied == Copied::kReadFailed ? "a temporary file" : "standard output",
                 LastFailure());
    return copied == Copied::kDone;
  }
  if (!replacement_.Finish()) {
    SayFailure("cannot write", target_.data(), replacement_.failure());
    return false;
  }
  if (!replacement_.Commit()) {
    SayFailure("cannot put the new library in place of", target_.data(), replacement_.failure());
    return false;
  }
  return true;
}

// Numbers the quotes in a shuffled order: each header's four digits, written over in place.
bool LibraryWriter::Shuffle() {
  for (int k = 0; k < written_; ++k)
    order_[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
  SplitMix random(options_->seed);
  for (int k = written_ - 1; k > 0; --k)
    std::swap(order_[static_cast<std::size_t>(k)],
              order_[random.Below(static_cast<std::uint64_t>(k) + 1)]);
  for (int k = 0; k < written_; ++k) {
    Text digits;
    digits.Quote(options_->start + order_[static_cast<std::size_t>(k)]);
    if (!WriteAt(file_, headerOffsets_[static_cast<std::size_t>(k)] + 1, digits.View().data(), 4))
      return false;
  }
  return true;
}
