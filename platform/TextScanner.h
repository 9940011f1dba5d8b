// The reader's scanner, inline where it is fast: the block is looked at in windows of 64
// bytes, each turned into bit masks of its LFs and CRs once. Included by TextReader.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/TextReader.h"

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
