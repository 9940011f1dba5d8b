// The generator's lookup of a quote in the library, shared by everything that must find what
// the generator finds.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/Format.h"
#include "platform/TextFile.h"

// One pass over the library: the first line whose characters 1 to 4 match `qId` heads the
// quote, and the lines after it, up to a line that starts with a tilde or the end of the
// library, are its text. A matching line that itself starts with a tilde heads an empty quote,
// and the scan goes on. True when any line matched.
//
// `sink` hears of each matching line, sink.Matched(lineNumber, isTilde), and of each line of
// text, sink.Text(line), with the line up to its first NUL byte. Sink::kLineNumbers says
// whether it wants the line numbers, counted from 1; without them the lines in which the
// number cannot occur are passed over in bulk, and lineNumber is 0.
template <typename Sink>
bool LookUp(TextReader& library, const QuoteNumber& qId, Sink& sink) {
  char piece[qLen];
  bool foundIt = false;
  std::uint64_t line = Sink::kLineNumbers ? 1 : 0;
  const std::string_view number(&qId[1], 4);
  for (;;) {
    if constexpr (!Sink::kLineNumbers) library.SkipToLineWith(number);
    const long length = library.ReadLine(piece, qLen);
    if (length < 0) break;
    const std::uint64_t at = line;
    if constexpr (Sink::kLineNumbers) {
      if (static_cast<std::size_t>(length) < kPieceSize) ++line;
    }
    if (!IsHeaderOf(piece, length, qId)) continue;
    foundIt = true;
    const bool tilde = IsTerminator(piece);
    sink.Matched(at, tilde);
    if (tilde) continue;
    while (library.ReadLine(piece, qLen) >= 0 && !IsTerminator(piece)) sink.Text(piece);
    break;
  }
  return foundIt;
}
