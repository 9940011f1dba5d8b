// The lines a check outside every quote's text only counts, found a window of 64 bytes at a
// time: no number can match them and none looks like a header.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/Format.h"
#include "platform/ByteMasks.h"
#include "platform/WindowMasks.h"

// Who may count a line that is not plain as passed: take(context, line, length, index) with
// the line's bytes without its line end, and the number of lines passed before it in this
// call. True when it has done with the line as the byte rules would have.
struct LineTaker {
  bool (*take)(void* context, const char* line, std::size_t length, std::uint64_t index) = nullptr;
  void* context = nullptr;
};

struct PlainLines {
  std::uint64_t lines = 0;
  std::uint64_t pieces = 0;    // the pieces they arrive in
  const char* stop = nullptr;  // the start of the first line that is not passed
};

// From `from`, the start of a line, the whole lines before `end` that are plain: with no CR
// but that of a CR LF line end, neither an at sign nor a digit (nor anything from '0' to '@')
// as their first or second character, nor as the second character of any further piece
// where they are longer than a piece; and those of them, shorter than a piece, that are not
// plain but `taker` takes, when they end in the window where they are found and hold no CR but
// that of their line end.
PlainLines CountPlainLines(const char* from, const char* end, const LineTaker& taker = {});

// The count itself, for a caller whose taker the compiler should see: the scan calls it for
// every line that is not plain, which in a library of many headers is one line in five or
// more.
namespace plain_lines {

using byte_masks::kWindow;
using byte_masks::Low;

inline constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// The windows of the first batch of masks a count makes: a count that stops within a few
// windows, as after each quote's text, makes few masks in vain. Those after it make
// kMaskedWindows.
inline constexpr std::size_t kFirstBatch = 4;

// Low() with no branch, which the compiler makes of the choice there: for masks whose count
// is at random under or over 64.
inline std::uint64_t LowOf(std::size_t count) {
  return ((std::uint64_t{1} << (count & 63)) - 1) | (std::uint64_t{0} - (count >= 64));
}

inline int LastBit(std::uint64_t bits) {
  return 63 - __builtin_clzll(bits);
}

// How many bits are set: with the instruction for it where the processor has it, which not
// every x86-64 has; the compiler's own count would come from a library that the programs do
// not load.
struct CountedInSoftware {
  static std::uint64_t Bits(std::uint64_t bits) { return byte_masks::CountBits(bits); }
};

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define ZK_COUNT_INSTRUCTION 1
struct CountedByInstruction {
  [[gnu::always_inline]] static std::uint64_t Bits(std::uint64_t bits) {
    return static_cast<std::uint64_t>(__builtin_popcountll(bits));
  }
};
#endif

// Per batch of windows, a first pass with no branch on what a window holds lists the bits of
// every window that may make a line not plain, with the counts at each window's start; a
// second pass hands the lines of those bits to the taker one after the other. A branch per
// window on whether it holds such a line would be guessed wrong in a third of the windows
// of a library of many headers.
template <typename Counted, typename Take>
[[gnu::always_inline]] inline PlainLines Count(const char* from, const char* end, Take& take) {
  constexpr auto kPiece = static_cast<std::ptrdiff_t>(kPieceSize);
  constexpr std::size_t kStored = 2;  // bits of a window listed with no branch on how many
  PlainLines run;
  const char* lineStart = from;
  // Where the second character of the next piece of the line at hand stands, once the line
  // is longer than a piece.
  const char* nextSecond = from + kPiece + 1;
  std::uint64_t before = kTop;    // the LFs of the window before: as if one stood before `from`
  bool crAtEnd = false;           // the window before ended in a CR
  const char* takenUntil = from;  // the end of the last line the taker took
  WindowMasks batch[kMaskedWindows];
  // What the second pass needs of each window: the counts before it, the pieces the line at
  // hand adds where it ends in it, its lone CRs and where the line at hand started.
  struct Passed {
    std::uint64_t lines;
    std::uint64_t pieces;
    std::uint64_t morePieces;
    std::uint64_t loneCrs;
    const char* lineStart;
  } passed[kMaskedWindows];
  // The odd bits, as the number of bits from the batch's start.
  std::uint16_t odds[kMaskedWindows * kWindow + kStored];
  std::size_t batchSize = kFirstBatch;
  for (const char* at = from; at < end;) {
    const auto left = static_cast<std::size_t>(end - at);
    std::size_t windows;         // the windows whose masks are made
    std::size_t used;            // those counted: the last is made again in the next batch
    std::size_t last = kWindow;  // the bytes of the last window counted
    if (left >= kWindow) {
      // The last window of a batch is made again as the first of the next, so that every
      // whole window but the last has the masks of the one after it at hand.
      const std::size_t whole = left / kWindow;
      windows = std::min(batchSize, whole);
      batchSize = kMaskedWindows;
      used = windows == whole ? windows : windows - 1;
      // '0' to '9' and '@', and the few between, which a plain line seldom starts with, are
      // the marks.
      MakeWindowMasks(at, windows, '0', '@', batch);
    } else {  // the last bytes, copied so that nothing past `end` is read
      char tail[kWindow] = {};
      std::memcpy(tail, at, left);
      const byte_masks::Window window(tail);
      const std::uint64_t lfs = window.Equal('\n');
      batch[0] = {lfs, window.Equal('\r'), window.Within('0', '@'), Counted::Bits(lfs)};
      windows = used = 1;
      last = left;
    }

    std::size_t oddCount = 0;
    for (std::size_t k = 0; k < used; ++k) {
      const char* const window = at + k * kWindow;
      const WindowMasks& masks = batch[k];
      // The line at hand goes on to the first LF, or through the window. Where it is longer
      // than a piece, the second character of each further piece may make it match. (Past
      // the end of the last bytes there is neither a mark nor an LF.)
      const std::size_t firstLf =
          masks.lfs != 0 ? static_cast<std::size_t>(__builtin_ctzll(masks.lfs)) : kWindow;
      std::uint64_t seconds = masks.lfs << 2 | before >> 62;
      for (; nextSecond < window + firstLf; nextSecond += kPiece)
        seconds |= std::uint64_t{1} << (nextSecond - window);
      // The pieces the line at hand adds to one, counted when it ends here and is passed.
      std::uint64_t morePieces = 0;
      if (masks.lfs != 0 && window + firstLf - lineStart >= kPiece) {
        std::ptrdiff_t length = window + firstLf - lineStart;
        const bool crBefore = firstLf > 0 ? ((masks.crs >> (firstLf - 1)) & 1) != 0 : crAtEnd;
        if (length > 0 && crBefore) --length;
        morePieces = static_cast<std::uint64_t>(length / kPiece);
      }
      const std::uint64_t starts = masks.lfs << 1 | before >> 63;
      std::uint64_t loneCrs = masks.crs & ~(masks.lfs >> 1) & ~kTop;  // a CR no LF follows
      if (crAtEnd && (masks.lfs & 1) == 0) loneCrs |= 1;
      std::uint64_t odd = (masks.marks & (starts | seconds)) | loneCrs;
      // The second character of a line whose first is listed is never looked at: the line
      // is taken whole or the count stops at it.
      odd &= ~((odd & starts) << 1);
      passed[k] = {run.lines, run.pieces, morePieces, loneCrs, lineStart};

      const auto base = static_cast<std::uint16_t>(k * kWindow);
      std::uint64_t bits = odd;
      for (std::size_t n = 0; n < kStored; ++n) {
        odds[oddCount + n] = static_cast<std::uint16_t>(base + __builtin_ctzll(bits | kTop));
        bits &= bits - 1;
      }
      const std::size_t oddBits = Counted::Bits(odd);
      for (std::size_t n = kStored; n < oddBits; ++n) {
        odds[oddCount + n] = static_cast<std::uint16_t>(base + __builtin_ctzll(bits));
        bits &= bits - 1;
      }
      oddCount += oddBits;

      run.lines += masks.lineEnds;
      run.pieces += morePieces;
      if (masks.lfs != 0) {
        lineStart = window + LastBit(masks.lfs) + 1;
        nextSecond = lineStart + kPiece + 1;
      }
      before = masks.lfs;
      crAtEnd = (masks.crs & kTop) != 0;
    }

    // Each line that is not plain goes to the taker, which may count it as passed, as long
    // as it is shorter than a piece and holds no lone CR. One that ends in a later window is
    // looked at byte by byte.
    for (std::size_t n = 0; n < oddCount; ++n) {
      const std::size_t k = odds[n] / kWindow;
      const auto first = static_cast<std::size_t>(odds[n] % kWindow);
      const char* const window = at + k * kWindow;
      if (window + first < takenUntil) continue;
      const std::uint64_t lfs = batch[k].lfs;
      const std::uint64_t ended = lfs & LowOf(first);
      const char* const oddStart = ended != 0 ? window + LastBit(ended) + 1 : passed[k].lineStart;
      const std::uint64_t loneCrs = passed[k].loneCrs;
      const WindowMasks* const next = k + 1 < windows ? &batch[k + 1] : nullptr;
      bool taken = false;
      if constexpr (Take::Takes()) {
        const std::uint64_t after = lfs & ~LowOf(first);
        const char* lf = nullptr;
        if (after != 0) {
          lf = window + __builtin_ctzll(after);
          if ((loneCrs & Low(static_cast<std::size_t>(lf - window))) != 0 ||
              lf - oddStart >= kPiece)
            lf = nullptr;
        } else if (next != nullptr && next->lfs != 0 &&
                   window + kWindow + __builtin_ctzll(next->lfs) - oddStart < kPiece) {
          // It ends in the next window: a CR in it is a lone one unless an LF follows.
          const auto inNext = static_cast<std::size_t>(__builtin_ctzll(next->lfs));
          const std::uint64_t crsNext = next->crs & Low(inNext);
          const std::size_t start =
              oddStart > window ? static_cast<std::size_t>(oddStart - window) : 0;
          if ((loneCrs & ~Low(start)) == 0 &&
              ((batch[k].crs & kTop) == 0 || (next->lfs & 1) != 0) &&
              (crsNext == 0 || crsNext == std::uint64_t{1} << (inNext - 1)))
            lf = window + kWindow + inNext;
        } else {
          const char* const windowEnd = window + (k + 1 < used ? kWindow : last);
          const char* const limit = std::min(end, oddStart + kPiece);
          if (limit > windowEnd) {
            lf = static_cast<const char*>(
                std::memchr(windowEnd, '\n', static_cast<std::size_t>(limit - windowEnd)));
            if (lf != nullptr) {
              const char* cr = static_cast<const char*>(
                  std::memchr(oddStart, '\r', static_cast<std::size_t>(lf - oddStart)));
              if (cr != nullptr && cr != lf - 1) lf = nullptr;
            }
          }
        }
        if (lf != nullptr) {
          std::size_t length = static_cast<std::size_t>(lf - oddStart);
          if (length > 0 && oddStart[length - 1] == '\r') --length;
          if (take(oddStart, length, passed[k].lines + Counted::Bits(ended))) {
            taken = true;
            takenUntil = lf + 1;
          }
        }
      }
      if (!taken) {
        run.lines = passed[k].lines;
        run.pieces = passed[k].pieces;
        if (oddStart > window) {
          run.lines += Counted::Bits(lfs & Low(static_cast<std::size_t>(oddStart - window)));
          run.pieces += passed[k].morePieces;
        }
        run.stop = oddStart;
        run.pieces += run.lines;
        return run;
      }
    }
    at += used * kWindow;
  }
  run.stop = lineStart;
  run.pieces += run.lines;
  return run;
}

#if defined(ZK_COUNT_INSTRUCTION)
extern const bool kHasCountInstruction;

template <typename Take>
__attribute__((target("popcnt"))) PlainLines CountByInstruction(const char* from, const char* end,
                                                                Take& take) {
  return Count<CountedByInstruction>(from, end, take);
}
#endif

}  // namespace plain_lines

// CountPlainLines() with a taker of the caller's type: `Take::Takes()`, false for none, and
// take(line, length, index) as LineTaker's.
template <typename Take>
PlainLines CountPlainLinesWith(const char* from, const char* end, Take& take) {
#if defined(ZK_COUNT_INSTRUCTION)
  if (plain_lines::kHasCountInstruction) return plain_lines::CountByInstruction(from, end, take);
#endif
  return plain_lines::Count<plain_lines::CountedInSoftware>(from, end, take);
}
