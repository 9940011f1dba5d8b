/*
 * Turns each LF into CR LF in a buffer and passes the buffered bytes to a sink, for a replacement
 * file or an attached handle. Start() resets the state that both share, and a failed write is
 * remembered until the next start. A replacement goes through Finish() and then Commit(); for an
 * attached handle Finish() only flushes.
 */
#include "platform/TextWriter.h"

#include <algorithm>
#include <cstring>

bool TextWriter::OpenReplacing(const char* path) {
  const bool opened = file_.Begin(path);
  Start(opened ? file_.file() : kNoFile, WriteToFile);
  attached_ = false;
  // Set after Start(), which clears the failure.
  if (!opened) failure_ = file_.failure();
  return opened;
}

void TextWriter::Attach(FileHandle file, Sink sink) {
  file_.RollBack();
  Start(file, sink);
  attached_ = true;
}

void TextWriter::Start(FileHandle file, Sink sink) {
  out_ = file;
  sink_ = sink;
  failed_ = false;
  failure_ = {};
  used_ = 0;
  written_ = 0;
}

void TextWriter::Fail(SystemError why) {
  if (!failed_) failure_ = why;
  failed_ = true;
}

void TextWriter::Cut() {
  if (!attached_ && file_.inPlace() && !CutFile(out_)) Fail(LastFailure());
}

void TextWriter::Put(char c) {
  if (c == '\n') Store('\r');
  Store(c);
}

// The bytes between line feeds are copied as they are.
void TextWriter::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t lf = text.find('\n');
    // Without an LF, `lf` is npos, the largest value, and cannot be the minimum. With 10 bytes
    // free and an LF at 30, 10 bytes are copied and the loop flushes.
    const std::size_t run = std::min({text.size(), lf, buffer_.size() - used_});
    std::memcpy(buffer_.data() + used_, text.data(), run);
    used_ += run;
    text.remove_prefix(run);
    if (run == lf) {
      Put('\n');
      text.remove_prefix(1);
    }
  }
}

void TextWriter::PutRepeated(char c, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Put(c);
}

bool TextWriter::Flush() {
  // What follows a failed write is dropped.
  if (!failed_ && out_ != kNoFile && used_ > 0 && !sink_(out_, buffer_.data(), used_))
    Fail(LastFailure());
  // Dropped bytes count too, so Offset() keeps advancing after a failure.
  written_ += used_;
  used_ = 0;
  return !failed_;
}

bool TextWriter::Finish() {
  if (out_ == kNoFile) return false;
  Flush();
  // From here a second Finish() returns false and later bytes reach no sink.
  out_ = kNoFile;
  if (attached_) return !failed_;
  if (failed_) {
    file_.RollBack();
    return false;
  }
  if (file_.Finish()) return true;
  Fail(file_.failure());
  return false;
}

bool TextWriter::Commit() {
  if (attached_ || file_.Commit()) return true;
  Fail(file_.failure());
  return false;
}

bool TextWriter::KeepOld() {
  if (attached_ || file_.KeepOld()) return true;
  Fail(file_.failure());
  return false;
}

void TextWriter::Discard() {
  used_ = 0;
  out_ = kNoFile;
  if (!attached_) file_.RollBack();
}
