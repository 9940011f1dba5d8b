#include "platform/TextReader.h"

#include <algorithm>
#include <cstring>

#include "platform/TextBytes.h"

using namespace text_bytes;

bool TextReader::Open(const char* path) {
  Attach(OpenForReading(path));
  owned_ = true;
  if (file_ == kNoFile) failure_ = LastFailure();
  return file_ != kNoFile;
}

void TextReader::Attach(FileHandle file) {
  Close();
  file_ = file;
  owned_ = false;
  ended_ = file == kNoFile;
  ctrlZ_ = readFailed_ = false;
  failure_ = {};
  window_ = nullptr;
  atLineStart_ = true;
  std::fill(block_.begin() + kBlockSize, block_.end(), '\0');
  next_ = end_ = block_.data();
}

void TextReader::Close() {
  if (file_ != kNoFile && owned_) CloseFile(file_);
  file_ = kNoFile;
}

bool TextReader::ReadBlock(std::size_t keep) {
  if (ended_) return false;
  std::memmove(block_.data(), end_ - keep, keep);
  next_ = block_.data();
  end_ = blockEnd_ = next_ + keep;
  window_ = nullptr;
  const long got = ReadFromFile(file_, block_.data() + keep, kBlockSize - keep);
  if (got <= 0) {
    ended_ = true;
    readFailed_ = got < 0;
    if (readFailed_) failure_ = LastFailure();
    return false;
  }
  end_ = blockEnd_ = end_ + got;
  return true;
}

void TextReader::EndAt(const char* ctrlZ) {
  end_ = ctrlZ;
  ended_ = ctrlZ_ = true;
}

bool TextReader::Refill() {
  while (ReadBlock(0)) {
    if (const char* stop = Find(next_, end_, kCtrlZ)) EndAt(stop);
    if (next_ != end_) return true;
  }
  return false;
}

long TextReader::ReadLine(char* line, std::size_t size) {
  const std::size_t room = size - 1;
  std::size_t stored = 0;
  const bool wasAtLineStart = atLineStart_;
  atLineStart_ = false;
  while (stored < room) {
    if (next_ == end_ && !Refill()) {
      if (stored > 0) break;
      atLineStart_ = wasAtLineStart;  // nothing was read: the last line stays as it ended
      return -1;
    }
    // A piece holds at most `room` bytes after its CRs are dropped, so this many raw bytes
    // never take in too much.
    const char* limit = next_ + std::min<std::size_t>(end_ - next_, room - stored);
    const char* lf = Find(next_, limit, '\n');
    stored += CopyWithoutCarriageReturns(line + stored, next_, lf != nullptr ? lf : limit);
    next_ = lf != nullptr ? lf + 1 : limit;
    if (lf != nullptr) {
      atLineStart_ = true;
      break;
    }
  }
  line[stored] = '\0';
  return static_cast<long>(stored);
}

std::uint64_t TextReader::CountBytesAfterEnd() {
  if (!ctrlZ_) return 0;
  std::uint64_t count = static_cast<std::uint64_t>(blockEnd_ - end_) - 1;
  long got;
  while ((got = ReadFromFile(file_, block_.data(), kBlockSize)) > 0)
    count += static_cast<std::uint64_t>(got);
  if (got < 0) {
    readFailed_ = true;
    failure_ = LastFailure();
  }
  ctrlZ_ = false;
  next_ = end_ = blockEnd_ = block_.data();
  window_ = nullptr;
  return count;
}

std::size_t TextReader::Read(char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size && (next_ != end_ || Refill())) {
    const char* limit = next_ + std::min<std::size_t>(end_ - next_, size - got);
    got += CopyWithoutCarriageReturns(out + got, next_, limit);
    next_ = limit;
  }
  atLineStart_ = false;
  return got;
}
