// MAKELST on any input: the first byte picks the input format and the options (a code page
// among them), the rest is the input. Whatever it holds, the library that comes out of a fortune
// file or a list is one in which the checker finds nothing at all, but for a line mostly of the
// input's own "?" and an encoding that the text reads better in. An old library
// numbered anew keeps its text, and with it what the checker finds there; but the rotation reaches
// every quote where no line is cut into pieces, and numbering it anew once more changes no byte.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/CodePageText.h"
#include "checker/LibraryCheck.h"
#include "maker/Maker.h"
#include "platform/Diagnostics.h"
#include "tests/fuzz/Require.h"
#include "tests/support/Scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr Program kSilent = {"MAKELST", nullptr, 2, true};
  StartProgram(kSilent);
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
  if ((data[0] & 0x40) != 0) options.codePage = FindCodePage((data[0] & 0x80) != 0 ? 866 : 852);
  const char* const inputs[] = {input.c_str()};
  options.inputs = inputs;
  options.inputCount = 1;
  options.output = output.c_str();
  const MakeResult result = maker.Run(options);
  if (result.status == 2) {
    Require(result.written == 0 && !dir.Exists("ZK-QUOTE.LST"));
    return 0;
  }
  Require(result.written > 0);
  ShowInCodePage(*options.codePage);  // the library is checked in the code page it is in
  Require(check.Run(output.c_str()));
  if (options.from != InputFormat::kLst) {
    // A "?" of the input's own is text: a line mostly of them is the only finding that the
    // input can bring in, and only where it has two or more.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool ownMarks = std::count(text.begin(), text.end(), '?') >= 2;
    const std::uint64_t marks = ownMarks ? check.Total(FindingKind::kQuestionMarks) : 0;
    // An input that is not UTF-8 is taken as the code page, as the note on it says, naming the
    // encoding that reads it better: the checker may name that encoding too. So it may for text
    // in UTF-8 whose words look like a misreading ("ÚśŹ", small letters between capitals, in
    // three words), as it has only the library's bytes to go by.
    const std::uint64_t named = check.Total(FindingKind::kEncoding);
    if (options.maxLines <= 18) Require(check.FindingTotal() == marks + named);
    Require(check.Last() == result.written);
    return 0;
  }
  const std::string library = dir.Read("ZK-QUOTE.LST").value_or("");
  bool pieces = false;
  for (std::size_t at = 0, end; (end = library.find("\r\n", at)) != library.npos; at = end + 2)
    pieces = pieces || end - at >= kPieceSize;
  if (!pieces) Require(check.Last() == result.written);
  if (options.shuffle) return 0;
  dir.Write("input", library);
  dir.Remove("ZK-QUOTE.LST");
  const MakeResult again = maker.Run(options);
  Require(again.written == result.written);
  Require(dir.Read("ZK-QUOTE.LST") == library);
  return 0;
}
