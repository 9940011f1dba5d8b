#include "maker/Balance.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::int32_t kUnreached = std::numeric_limits<std::int32_t>::max();
// A last line of one word costs as much as a line left half empty: moving a word or two down to
// it is worth more than lines of even length, but not a line of a word or two above it.
constexpr std::int32_t kLoneWordCost = 32 * 32;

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

// Whether what follows can no longer change the limit of a line that starts so: its first five
// characters are known, or enough of them to tell. A line of text is moved right where it starts
// with a tilde or its characters 1 to 4 are digits; an attribution's limit needs two.
bool Settled(const FillShape& shape, const LineStart& start) {
  if (start.size == start.text.size()) return true;
  if (shape.attribution) return start.size >= 2;
  if (start.size > 0 && start.text[0] == '~') return true;
  for (std::size_t k = 1; k < start.size; ++k)
    if (!IsDigit(start.text[k])) return true;
  return false;
}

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
      if (indent + rest.length <= kLineEnd - 2) {  // fits whatever the line starts with
        pieces_[static_cast<std::size_t>(pieceCount_++)] = rest;
        break;
      }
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

// A line that starts with a dash alone reads as a line of dialogue, and would start a
// paragraph of its own were the library made again: it costs as much as a lone last word.
std::int32_t Balance::StartCost(const char* text, int i) const {
  const FillWord& p = pieces_[static_cast<std::size_t>(i)];
  return i > 0 && p.gap > 0 && p.length == 1 && text[p.offset] == '-' ? kLoneWordCost : 0;
}

// The last line, from piece i on, costs nothing unless it holds one word under another line.
std::int32_t Balance::Last(int i, int n) const {
  if (i == 0) return 0;
  for (int k = i + 1; k < n; ++k)
    if (pieces_[static_cast<std::size_t>(k)].gap > 0) return 0;
  return kLoneWordCost;
}

// The lines from piece `from` that take pieces `next` on, `width` columns wide before them, up
// to the last piece but one or `room`: each is a way to reach the piece after its last, at the
// cost of the columns it leaves empty. Returns the first piece that no such line takes.
int Balance::Reach(int from, std::int32_t before, int next, std::int32_t room, std::int32_t width) {
  const int last = pieceCount_ - 1;
  // A line that ends with piece k fits where columns_[k + 1] is at most `bound`, and leaves
  // `bound - columns_[k + 1]` columns empty.
  const std::int32_t bound = room - width + columns_[static_cast<std::size_t>(next)];
  int k = next;
#if defined(__SSE2__)
  const __m128i bounds = _mm_set1_epi32(bound);
  const __m128i befores = _mm_set1_epi32(before);
  const __m128i froms = _mm_set1_epi32(from);
  const __m128i lasts = _mm_set1_epi32(last);
  const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
  for (;; k += kLanes) {
    const auto load = [&](const std::int32_t* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k + 1));
    };
    const auto store = [&](std::int32_t* at, __m128i values) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k + 1), values);
    };
    const __m128i columns = load(columns_.data());
    const __m128i pieces = _mm_add_epi32(_mm_set1_epi32(k), lanes);
    // The columns a line already holds only grow, and so the lines that fit come first.
    const __m128i fits =
        _mm_andnot_si128(_mm_cmpgt_epi32(columns, bounds), _mm_cmplt_epi32(pieces, lasts));
    // The empty columns are fewer than the box's, so that their square is one of 16 bits.
    const __m128i empty = _mm_sub_epi32(bounds, columns);
    const __m128i costs = _mm_add_epi32(befores, _mm_madd_epi16(empty, empty));
    const __m128i best = load(cost_.data());
    const __m128i better = _mm_and_si128(fits, _mm_cmplt_epi32(costs, best));
    const auto pick = [&](__m128i chosen, __m128i kept) {
      return _mm_or_si128(_mm_and_si128(better, chosen), _mm_andnot_si128(better, kept));
    };
    store(cost_.data(), pick(costs, best));
    store(from_.data(), pick(froms, load(from_.data())));
    const auto fitting = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(fits)));
    if (fitting != 0xFu) return k + std::countr_zero(~fitting);
  }
