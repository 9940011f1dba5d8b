#include "platform/TextFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kCtrlZ = '\x1a';

// Drops every CR of data[0, size) in place; returns the new size.
std::size_t DropCarriageReturns(char* data, std::size_t size) {
  char* cr = static_cast<char*>(std::memchr(data, '\r', size));
  if (cr == nullptr) return size;
  char* out = cr;
  const char* in = cr + 1;
  const char* end = data + size;
  while (in < end) {
    const char* next = static_cast<const char*>(std::memchr(in, '\r', end - in));
    const char* stop = next != nullptr ? next : end;
    std::memmove(out, in, stop - in);
    out += stop - in;
    in = stop + 1;
  }
  return out - data;
}

}  // namespace

bool TextReader::Open(const char* path) {
  Attach(OpenForReading(path));
  owned_ = true;
  return file_ != kNoFile;
}

void TextReader::Attach(FileHandle file) {
  Close();
  file_ = file;
  owned_ = false;
  ended_ = file == kNoFile;
  next_ = end_ = block_.data();
}

void TextReader::Close() {
  if (file_ != kNoFile && owned_) CloseFile(file_);
  file_ = kNoFile;
}

bool TextReader::Refill() {
  while (!ended_) {
    const long got = ReadFromFile(file_, block_.data(), block_.size());
    if (got <= 0) {
      ended_ = true;
      break;
    }
    auto size = static_cast<std::size_t>(got);
    if (const void* stop = std::memchr(block_.data(), kCtrlZ, size)) {
      size = static_cast<const char*>(stop) - block_.data();
      ended_ = true;
    }
    size = DropCarriageReturns(block_.data(), size);
    next_ = block_.data();
    end_ = next_ + size;
    if (size > 0) return true;
  }
  return false;
}

long TextReader::ReadLine(char* line, std::size_t size) {
  const std::size_t room = size - 1;
  std::size_t stored = 0;
  while (stored < room) {
    if (next_ == end_ && !Refill()) {
      if (stored == 0) return -1;
      break;
    }
    const std::size_t take = std::min<std::size_t>(end_ - next_, room - stored);
    const void* lf = std::memchr(next_, '\n', take);
    const std::size_t part = lf != nullptr ? static_cast<const char*>(lf) - next_ : take;
    std::memcpy(line + stored, next_, part);
    stored += part;
    next_ += part;
    if (lf != nullptr) {
      ++next_;
      break;
    }
  }
  line[stored] = '\0';
  return static_cast<long>(stored);
}

std::size_t TextReader::Read(char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size && (next_ != end_ || Refill())) {
    const std::size_t take = std::min<std::size_t>(end_ - next_, size - got);
    std::memcpy(out + got, next_, take);
    got += take;
    next_ += take;
  }
  return got;
}

bool TextWriter::Open(const char* path) {
  Abandon();
  file_ = OpenForWriting(path);
  failed_ = false;
  used_ = 0;
  return file_ != kNoFile;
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
  if (failed_) {  // the file is cut when closed: what follows a failed write is dropped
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
  if (!WriteToFile(file_, out.data(), size)) failed_ = true;
}

bool TextWriter::Close() {
  if (file_ == kNoFile) return false;
  Flush();
  if (failed_) CutFile(file_);
  const bool closed = CloseFile(file_);
  file_ = kNoFile;
  return closed && !failed_;
}

void TextWriter::Discard() {
  if (file_ == kNoFile) return;
  used_ = 0;
  CutFile(file_);
  Abandon();
}

void TextWriter::Abandon() {
  if (file_ != kNoFile) CloseFile(file_);
  file_ = kNoFile;
}
