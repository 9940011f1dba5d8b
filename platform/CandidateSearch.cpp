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

// The first place in [from, stop) where the bytes may begin, or a Ctrl-Z stands; the bytes
// after `stop` are looked at up to `end`.
const char* FindSlowlyBefore(const char* from, const char* stop, const char* end,
                             std::string_view bytes) {
  for (const char* at = from; at < stop; ++at)
    if (*at == kCtrlZ || (*at == bytes[0] && MayBeginAt(at, end, bytes))) return at;
  return nullptr;
}

// A candidate made by a CR that no LF follows lies at most this far before it.
constexpr std::ptrdiff_t kCrReach = 3;

// Where a window of four bytes fired: the places of the window and the three before it (a CR
// that no LF follows in the first three bytes of a window cuts the bytes that began there),
// one byte at a time. A window fires rarely: at the bytes themselves, at a Ctrl-Z or at a CR
// that no LF follows.
const char* FindFromFiring(const char* from, const char* at, const char* end,
                           std::string_view bytes) {
  const char* start = at - from > kCrReach ? at - kCrReach : from;
  return FindSlowlyBefore(start, at + 64, end, bytes);
}

// The window after the one at `at`: the first one begins where the search does, the others on
// a boundary of 64 bytes, so that the first of their loads never straddles two cache lines.
// The first two may overlap: a place looked at twice fires the same way.
const char* WindowAfter(const char* from, const char* at) {
  if (at != from) return at + 64;
  return at + (64 - (reinterpret_cast<std::uintptr_t>(at) & 63));
}

// After the last whole window: the rest, and the three places before it.
const char* FindInTail(const char* from, const char* at, const char* end, std::string_view bytes) {
  const char* start = at - from > kCrReach ? at - kCrReach : from;
  return FindSlowly(start, end, bytes);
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

using Finder = const char* (*)(const char* from, const char* end, std::string_view bytes);

// Whether the windows of a search fire so often without a candidate that a test that fires
// less, though it costs more a window, is cheaper: the tries of a window that fired, and the
// branch taken the wrong way, cost more than the wider test.
class Firings {
 public:
  // Dense: `atLeast` windows fired, and one window in `oneIn` or more.
  constexpr Firings(std::size_t atLeast = 16, std::size_t oneIn = 8)
      : atLeast_(atLeast), oneIn_(oneIn) {}

  // Counts the window at `at`, which fired without a candidate.
  bool Dense(const char* from, const char* at) {
    ++fired_;
    return fired_ >= atLeast_ && static_cast<std::size_t>(at - from) < fired_ * 64 * oneIn_;
  }

 private:
  std::size_t atLeast_;
  std::size_t oneIn_;
  std::size_t fired_ = 0;
};

#if defined(__SSE2__)

// Four bytes in their places, a CR that no LF follows or a Ctrl-Z, 64 places at a time: a
// text dense with numbers like the wanted one, or with pairs of its digits, makes a window
// fire no more often than a plain one.
const char* FindFourSse2(const char* from, const char* end, std::string_view bytes) {
  const __m128i b0 = _mm_set1_epi8(bytes[0]);
  const __m128i b1 = _mm_set1_epi8(bytes[1]);
  const __m128i b2 = _mm_set1_epi8(bytes[2]);
  const __m128i b3 = _mm_set1_epi8(bytes[3]);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i z = _mm_set1_epi8(kCtrlZ);
  const auto load = [](const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  const char* at = from;
  for (; end - at > kReach; at = WindowAfter(from, at)) {
    __m128i fired = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
      const char* part = at + 16 * k;
      const __m128i x0 = load(part);
      const __m128i x1 = load(part + 1);
      const __m128i all = _mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(x0, b0), _mm_cmpeq_epi8(x1, b1)),
          _mm_and_si128(_mm_cmpeq_epi8(load(part + 2), b2), _mm_cmpeq_epi8(load(part + 3), b3)));
      const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(x1, lf), _mm_cmpeq_epi8(x0, cr));
      fired = _mm_or_si128(fired, _mm_or_si128(_mm_or_si128(all, loneCr), _mm_cmpeq_epi8(x0, z)));
    }
    if (_mm_movemask_epi8(fired) == 0) continue;
    if (const char* found = FindFromFiring(from, at, end, bytes)) return found;
  }
  return FindInTail(from, at, end, bytes);
}

// The first byte followed by the second or a CR, and a Ctrl-Z, 16 places at a time: cheaper
// than the test of four bytes where pairs are rare, which they are in most texts. Where they
// are not, `dense` (when there is one) searches the rest.
const char* FindPairsSse2(const char* from, const char* end, std::string_view bytes, Finder dense) {
  Firings firings;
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
    if (dense != nullptr && firings.Dense(from, at)) return dense(at + 64, end, bytes);
  }
  return FindSlowly(at, end, bytes);
}

