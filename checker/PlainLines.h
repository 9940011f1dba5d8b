// The lines a check outside every quote's text only counts, found a window of 64 bytes at a
// time: no number can match them and none looks like a header.
#pragma once

#include <cstddef>
#include <cstdint>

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
