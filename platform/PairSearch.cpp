/*
 * Finds the first place where one byte is followed by either of two others, by testing 64 starting
 * places at a time. FindPair() goes through kFinder to the version that suits the processor or the
 * build. The vector versions share one plan: whole windows first, then FindPairSlowly() for the 64
 * bytes or fewer that are left. They must all give the same answer, the earliest pair, or results
 * would differ between machines.
 */
#include "platform/PairSearch.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// Wider vectors where the processor has them, chosen when the program starts. Not on
// Windows, whose compilers cannot keep the stack aligned for them.
#define ZK_WIDE_PAIRS 1
#include <immintrin.h>
#endif

namespace {

const char* FindPairSlowly(const char* from, const char* end, char first, char second,
                           char orSecond) {
  // The last byte can only be the second of a pair, so a range of no bytes or one gives null. In
  // "xaab", looking for 'a' then 'b', the place is 2: at 1 the next byte is another 'a'.
  for (const char* at = from; at + 1 < end; ++at)
    if (at[0] == first && (at[1] == second || at[1] == orSecond)) return at;
  return nullptr;
}

#if defined(__SSE2__)

// 64 places at a time: the pair at each of them is tested at once, the byte after it loaded
// from one further on, and only a window where some pair stands is looked at bit by bit.
const char* FindPairSse2(const char* from, const char* end, char first, char second,
                         char orSecond) {
  const __m128i a = _mm_set1_epi8(first);
  const __m128i b = _mm_set1_epi8(second);
  const __m128i c = _mm_set1_epi8(orSecond);
  const auto pairs = [&](const char* at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return _mm_and_si128(_mm_cmpeq_epi8(here, a),
                         _mm_or_si128(_mm_cmpeq_epi8(next, b), _mm_cmpeq_epi8(next, c)));
  };
  const char* at = from;
  // A window needs 65 bytes, since the second byte of its last pair is at[64]. With exactly 64
  // left, the load from at + 49 would read the byte at `end`, so those go to the slow search.
  for (; end - at > 64; at += 64) {
    const __m128i p0 = pairs(at);
    const __m128i p1 = pairs(at + 16);
    const __m128i p2 = pairs(at + 32);
    const __m128i p3 = pairs(at + 48);
    const __m128i any = _mm_or_si128(_mm_or_si128(p0, p1), _mm_or_si128(p2, p3));
    if (_mm_movemask_epi8(any) == 0) continue;
    const __m128i each[] = {p0, p1, p2, p3};
    // Going from the lowest block and lowest bit up gives the earliest pair: a first hit at byte 5
    // of p2 is at + 32 + 5. The test for nonzero bits must stay, as __builtin_ctz is undefined for
    // 0.
    for (int k = 0; k < 4; ++k)
      if (const int bits = _mm_movemask_epi8(each[k]))
        return at + 16 * k + __builtin_ctz(static_cast<unsigned>(bits));
  }
  return FindPairSlowly(at, end, first, second, orSecond);
}

#else

// Without SSE2 the same name leads to the plain loop, so the choice of kFinder needs no case of
// its own.
const char* FindPairSse2(const char* from, const char* end, char first, char second,
                         char orSecond) {
  return FindPairSlowly(from, end, first, second, orSecond);
}

#endif

#if defined(ZK_WIDE_PAIRS)

// The target attribute allows AVX2 instructions in this function alone, while the rest still runs
// on processors without them. It may be called only after ChooseFinder() has found the support.
__attribute__((target("avx2"))) const char* FindPairAvx2(const char* from, const char* end,
                                                         char first, char second, char orSecond) {
  const __m256i a = _mm256_set1_epi8(first);
  const __m256i b = _mm256_set1_epi8(second);
  const __m256i c = _mm256_set1_epi8(orSecond);
  const char* at = from;
  for (; end - at > 64; at += 64) {
    __m256i found[2];
    for (int k = 0; k < 2; ++k) {
      const auto* here = reinterpret_cast<const __m256i*>(at + 32 * k);
      const auto* next = reinterpret_cast<const __m256i*>(at + 32 * k + 1);
      const __m256i after = _mm256_loadu_si256(next);
      found[k] = _mm256_and_si256(
          _mm256_cmpeq_epi8(_mm256_loadu_si256(here), a),
          _mm256_or_si256(_mm256_cmpeq_epi8(after, b), _mm256_cmpeq_epi8(after, c)));
    }
    const __m256i any = _mm256_or_si256(found[0], found[1]);
    if (_mm256_testz_si256(any, any)) continue;
    const auto low = static_cast<unsigned>(_mm256_movemask_epi8(found[0]));
    const auto high = static_cast<unsigned>(_mm256_movemask_epi8(found[1]));
    // Both halves are unsigned before they are widened; a signed mask with bit 31 set would fill
    // the upper half with ones. A hit at byte 3 of found[1] becomes bit 35, so at + 35.
    return at + __builtin_ctzll(std::uint64_t{low} | std::uint64_t{high} << 32);
  }
  return FindPairSlowly(at, end, first, second, orSecond);
}

__attribute__((target("avx512f,avx512bw"))) const char* FindPairAvx512(const char* from,
                                                                       const char* end, char first,
                                                                       char second, char orSecond) {
  const __m512i a = _mm512_set1_epi8(first);
  const __m512i b = _mm512_set1_epi8(second);
  const __m512i c = _mm512_set1_epi8(orSecond);
  const char* at = from;
  for (; end - at > 64; at += 64) {
    const __m512i here = _mm512_loadu_si512(at);
    const __m512i next = _mm512_loadu_si512(at + 1);
    // The comparisons give bit masks directly, bit i for the pair that starts at at + i, so the
    // lowest set bit is the earliest.
    const __mmask64 bits = _mm512_cmpeq_epi8_mask(here, a) &
                           (_mm512_cmpeq_epi8_mask(next, b) | _mm512_cmpeq_epi8_mask(next, c));
    if (bits != 0) return at + __builtin_ctzll(bits);
  }
  return FindPairSlowly(at, end, first, second, orSecond);
}

using PairFinder = const char* (*)(const char*, const char*, char, char, char);

// Asks for the widest first: a processor with AVX-512BW also has AVX2, so the other order would
// never reach FindPairAvx512().
PairFinder ChooseFinder() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return FindPairAvx512;
  if (__builtin_cpu_supports("avx2")) return FindPairAvx2;
  return FindPairSse2;
}

// Set while the program's static objects are initialized. Until then it is null, so FindPair()
// must not be called from another file's static initializer, which may run earlier.
const PairFinder kFinder = ChooseFinder();

#else

constexpr auto kFinder = FindPairSse2;

#endif

}  // namespace

// `end` is one past the last byte, and a pair split by it is not found: a caller that searches in
// pieces must carry the last byte over. Passing the same byte as `second` and `orSecond` looks for
// a single pair.
const char* FindPair(const char* from, const char* end, char first, char second, char orSecond) {
  return kFinder(from, end, first, second, orSecond);
}
