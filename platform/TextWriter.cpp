#include "platform/TextWriter.h"

#include <algorithm>
#include <cstring>

bool TextWriter::OpenReplacing(const char* path, bool alone) {
  const bool opened = file_.Begin(path, Replacement::Fallback::kInPlace, alone);
  Start(opened ? file_.file() : kNoFile, WriteToFile);
  attached_ = false;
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
  used_ = 0;
}

void TextWriter::Cut() {
  if (!attached_ && file_.inPlace() && !CutFile(out_)) failed_ = true;
}

void TextWriter::Put(char c) {
  if (used_ == buffer_.size()) Flush();
  buffer_[used_++] = c;
}

void TextWriter::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t take = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
}

void TextWriter::PutRepeated(char c, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Put(c);
}

void TextWriter::Flush() {
  if (failed_ || out_ == kNoFile) {  // what follows a failed write is dropped
    used_ = 0;
    return;
  }
  std::array<char, 2 * kBufferSize> out;
  std::size_t size = 0;
  for (std::size_t i = 0; i < used_; ++i) {
    if (buffer_[i] == '\n') out[size++] = '\r';
    out[size++] = buffer_[i];
  }
  used_ = 0;
  if (!sink_(out_, out.data(), size)) failed_ = true;
}

bool TextWriter::Finish() {
  if (out_ == kNoFile) return false;
  Flush();
  out_ = kNoFile;
  if (attached_) return !failed_;
  if (failed_) {
    file_.RollBack();
    return false;
  }
  return file_.Finish();
}

bool TextWriter::Commit() {
  return attached_ || file_.Commit();
}

void TextWriter::Discard() {
  used_ = 0;
  out_ = kNoFile;
  if (!attached_) file_.RollBack();
}
