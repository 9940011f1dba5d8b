/*
 * Makes the LF, CR and byte range masks of consecutive 64-byte windows, with the LF count of each.
 * MakeWindowMasks() passes its arguments to kMaker, which is either the portable loop or, where
 * the build allows it, one picked by a processor check. Both makers must give identical masks.
 */
#include "platform/WindowMasks.h"

#include "platform/ByteMasks.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// AVX-512 where the processor has it, chosen when the program starts. Not on Windows, whose
// compilers cannot keep the stack aligned for it.
#define ZK_WIDE_MASKS 1
#include <immintrin.h>
#endif

namespace {

// Without the instruction for it, which not every x86-64 has, the compiler's own count of
// bits would come from a library that the programs do not load.
std::uint64_t CountBits(std::uint64_t bits) {
  // Adds neighbouring counts in place: pairs of bits, then fours, then bytes. A byte 0xFF becomes
  // 0xAA, 0x44 and then 8. The multiplication sums the eight bytes into the top one, where even 64
  // fits.
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return (bits * 0x0101010101010101u) >> 56;
}

void MakeNarrow(const char* bytes, std::size_t windows, unsigned char first, unsigned char last,
                WindowMasks* masks) {
  for (std::size_t k = 0; k < windows; ++k) {
    const byte_masks::Window window(bytes + byte_masks::kWindow * k);
    const std::uint64_t lfs = window.Equal('\n');
    masks[k] = {lfs, window.Equal('\r'), window.Within(first, last), CountBits(lfs)};
  }
}

#if defined(ZK_WIDE_MASKS)

// Compiled for AVX-512 whatever the rest of the build targets, so it may run only after
// ChooseMaker() has found the instructions.
__attribute__((target("avx512f,avx512bw,popcnt"))) void MakeWide(const char* bytes,
                                                                 std::size_t windows,
                                                                 unsigned char first,
                                                                 unsigned char last,
                                                                 WindowMasks* masks) {
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i low = _mm512_set1_epi8(static_cast<char>(first));
  const __m512i span = _mm512_set1_epi8(static_cast<char>(last - first));
  for (std::size_t k = 0; k < windows; ++k) {
    const __m512i window = _mm512_loadu_si512(bytes + byte_masks::kWindow * k);
    masks[k].lfs = _mm512_cmpeq_epi8_mask(window, lf);
    masks[k].lineEnds = static_cast<std::uint64_t>(_mm_popcnt_u64(masks[k].lfs));
    masks[k].crs = _mm512_cmpeq_epi8_mask(window, cr);
    // One unsigned comparison tests both ends, since bytes below `first` wrap round to large
    // values. For '0' to '@' the span is 16: '/' gives 255 and 'A' gives 17, both outside.
    masks[k].marks = _mm512_cmple_epu8_mask(_mm512_sub_epi8(window, low), span);
  }
}

using Maker = void (*)(const char*, std::size_t, unsigned char, unsigned char, WindowMasks*);

Maker ChooseMaker() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt") ? MakeWide
                                                                                : MakeNarrow;
}

// Set during static initialization, so initializers in other files must not rely on it.
const Maker kMaker = ChooseMaker();

#else

constexpr auto kMaker = MakeNarrow;

#endif

}  // namespace

void MakeWindowMasks(const char* bytes, std::size_t windows, unsigned char first,
                     unsigned char last, WindowMasks* masks) {
  kMaker(bytes, windows, first, last, masks);
}
