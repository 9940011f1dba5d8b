#include "platform/TextFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kCtrlZ = '\x1a';

const char* Find(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, end - from));
}

const char* FindLast(const char* from, const char* end, char c) {
#ifdef __GLIBC__
  return static_cast<const char*>(memrchr(from, c, end - from));
#else
  while (end != from)
    if (*--end == c) return end;
  return nullptr;
#endif
}

// Copies [from, end) to out without its CRs; returns the number of bytes stored.
std::size_t CopyWithoutCarriageReturns(char* out, const char* from, const char* end) {
  char* put = out;
  while (from != end) {
    const char* cr = Find(from, end, '\r');
    const char* stop = cr != nullptr ? cr : end;
    std::memcpy(put, from, stop - from);
    put += stop - from;
    from = cr != nullptr ? cr + 1 : end;
  }
  return put - out;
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
  ctrlZ_ = readFailed_ = false;
  window_ = nullptr;
  atLineStart_ = true;
  std::fill(block_.begin() + kBlockSize, block_.end(), '\0');
  next_ = end_ = block_.data();
}

void TextReader::Close() {
  if (file_ != kNoFile && owned_) CloseFile(file_);
  file_ = kNoFile;
}

bool TextReader::Refill() {
  while (!ended_) {
    const long got = ReadFromFile(file_, block_.data(), kBlockSize);
    if (got <= 0) {
      ended_ = true;
      readFailed_ = got < 0;
      break;
    }
    next_ = block_.data();
    end_ = blockEnd_ = next_ + got;
    window_ = nullptr;
    if (const char* stop = Find(next_, end_, kCtrlZ)) {
      end_ = stop;
      ended_ = ctrlZ_ = true;
    }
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

// The first LF in [from, limit) and the first CR before it, each nullptr where there is none.
// The block is looked at in windows of 64 bytes, each turned into bit masks of its LFs and
// CRs once, so that the pieces of short lines cost a few bit operations each.
void TextReader::ScanPiece(const char* from, const char* limit, const char*& lf, const char*& cr) {
  lf = cr = nullptr;
#if defined(__SSE2__)
  for (const char* at = from; at < limit;) {
    if (window_ == nullptr || at < window_ || at >= window_ + 64) {
      window_ = block_.data() + ((at - block_.data()) & ~std::ptrdiff_t{63});
      LoadWindow();
    }
    const auto shift = static_cast<unsigned>(at - window_);
    const auto span = std::min<std::size_t>(64 - shift, limit - at);
    const std::uint64_t keep = span == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << span) - 1;
    const std::uint64_t lfs = lfBits_ >> shift & keep;
    std::uint64_t crs = crBits_ >> shift & keep;
    if (lfs != 0) {
      const int offset = __builtin_ctzll(lfs);
      lf = at + offset;
      crs &= (std::uint64_t{1} << offset) - 1;
    }
    if (cr == nullptr && crs != 0) cr = at + __builtin_ctzll(crs);
    if (lf != nullptr) return;
    at += span;
  }
#else
  lf = Find(from, limit, '\n');
  cr = Find(from, lf != nullptr ? lf : limit, '\r');
#endif
}

long TextReader::NextPieceSlowly(const char*& piece, char* scratch, std::size_t size) {
  const std::size_t room = size - 1;
  if (next_ != end_) {
    const char* limit = next_ + std::min<std::size_t>(end_ - next_, room);
    const char* lf;
    const char* cr;
    ScanPiece(next_, limit, lf, cr);
    // A whole piece: up to its LF, or as many bytes as a piece holds. The only CR it may
    // hold is the one of a CR LF line end.
    const char* stop = nullptr;
    if (lf != nullptr && (cr == nullptr || cr == lf - 1))
      stop = cr != nullptr ? cr : lf;
    else if (lf == nullptr && cr == nullptr && static_cast<std::size_t>(limit - next_) == room)
      stop = limit;
    if (stop != nullptr) {
      piece = next_;
      const long length = stop - next_;
      next_ = lf != nullptr ? lf + 1 : limit;
      atLineStart_ = lf != nullptr;
      return length;
    }
  }
  piece = scratch;
  return ReadLine(scratch, size);
}

std::uint64_t TextReader::CountBytesAfterEnd() {
  if (!ctrlZ_) return 0;
  std::uint64_t count = static_cast<std::uint64_t>(blockEnd_ - end_) - 1;
  for (long got; (got = ReadFromFile(file_, block_.data(), kBlockSize)) > 0;)
    count += static_cast<std::uint64_t>(got);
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

// The first place in the block where `bytes` may begin: all of them, or as many as come
// before a CR. Bytes cut off by the end of the block lie in its last line, which
// SkipToLineWith never passes over, so they need no candidate of their own.
const char* TextReader::FindCandidate(std::string_view bytes) const {
  for (const char* at = next_; (at = Find(at, end_, bytes[0])) != nullptr; ++at) {
    std::size_t k = 1;
    while (k < bytes.size() && at + k < end_ && at[k] == bytes[k]) ++k;
    if (k == bytes.size() || (at + k < end_ && at[k] == '\r')) return at;
  }
  return nullptr;
}

void TextReader::SkipToLineWith(std::string_view bytes) {
  if (!atLineStart_ || bytes.empty() || bytes.find_first_of("\r\n") != bytes.npos) return;
  for (;;) {
    if (next_ == end_ && !Refill()) return;
    const char* candidate = FindCandidate(bytes);
    if (const char* lf = FindLast(next_, candidate != nullptr ? candidate : end_, '\n'))
      next_ = lf + 1;
    if (candidate != nullptr || next_ != end_) return;
  }
}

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
