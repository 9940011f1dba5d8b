// The copies of a line's pieces, most of them a few bytes long: made in place, with moves of
// sixteen bytes, eight or fewer that may overlap, where a call to the library's copy would cost
// more than the copy itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace copy_few {

template <typename Word>
inline void Move(char* to, const char* from) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  std::memcpy(to, &word, sizeof word);
}

}  // namespace copy_few

// `size` bytes from `source` to `to`, which do not overlap.
inline void CopyFew(char* to, const void* source, std::size_t size) {
  using copy_few::Move;
  const auto* from = static_cast<const char*>(source);
#if defined(__SSE2__)
  if (size > 16 && size <= 32) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + size - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + size - 16), tail);
    return;
  }
#endif
  if (size > 16) {
    std::memcpy(to, from, size);
  } else if (size >= 8) {
    Move<std::uint64_t>(to, from);
    Move<std::uint64_t>(to + size - 8, from + size - 8);
  } else if (size >= 4) {
    Move<std::uint32_t>(to, from);
    Move<std::uint32_t>(to + size - 4, from + size - 4);
  } else if (size >= 2) {
    Move<std::uint16_t>(to, from);
    Move<std::uint16_t>(to + size - 2, from + size - 2);
  } else if (size == 1) {
    *to = *from;
  }
}
