// Reading a text-mode file: every CR is dropped wherever it stands, and the first Ctrl-Z
// ends the data. Lines arrive in pieces as the generator reads them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Files.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TextReader {
 public:
  // How much one read from the file asks for.
  static constexpr std::size_t kBlockSize = 256 * 1024;

  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() { Close(); }

  bool Open(const char* path);
  // Reads from a handle that is already open, such as standard input; Close() leaves it open.
  void Attach(FileHandle file);
  void Close();

  // Reads the next line into `line`, which holds `size` bytes, and ends it with a NUL byte.
  // At most size - 1 bytes are stored; a read that fills them stops there, and the rest of
  // the line is what the next read gets. The LF ending a line is taken but not stored.
  // Returns the number of bytes stored, or -1 when the data has ended (or a read failed).
  long ReadLine(char* line, std::size_t size);

  // The next piece as ReadLine() reads it into `scratch`, but without the copy where the
  // piece lies whole in the block: `piece` then points into the block, with no NUL after it.
  // Returns the piece's length, or -1 at the end of the data.
  long NextPiece(const char*& piece, char* scratch, std::size_t size);

  // Reads up to `size` bytes of translated data; returns how many arrived.
  std::size_t Read(char* out, std::size_t size);

  // Whether the data ended at a failed read rather than at the end of the file or a Ctrl-Z.
  bool ReadFailed() const { return readFailed_; }
  // Why the file could not be opened, or a read failed.
  SystemError failure() const { return failure_; }

  // Whether the last line read ended with its line feed.
  bool AtLineStart() const { return atLineStart_; }

  // Once the data has ended at a Ctrl-Z: reads the rest of the file and returns how many
  // bytes it held after the Ctrl-Z, which no read delivers. 0 when the data ended otherwise.
  // A read that fails on the way sets ReadFailed(): the count is then short.
  std::uint64_t CountBytesAfterEnd();

  // The unread bytes of the block, CRs still in them, read from the file first when none
  // are left; empty once the data has ended. For a scan of its own that then moves on with
  // PassTo().
  std::string_view Unread() {
    if (next_ == end_) Refill();
    return {next_, static_cast<std::size_t>(end_ - next_)};
  }
  // Moves on to `lineStart`, in Unread(), just after an LF, or where Unread() begins.
  void PassTo(const char* lineStart) {
    if (lineStart == next_) return;
    next_ = lineStart;
    atLineStart_ = true;
  }

  // Passes over whole lines in which `bytes` do not occur one after the other (CRs aside),
  // so that no line piece of them can hold them. It moves only from the start of a line to
  // the start of a later one, within the block already read, and stops at the start of the
  // first line that may hold them; in the middle of a line it does nothing.
  void SkipToLineWith(std::string_view bytes);

 private:
  long NextPieceSlowly(const char*& piece, char* scratch, std::size_t size);
  // Moves the window on by 64 bytes; the caller makes sure they lie in the block.
  void NextWindow() {
    window_ += 64;
    LoadWindow();
  }
  void LoadWindow();
  // Reads the next block after the last `keep` unread bytes of this one (at most kCarried),
  // which move to just before it. Refill() also ends the data at the block's first Ctrl-Z,
  // which a block read by ReadBlock() alone must be searched for before anyone reads it. False
  // when nothing more came: only the kept bytes are left then.
  bool ReadBlock(std::size_t keep);
  bool Refill();
  void EndAt(const char* ctrlZ);
  void ScanPiece(const char* from, const char* limit, const char*& lf, const char*& cr);

  FileHandle file_ = kNoFile;
  bool owned_ = false;
  bool ended_ = false;  // Ctrl-Z seen, end of file or a read error: no more blocks
  bool ctrlZ_ = false;
  bool readFailed_ = false;
  SystemError failure_;
  // The 64 bytes of the block last scanned for a piece, and where their LFs and CRs are.
  const char* window_ = nullptr;
  std::uint64_t lfBits_ = 0;
  std::uint64_t crBits_ = 0;
  const char* blockEnd_ = nullptr;  // the end of what the last block read, past any Ctrl-Z
  bool atLineStart_ = true;
  // The unread part of the block, up to the first Ctrl-Z. CRs are still in it: the reads
  // drop them as they copy.
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  // A piece's scan may read a little past the data.
  static constexpr std::size_t kScanPadding = 64;
  // The most of a line cut off by a block's end that the skip over lines carries into the
  // next block.
  static constexpr std::size_t kCarried = 4096;
  // Each read asks for a whole block into memory aligned to a cache line, the bytes carried
  // over just before it: the file is then read at multiples of the block, and the kernel's
  // copy of it costs least.
  static constexpr std::size_t kAlignment = 64;
  char* ReadArea() {
    char* const after = block_.data() + kCarried;
    return after + (-reinterpret_cast<std::uintptr_t>(after) & (kAlignment - 1));
  }
  std::array<char, kCarried + kAlignment + kBlockSize + kScanPadding> block_;
};

