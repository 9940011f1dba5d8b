// CHECKLST's pass on any library: for the number the first input byte picks, what the checker
// says it shows (the text after its header, an empty box, or the fallback) must be what the
// generator's own lookup copies.

#include <cstdint>
#include <iterator>
#include <string_view>

#include "checker/LibraryCheck.h"
#include "library/Format.h"
#include "tests/fuzz/Require.h"
#include "tests/support/LookupCheck.h"
#include "tests/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr int kPicks[] = {1, 2, 3, 42, 9999, 0};
  const int number = kPicks[data[0] % std::size(kPicks)];
  const char digits[] = {
      static_cast<char>('0' + number / 1000), static_cast<char>('0' + number / 100 % 10),
      static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
  static const Scratch dir;
  static LibraryCheck check;
  dir.Write("ZK-QUOTE.LST", {reinterpret_cast<const char*>(data + 1), size - 1});
  const std::string path = dir.Path("ZK-QUOTE.LST");
  Require(check.Run(path.c_str()));

  const QuoteEntry& entry = check.Entry(number);
  const std::vector<std::string> pieces = ReaderPieces(path, qLen);
  CopiedQuote said = BoxPieces(pieces, 0, 0, entry.matched, dir.dir());
  if (entry.headerLine != 0) {
    Require(entry.headerPiece >= 1 && entry.headerPiece <= pieces.size());
    const std::string& header = pieces[entry.headerPiece - 1];
    Require(HeaderNumber(header.data(), static_cast<long>(header.size())) == number);
    Require(!IsTerminator(header.c_str()));
    const std::size_t end = entry.headerPiece + entry.textPieces;
    Require(end <= pieces.size());
    Require(entry.terminated == (end < pieces.size()));
    if (entry.terminated) Require(IsTerminator(pieces[end].c_str()));
    said = BoxPieces(pieces, entry.headerPiece, entry.textPieces, true, dir.dir());
  }
  Require(said == GeneratorCopy(path, {digits, 4}, dir.dir()));
  return 0;
}
