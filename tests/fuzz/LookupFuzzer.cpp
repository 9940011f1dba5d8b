// The library lookup and the bulletin writer on any library: the first input byte picks the
// quote number, the rest is the library. What the generator's lookup writes must be what
// the byte-by-byte rules give.

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "tests/fuzz/FuzzFiles.h"
#include "tests/support/LookupCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kNumbers[] = {"0042", "0001", "9999", "@@@@"};
  const std::string_view number = kNumbers[data[0] % std::size(kNumbers)];
  const std::string path = WriteFuzzFile("ZK-QUOTE.LST", data + 1, size - 1);
  const std::string_view library(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!(GeneratorCopy(path, number, FuzzDir()) == ReferenceCopy(library, number, FuzzDir())))
    std::abort();
  return 0;
}
