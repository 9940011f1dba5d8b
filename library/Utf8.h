// UTF-8 as the library tools read it: a sequence counts only when it is well formed, so that
// code page 437 text is rarely taken for it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rules a byte at a time, for text that arrives in pieces.
class Utf8Decoder {
 public:
  // What Feed() gives besides a code point.
  static constexpr std::int32_t kMore = -1;     // the sequence goes on
  static constexpr std::int32_t kInvalid = -2;  // the bytes so far are no sequence
  static constexpr std::int32_t kCut = -3;      // this byte cut the sequence short and is
                                                // not taken: feed it again

  // The code point that `byte` completes, or one of the results above. After any but kMore
  // the next byte starts a sequence of its own.
  std::int32_t Feed(unsigned char byte) {
    if (need_ == 0) {
      if (byte < 0x80) return byte;
      if (byte >= 0xC2 && byte <= 0xDF) {
        need_ = 1, codePoint_ = byte & 0x1F, min_ = 0x80;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        need_ = 2, codePoint_ = byte & 0x0F, min_ = 0x800;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        need_ = 3, codePoint_ = byte & 0x07, min_ = 0x10000;
      } else {
        return kInvalid;
      }
      return kMore;
    }
    if ((byte & 0xC0) != 0x80) {
      need_ = 0;
      return kCut;
    }
    codePoint_ = codePoint_ << 6 | (byte & 0x3F);
    if (--need_ > 0) return kMore;
    const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
    if (codePoint_ < min_ || codePoint_ > 0x10FFFF || surrogate) return kInvalid;
    return static_cast<std::int32_t>(codePoint_);
  }

  // Whether a sequence has begun and not ended.
  bool InSequence() const { return need_ > 0; }
  void Reset() { need_ = 0; }

 private:
  int need_ = 0;
  std::uint32_t codePoint_ = 0;
  std::uint32_t min_ = 0;
};

