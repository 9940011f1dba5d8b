#include "maker/Balance.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kUnreached = std::numeric_limits<std::int64_t>::max();
// A last line of one word costs as much as a line left half empty: moving a word or two down to
// it is worth more than lines of even length, but not a line of a word or two above it.
constexpr std::int64_t kLoneWordCost = 32 * 32;

// The first characters of a line, as far as they tell whether it must be moved right.
struct LineStart {
  std::array<char, 5> text{};
  std::size_t size = 0;
  void Add(const char* from, std::size_t count) {
    for (std::size_t k = 0; k < count && size < text.size(); ++k) text[size++] = from[k];
  }
  void AddBlanks(std::size_t count) {
    for (std::size_t k = 0; k < count && size < text.size(); ++k) text[size++] = ' ';
  }
};

}  // namespace

// An attribution's lines end a column short of the box, and are moved right by two blanks at
// least unless they start with "--"; a line of text ends there too, less the blanks that keep
// it from ending the quote or matching a number.
std::size_t Balance::Limit(const FillShape& shape, const char* start, std::size_t size) {
  if (shape.attribution)
    return size >= 2 && start[0] == '-' && start[1] == '-' ? kLineEnd : kLineEnd - 2;
  const long known = static_cast<long>(std::min<std::size_t>(size, 5));
  return kLineEnd - static_cast<std::size_t>(TextLineShift(start, known));
}

std::size_t Balance::Indent(int line) const {
  if (shape_.attribution) return 0;
  return line == 0 ? shape_.firstIndent : shape_.bodyIndent;
}

// A word that no line can hold alone fills one and goes on on the next.
void Balance::Split(const char* text, const FillWord* words, int count) {
  pieceCount_ = 0;
  for (int w = 0; w < count; ++w) {
    FillWord rest = words[w];
    bool opensParagraph = w == 0;
    while (pieceCount_ < kPieces) {
      const std::size_t indent = Indent(opensParagraph ? 0 : 1);
      LineStart start;
      start.AddBlanks(indent);
      start.Add(text + rest.offset, rest.length);
      const std::size_t limit = Limit(shape_, start.text.data(), start.size);
      if (indent + rest.length <= limit) {
        pieces_[static_cast<std::size_t>(pieceCount_++)] = rest;
        break;
      }
      const auto fits = static_cast<std::uint16_t>(limit - indent);
      pieces_[static_cast<std::size_t>(pieceCount_++)] = {rest.offset, fits, rest.gap};
      rest = {static_cast<std::uint16_t>(rest.offset + fits),
              static_cast<std::uint16_t>(rest.length - fits), 0};
      opensParagraph = false;
    }
  }
}

void Balance::Break(const char* text, const FillWord* words, int count, const FillShape& shape) {
  shape_ = shape;
  Split(text, words, count);
  const int n = pieceCount_;
  std::fill_n(cost_.begin(), n + 1, kUnreached);
  cost_[0] = 0;
  for (int i = 0; i < n; ++i) {
    if (cost_[static_cast<std::size_t>(i)] == kUnreached) continue;
    const std::size_t indent = Indent(i == 0 ? 0 : 1);
    LineStart start;
    start.AddBlanks(indent);
    std::size_t width = indent;
    int wordsOnLine = 0;
    for (int j = i; j < n; ++j) {
      const FillWord& p = pieces_[static_cast<std::size_t>(j)];
      if (j > i) {
        width += p.gap;
        start.AddBlanks(p.gap);
      }
      if (j == i || p.gap > 0) ++wordsOnLine;
      start.Add(text + p.offset, p.length);
      width += p.length;
      if (width > kLineEnd) break;
      const std::size_t limit = Limit(shape_, start.text.data(), start.size);
      if (width > limit) continue;
      const bool last = j + 1 == n;
      std::int64_t cost = 0;
      if (!last) {
        const auto slack = static_cast<std::int64_t>(limit - width);
        cost = slack * slack;
      } else if (i > 0 && wordsOnLine == 1) {
        cost = kLoneWordCost;
      }
      cost += cost_[static_cast<std::size_t>(i)];
      if (cost < cost_[static_cast<std::size_t>(j + 1)]) {
        cost_[static_cast<std::size_t>(j + 1)] = cost;
        from_[static_cast<std::size_t>(j + 1)] = i;
      }
    }
  }
  // The lines, found from the last back to the first.
  lineCount_ = 0;
  if (n == 0) return;
  if (cost_[static_cast<std::size_t>(n)] == kUnreached) {  // cannot be, every piece fits alone
    for (int k = 0; k < n; ++k) ends_[static_cast<std::size_t>(lineCount_++)] = k + 1;
    return;
  }
  for (int at = n; at > 0; at = from_[static_cast<std::size_t>(at)]) ++lineCount_;
  int line = lineCount_;
  for (int at = n; at > 0; at = from_[static_cast<std::size_t>(at)])
    ends_[static_cast<std::size_t>(--line)] = at;
}
