// A quote once its input has ended it: where it started, how many lines of text it has and
// why it cannot be written, if it cannot. The run then writes it under the next number, or
// counts it left out.
#pragma once

#include <cstdint>
#include <optional>

#include "maker/LeftOut.h"

struct EndedQuote {
  std::uint64_t firstLine = 0;  // of its input
  int lines = 0;                // of text; a quote of none is passed over, or left out
  std::optional<LeftOutReason> fault;
};

// Of a quote's text: the "?" written for characters the code page lacks or bytes that are none,
// and the letters written otherwise.
struct MarksWritten {
  std::uint64_t marks = 0;
  std::uint64_t letters = 0;
};
