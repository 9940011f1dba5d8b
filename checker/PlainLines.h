// The lines a check outside every quote's text only counts, found a window of 64 bytes at a
// time: no number can match them and none looks like a header.
#pragma once

#include <cstdint>

// From `from`, the start of a line, the whole lines before `end` that are plain: shorter than
// a piece, with no CR but that of a CR LF line end, and neither an at sign nor a digit (nor
// anything from '0' to '@') as their first or second character. Returns how many, and in
// `stop` the start of the first line that is not plain or not whole before `end`.
std::uint64_t CountPlainLines(const char* from, const char* end, const char*& stop);
