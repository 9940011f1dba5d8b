#include "maker/Writer.h"

#include <algorithm>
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
  readFailed_ = false;
  if (options.output != nullptr && !BeginOutput()) return false;
  scratch_ = options.output == nullptr || replacement_.inPlace();
  if (scratch_) {  // the library may be written more than once before it is finished
    file_ = OpenScratch();
    if (file_ == kNoFile) {
      SayFailure("cannot create a temporary file to write", "the library", LastFailure());
      return false;
    }
  }
  out_.Attach(file_);
  return true;
}

bool LibraryWriter::BeginOutput() {
  if (!FollowLinks(options_->output, target_.data(), target_.size())) {
    SayFailure("cannot write", options_->output, LastFailure());
    return false;
  }
  if (!IsOrdinaryOrMissing(target_.data())) {
    Text message;
    message << options_->output << " is not an ordinary file, which -o would replace";
    Say(message.View());
    return false;
  }
  // The generator's rules: a read-only library is refused, and one that can only be written
  // over in place (a second hard link) is written whole first, since it may be an input.
  if (!replacement_.Begin(target_.data())) {
    SayFailure("cannot write", options_->output, replacement_.failure());
    return false;
  }
  file_ = replacement_.file();
  return true;
}

bool LibraryWriter::Restart() {
  const bool flushed = out_.Flush();
  if (!flushed || !Rewind(file_) || !CutFile(file_)) {
    SayFailure("cannot write", options_->output != nullptr ? options_->output : "a temporary file",
               flushed ? LastFailure() : out_.failure());
    return false;
  }
  out_.Attach(file_);
  written_ = 0;
  utf8_ = Utf8Test{};
  return true;
}

bool LibraryWriter::End(bool complete) {
  if (complete && readFailed_)
    SayFailure("cannot read back what was written to", Where(), readFailure_);
  const bool done = complete && !readFailed_ && Finish();
  if (scratch_) CloseFile(file_);
  // A library written over in place is cut to empty only where the copy into it failed.
  if (options_->output != nullptr && !done) replacement_.Abandon();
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
  Line(bytes, size);
}

void LibraryWriter::Line(const char* bytes, std::size_t size) {
  Write({bytes, size});
  Put('\n');  // a sequence may not run on into the next line
}

void LibraryWriter::BeginReadBack(int k) {
  // What is still in the buffer goes to the file first, to be read there.
  if (!out_.Flush()) {
    readFailed_ = true;
    readFailure_ = out_.failure();
  }
  readAt_ = textStarts_[static_cast<std::size_t>(k)];
  readEnd_ = textEnds_[static_cast<std::size_t>(k)];
  pieceUsed_ = pieceSize_ = 0;
}

// The next piece of the text read back; false at its end or on a failure.
bool LibraryWriter::Refill() {
  if (readFailed_ || readAt_ + pieceSize_ >= readEnd_) return false;
  readAt_ += pieceSize_;
  const std::uint64_t left = readEnd_ - readAt_;
  const std::size_t want =
      left < readPiece_.size() ? static_cast<std::size_t>(left) : readPiece_.size();
  const long got = ReadAt(file_, readAt_, readPiece_.data(), want);
  if (got <= 0) {
    readFailed_ = true;
    readFailure_ = got < 0 ? LastFailure() : SystemError{};
    pieceUsed_ = pieceSize_ = 0;
    return false;
  }
  pieceUsed_ = 0;
  pieceSize_ = static_cast<std::size_t>(got);
  return true;
}

bool LibraryWriter::ReadBack(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pieceUsed_ == pieceSize_ && !Refill()) return false;
    const std::size_t run = std::min(bytes.size(), pieceSize_ - pieceUsed_);
    if (bytes.substr(0, run) != std::string_view(readPiece_.data() + pieceUsed_, run)) return false;
    pieceUsed_ += run;
    bytes.remove_prefix(run);
  }
  return true;
}

bool LibraryWriter::ReadBackBlanks(std::size_t count) {
  for (; count > 0; --count)
    if (!ReadBack(" ")) return false;
  return true;
}

// Where the library is written until it is finished.
const char* LibraryWriter::Where() const {
  return scratch_ ? "a temporary file" : options_->output;
}

// Where the finished library goes, named as it was given, whatever link it is reached through.
const char* LibraryWriter::Destination() const {
  return options_->output != nullptr ? options_->output : "standard output";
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
  if (scratch_ && !CopyOut()) return false;
  if (options_->output == nullptr) return true;
  if (!replacement_.Finish()) {
    SayFailure("cannot write", options_->output, replacement_.failure());
    return false;
  }
  if (!replacement_.Commit()) {
    SayFailure("cannot put the new library in place of", options_->output, replacement_.failure());
    return false;
  }
  return true;
}

// The finished library goes from the temporary file on to standard output, or into OUTPUT
// written over in place.
bool LibraryWriter::CopyOut() {
  const bool inPlace = options_->output != nullptr;
  if (!Rewind(file_)) {
    SayFailure("cannot read back", "a temporary file", LastFailure());
    return false;
  }
  const FileHandle to = inPlace ? replacement_.file() : StandardOutput();
  const Copied copied = inPlace && !CutFile(to) ? Copied::kWriteFailed
                                                : CopyRest(file_, to, buffer_.data(), kCopyPiece);
  if (copied == Copied::kDone) return true;
  SayFailure(copied == Copied::kReadFailed ? "cannot read back" : "cannot write",
             copied == Copied::kReadFailed ? "a temporary file" : Destination(), LastFailure());
  if (inPlace) replacement_.RollBack();
  return false;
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
