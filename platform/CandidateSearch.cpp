#include "platform/CandidateSearch.h"

#include <cstddef>
#include <cstdint>

#include "platform/TextBytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
// Wider vectors where the processor has them, chosen when the program starts. Not on
// Windows, whose compilers cannot keep the stack aligned for them.
#define ZK_WIDE_VECTORS 1
#include <immintrin.h>
#endif

namespace {

using text_bytes::kCtrlZ;

// `at` holds the first byte; whether the rest follow, or a CR cuts them.
bool MayBeginAt(const char* at, const char* end, std::string_view bytes) {
  std::size_t k = 1;
  while (k < bytes.size() && at + k < end && at[k] == bytes[k]) ++k;
  if (k == bytes.size()) return true;
  const char* after = at + k;
  // The CR of a CR LF ends the line, and the piece with it.
  return after < end && *after == '\r' && !(after + 1 < end && after[1] == '\n');
}

const char* FindSlowly(const char* from, const char* end, std::string_view bytes) {
  for (const char* at = from; at < end; ++at)
    if (*at == kCtrlZ || (*at == bytes[0] && MayBeginAt(at, end, bytes))) return at;
  return nullptr;
}

// The places of a window whose bits are set, tried in order: a Ctrl-Z, or where the bytes
// may begin.
const char* TryEach(std::uint64_t bits, const char* at, const char* end, std::string_view bytes) {
  for (; bits != 0; bits &= bits - 1) {
    const char* place = at + __builtin_ctzll(bits);
    if (*place == kCtrlZ || MayBeginAt(place, end, bytes)) return place;
  }
  return nullptr;
}

// A window is 64 places; the bytes that may begin at its last place, and the one after them,
// are read too.
constexpr std::ptrdiff_t kReach = 64 + 8;

#if defined(__SSE2__)

// The first byte followed by the second or a CR, and a Ctrl-Z, 16 places at a time.
const char* FindSse2(const char* from, const char* end, std::string_view bytes) {
  const __m128i a = _mm_set1_epi8(bytes[0]);
  const __m128i b = _mm_set1_epi8(bytes[1]);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i z = _mm_set1_epi8(kCtrlZ);
  const char* at = from;
  for (; end - at > kReach; at += 64) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k + 1));
      const __m128i pairs = _mm_and_si128(
          _mm_cmpeq_epi8(here, a), _mm_or_si128(_mm_cmpeq_epi8(next, b), _mm_cmpeq_epi8(next, cr)));
      const __m128i places = _mm_or_si128(pairs, _mm_cmpeq_epi8(here, z));
      bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(places))} << (16 * k);
    }
    if (bits == 0) continue;
    if (const char* found = TryEach(bits, at, end, bytes)) return found;
  }
  return FindSlowly(at, end, bytes);
}

#else

const char* FindSse2(const char* from, const char* end, std::string_view bytes) {
  return FindSlowly(from, end, bytes);
}

#endif

#if defined(ZK_WIDE_VECTORS)

__attribute__((target("avx2"))) const char* FindAvx2(const char* from, const char* end,
                                                     std::string_view bytes) {
  const __m256i a = _mm256_set1_epi8(bytes[0]);
  const __m256i b = _mm256_set1_epi8(bytes[1]);
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i z = _mm256_set1_epi8(kCtrlZ);
  const char* at = from;
  for (; end - at > kReach; at += 64) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 2; ++k) {
      const auto* here = reinterpret_cast<const __m256i*>(at + 32 * k);
      const auto* next = reinterpret_cast<const __m256i*>(at + 32 * k + 1);
      const __m256i first = _mm256_loadu_si256(here);
      const __m256i after = _mm256_loadu_si256(next);
      const __m256i pairs = _mm256_and_si256(
          _mm256_cmpeq_epi8(first, a),
          _mm256_or_si256(_mm256_cmpeq_epi8(after, b), _mm256_cmpeq_epi8(after, cr)));
      const __m256i places = _mm256_or_si256(pairs, _mm256_cmpeq_epi8(first, z));
      bits |= std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(places))} << (32 * k);
    }
    if (bits == 0) continue;
    if (const char* found = TryEach(bits, at, end, bytes)) return found;
  }
  return FindSlowly(at, end, bytes);
}

