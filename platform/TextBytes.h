// Byte searches that the reader and its scanner share.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text_bytes {

constexpr char kCtrlZ = '\x1a';

inline const char* Find(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, end - from));
}

inline const char* FindLast(const char* from, const char* end, char c) {
#ifdef __GLIBC__
  return static_cast<const char*>(memrchr(from, c, end - from));
#else
  while (end != from)
    if (*--end == c) return end;
  return nullptr;
#endif
}

// Copies [from, end) to out without its CRs; returns the number of bytes stored.
inline std::size_t CopyWithoutCarriageReturns(char* out, const char* from, const char* end) {
  char* put = out;
#if defined(__SSE2__)
  // Sixteen bytes at a time are stored as they are, and where a CR is among them the bytes
  // after it are stored again one place further back. `put` never runs ahead of `from`, so
  // the sixteen bytes stored stay within the `end - from` bytes left of the output.
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - from >= 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(put), sixteen);
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, cr)));
    if (crs == 0) {
      from += 16;
      put += 16;
      continue;
    }
    const int kept = __builtin_ctz(crs);
    from += kept + 1;
    put += kept;
  }
#endif
  while (from != end) {
    const char* cr = Find(from, end, '\r');
    const char* stop = cr != nullptr ? cr : end;
    std::memcpy(put, from, stop - from);
    put += stop - from;
    from = cr != nullptr ? cr + 1 : end;
  }
  return put - out;
}

}  // namespace text_bytes
