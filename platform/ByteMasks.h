// Bit masks of a window of 64 bytes, for the scans that look at a block of text a window at
// a time: bit k of a mask stands for byte k of the window. SSE2, which every x86-64 has, where
// the compiler offers it; one byte at a time elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_masks {

constexpr std::size_t kWindow = 64;

// How many bits are set. Without the instruction for it, which not every x86-64 has, the
// compiler's own count would come from a library that the programs do not load.
constexpr std::uint64_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return (bits * 0x0101010101010101u) >> 56;
}

// The low `count` bits set, all 64 for a count of 64 or more.
constexpr std::uint64_t Low(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// How many of the `size` bytes at `text` are `c`: sixteen at a time where SSE2 is there, each
// byte of a sum counting its column of up to 255 of them before the sums are added up.
inline std::uint64_t CountEqual(const char* text, std::size_t size, char c) {
  std::uint64_t count = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  while (size - k >= 16) {
    __m128i found = _mm_setzero_si128();
    for (int blocks = 0; blocks < 255 && size - k >= 16; ++blocks, k += 16) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
      found = _mm_sub_epi8(found, _mm_cmpeq_epi8(sixteen, wanted));
    }
    const __m128i sums = _mm_sad_epu8(found, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; k < size; ++k) count += text[k] == c;
  return count;
}

#if defined(__SSE2__)

class Window {
 public:
  // The 64 bytes at `bytes`, all of which must be readable.
  explicit Window(const char* bytes) {
    for (int k = 0; k < 4; ++k)
      chunk_[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
  }

  std::uint64_t Equal(char c) const {
    const __m128i wanted = _mm_set1_epi8(c);
    return Gather([&](__m128i bytes) { return _mm_cmpeq_epi8(bytes, wanted); });
  }

  // Bytes from `first` to `last`, both included, as unsigned values.
  std::uint64_t Within(unsigned char first, unsigned char last) const {
    const __m128i low = _mm_set1_epi8(static_cast<char>(first));
    const __m128i span = _mm_set1_epi8(static_cast<char>(last - first));
    return Gather([&](__m128i bytes) {
      const __m128i above = _mm_sub_epi8(bytes, low);
      return _mm_cmpeq_epi8(_mm_min_epu8(above, span), above);
    });
  }

 private:
  template <typename Test>
  std::uint64_t Gather(Test test) const {
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k)
      mask |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(test(chunk_[k])))} << (16 * k);
    return mask;
  }

  __m128i chunk_[4];
};

#else

class Window {
 public:
  explicit Window(const char* bytes) { std::memcpy(bytes_, bytes, kWindow); }

  std::uint64_t Equal(char c) const {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < kWindow; ++k) mask |= std::uint64_t{bytes_[k] == c} << k;
    return mask;
  }

  std::uint64_t Within(unsigned char first, unsigned char last) const {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < kWindow; ++k) {
      const auto byte = static_cast<unsigned char>(bytes_[k]);
      mask |= std::uint64_t{byte >= first && byte <= last} << k;
    }
    return mask;
  }

 private:
  char bytes_[kWindow];
};

#endif

}  // namespace byte_masks
