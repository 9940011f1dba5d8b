#include "maker/Splitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ByteMasks.h"

void EntrySplitter::Start(const MakeOptions& options, bool separating) {
  options_ = &options;
  transcoder_.Start(*options.codePage);
  composer_.SetSeparating(separating);
  composer_.ResetCounts();
  inLine_ = false;
  // A quote left open by a pass that failed is not taken into the next.
  if (entry_.open()) entry_.End(false);
}

bool EntrySplitter::LineStart(const char* bytes, std::size_t size, std::uint64_t lineNumber) {
  if (options_->from == InputFormat::kLines) {
    BeginEntry(lineNumber);
  } else if (size == 1 && bytes[0] == '%') {
    // A line of one byte arrives whole unless the data ends after it, without a line feed.
    return entry_.open();
  } else if (!entry_.open()) {
    BeginEntry(lineNumber);
  }
  BeginLine();
  Feed(bytes, size);
  return false;
}

void EntrySplitter::BeginEntry(std::uint64_t lineNumber) {
  entry_.Begin(lineNumber, MaxLinesOf(*options_));
  transcoder_.BeginQuote();
  composer_.ClearDrawn();
}

void EntrySplitter::BeginLine() {
  composer_.BeginLine();
  inLine_ = true;
  transcoder_.BeginLine();
}

bool EntrySplitter::EndLine() {
  if (!inLine_) return false;
  transcoder_.EndLine([this](unsigned char c) { composer_.Put(c); });
  composer_.EndLine();
  inLine_ = false;
  return options_->from == InputFormat::kLines && entry_.open();
}

EndedQuote EntrySplitter::End() {
  composer_.EndQuote();
  return entry_.End(composer_.drawn(), transcoder_.EndQuote());
}

namespace {

// A run of printable ASCII: where it ends, and the letters in it.
struct PrintableRun {
  const unsigned char* end;
  std::uint64_t letters;
};

#if defined(__SSE2__)
// The bits set among eight, for the masks of sixteen bytes below: two looks in a table cost
// less than counting them.
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
  std::array<std::uint8_t, 256> bits{};
  for (std::size_t k = 0; k < bits.size(); ++k)
    bits[k] = static_cast<std::uint8_t>(byte_masks::CountBits(k));
  return bits;
}();

unsigned BitsSet(unsigned sixteen) {
  return kBitsSet[sixteen & 0xFF] + kBitsSet[sixteen >> 8];
}
#endif

// The run of printable ASCII, 0x20 to 0x7E, that starts at `at` in the bytes from `begin` to
// `end`, found sixteen bytes at a time where SSE2 is there, then eight: a byte below 0x20
// borrows into its top bit, one above 0x7E carries into it, and neither touches a byte before
// it, so that the lowest top bit set is the run's end. The last few bytes are read with those
// before them, shifted out for NULs, which end the run where the bytes end. Its letters are
// counted on the way, from the same bytes, and the bytes read go to `out` as they are read,
// sixteen or eight at a time: it has room for those from `at` to `end` and eight more.
PrintableRun FindPrintableRun(const unsigned char* begin, const unsigned char* at,
                              const unsigned char* end, unsigned char* out) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::uint64_t letters = 0;
  if (std::endian::native != std::endian::little || end - begin < 8) {
    for (; at != end && *at >= 0x20 && *at < 0x7F; ++at) {
      letters += static_cast<unsigned>((*at | 0x20) - 'a') < 26u;
      *out++ = *at;
    }
    return {at, letters};
  }
#if defined(__SSE2__)
  // As signed bytes, printable ones lie above 0x1F and below 0x7F; a letter with 0x20 set is
  // at most 25 above 'a'.
  for (; end - at >= 16; at += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sixteen);
    out += 16;
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(sixteen, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(sixteen, _mm_set1_epi8(0x7F)));
    const __m128i fromA =
        _mm_sub_epi8(_mm_or_si128(sixteen, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
    const auto letterBits = static_cast<unsigned>(_mm_movemask_epi8(letter));
    const auto stops = ~static_cast<unsigned>(_mm_movemask_epi8(printable)) & 0xFFFFu;
    if (stops != 0) {
      const auto length = static_cast<unsigned>(std::countr_zero(stops));
      letters += BitsSet(letterBits & ((1u << length) - 1));
      return {at + length, letters};
    }
    letters += BitsSet(letterBits);
  }
#endif
  while (at != end) {
    const auto left = static_cast<std::size_t>(end - at);
    std::uint64_t eight;
    if (left >= 8) {
      std::memcpy(&eight, at, 8);
    } else {
      std::memcpy(&eight, end - 8, 8);
      eight >>= 8 * (8 - left);
    }
    std::memcpy(out, &eight, 8);
    out += 8;
    const std::uint64_t stops =
        (((eight - 0x20 * kOnes) & ~eight) | (eight + kOnes) | eight) & kTops;
    if (stops != 0) {
      const auto length = static_cast<std::size_t>(std::countr_zero(stops)) / 8;
      letters += Transcoder::AsciiLetters(eight & byte_masks::Low(8 * length));
      return {at + length, letters};
    }
    letters += Transcoder::AsciiLetters(eight);
    at += 8;
  }
  return {at, letters};
}

}  // namespace

// Runs of printable ASCII, and of UTF-8 characters that stand for bytes the composer takes as
// they are, go on whole; every other byte goes on by itself.
void EntrySplitter::Feed(const char* bytes, std::size_t size) {
  if (!inLine_) return;
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes);
  const auto* end = begin + size;
  const auto put = [this](unsigned char c) { composer_.Put(c); };
  const bool high = utf8_ && composer_.TakesHighAsIs();
  for (const auto* at = begin; at != end;) {
    // A byte that starts no run, as a TAB, is not searched from.
    if (!transcoder_.InSequence() && ((*at >= 0x20 && *at < 0x7F) || (high && *at >= 0x80))) {
      const unsigned char* const runEnd = FeedPlain(begin, at, end, high);
      if (runEnd != at) {
        at = runEnd;
        continue;
      }
    }
    if (utf8_)
      at += transcoder_.FeedOne(at, end, put);
    else
      put(*at++);
  }
}

// The plain text from `at`: printable ASCII and, where `high`, whole UTF-8 sequences whose
// bytes of the code page the composer takes as they are, gathered and handed on in pieces as
// long as the room allows; where it ends.
const unsigned char* EntrySplitter::FeedPlain(const unsigned char* begin, const unsigned char* at,
                                              const unsigned char* end, bool high) {
  constexpr std::size_t kRoom = 256;
  constexpr std::size_t kLeast = 16;  // a piece is handed on before it has less room than this
  unsigned char plain[kRoom + 8];     // the run search writes up to eight bytes past a run
  std::size_t size = 0;
  const auto handOn = [&] {
    if (size > 0) composer_.PutPrintable(plain, size);
    size = 0;
  };
  while (at != end) {
    if (size + kLeast > kRoom) handOn();
    if (*at >= 0x20 && *at < 0x7F) {
      const auto* const until = at + std::min(static_cast<std::size_t>(end - at), kRoom - size);
      const PrintableRun run = FindPrintableRun(begin, at, until, plain + size);
      transcoder_.TakeAscii(run.letters);
      size += static_cast<std::size_t>(run.end - at);
      at = run.end;
    } else if (high && *at >= 0x80) {
      std::size_t written = 0;
      const std::size_t taken = transcoder_.TakeWhole(at, end, plain + size, written);
      if (taken == 0) break;
      size += written;
      at += taken;
    } else {
      break;
    }
  }
  handOn();
  return at;
}
