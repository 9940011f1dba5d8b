// The library lookup and the bulletin writer on any library: the first input byte picks the
// quote number, the rest is the library. What the generator's lookup writes must be what
// the byte-by-byte rules give.

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "tests/support/LookupCheck.h"
#include "tests/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kNumbers[] = {"0042", "0001", "9999", "@@@@"};
  const std::string_view number = kNumbers[data[0] % std::size(kNumbers)];
  static const Scratch dir;
  const std::string_view library(reinterpret_cast<const char*>(data + 1), size - 1);
  dir.Write("ZK-QUOTE.LST", library);
  const std::string path = dir.Path("ZK-QUOTE.LST");
  if (!(GeneratorCopy(path, number, dir.dir()) == ReferenceCopy(library, number, dir.dir())))
    std::abort();
  return 0;
}
