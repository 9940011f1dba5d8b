// The library lookup and the bulletin writer on any library: the first input byte picks the
// quote number, the rest is the library. What the generator's lookup writes must be what
// the byte-by-byte rules give.
//
// A first byte of 252 or more puts the library after lines of filler that end in the
// reader's first block, so that the block's end falls in the library, where the second byte
// says (0 at its start, 255 at its end): the start of the line it cuts is carried into the
// next block. The library is then the bytes after the second.

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/TextReader.h"
#include "tests/support/LookupCheck.h"
#include "tests/support/Scratch.h"

namespace {

// Whole lines of filler, `length` bytes of them.
std::string Filler(std::size_t length) {
  std::string fill;
  while (length - fill.size() > 60) fill += std::string(58, 'f') + "\r\n";
  if (length > fill.size()) fill += std::string(length - fill.size() - 1, 'g') + "\n";
  return fill;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kNumbers[] = {"0042", "0001", "9999", "@@@@"};
  const std::string_view number = kNumbers[data[0] % std::size(kNumbers)];
  static const Scratch dir;
  const bool acrossBlocks = data[0] >= 252 && size >= 2;
  const std::size_t skip = acrossBlocks ? 2 : 1;
  std::string placed(reinterpret_cast<const char*>(data + skip), size - skip);
  if (acrossBlocks) {
    const std::size_t into = placed.size() * data[1] / 255;
    placed = Filler(TextReader::kBlockSize - into) + placed;
  }
  const std::string_view library = placed;
  dir.Write("ZK-QUOTE.LST", library);
  const std::string path = dir.Path("ZK-QUOTE.LST");
  if (!(GeneratorCopy(path, number, dir.dir()) == ReferenceCopy(library, number, dir.dir())))
    std::abort();
  return 0;
}
