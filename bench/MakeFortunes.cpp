// Writes a fortune file of a given size for the benchmark: UTF-8 entries of one to eight
// lines separated by "%" lines, with what MAKELST meets in real collections: curly quotes,
// dashes and accented letters, TAB-indented attributions, and lines longer than the box.
//
//   zk-make-fortunes FILE MIB

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::uint64_t state = 0x9e3779b97f4a7c15u;

std::uint32_t Next(std::uint32_t bound) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<std::uint32_t>(state % bound);
}

const char* const kWords[] = {"the",          "of",
                              "and",          "a",
                              "to",           "in",
                              "is",           "you",
                              "that",         "it",
                              "fortune",      "wisdom",
                              "never",        "always",
                              "time",         "money",
                              "love",         "\xE2\x80\x9Cquoted\xE2\x80\x9D",
                              "caf\xC3\xA9",  "na\xC3\xAFve",
                              "\xE2\x80\x94", "it\xE2\x80\x99s",
                              "\xE2\x80\xA6", "se\xC3\xB1or"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zk-make-fortunes FILE MIB\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10) << 20;
  std::uint64_t written = 0;
  std::string entry;
  while (written < size) {
    entry.clear();
    const std::uint32_t lines = 1 + Next(8);
    for (std::uint32_t l = 0; l < lines; ++l) {
      const std::uint32_t words = 2 + Next(l % 4 == 3 ? 20 : 11);
      for (std::uint32_t w = 0; w < words; ++w) {
        if (w > 0) entry += ' ';
        entry += kWords[Next(sizeof kWords / sizeof kWords[0])];
      }
      entry += '\n';
    }
    if (Next(2) == 0)
      entry +=
          "\t\t-- Somebody Famous, \xE2\x80\x9C"
          "A Book\xE2\x80\x9D\n";
    entry += "%\n";
    std::fwrite(entry.data(), 1, entry.size(), out);
    written += entry.size();
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
