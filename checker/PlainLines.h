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

template <typename Counted, typename Take>
[[gnu::always_inline]] inline PlainLines Count(const char* from, const char* end, Take& take) {
  constexpr auto kPiece = static_cast<std::ptrdiff_t>(kPieceSize);
  PlainLines run;
  const char* lineStart = from;
  // Where the second character of the next piece of the line at hand stands, once the line
  // is longer than a piece.
  const char* nextSecond = from + kPiece + 1;
  std::uint64_t before = kTop;    // the LFs of the window before: as if one stood before `from`
  bool crAtEnd = false;           // the window before ended in a CR
  const char* takenUntil = from;  // the end of the last line the taker took
  WindowMasks batch[kMaskedWindows];
  std::size_t batchWindows = 0;
  std::size_t batchUsed = 0;   // the windows taken from the batch before the next is made
  const char* batchAt = from;  // none made yet, as none may be taken
  for (const char* at = from; at < end; at += kWindow) {
    const auto left = static_cast<std::size_t>(end - at);
    const std::size_t count = left < kWindow ? left : kWindow;
    // '0' to '9' and '@', and the few between, which a plain line seldom starts with, are
    // the marks.
    WindowMasks masks;
    const WindowMasks* next = nullptr;  // the masks of the next window, where they are made
    if (count == kWindow) {
      std::size_t k = static_cast<std::size_t>(at - batchAt) / kWindow;
      if (k >= batchUsed) {
        // The last window of a batch is made again as the first of the next, so that every
        // whole window but the last has the masks of the one after it at hand.
        const std::size_t whole = left / kWindow;
        batchWindows = std::min(kMaskedWindows, whole);
        batchUsed = batchWindows == whole ? batchWindows : batchWindows - 1;
        MakeWindowMasks(at, batchWindows, '0', '@', batch);
        batchAt = at;
        k = 0;
      }
      masks = batch[k];
      if (k + 1 < batchWindows) next = &batch[k + 1];
    } else {  // the last bytes, copied so that nothing past `end` is read
      char tail[kWindow] = {};
      std::memcpy(tail, at, count);
      const byte_masks::Window window(tail);
      masks = {window.Equal('\n'), window.Equal('\r'), window.Within('0', '@'), 0};
    }
    const std::uint64_t valid = Low(count);
    const std::uint64_t lfs = masks.lfs & valid;
    const std::uint64_t crs = masks.crs & valid;
    const std::uint64_t marks = masks.marks & valid;

    // The line at hand goes on to the first LF, or through the window. Where it is longer
    // than a piece, the second character of each further piece may make it match.
    const std::size_t firstLf = lfs != 0 ? static_cast<std::size_t>(__builtin_ctzll(lfs)) : count;
    std::uint64_t seconds = lfs << 2 | before >> 62;
    for (; nextSecond < at + firstLf; nextSecond += kPiece)
      seconds |= std::uint64_t{1} << (nextSecond - at);
    // The pieces the line at hand adds to one, counted when it ends here and is passed.
    std::uint64_t morePieces = 0;
    if (lfs != 0 && at + firstLf - lineStart >= kPiece) {
      std::ptrdiff_t length = at + firstLf - lineStart;
      const bool crBefore = firstLf > 0 ? ((crs >> (firstLf - 1)) & 1) != 0 : crAtEnd;
      if (length > 0 && crBefore) --length;
      morePieces = static_cast<std::uint64_t>(length / kPiece);
    }

    const std::uint64_t starts = lfs << 1 | before >> 63;
    std::uint64_t loneCrs = crs & ~(lfs >> 1) & ~kTop;  // a CR that no LF follows
    if (crAtEnd && (lfs & 1) == 0) loneCrs |= 1;
    std::uint64_t odd = (marks & (starts | seconds)) | loneCrs;
    odd &= ~Low(takenUntil > at ? static_cast<std::size_t>(takenUntil - at) : 0);
    // Each line that is not plain goes to the taker, which may count it as passed, as long
    // as it is shorter than a piece and holds no lone CR. One that ends in a later window is
    // looked at byte by byte.
    const char* oddStart = nullptr;
    while (odd != 0) {
      const auto first = static_cast<std::size_t>(__builtin_ctzll(odd));
      const std::uint64_t ended = lfs & Low(first);
      oddStart = ended != 0 ? at + LastBit(ended) + 1 : lineStart;
      if constexpr (!Take::Takes()) break;
      const std::uint64_t after = lfs & ~Low(first);
      const char* lf;
      if (after != 0) {
        lf = at + __builtin_ctzll(after);
        if ((loneCrs & Low(static_cast<std::size_t>(lf - at))) != 0 || lf - oddStart >= kPiece)
          break;
      } else if (next != nullptr && next->lfs != 0 &&
                 at + kWindow + __builtin_ctzll(next->lfs) - oddStart < kPiece) {
        // It ends in the next window: a CR in it is a lone one unless an LF follows.
        const auto inNext = static_cast<std::size_t>(__builtin_ctzll(next->lfs));
        lf = at + kWindow + inNext;
        const std::uint64_t crsNext = next->crs & Low(inNext);
        const std::size_t from = oddStart > at ? static_cast<std::size_t>(oddStart - at) : 0;
        if ((loneCrs & ~Low(from)) != 0 || ((crs & kTop) != 0 && (next->lfs & 1) == 0) ||
            (crsNext != 0 && crsNext != std::uint64_t{1} << (inNext - 1)))
          break;
      } else {
        const char* const windowEnd = at + count;
        const char* const limit = std::min(end, oddStart + kPiece);
        if (limit <= windowEnd) break;
        lf = static_cast<const char*>(
            std::memchr(windowEnd, '\n', static_cast<std::size_t>(limit - windowEnd)));
        if (lf == nullptr) break;
        const char* cr = static_cast<const char*>(
            std::memchr(oddStart, '\r', static_cast<std::size_t>(lf - oddStart)));
        if (cr != nullptr && cr != lf - 1) break;
      }
      std::size_t length = static_cast<std::size_t>(lf - oddStart);
      if (length > 0 && oddStart[length - 1] == '\r') --length;
      if (!take(oddStart, length, run.lines + Counted::Bits(ended))) break;
      takenUntil = lf + 1;
      odd &= ~Low(static_cast<std::size_t>(lf - at) + 1);  // none left once it ends after
      oddStart = nullptr;
    }
    if (oddStart != nullptr) {
      if (oddStart > at) {
        run.lines += Counted::Bits(lfs & Low(static_cast<std::size_t>(oddStart - at)));
        run.pieces += morePieces;
      }
      lineStart = oddStart;
      break;
    }
    run.lines += count == kWindow ? masks.lineEnds : Counted::Bits(lfs);
    run.pieces += morePieces;
    if (lfs != 0) {
      lineStart = at + LastBit(lfs) + 1;
      nextSecond = lineStart + kPiece + 1;
    }
    before = lfs;
    crAtEnd = (crs & kTop) != 0;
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
