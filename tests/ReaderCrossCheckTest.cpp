// The generator's block reader and its bulk lookup against the byte-by-byte rules, on inputs
// made to hit what bulk searching can get wrong: CRs anywhere, Ctrl-Z, NUL, lines at and
// around the piece length, and all of it straddling the boundary between the reader's blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "tests/support/Harness.h"
#include "tests/support/LookupCheck.h"
#include "tests/support/Random.h"

namespace {

constexpr std::size_t kBlock = TextReader::kBlockSize;

// Bytes weighted towards those the reader and the lookup treat specially.
std::string RandomText(Random& random, std::size_t length, bool withCtrlZ) {
  static const std::string kBytes = "@@00044422~~xy \t\r\r\r\n\n\n\n";
  std::string text;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t pick = random.Below(200);
    if (pick == 0)
      text += withCtrlZ ? '\x1a' : 'z';
    else if (pick == 1)
      text += '\0';
    else
      text += kBytes[pick % kBytes.size()];
  }
  return text;
}

// Whole lines of filler that put the next byte at `offset` (at least 2).
std::string FillTo(std::size_t offset) {
  std::string fill;
  while (offset - fill.size() > 62) fill += std::string(58, 'f') + "\r\n";
  fill += std::string(offset - fill.size() - 2, 'g') + "\r\n";
  return fill;
}

std::string Line(std::size_t length, char c = 'x') {
  return std::string(length, c) + "\r\n";
}

// The inputs: the interesting tails, each placed at a run of offsets around the block end.
std::vector<std::string> Inputs() {
  const std::string lengths = Line(73) + Line(74) + Line(75) + Line(148) + Line(149) +
                              std::string(74, 'y') + "\n" + std::string(149, 'y') + "\r";
  const std::vector<std::string> tails = {
      "@0042\r\nquote\r\n~\r\n",
      "@00\r42\r\nsplit by a CR\r\n~\r\n",
      "\r\n@0042 " + std::string(70, '-') + "0042\r\nafter a long header\r\n",
      Line(74) + "@0042\r\n" + Line(74, 'q') + Line(150, 'r') + "~\r\n",
      std::string(73, 'a') + "\r\r\n" + "@0042\r\r\nA\r\n",
      "@0042\r\nA\rB\x1a@0042 after\r\n",
      std::string(75, 'a') + "@0042\r\n@0042\r\nA" + std::string("\0B\r\n~", 6),
      lengths,
      "~0042\r\n~\r\n@0042\r\n" + lengths + "~",
  };
  std::vector<std::string> inputs;
  for (const std::string& tail : tails) {
    inputs.push_back(tail);
    for (std::size_t back = 0; back <= 80; ++back) inputs.push_back(FillTo(kBlock - back) + tail);
    inputs.push_back(FillTo(2 * kBlock - 7) + tail);
    // The end of the second block, which the start of a line cut by the first one is carried
    // into: it ends at twice the block's length in the file.
    for (const std::size_t back : {1, 2, 3, 4, 5, 6, 17, 75})
      inputs.push_back(FillTo(2 * kBlock - back) + tail);
  }
  Random random(42);
  for (int k = 0; k < 400; ++k) inputs.push_back(RandomText(random, 1 + random.Below(400), true));
  for (int k = 0; k < 40; ++k) {
    const std::size_t back = random.Below(300);
    inputs.push_back(FillTo(kBlock - back) + RandomText(random, 600, k % 2 == 0));
  }
  return inputs;
}

TEST(ReaderCrossCheckTest, PiecesAreThoseOfTheByteRules) {
  Scratch dir;
  for (const std::string& input : Inputs()) {
    dir.Write("LIB", input);
    for (const std::size_t size : {2, 10, 75}) {
      const std::vector<std::string> reference = ReferencePieces(input, size);
      ASSERT_EQ(ReaderPieces(dir.Path("LIB"), size), reference)
          << "buffer of " << size << " on input of " << input.size() << " bytes";
      ASSERT_EQ(ReaderPieces(dir.Path("LIB"), size, /*viewed=*/true), reference)
          << "viewed, buffer of " << size << " on input of " << input.size() << " bytes";
    }
  }
}

TEST(ReaderCrossCheckTest, LookupFindsWhatTheByteRulesFind) {
  Scratch dir;
  for (const std::string& input : Inputs()) {
    dir.Write("LIB", input);
    for (const char* number : {"0042", "0004", "4200", "0000"}) {
      ASSERT_EQ(GeneratorCopy(dir.Path("LIB"), number, dir.dir()),
                ReferenceCopy(input, number, dir.dir()))
          << "quote " << number << " in input of " << input.size() << " bytes";
    }
  }
}

}  // namespace