// Four bytes, each or a CR that no LF follows in its place, 64 places at a time: a text dense
// with numbers like the wanted one leaves only the real candidates to be tried. Fewer bytes
// go as pairs, as with AVX2.
__attribute__((target("avx512f,avx512bw"))) const char* FindAvx512(const char* from,
                                                                   const char* end,
                                                                   std::string_view bytes) {
  if (bytes.size() != 4) return FindAvx2(from, end, bytes);
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i b0 = _mm512_set1_epi8(bytes[0]);
  const __m512i b1 = _mm512_set1_epi8(bytes[1]);
  const __m512i b2 = _mm512_set1_epi8(bytes[2]);
  const __m512i b3 = _mm512_set1_epi8(bytes[3]);
  const __m512i z = _mm512_set1_epi8(kCtrlZ);
  const char* at = from;
  for (; end - at > kReach; at += 64) {
    const __m512i x0 = _mm512_loadu_si512(at);
    const __m512i x1 = _mm512_loadu_si512(at + 1);
    const __mmask64 first = _mm512_cmpeq_epi8_mask(x0, b0);
    const __mmask64 cr1 = _mm512_cmpeq_epi8_mask(x1, cr);
    const __mmask64 second = _mm512_cmpeq_epi8_mask(x1, b1);
    const __mmask64 stops = _mm512_cmpeq_epi8_mask(x0, z);
    if (((first & (second | cr1)) | stops) == 0) continue;  // the common case: not even a pair
    const __m512i x2 = _mm512_loadu_si512(at + 2);
    const __m512i x3 = _mm512_loadu_si512(at + 3);
    const __m512i x4 = _mm512_loadu_si512(at + 4);
    const __mmask64 lf2 = _mm512_cmpeq_epi8_mask(x2, lf);
    const __mmask64 lf3 = _mm512_cmpeq_epi8_mask(x3, lf);
    const __mmask64 lf4 = _mm512_cmpeq_epi8_mask(x4, lf);
    // Each byte in its place, or a CR that no LF follows cutting the rest off.
    const __mmask64 from3 =
        _mm512_cmpeq_epi8_mask(x3, b3) | (_mm512_cmpeq_epi8_mask(x3, cr) & ~lf4);
    const __mmask64 from2 =
        (_mm512_cmpeq_epi8_mask(x2, b2) & from3) | (_mm512_cmpeq_epi8_mask(x2, cr) & ~lf3);
    const __mmask64 rest = (first & ((second & from2) | (cr1 & ~lf2))) | stops;
    if (rest == 0) continue;
    if (const char* found = TryEach(rest, at, end, bytes)) return found;
  }
  return FindSlowly(at, end, bytes);
}

const CandidateFinder kFinders[] = {
    {"bytes", FindSlowly}, {"SSE2", FindSse2}, {"AVX2", FindAvx2}, {"AVX-512", FindAvx512}};

std::size_t Usable() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return 4;
  if (__builtin_cpu_supports("avx2")) return 3;
  return 2;
}

#else

const CandidateFinder kFinders[] = {{"bytes", FindSlowly}, {"SSE2", FindSse2}};

std::size_t Usable() {
  return 2;
}

#endif

const std::size_t kUsable = Usable();
const auto kFinder = kFinders[kUsable - 1].find;

}  // namespace

const char* FindCandidateOrCtrlZ(const char* from, const char* end, std::string_view bytes) {
  return kFinder(from, end, bytes);
}

std::size_t CandidateFinderCount() {
  return kUsable;
}

const CandidateFinder& CandidateFinderAt(std::size_t k) {
  return kFinders[k];
}
