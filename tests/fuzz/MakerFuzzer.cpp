// MAKELST on any input: the first byte picks the input format and the options, the rest is
// the input. Whatever it holds, the library that comes out is one in which the checker finds
// nothing at all.

#include <cstdint>
#include <string>

#include "checker/LibraryCheck.h"
#include "maker/Maker.h"
#include "tests/fuzz/Require.h"
#include "tests/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const Scratch dir;
  static Maker maker;
  static LibraryCheck check;
  static const std::string input = dir.Path("input");
  static const std::string output = dir.Path("ZK-QUOTE.LST");
  dir.Write("input", {reinterpret_cast<const char*>(data + 1), size - 1});
  dir.Remove("ZK-QUOTE.LST");

  MakeOptions options;
  options.from = static_cast<InputFormat>(data[0] % 3);
  options.shuffle = (data[0] & 0x10) != 0;
  options.seed = data[0];
  if ((data[0] & 0x20) != 0) options.maxLines = 3;
  const char* const inputs[] = {input.c_str()};
  options.inputs = inputs;
  options.inputCount = 1;
  options.output = output.c_str();
  options.quiet = true;
  const MakeResult result = maker.Run(options);
  if (result.status == 2) {
    Require(result.written == 0 && !dir.Exists("ZK-QUOTE.LST"));
    return 0;
  }
  Require(result.written > 0);
  Require(check.Run(output.c_str()));
  if (options.maxLines <= 18) Require(check.FindingTotal() == 0);
  Require(check.Last() == result.written);
  return 0;
}
