#include "platform/WindowMasks.h"

#include "platform/ByteMasks.h"

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// AVX-512 where the processor has it, chosen when the program starts. Not on Windows, whose
// compilers cannot keep the stack aligned for it.
#define ZK_WIDE_MASKS 1
#include <immintrin.h>
#endif

namespace {

void MakeNarrow(const char* bytes, std::size_t windows, unsigned char first, unsigned char last,
                WindowMasks* masks) {
  for (std::size_t k = 0; k < windows; ++k) {
    const byte_masks::Window window(bytes + byte_masks::kWindow * k);
    masks[k] = {window.Equal('\n'), window.Equal('\r'), window.Within(first, last)};
  }
}

#if defined(ZK_WIDE_MASKS)

__attribute__((target("avx512f,avx512bw"))) void MakeWide(const char* bytes, std::size_t windows,
                                                          unsigned char first, unsigned char last,
                                                          WindowMasks* masks) {
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i low = _mm512_set1_epi8(static_cast<char>(first));
  const __m512i span = _mm512_set1_epi8(static_cast<char>(last - first));
  for (std::size_t k = 0; k < windows; ++k) {
    const __m512i window = _mm512_loadu_si512(bytes + byte_masks::kWindow * k);
    masks[k].lfs = _mm512_cmpeq_epi8_mask(window, lf);
    masks[k].crs = _mm512_cmpeq_epi8_mask(window, cr);
    masks[k].marks = _mm512_cmple_epu8_mask(_mm512_sub_epi8(window, low), span);
  }
}

using Maker = void (*)(const char*, std::size_t, unsigned char, unsigned char, WindowMasks*);

Maker ChooseMaker() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") ? MakeWide : MakeNarrow;
}

const Maker kMaker = ChooseMaker();

#else

constexpr auto kMaker = MakeNarrow;

#endif

}  // namespace

void MakeWindowMasks(const char* bytes, std::size_t windows, unsigned char first,
                     unsigned char last, WindowMasks* masks) {
  kMaker(bytes, windows, first, last, masks);
}
