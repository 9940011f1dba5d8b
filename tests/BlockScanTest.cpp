// The scans that look at a window of 64 bytes at once, against their rules taken one byte at
// a time: the lookup's search for where the number may begin, in every width this processor
// runs; the lookup itself where a window, a block or a piece ends next to a header, a lone
// CR or a Ctrl-Z; and CHECKLST's count of the plain lines outside every quote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/PlainLines.h"
#include "platform/CandidateSearch.h"
#include "platform/TextFile.h"
#include "platform/WindowMasks.h"
#include "tests/support/Harness.h"
#include "tests/support/LookupCheck.h"
#include "tests/support/Random.h"

namespace {

constexpr std::size_t kBlock = TextReader::kBlockSize;

// Where `bytes` may begin, as the search's rules say it: every byte in its place, or as many
// as come before a CR that is not the CR of a CR LF; nothing cut off by the end counts. Or
// where a Ctrl-Z stands, if that comes first.
std::ptrdiff_t WhereBytesMayBegin(std::string_view data, std::string_view bytes) {
  for (std::size_t at = 0; at < data.size(); ++at) {
    if (data[at] == '\x1a') return static_cast<std::ptrdiff_t>(at);
    std::size_t k = 0;
    while (k < bytes.size() && at + k < data.size() && data[at + k] == bytes[k]) ++k;
    if (k == bytes.size()) return static_cast<std::ptrdiff_t>(at);
    const std::size_t after = at + k;
    if (k > 0 && after < data.size() && data[after] == '\r' &&
        !(after + 1 < data.size() && data[after + 1] == '\n'))
      return static_cast<std::ptrdiff_t>(at);
  }
  return -1;
}

// Filler that puts the next byte at `offset` of the data, in lines of `width` bytes or less.
std::string Filler(std::size_t offset, std::size_t width = 40) {
  std::string fill;
  while (offset - fill.size() > width) fill += std::string(width - 1, 'f') + "\n";
  if (offset > fill.size()) fill += std::string(offset - fill.size() - 1, 'g') + "\n";
  return fill.substr(0, offset);
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string repeated;
  while (times-- > 0) repeated += text;
  return repeated;
}

// The places a vector scan can get wrong: the bytes at, just before and just after the end of
// a window of 64 and of the last whole window, cut by a CR or by the end of the data.
std::vector<std::string> SearchInputs() {
  const std::vector<std::string> tails = {
      "0042",
      "004",
      "00\r42",
      "00\r\n42",
      "0\r",
      "0\r\n",
      "0042\r\n",
      "00420042",
      "0\r\r\n",
      "000042",
      "0\n042",
      "004\r",
      "0",
      "00\x1a"
      "42",
      "\x1a"
      "0042",
      "0042\x1a",
  };
  std::vector<std::string> inputs;
  for (const std::string& tail : tails) {
    for (std::size_t offset = 0; offset <= 200; ++offset) {
      inputs.push_back(std::string(offset, 'x') + tail);
      inputs.push_back(std::string(offset, 'x') + tail + std::string(70, 'y'));
      inputs.push_back(std::string(offset, '0') + tail + "\r\n0041");
    }
  }
  // After windows dense with pairs of the number's first digits, where the search goes on
  // with its test of all four bytes.
  const std::string dense =
      Repeated("00" + std::string(30, 'y') + "0\r\n" + std::string(28, 'y'), 24);
  for (const std::string& tail : tails)
    for (std::size_t offset = 0; offset <= 200; ++offset)
      inputs.push_back(dense + std::string(offset, 'x') + tail + std::string(70, 'y'));
  // After windows dense with pairs and then with CRs that no LF follows, where the search
  // goes on with the exact candidates of each window.
  const std::string loneCrs = Repeated("x00", 100) + Repeated(std::string(20, 'y') + "\r", 60);
  for (const std::string& tail : tails)
    for (std::size_t offset = 0; offset <= 200; ++offset)
      inputs.push_back(loneCrs + std::string(offset, 'x') + tail + std::string(70, 'y'));
  Random random(34);
  static const std::string kBytes = "0000444222\r\r\n\nxy@\x1a";
  for (int k = 0; k < 3000; ++k) {
    std::string input;
    for (std::uint32_t n = random.Below(400); n > 0; --n)
      input += kBytes[random.Below(static_cast<std::uint32_t>(kBytes.size()))];
    inputs.push_back(input);
  }
  return inputs;
}

TEST(BlockScanTest, EverySearchWidthFindsWhatTheRulesFind) {
  const std::vector<std::string> inputs = SearchInputs();
  for (std::size_t f = 0; f < CandidateFinderCount(); ++f) {
    const CandidateFinder& finder = CandidateFinderAt(f);
    for (const std::string& input : inputs) {
      for (const std::string_view bytes : {"0042", "00", "042"}) {
        const char* found = finder.find(input.data(), input.data() + input.size(), bytes);
        const std::ptrdiff_t at = found != nullptr ? found - input.data() : -1;
        ASSERT_EQ(at, WhereBytesMayBegin(input, bytes))
            << finder.name << " looking for " << bytes << " in " << input.size() << " bytes";
      }
    }
  }
}

// A search that starts anywhere in a cache line: its first window begins there and the next
// on a 64-byte boundary, so the two overlap by a varying number of places. The number cut by a
// lone CR just after a window's start, and a Ctrl-Z or the number in the overlap.
TEST(BlockScanTest, EverySearchWidthFindsWhatTheRulesFindFromAnyStart) {
  const std::vector<std::string> tails = {"0042", "00\r42", "0\r\r\r042", "004\r2",
                                          "0\r",  "00\x1a", "0\r\n042",   "00420\r\n"};
  // Straight away, and after pairs of the first digits dense enough that the search goes on
  // with its test of all four bytes: the tail in the first windows of that test, and later.
  // After 960 bytes of pairs the tail also stands across the first byte that test looks at,
  // the one after the 16th window in which pairs fired.
  // With AVX-512 that test starts after the 4th such window, where the tail stands after 240
  // bytes; after pairs and then CRs that no LF follows, the search goes on with each window's
  // exact candidates.
  const std::string pairs = Repeated("x00", 100);
  const std::vector<std::string> befores = {"",
                                            Repeated("x00", 350),
                                            Repeated("x00", 400),
                                            Repeated("x00", 320),
                                            Repeated("x00", 80),
                                            pairs + Repeated("x\r", 400),
                                            pairs + Repeated("x\r", 470)};
  alignas(64) static char line[64 * 32];
  for (std::size_t f = 0; f < CandidateFinderCount(); ++f) {
    const CandidateFinder& finder = CandidateFinderAt(f);
    for (std::size_t start = 0; start < 64; ++start) {
      for (const std::string& before : befores) {
        for (const std::string& tail : tails) {
          for (std::size_t offset = 0; offset <= 140; ++offset) {
            const std::string input =
                before + std::string(offset, 'x') + tail + std::string(80, 'y');
            std::copy(input.begin(), input.end(), line + start);
            const char* from = line + start;
            const char* found = finder.find(from, from + input.size(), "0042");
            ASSERT_EQ(found != nullptr ? found - from : -1, WhereBytesMayBegin(input, "0042"))
                << finder.name << " from byte " << start << " of a line, " << before.size() << " + "
                << offset << " bytes before the tail";
          }
        }
      }
    }
  }
}

// The data a search is given ends where a block of the file does, and the bytes that follow
// in memory are no part of it: a CR at its end is one that no LF follows, though an LF stands
// just after it. The number cut by that CR in the last window that each way of searching
// reads: the search of pairs, dense enough at that window for the test of all four bytes to
// follow; that test, after as many windows of lone CRs as make each window's exact
// candidates follow there.
TEST(BlockScanTest, EverySearchWidthLooksAtNoBytePastTheEnd) {
  std::vector<std::string> befores;
  for (const std::size_t pairs : {64, 100}) {
    befores.push_back(Repeated("x00", pairs));
    for (std::size_t crs = 12; crs <= 20; ++crs)
      befores.push_back(Repeated("x00", pairs) + Repeated(std::string(63, 'x') + "\r", crs));
  }
  alignas(64) static char line[64 * 32];
  for (std::size_t f = 0; f < CandidateFinderCount(); ++f) {
    const CandidateFinder& finder = CandidateFinderAt(f);
    for (std::size_t start = 0; start < 64; ++start) {
      for (const std::string& before : befores) {
        for (const char* tail : {"0\r", "00\r", "004\r"}) {
          for (std::size_t offset = 0; offset <= 140; ++offset) {
            const std::string input = before + std::string(offset, 'x') + tail;
            std::fill(line, line + sizeof line, '\n');
            std::copy(input.begin(), input.end(), line + start);
            const char* from = line + start;
            const char* found = finder.find(from, from + input.size(), "0042");
            ASSERT_EQ(found != nullptr ? found - from : -1, WhereBytesMayBegin(input, "0042"))
                << finder.name << " from byte " << start << " of a line, " << before.size() << " + "
                << offset << " bytes before the tail";
          }
        }
      }
    }
  }
}

// Every way of making the masks that the processor has, the narrow one that processors without
// AVX-512 and the Windows programs use among them, marks each byte as the byte is.
TEST(BlockScanTest, EveryMaskMakerMarksEachByteAsItIs) {
  constexpr std::size_t kBytes = kMaskedWindows * 64;
  Random random(29);
  std::string bytes(kBytes, '\0');
  for (int round = 0; round < 400; ++round) {
    const auto first = static_cast<unsigned char>(round < 2 ? '0' : random.Below(256));
    const auto last =
        static_cast<unsigned char>(round < 2 ? '@' : first + random.Below(256u - first));
    for (char& c : bytes) c = static_cast<char>(random.Below(256));
    // The range's ends and the bytes beside them, at places that vary.
    for (const int edge : {first - 1, int{first}, int{last}, last + 1, int{'\n'}, int{'\r'}})
      bytes[random.Below(kBytes)] = static_cast<char>(edge);
    const std::size_t windows = 1 + random.Below(kMaskedWindows);
    for (std::size_t m = 0; m < WindowMaskMakerCount(); ++m) {
      const WindowMaskMaker& maker = WindowMaskMakerAt(m);
      WindowMasks masks[kMaskedWindows];
      maker.make(bytes.data(), windows, first, last, masks);
      for (std::size_t k = 0; k < windows; ++k)
        ASSERT_EQ(masks[k].lineEnds,
                  static_cast<std::uint64_t>(
                      std::count(bytes.begin() + 64 * k, bytes.begin() + 64 * (k + 1), '\n')))
            << maker.name << " in window " << k;
      for (std::size_t at = 0; at < windows * 64; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        const WindowMasks& window = masks[at / 64];
        ASSERT_EQ((window.lfs & bit) != 0, byte == '\n') << maker.name << " at " << at;
        ASSERT_EQ((window.crs & bit) != 0, byte == '\r') << maker.name << " at " << at;
        ASSERT_EQ((window.marks & bit) != 0, byte >= first && byte <= last)
            << maker.name << " at " << at << ": " << int{byte} << " in " << int{first} << " to "
            << int{last};
      }
    }
  }
}

// The lookup's inputs: a header that stands where a window of the search, a block of the
// reader or a piece of a long line ends, after a lone CR, and before a Ctrl-Z.
std::vector<std::string> LookupInputs() {
  const std::vector<std::string> headers = {
      "@0042\r\nthe quote\r\n~\r\n",
      "@00\r42\r\nafter a lone CR in the number\r\n~\r\n",
      "@\r0042\r\nafter a lone CR before it\r\n~\r\n",
      "\r@0042\r\nthe CR is dropped, and the at sign is character 0\r\n~\r\n",
      "@0042\x1a@0042 after the Ctrl-Z\r\n",
      "@004\x1a"
      "2\r\nno header: the Ctrl-Z cuts it\r\n",
      "@0042\r\x1a",
      "@0042",
      "\x1a\r\n@0042\r\nafter the end\r\n~\r\n",
  };
  std::vector<std::string> inputs;
  for (const std::string& header : headers) {
    // The digits at every place around the first windows of a scan that starts at the
    // beginning of the file, and of one that starts after a line that held a candidate.
    for (std::size_t offset = 1; offset <= 140; ++offset) {
      inputs.push_back(Filler(offset) + header);
      inputs.push_back("@0042x\r\n" + Filler(offset) + header);
    }
    // After lines dense with pairs of the number's first digits.
    for (std::size_t offset = 1; offset <= 140; ++offset)
      for (const char* pairs : {"@0041 00 x0\r\n", "00x0004\r\n"})
        inputs.push_back(Repeated(pairs, 90) + Filler(offset) + header);
    // Pairs up to the 16th window, the header across the first byte the search's test of all
    // four bytes looks at after it.
    for (std::size_t offset = 1; offset <= 80; ++offset)
      inputs.push_back(Repeated("@0041 00 x0\r\n", 75) + Filler(offset) + header);
    // Pairs up to the 4th window, where the search with AVX-512 tests all four bytes next.
    for (std::size_t offset = 1; offset <= 80; ++offset)
      inputs.push_back(Repeated("@0041 00 x0\r\n", 18) + Filler(offset) + header);
    // After lines with pairs and then CRs that no LF follows, dense enough that the search
    // tests each window's exact candidates: the header before that test starts, across it and
    // after.
    for (std::size_t offset = 1; offset <= 140; ++offset)
      inputs.push_back(Repeated("@0041 00 x0\r\n", 30) +
                       Repeated("a lone CR\rin each line\r\n", 40) + Filler(offset) + header);
    // The at sign at the 72nd to the 77th byte of a long line, where its second piece
    // starts: the header is the second piece when it stands at the 75th.
    for (std::size_t before = 71; before <= 76; ++before)
      inputs.push_back(std::string(before, 'a') + header);
    // At the end of the reader's block, the number cut by it anywhere.
    for (std::size_t back = 0; back <= 72; ++back) inputs.push_back(Filler(kBlock - back) + header);
    // A long line that the block's end cuts, the header in a later piece of it: a start of
    // a line up to 4,096 bytes long is carried into the next block, a longer one read as
    // it comes.
    for (const std::size_t cut : {1, 74, 75, 4095, 4096, 4097, 4144, 4146, 4150})
      inputs.push_back(Filler(kBlock - cut) + std::string(74 * 56, 'a') + header);
    // The same at the end of the next block, which the start of the line that the first one
    // cut is carried into: each read asks for a whole block, so this one ends at twice its
    // length in the file however much was carried.
    for (std::size_t back = 0; back <= 72; ++back)
      inputs.push_back(Filler(2 * kBlock - back) + header);
    for (const std::size_t cut : {4095, 4096, 4097})
      inputs.push_back(Filler(2 * kBlock - cut) + std::string(74 * 56, 'a') + header);
  }
  // A place where the number may stand but does not match, and a Ctrl-Z after it in the
  // same block, first in the file and in a later block: the data ends at the Ctrl-Z all
  // the same.
  for (const std::size_t start : {std::size_t{0}, kBlock - 10, kBlock + 100})
    for (std::size_t offset = 1; offset <= 140; offset += 13)
      inputs.push_back(Filler(start + offset) + "xx0042 x0004\r\n" + Filler(offset) +
                       "\x1a@0042\r\n@0004\r\nafter the end\r\n~\r\n");
  return inputs;
}

TEST(BlockScanTest, TheLookupFindsWhatTheByteRulesFindWhereWindowsEnd) {
  Scratch dir;
  for (const std::string& input : LookupInputs()) {
    dir.Write("LIB", input);
    for (const char* number : {"0042", "0004"}) {
      ASSERT_EQ(GeneratorCopy(dir.Path("LIB"), number, dir.dir()),
                ReferenceCopy(input, number, dir.dir()))
          << "quote " << number << " in input of " << input.size() << " bytes";
    }
  }
}

bool IsMark(char c) {
  return c >= '0' && c <= '@';
}

// The plain lines at the start of `data` by their definition, the pieces they arrive in and
// where they end.
std::uint64_t PlainLinesByRule(std::string_view data, std::uint64_t& pieces, std::size_t& stop) {
  std::uint64_t lines = 0;
  std::size_t start = 0;
  pieces = 0;
  for (;;) {
    const std::size_t lf = data.find('\n', start);
    if (lf == data.npos) break;
    const std::string_view line = data.substr(start, lf - start);
    const std::size_t cr = line.find('\r');
    if (cr != line.npos && cr + 1 != line.size()) break;
    if ((line.size() > 0 && IsMark(line[0])) || (line.size() > 1 && IsMark(line[1]))) break;
    bool further = false;  // a further piece whose second character may make it match
    for (std::size_t second = 75; second < line.size(); second += 74)
      further = further || IsMark(line[second]);
    if (further) break;
    ++lines;
    pieces += (line.size() - (cr != line.npos ? 1 : 0)) / 74 + 1;
    start = lf + 1;
  }
  stop = start;
  return lines;
}

// 3000 random inputs of up to 600 bytes: 'z' with a byte of `bytes` one in some number up to
// `spread` at random, so that lines and marks come both sparse and dense.
void AddSparseInputs(std::vector<std::string>& inputs, std::uint64_t seed, std::string_view bytes,
                     std::uint32_t spread) {
  Random random(seed);
  for (int k = 0; k < 3000; ++k) {
    std::string input;
    const std::uint32_t one = 1 + random.Below(spread);
    for (std::uint32_t n = random.Below(600); n > 0; --n)
      input += random.Below(one) == 0
                   ? bytes[random.Below(static_cast<std::uint32_t>(bytes.size()))]
                   : 'z';
    inputs.push_back(input);
  }
}

TEST(BlockScanTest, PlainLinesAreThoseOfTheRule) {
  std::vector<std::string> inputs;
  const std::vector<std::string> odd = {"@0001\r\n",
                                        "x9\r\n",
                                        "a\rb\r\n",
                                        "a\r",
                                        "\r\r\n",
                                        std::string(73, 'l') + "\r\n",
                                        std::string(74, 'l') + "\n",
                                        std::string(75, 'l') + "9\r\n",
                                        std::string(74, 'l') + "9\r\n",
                                        std::string(149, 'l') + "0\r\n",
                                        std::string(148, 'l') + "\r\n",
                                        std::string(222, 'l') + "\n",
                                        std::string(300, 'l') + "\r\n",
                                        std::string(73, 'l') + "\n",
                                        "?\n",
                                        "\n@\n"};
  for (const std::string& line : odd)
    for (std::size_t offset = 1; offset <= 200; ++offset) {
      inputs.push_back(Filler(offset, 1 + offset % 60) + line + "after\r\n");
      inputs.push_back(Filler(offset, 73) + line);
    }
  AddSparseInputs(inputs, 7, "abcdefgh      \r\n\n\n\n@9~", 80);
  for (const std::string& input : inputs) {
    std::uint64_t pieces;
    std::size_t stop;
    const std::uint64_t lines = PlainLinesByRule(input, pieces, stop);
    const PlainLines plain = CountPlainLines(input.data(), input.data() + input.size());
    ASSERT_EQ(plain.lines, lines) << "in " << testing::PrintToString(input);
    ASSERT_EQ(plain.pieces, pieces) << "in " << testing::PrintToString(input);
    ASSERT_EQ(static_cast<std::size_t>(plain.stop - input.data()), stop)
        << "in " << testing::PrintToString(input);
  }
}

// The lines a taker is offered, by the rule: those that are not plain, shorter than a piece,
// with no CR but that of their line end; the scan goes on after each it takes.
struct Taken {
  std::uint64_t index;
  std::string line;
  bool operator==(const Taken&) const = default;
};

// The test's taker: lines that start with an at sign, unless they hold an 'n'; and those that
// start with a CR, which the scan must never offer, as that CR is a lone one.
bool Takes(std::string_view line) {
  return !line.empty() && (line[0] == '@' || line[0] == '\r') && line.find('n') == line.npos;
}

std::uint64_t TakenLinesByRule(std::string_view data, std::vector<Taken>& taken,
                               std::size_t& stop) {
  std::uint64_t lines = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = data.find('\n', start);
    if (lf == data.npos) break;
    const std::string_view line = data.substr(start, lf - start);
    const std::size_t cr = line.find('\r');
    const bool lone = cr != line.npos && cr + 1 != line.size();
    std::uint64_t pieces;
    std::size_t plainStop;
    const std::string withLf(data.substr(start, lf + 1 - start));
    const bool plain = PlainLinesByRule(withLf, pieces, plainStop) == 1;
    if (!plain) {
      const std::string_view bare = line.substr(0, cr != line.npos ? cr : line.size());
      if (lone || line.size() >= 74 || !Takes(bare)) break;
      taken.push_back({lines, std::string(bare)});
    }
    ++lines;
    start = lf + 1;
  }
  stop = start;
  return lines;
}