// The length of the well-formed sequence of two to four bytes at `at`, which the decoder
// would take; 0 where it is not one or goes on past `left` bytes.
inline std::size_t WellFormedLength(const unsigned char* at, std::size_t left) {
  const auto continues = [&](std::size_t k, unsigned char low, unsigned char high) {
    return at[k] >= low && at[k] <= high;
  };
  const unsigned char lead = at[0];
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && continues(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // Not overlong, and no surrogate.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return left >= 3 && continues(1, low, high) && continues(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // Not overlong, and not above U+10FFFF.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return left >= 4 && continues(1, low, high) && continues(2, 0x80, 0xBF) &&
                   continues(3, 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

// The one test of whether text reads as UTF-8, as CHECKLST takes a whole library for UTF-8
// and MAKELST an input: every byte above ASCII in a well-formed sequence, and no sequence left
// open at the end. The text may come in blocks of any size.
class Utf8Test {
 public:
  // False once the text is not UTF-8; `bad` is then where in these bytes that was found.
  bool Feed(const char* text, std::size_t size, std::size_t& bad) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t k = 0; k < size;) {
      if (!decoder_.InSequence()) {
        k = AsciiEnd(bytes, k, size);
        if (k == size) break;
        high_ = true;
#if defined(__SSE2__)
        // Text above ASCII, sixteen bytes at a time.
        if (size - k >= 16) {
          k = WellFormedEnd(bytes, k, size);
          if (k == size) break;
        }
#endif
        // A sequence that lies whole in these bytes is tested at once.
        if (const std::size_t length = WellFormedLength(bytes + k, size - k); length > 0) {
          k += length;
          continue;
        }
      }
      high_ = true;
      const std::int32_t result = decoder_.Feed(bytes[k]);
      if (result == Utf8Decoder::kInvalid || result == Utf8Decoder::kCut) {
        bad = k;
        failed_ = true;
        return false;
      }
      ++k;
    }
    return !failed_;
  }
  bool Feed(const char* text, std::size_t size) {
    std::size_t bad = 0;
    return Feed(text, size, bad);
  }
  // Whether all the text fed so far reads as UTF-8, ending where a sequence may end.
  bool Holds() const {
    return !failed_ && !decoder_.InSequence();
  }
  // Whether it has any byte that is not ASCII.
  bool High() const {
    return high_;
  }

  // Where the ASCII from `k` on ends, found sixteen bytes at a time where SSE2 is there, else
  // eight: the lowest top bit set is the first byte above ASCII. The last few bytes are read
  // with those before them.
  static std::size_t AsciiEnd(const unsigned char* bytes, std::size_t k, std::size_t size) {
    constexpr std::uint64_t kTops = 0x8080808080808080u;
    if (std::endian::native != std::endian::little || size < 8) {
      while (k < size && bytes[k] < 0x80) ++k;
      return k;
    }
#if defined(__SSE2__)
    for (; size - k >= 16; k += 16) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
      if (const auto tops = static_cast<unsigned>(_mm_movemask_epi8(sixteen)); tops != 0)
        return k + static_cast<std::size_t>(std::countr_zero(tops));
    }
#endif
    while (k < size) {
      std::uint64_t eight;
      if (size - k >= 8) {
        std::memcpy(&eight, bytes + k, 8);
      } else {
        std::memcpy(&eight, bytes + size - 8, 8);
        eight >>= 8 * (8 - (size - k));
      }
      if ((eight & kTops) != 0)
        return std::min(size, k + static_cast<std::size_t>(std::countr_zero(eight & kTops)) / 8);
      k += 8;
    }
    return size;
  }

 private:
#if defined(__SSE2__)
  // From `k`, where a sequence may start, the blocks of sixteen bytes that read as UTF-8 with
  // the bytes before them, passed over at once; where the rules a byte at a time go on, at the
  // start of a sequence: before a block that breaks a rule or would need the bytes after the
  // text. Each byte is tested against the three before it, the first block's against none.
  // Where the text is ASCII again for this many blocks, the search for the end of the ASCII
  // takes over: it costs less a block.
  static constexpr unsigned kAsciiBlocks = 8;
  static std::size_t WellFormedEnd(const unsigned char* bytes, std::size_t k, std::size_t size) {
    const auto is = [](__m128i bytes, int value) {
      return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)));
    };
    // Bytes with 0x80 flipped compare as signed with the lead bytes in order above the
    // continuations: 0xC2 is 66, 0xE0 96, 0xF0 112, 0xF4 116; ASCII is below 0.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const auto above = [](__m128i flipped, int value) {
      return _mm_cmpgt_epi8(flipped, _mm_set1_epi8(static_cast<char>(value)));
    };
    const auto below = [](__m128i flipped, int value) {
      return _mm_cmplt_epi8(flipped, _mm_set1_epi8(static_cast<char>(value)));
    };
    __m128i before = flip;     // the block before, flipped; before the first, NULs
    unsigned asciiBlocks = 0;  // in a row, just passed over
    std::size_t at = k;
    for (; size - at >= 16 && asciiBlocks < kAsciiBlocks; at += 16) {
      const __m128i u =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), flip);
      const __m128i back1 = _mm_or_si128(_mm_slli_si128(u, 1), _mm_srli_si128(before, 15));
      const __m128i back2 = _mm_or_si128(_mm_slli_si128(u, 2), _mm_srli_si128(before, 14));
      const __m128i back3 = _mm_or_si128(_mm_slli_si128(u, 3), _mm_srli_si128(before, 13));
      // A continuation is where a lead byte one, two or three before asks for one, and
      // nowhere else.
      const __m128i continuation = _mm_and_si128(above(u, -1), below(u, 64));
      const __m128i asked =
          _mm_or_si128(above(back1, 65), _mm_or_si128(above(back2, 95), above(back3, 111)));
      __m128i wrong = _mm_xor_si128(continuation, asked);
      // 0xC0 and 0xC1 start only overlong sequences; 0xF5 and above none.
      wrong = _mm_or_si128(wrong, _mm_or_si128(_mm_or_si128(is(u, 64), is(u, 65)), above(u, 116)));
      // Overlong after 0xE0 and 0xF0, surrogates after 0xED, above U+10FFFF after 0xF4.
      wrong = _mm_or_si128(wrong, _mm_and_si128(is(back1, 96), below(u, 0x20)));
      wrong = _mm_or_si128(wrong, _mm_and_si128(is(back1, 109), above(u, 0x1F)));
      wrong = _mm_or_si128(wrong, _mm_and_si128(is(back1, 112), below(u, 0x10)));
      wrong = _mm_or_si128(wrong, _mm_and_si128(is(back1, 116), above(u, 0x0F)));
      if (_mm_movemask_epi8(wrong) != 0) break;
      before = u;
      // One where the block is ASCII, else none, without a branch: it would often be wrong.
      const unsigned ascii = (static_cast<unsigned>(_mm_movemask_epi8(u)) + 1) >> 16;
      asciiBlocks = (asciiBlocks + 1) & (0u - ascii);
    }
    if (at == k) return k;
    // A sequence left open by the last block passed over starts at its last lead byte.
    const auto open = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(above(before, 65), _mm_or_si128(_mm_slli_si128(above(before, 95), 1),
                                                     _mm_slli_si128(above(before, 111), 2)))));
    if ((open & 0x8000u) == 0) return at;
    while ((bytes[at - 1] & 0xC0) == 0x80) --at;
    return at - 1;
  }
#endif

  Utf8Decoder decoder_;
  bool failed_ = false;
  bool high_ = false;
};

// The code point of a well-formed UTF-8 sequence of two or more bytes at `at` and its length,
// or a length of 0.
inline int DecodeUtf8(const unsigned char* at, const unsigned char* end, std::uint32_t& codePoint) {
  if (at == end || at[0] < 0x80) return 0;
  const auto tail = [&](int k) { return std::uint32_t{at[k]} & 0x3F; };
  switch (WellFormedLength(at, static_cast<std::size_t>(end - at))) {
    case 2:
      codePoint = (std::uint32_t{at[0]} & 0x1F) << 6 | tail(1);
      return 2;
    case 3:
      codePoint = (std::uint32_t{at[0]} & 0x0F) << 12 | tail(1) << 6 | tail(2);
      return 3;
    case 4:
      codePoint = (std::uint32_t{at[0]} & 0x07) << 18 | tail(1) << 12 | tail(2) << 6 | tail(3);
      return 4;
    default:
      return 0;
  }
}

// The UTF-8 bytes of a code point into `out`, which has room for four; returns their count.
inline std::size_t PutUtf8(char* out, std::uint32_t codePoint) {
  const auto byte = [](std::uint32_t bits) { return static_cast<char>(bits); };
  if (codePoint < 0x80) {
    out[0] = byte(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = byte(0xC0 | codePoint >> 6);
    out[1] = byte(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = byte(0xE0 | codePoint >> 12);
    out[1] = byte(0x80 | (codePoint >> 6 & 0x3F));
    out[2] = byte(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | codePoint >> 18);
  out[1] = byte(0x80 | (codePoint >> 12 & 0x3F));
  out[2] = byte(0x80 | (codePoint >> 6 & 0x3F));
  out[3] = byte(0x80 | (codePoint & 0x3F));
  return 4;
}
