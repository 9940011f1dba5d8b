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

// From `from`, the start of a line, the whole lines before `end` that are plain: fewer than
// 74 bytes before their LF (a CR LF's CR counted), with no CR but that of a CR LF line end,
// and neither an at sign nor a digit (nor anything from '0' to '@') as their first or second
// character; and those of them that are not plain but `taker` takes, when they end in the
// window where they are found and hold no CR but that of their line end. Returns how many,
// and in `stop` the start of the first line that is neither, or not whole before `end`.
std::uint64_t CountPlainLines(const char* from, const char* end, const char*& stop,
                              const LineTaker& taker = {});
