// A run reads all its inputs once or more, each reading a pass of its own:
//   1. kFirst lays out and writes every quote that fits;
//   2. kDrawing, only with --shuffle and only where the inputs hold more quotes than there are
//      numbers left, writes the quotes drawn over all of them, each as likely as the next;
//   3. kSeparating, only where every byte of the library written would read as UTF-8 (and
//      some are not ASCII), writes it again with the characters that make it so set apart;
//      of an old library numbered anew, only the text converted, since bytes kept stay so.
// The library is written anew by each pass; the last one's is kept. A later pass says nothing
// that one before it said.
#pragma once

#include <cstdint>

#include "maker/LeftOut.h"

enum class Pass : std::uint8_t { kFirst, kDrawing, kSeparating };

// Whether a pass says the notes on an input: a fortune file's index passed over, a file not in
// UTF-8, the bytes after a Ctrl-Z.
inline bool TellsNotes(Pass pass) {
  return pass == Pass::kFirst;
}

// Whether a pass names the quotes it leaves out for `reason`: the first names them, but for
// those left out for want of a number, which the summary alone tells.
inline bool TellsLeftOut(Pass pass, LeftOutReason reason) {
  return pass == Pass::kFirst && reason != LeftOutReason::kNoRoom;
}