const char* FindSse2(const char* from, const char* end, std::string_view bytes) {
  return FindPairsSse2(from, end, bytes, bytes.size() == 4 ? FindFourSse2 : nullptr);
}

#else

const char* FindSse2(const char* from, const char* end, std::string_view bytes) {
  return FindSlowly(from, end, bytes);
}

#endif

#if defined(ZK_WIDE_VECTORS)

__attribute__((target("avx2"))) inline __m256i Load32(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) const char* FindFourAvx2(const char* from, const char* end,
                                                         std::string_view bytes) {
  const __m256i b0 = _mm256_set1_epi8(bytes[0]);
  const __m256i b1 = _mm256_set1_epi8(bytes[1]);
  const __m256i b2 = _mm256_set1_epi8(bytes[2]);
  const __m256i b3 = _mm256_set1_epi8(bytes[3]);
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i z = _mm256_set1_epi8(kCtrlZ);
  const char* at = from;
  for (; end - at > kReach; at = WindowAfter(from, at)) {
    __m256i fired = _mm256_setzero_si256();
    for (int k = 0; k < 2; ++k) {
      const char* part = at + 32 * k;
      const __m256i x0 = Load32(part);
      const __m256i x1 = Load32(part + 1);
      const __m256i all =
          _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(x0, b0), _mm256_cmpeq_epi8(x1, b1)),
                           _mm256_and_si256(_mm256_cmpeq_epi8(Load32(part + 2), b2),
                                            _mm256_cmpeq_epi8(Load32(part + 3), b3)));
      const __m256i loneCr =
          _mm256_andnot_si256(_mm256_cmpeq_epi8(x1, lf), _mm256_cmpeq_epi8(x0, cr));
      fired = _mm256_or_si256(
          fired, _mm256_or_si256(_mm256_or_si256(all, loneCr), _mm256_cmpeq_epi8(x0, z)));
    }
    if (_mm256_testz_si256(fired, fired)) continue;
    if (const char* found = FindFromFiring(from, at, end, bytes)) return found;
  }
  return FindInTail(from, at, end, bytes);
}

__attribute__((target("avx2"))) const char* FindPairsAvx2(const char* from, const char* end,
                                                          std::string_view bytes, Finder dense) {
  Firings firings;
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
    if (dense != nullptr && firings.Dense(from, at)) return dense(at + 64, end, bytes);
  }
  return FindSlowly(at, end, bytes);
}

__attribute__((target("avx2"))) const char* FindAvx2(const char* from, const char* end,
                                                     std::string_view bytes) {
  return FindPairsAvx2(from, end, bytes, bytes.size() == 4 ? FindFourAvx2 : nullptr);
}

struct WideBytes {
  __m512i b0, b1, b2, b3, cr, lf, z;
};

__attribute__((target("avx512f,avx512bw"))) WideBytes WideBytesOf(std::string_view bytes) {
  return {_mm512_set1_epi8(bytes[0]), _mm512_set1_epi8(bytes[1]), _mm512_set1_epi8(bytes[2]),
          _mm512_set1_epi8(bytes[3]), _mm512_set1_epi8('\r'),     _mm512_set1_epi8('\n'),
          _mm512_set1_epi8(kCtrlZ)};
}

// The places of the window at `at` where the four bytes may begin: each byte in its place, or
// as many as come before a CR that no LF follows; and the Ctrl-Zs.
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t CandidatesAt(const WideBytes& w,
                                                                              const char* at) {
  const __m512i x0 = _mm512_loadu_si512(at);
  const __m512i x1 = _mm512_loadu_si512(at + 1);
  const __m512i x2 = _mm512_loadu_si512(at + 2);
  const __m512i x3 = _mm512_loadu_si512(at + 3);
  const __m512i x4 = _mm512_loadu_si512(at + 4);
  const __mmask64 lf2 = _mm512_cmpeq_epi8_mask(x2, w.lf);
  const __mmask64 lf3 = _mm512_cmpeq_epi8_mask(x3, w.lf);
  const __mmask64 lf4 = _mm512_cmpeq_epi8_mask(x4, w.lf);
  const __mmask64 from3 =
      _mm512_cmpeq_epi8_mask(x3, w.b3) | (_mm512_cmpeq_epi8_mask(x3, w.cr) & ~lf4);
  const __mmask64 from2 =
      (_mm512_cmpeq_epi8_mask(x2, w.b2) & from3) | (_mm512_cmpeq_epi8_mask(x2, w.cr) & ~lf3);
  const __mmask64 from1 =
      (_mm512_cmpeq_epi8_mask(x1, w.b1) & from2) | (_mm512_cmpeq_epi8_mask(x1, w.cr) & ~lf2);
  return (_mm512_cmpeq_epi8_mask(x0, w.b0) & from1) | _mm512_cmpeq_epi8_mask(x0, w.z);
}

