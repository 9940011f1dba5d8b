// Where the lines of a paragraph filled anew break. Every way of breaking it is weighed at
// once, not line by line: each line but the last costs the square of the columns it leaves
// empty, so that the lines come out of even length, and a last line of a single word costs as
// much as a line half empty, so that one is left only where every other break is worse. A word
// too long for any line is split first, in pieces that each fill one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/Format.h"

// The column a line of text ends in at most: one blank stays before the border, as "-- Laozi |".
constexpr std::size_t kLineEnd = kBoxWidth - 1;

// The most words and characters a paragraph may hold to be balanced as a whole; a longer one
// is balanced in parts of this size, each part but the last giving all its lines but the last.
constexpr int kFillWords = 2048;
constexpr std::size_t kFillText = 16384;

// A word of the paragraph: its characters in the paragraph's text and the blanks before it,
// none where it goes on a word broken at a hyphen or split.
struct FillWord {
  std::uint16_t offset;
  std::uint16_t length;
  std::uint8_t gap;
};

// The margins a paragraph is filled to: its first line's indent, its other lines', and
// whether it is an attribution, set flush right with the indent gone.
struct FillShape {
  std::size_t firstIndent;
  std::size_t bodyIndent;
  bool attribution;
};

class Balance {
 public:
  // The pieces of the words, and where the lines break among them.
  void Break(const char* text, const FillWord* words, int count, const FillShape& shape);

  int lines() const { return lineCount_; }
  // The pieces of line k, from First(k) up to First(k + 1).
  int First(int line) const { return line == 0 ? 0 : ends_[static_cast<std::size_t>(line - 1)]; }
  const FillWord& piece(int k) const { return pieces_[static_cast<std::size_t>(k)]; }
  std::size_t Indent(int line) const;

  // The widest a filled line may be, for a line that starts with these characters.
  static std::size_t Limit(const FillShape& shape, const char* start, std::size_t size);

 private:
  static constexpr int kPieces = kFillWords + static_cast<int>(kFillText / 16);

  void Split(const char* text, const FillWord* words, int count);
  std::int32_t StartCost(const char* text, int first) const;
  std::int32_t Last(int first, int count) const;
  int Reach(int from, std::int32_t before, int next, std::int32_t room, std::int32_t width);

  FillShape shape_{};
  std::array<FillWord, kPieces> pieces_;
  int pieceCount_ = 0;
  // The rest of a line is weighed four pieces at a time, which read and write this many past
  // the last.
  static constexpr int kLanes = 4;

  // Of the best breaks of the first k pieces: at most the square of a line's width for each
  // line, and lines are fewer than pieces.
  std::array<std::int32_t, kPieces + 1 + kLanes> cost_;
  std::array<std::int32_t, kPieces + 1 + kLanes> from_;  // where the last line of those starts
  // The columns of the first k pieces with the blanks before them, so that a line's width is
  // a difference.
  std::array<std::int32_t, kPieces + 1 + kLanes> columns_;
  std::array<std::int32_t, kPieces> ends_;
  int lineCount_ = 0;
};