// The scanner, inline where it is fast: the block is looked at in windows of 64 bytes, each
// turned into bit masks of its LFs and CRs once.

// One bit for each of the 64 bytes of the window that is an LF, and for each that is a CR.
inline void TextReader::LoadWindow() {
#if defined(__SSE2__)
  std::uint64_t lfs = 0;
  std::uint64_t crs = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window_ + 16 * k));
    const auto lf =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    const auto cr =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    lfs |= std::uint64_t{lf} << (16 * k);
    crs |= std::uint64_t{cr} << (16 * k);
  }
  lfBits_ = lfs;
  crBits_ = crs;
#endif
}

// The common case inline: a piece that lies in the 64 bytes where the last one ended and the
// 64 after them, with no CR but that of a CR LF line end.
inline long TextReader::NextPiece(const char*& piece, char* scratch, std::size_t size) {
  const auto low = [](std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  };
  if (window_ == nullptr) return NextPieceSlowly(piece, scratch, size);
  auto shift = static_cast<std::size_t>(next_ - window_);
  if (shift >= 64 && shift < 128 && window_ + 64 < end_) {
    NextWindow();
    shift -= 64;
  }
  if (shift >= 64) return NextPieceSlowly(piece, scratch, size);
  const std::size_t limit = std::min<std::size_t>(size - 1, end_ - next_);
  const std::uint64_t lfA = lfBits_ >> shift;
  const std::uint64_t crA = crBits_ >> shift;
  std::size_t stop;    // where the piece's bytes end
  std::size_t length;  // its length once a CR LF's CR is dropped
  bool lineEnds = true;
  if (lfA != 0) {
    stop = static_cast<std::size_t>(std::countr_zero(lfA));
    const std::uint64_t crs = crA & low(stop);
    if (stop >= limit || (crs != 0 && crs != std::uint64_t{1} << (stop - 1)))
      return NextPieceSlowly(piece, scratch, size);
    length = stop - (crs != 0 ? 1 : 0);
  } else {
    const std::size_t before = 64 - shift;  // the piece's bytes in this window
    if (window_ + 64 >= end_ || limit <= before) return NextPieceSlowly(piece, scratch, size);
    NextWindow();
    const std::uint64_t lfB = lfBits_;
    const std::uint64_t crB = crBits_;
    const std::size_t inB = lfB != 0 ? static_cast<std::size_t>(std::countr_zero(lfB)) : 64;
    if (lfB != 0 && before + inB < limit) {  // the line ends in the second window
      stop = before + inB;
      const std::uint64_t crsB = crB & low(inB);
      const bool crLf = crsB == 0 ? inB == 0 && crA == std::uint64_t{1} << (before - 1)
                                  : crA == 0 && crsB == std::uint64_t{1} << (inB - 1);
      if (!crLf && (crA != 0 || crsB != 0)) return NextPieceSlowly(piece, scratch, size);
      length = stop - (crLf ? 1 : 0);
    } else if (limit == size - 1 && limit - before <= 64 && crA == 0 &&
               (crB & low(limit - before)) == 0) {
      stop = length = limit;  // a whole piece of a longer line
      lineEnds = false;
    } else {
      return NextPieceSlowly(piece, scratch, size);
    }
  }
  piece = next_;
  next_ += stop + (lineEnds ? 1 : 0);
  atLineStart_ = lineEnds;
  return static_cast<long>(length);
}