// Whether the window at `at` has the four bytes in their places, a CR that no LF follows or a
// Ctrl-Z: so it does at every candidate in it or in the three places before it, but for one
// that a CR beyond it cuts, where the next window fires. The bytes are held against the number
// by bitwise logic, which costs less here than a compare for each.
__attribute__((target("avx512f,avx512bw"))) inline bool Fires(const WideBytes& w, const char* at) {
  const __m512i x0 = _mm512_loadu_si512(at);
  const __m512i x1 = _mm512_loadu_si512(at + 1);
  constexpr int kOrXor = 0xf6;  // a | (b ^ c)
  __m512i apart = _mm512_xor_si512(x0, w.b0);
  apart = _mm512_ternarylogic_epi64(apart, x1, w.b1, kOrXor);
  apart = _mm512_ternarylogic_epi64(apart, _mm512_loadu_si512(at + 2), w.b2, kOrXor);
  apart = _mm512_ternarylogic_epi64(apart, _mm512_loadu_si512(at + 3), w.b3, kOrXor);
  const __mmask64 loneCr = _mm512_mask_cmpneq_epi8_mask(_mm512_cmpeq_epi8_mask(x0, w.cr), x1, w.lf);
  return (_mm512_testn_epi8_mask(apart, apart) | loneCr | _mm512_cmpeq_epi8_mask(x0, w.z)) != 0;
}

// The exact candidates of each window: for a text where the cheaper test fires too often.
__attribute__((target("avx512f,avx512bw"))) const char* FindEachAvx512(const char* from,
                                                                       const char* end,
                                                                       std::string_view bytes) {
  const WideBytes w = WideBytesOf(bytes);
  const char* at = from;
  for (; end - at > kReach; at += 64)
    if (const std::uint64_t candidates = CandidatesAt(w, at))
      if (const char* found = TryEach(candidates, at, end, bytes)) return found;
  return FindSlowly(at, end, bytes);
}

// The four bytes in their places, a CR that no LF follows or a Ctrl-Z, 64 places at a time:
// a window fires about as rarely in a text dense with pairs of the number's digits, or with
// line ends just after one, as in any other. Where the lone CRs make it fire often, each
// window's exact candidates are searched instead.
__attribute__((target("avx512f,avx512bw"))) const char* FindFourAvx512(const char* from,
                                                                       const char* end,
                                                                       std::string_view bytes) {
  Firings firings;
  const WideBytes w = WideBytesOf(bytes);
  const char* at = from;
  for (; end - at > kReach; at = WindowAfter(from, at)) {
    if (!Fires(w, at)) continue;
    // A CR at the start of the window may cut the bytes that began up to three places before.
    const char* before = at - from > kCrReach ? at - kCrReach : from;
    if (const char* found = FindSlowlyBefore(before, at, end, bytes)) return found;
    if (const char* found = TryEach(CandidatesAt(w, at), at, end, bytes)) return found;
    if (firings.Dense(from, at)) return FindEachAvx512(at + 64, end, bytes);
  }
  return FindInTail(from, at, end, bytes);
}

// The first byte followed by the second or a CR, and a Ctrl-Z, 64 places at a time, the
// cheapest test where pairs are rare; the exact candidates of the windows where they stand.
// The test of four bytes costs little more, so the search goes on with it as soon as the
// pairs come at all often, as they do where lines end in the first byte. Fewer bytes go as
// with AVX2.
__attribute__((target("avx512f,avx512bw"))) const char* FindAvx512(const char* from,
                                                                   const char* end,
                                                                   std::string_view bytes) {
  if (bytes.size() != 4) return FindAvx2(from, end, bytes);
  Firings firings(4, 64);
  const WideBytes w = WideBytesOf(bytes);
  const char* at = from;
  for (; end - at > kReach; at += 64) {
    const __m512i x0 = _mm512_loadu_si512(at);
    const __m512i x1 = _mm512_loadu_si512(at + 1);
    const __mmask64 second = _mm512_cmpeq_epi8_mask(x1, w.b1) | _mm512_cmpeq_epi8_mask(x1, w.cr);
    const __mmask64 pairs = _mm512_cmpeq_epi8_mask(x0, w.b0) & second;
    if ((pairs | _mm512_cmpeq_epi8_mask(x0, w.z)) == 0) continue;
    if (const char* found = TryEach(CandidatesAt(w, at), at, end, bytes)) return found;
    if (firings.Dense(from, at)) return FindFourAvx512(at + 64, end, bytes);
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
