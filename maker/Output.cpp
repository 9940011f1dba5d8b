// Writing the library: each quote under its number, the numbers shuffled in place where
// asked, and the finished file put in the old one's place.
#include <cstring>

#include "library/Text.h"
#include "library/Utf8.h"
#include "maker/Maker.h"
#include "maker/Random.h"
#include "platform/Console.h"
#include "platform/Diagnostics.h"

// Sends quotes to out_ and turns what was written into the finished library. WriteEntry notes in
// headerOffsets_ where a header starts, and Shuffle goes back to those offsets to change the
// numbers, so the quotes stay in the order they were written. Finish expects the quotes to be out:
// it flushes, shuffles if asked, copies a scratch file on, and commits the replacement last.
void Maker::WriteLine(const char* bytes, std::size_t size) {
  out_.Write({bytes, size});
  out_.Put('\n');
}

void Maker::WriteEntry(int number) {
  if (options_->from == InputFormat::kLst) {
    WriteLstEntry(number);
    return;
  }
  Text header;
  header << "@";
  header.Quote(number);
  // Taken before the line is written, so the offset is that of the "@"; Shuffle counts on it.
  headerOffsets_[static_cast<std::size_t>(result_.written++)] = out_.Offset();
  WriteLine(header.View().data(), header.View().size());
  for (int k = 0; k < entry_.lines; ++k) {
    const char* line = entry_.text.data() + static_cast<std::size_t>(k) * kBoxWidth;
    const std::size_t size = entry_.lengths[static_cast<std::size_t>(k)];
    NoteWritten(line, size);
    WriteLine(line, size);
  }
  WriteLine("~", 1);
}

bool Maker::Finish(FileHandle file, bool scratch) {
  const char* where = options_->output != nullptr ? target_.data() : "standard output";
  // Shuffle and CopyRest work on the file handle, not through out_, so the bytes have to be there
  // first.
  if (!out_.Flush()) {
    SayFailure("cannot write", scratch ? "a temporary file" : where, out_.failure());
    return false;
  }
  if (options_->shuffle && !Shuffle(file)) {
    SayFailure("cannot write the shuffled numbers to", scratch ? "a temporary file" : where,
               LastFailure());
    return false;
  }
  if (scratch) {  // the finished library goes on to standard output, or into OUTPUT in place
    const bool inPlace = options_->output != nullptr;
    if (!Rewind(file)) {
      SayFailure("cannot read back", "a temporary file", LastFailure());
      return false;
    }
    const FileHandle to = inPlace ? replacement_.file() : StandardOutput();
    // A failed cut counts as a failed write, and nothing is copied.
    const Copied copied = inPlace && !CutFile(to)
                              ? Copied::kWriteFailed
                              : CopyRest(file, to, chunk_.data(), chunk_.size());
    if (copied != Copied::kDone) {
      SayFailure(copied == Copied::kReadFailed ? "cannot read back" : "cannot write",
                 copied == Copied::kReadFailed ? "a temporary file" : where, LastFailure());
      if (inPlace) replacement_.RollBack();
      return false;
    }
    if (!inPlace) return true;
  }
  if (!replacement_.Finish()) {
    SayFailure("cannot write", where, replacement_.failure());
    return false;
  }
  if (!replacement_.Commit()) {
    SayFailure("cannot put the new library in place of", target_.data(), replacement_.failure());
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
  // Place k swaps with one from 0 to k, itself included: three quotes draw from 3 places, then
  // from 2, which gives 6 equally likely orders.
  for (int k = count - 1; k > 0; --k)
    std::swap(order_[static_cast<std::size_t>(k)],
              order_[random.Below(static_cast<std::uint64_t>(k) + 1)]);
  for (int k = 0; k < count; ++k) {
    Text digits;
    digits.Quote(options_->start + order_[static_cast<std::size_t>(k)]);
    // The 1 skips the "@", and four digits over four move nothing after them.
    if (!WriteAt(file, headerOffsets_[static_cast<std::size_t>(k)] + 1, digits.View().data(), 4))
      return false;
  }
  return true;
}

void Maker::NoteWritten(const char* line, std::size_t size) {
  if (!writtenUtf8_) return;
  Utf8Decoder decoder;
  for (std::size_t k = 0; k < size; ++k) {
    const auto byte = static_cast<unsigned char>(line[k]);
    // An ASCII byte within a sequence still goes to the decoder, which has to see the sequence
    // cut.
    if (byte < 0x80 && !decoder.InSequence()) continue;
    writtenHigh_ = true;
    const std::int32_t result = decoder.Feed(byte);
    if (result == Utf8Decoder::kInvalid || result == Utf8Decoder::kCut) writtenUtf8_ = false;
  }
  // No sequence runs on into the next line: a line ending in a lone 0xC3 is not UTF-8.
  if (decoder.InSequence()) writtenUtf8_ = false;
}
