#include "platform/TextReader.h"

#include <algorithm>
#include <cstring>

#include "platform/CandidateSearch.h"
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
  std::fill(ReadArea() + kBlockSize, block_.data() + block_.size(), '\0');
  next_ = end_ = ReadArea();
}

void TextReader::Close() {
  if (file_ != kNoFile && owned_) CloseFile(file_);
  file_ = kNoFile;
}

bool TextReader::ReadBlock(std::size_t keep) {
  if (ended_) return false;
  char* const area = ReadArea();
  std::memmove(area - keep, end_ - keep, keep);
  next_ = area - keep;
  end_ = blockEnd_ = area;
  window_ = nullptr;
  const long got = ReadFromFile(file_, area, kBlockSize);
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
  while ((got = ReadFromFile(file_, ReadArea(), kBlockSize)) > 0)
    count += static_cast<std::uint64_t>(got);
  if (got < 0) {
    readFailed_ = true;
    failure_ = LastFailure();
  }
  ctrlZ_ = false;
  next_ = end_ = blockEnd_ = ReadArea();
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

void TextReader::SkipToLineWith(std::string_view bytes) {
  if (!atLineStart_ || bytes.empty() || bytes.find_first_of("\r\n") != bytes.npos) return;
  if (bytes.size() == 1) {
    if (next_ == end_ && !Refill()) return;
    const char* found = Find(next_, end_, bytes[0]);
    if (const char* lf = FindLast(next_, found != nullptr ? found : end_, '\n')) next_ = lf + 1;
    return;
  }
  // A block read here has not been searched for a Ctrl-Z: the search for the bytes finds
  // the first one on its way, and what it has not looked at is searched once it stops. The
  // start of a line that the block cuts off, when it is short, moves to the start of the
  // next block, so that the next search takes it whole.
  bool searched = true;
  for (;;) {
    const auto left = static_cast<std::size_t>(end_ - next_);
    if (left == 0 || (!ended_ && left <= kCarried)) {
      if (!ReadBlock(left)) return;
      searched = false;
    }
    const char* found = FindCandidateOrCtrlZ(next_, end_, bytes);
    if (found != nullptr && *found == kCtrlZ) {
      EndAt(found);
    } else if (found != nullptr && !searched) {
      if (const char* stop = Find(found, end_, kCtrlZ)) EndAt(stop);
    }
    searched = true;
    if (const char* lf = FindLast(next_, found != nullptr ? found : end_, '\n')) next_ = lf + 1;
    if (found != nullptr || ended_ || static_cast<std::size_t>(end_ - next_) > kCarried) return;
  }
}