#else
  for (; k < last; ++k) {
    const std::int32_t empty = bound - columns_[static_cast<std::size_t>(k + 1)];
    if (empty < 0) break;
    const std::int32_t cost = before + empty * empty;
    if (cost < cost_[static_cast<std::size_t>(k + 1)]) {
      cost_[static_cast<std::size_t>(k + 1)] = cost;
      from_[static_cast<std::size_t>(k + 1)] = from;
    }
  }
  return k;
#endif
}

void Balance::Break(const char* text, const FillWord* words, int count, const FillShape& shape) {
  shape_ = shape;
  Split(text, words, count);
  const int n = pieceCount_;
  std::fill_n(cost_.begin(), n + 1 + kLanes, kUnreached);
  std::fill_n(from_.begin(), n + 1 + kLanes, 0);
  cost_[0] = 0;
  columns_[0] = 0;
  for (int k = 0; k < n; ++k) {
    const FillWord& p = pieces_[static_cast<std::size_t>(k)];
    columns_[static_cast<std::size_t>(k + 1)] =
        columns_[static_cast<std::size_t>(k)] + p.gap + p.length;
  }
  std::fill_n(columns_.begin() + n + 1, kLanes, std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < n; ++i) {
    if (cost_[static_cast<std::size_t>(i)] == kUnreached) continue;
    const std::int32_t before = cost_[static_cast<std::size_t>(i)] + StartCost(text, i);
    // The line from piece i to piece j, `width` columns wide, is a way to reach piece j + 1.
    const auto reach = [&](int j, std::int32_t cost) {
      if (cost < cost_[static_cast<std::size_t>(j + 1)]) {
        cost_[static_cast<std::size_t>(j + 1)] = cost;
        from_[static_cast<std::size_t>(j + 1)] = i;
      }
    };
    const auto slackCost = [](std::size_t limit, std::size_t width) {
      const auto slack = static_cast<std::int32_t>(limit - width);
      return slack * slack;
    };
    const std::size_t indent = Indent(i == 0 ? 0 : 1);
    LineStart start;
    start.AddBlanks(indent);
    std::size_t width = indent;
    std::size_t limit = kLineEnd;
    int j = i;
    // The line's first pieces, until its start tells how wide it may be; most lines tell by
    // their first two characters.
    bool settled = false;
    if (!shape_.attribution) {
      const FillWord& p = pieces_[static_cast<std::size_t>(i)];
      const char* first = text + p.offset;
      settled = indent >= 2 || (indent == 1 && !IsDigit(first[0])) ||
                (indent == 0 && p.length >= 2 && first[0] != '~' && !IsDigit(first[1]));
      if (settled) {
        width += p.length;
        if (j + 1 == n)
          reach(j, before + Last(i, n));
        else if (width <= limit)
          reach(j, before + slackCost(limit, width));
        ++j;
      }
    }
    for (; j < n && !settled; ++j) {
      const FillWord& p = pieces_[static_cast<std::size_t>(j)];
      if (j > i) {
        width += p.gap;
        start.AddBlanks(p.gap);
      }
      start.Add(text + p.offset, p.length);
      limit = Limit(shape_, start.text.data(), start.size);
      settled = Settled(shape_, start);
      width += p.length;
      if (width > kLineEnd) break;
      if (width <= limit) reach(j, before + (j + 1 < n ? slackCost(limit, width) : Last(i, n)));
    }
    if (width > kLineEnd) continue;
    // Most of the time goes here: the rest of the line, whose limit is known.
    const int next = j;
    j = Reach(i, before, next, static_cast<std::int32_t>(limit), static_cast<std::int32_t>(width));
    if (j == n - 1) {
      width += static_cast<std::size_t>(columns_[static_cast<std::size_t>(n)] -
                                        columns_[static_cast<std::size_t>(next)]);
      if (width <= limit) reach(j, before + Last(i, n));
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