TEST(BlockScanTest, TheTakerIsOfferedTheLinesOfTheRule) {
  std::vector<std::string> inputs;
  std::vector<std::string> odd = {"@abc\r\n",
                                  "@a\rb\r\n",
                                  "@abc\r",
                                  "@\r\r\n",
                                  "@no\r\n",
                                  std::string(40, '@') + "\r\n",
                                  std::string(72, '@') + "\r\n",
                                  std::string(73, '@') + "\r\n",
                                  std::string(73, '@') + "\n",
                                  "@" + std::string(70, 'x') + "\ry\r\n",
                                  "\r@bc\r\n",
                                  "x9\r\n"};
  // A mark as the second character too; and many such lines in a window, one refused among
  // them, more than the scan lists of a window with no branch.
  odd.insert(odd.end(), {"@9b\r\n", "@9\rb\r\n", Repeated("@\n", 40),
                         Repeated("@x\r\n", 12) + "@n\r\n" + Repeated("@x\n", 9)});
  for (const std::string& line : odd)
    for (std::size_t offset = 1; offset <= 200; ++offset) {
      inputs.push_back(Filler(offset, 1 + offset % 60) + line + "after\r\n" + line + "z\r\n");
      // Whole windows after it, whose masks the scan has made already.
      inputs.push_back(Filler(offset, 73) + line + line + line + std::string(300, 'z') + "\n");
      // Around the last window of a batch of masks, which the next batch makes again as its
      // first: the small first batch, and one and two batches on.
      for (const std::size_t batchEnd :
           {(plain_lines::kFirstBatch - 1) * 64,
            (plain_lines::kFirstBatch - 1 + kMaskedWindows - 1) * 64,
            (plain_lines::kFirstBatch - 1 + 2 * (kMaskedWindows - 1)) * 64})
        if (offset <= 140)
          inputs.push_back(Filler(batchEnd - 70 + offset, 1 + offset % 60) + line + line +
                           std::string(700, 'z') + "\n");
      // From the last whole window into the bytes after it, in data longer than a batch: the
      // batch made last holds fewer windows than those made before it.
      for (std::size_t windows = kMaskedWindows + 1; windows <= 2 * kMaskedWindows; ++windows)
        if (offset <= 64) inputs.push_back(Filler(windows * 64 - offset, 1 + offset % 60) + line);
    }
  AddSparseInputs(inputs, 11, "abcdefgh      \r\n\n\n\n@9~n", 40);
  for (const std::string& input : inputs) {
    std::vector<Taken> expected;
    std::size_t stop;
    const std::uint64_t lines = TakenLinesByRule(input, expected, stop);
    std::vector<Taken> offered;
    const LineTaker taker{
        [](void* context, const char* line, std::size_t length, std::uint64_t index) {
          if (!Takes({line, length})) return false;
          static_cast<std::vector<Taken>*>(context)->push_back({index, std::string(line, length)});
          return true;
        },
        &offered};
    const PlainLines plain = CountPlainLines(input.data(), input.data() + input.size(), taker);
    ASSERT_EQ(plain.lines, lines) << "in " << testing::PrintToString(input);
    ASSERT_EQ(static_cast<std::size_t>(plain.stop - input.data()), stop)
        << "in " << testing::PrintToString(input);
    ASSERT_EQ(offered.size(), expected.size()) << "in " << testing::PrintToString(input);
    for (std::size_t k = 0; k < offered.size(); ++k)
      ASSERT_TRUE(offered[k] == expected[k]) << "in " << testing::PrintToString(input);
  }
}

}  // namespace
