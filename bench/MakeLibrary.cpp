// Writes a quote library of a given size for the benchmark: CR LF line ends, quotes of one
// to five lines under headers 0001 to 9998 over and over, so that quote 9999 is absent and
// its lookup costs a full scan followed by the fallback pass for 0001.
//
//   zk-make-library FILE MIB short|long|dense|fortune
//
// "short" gives quote lines of 10 to 70 bytes, "long" lines of 200 to 2,000 bytes, of
// lower-case letters and blanks. "dense" gives lines as short, but with an at sign in every
// few bytes, often before a number near 9999 ("@9998", "@999"), and one line in four starting
// with one. No piece of a line can match 9999.
//
// "fortune" writes instead a fortune file for MAKELST: UTF-8 entries of one to eight lines
// separated by "%" lines, with what it meets in real collections: curly quotes, dashes and
// accented letters, TAB-indented attributions, and lines longer than the box.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint64_t state = 0x9e3779b97f4a7c15u;

std::uint32_t Next(std::uint32_t bound) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return static_cast<std::uint32_t>(state % bound);
}

void AppendText(std::string& out, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i)
    out += Next(6) == 0 ? ' ' : static_cast<char>('a' + Next(26));
}

// Text in which at signs and numbers like the wanted one are everywhere but where a piece
// starts.
void AppendDenseText(std::string& out, std::uint32_t length) {
  static const char* const kWords[] = {"@9998", "@999", "sysop@bbs", "@ 9 pm", "99@9", "a@b"};
  const std::size_t start = out.size();
  if (Next(4) == 0) out += "@abc ";
  while (out.size() - start < length) {
    if (Next(3) == 0)
      out += kWords[Next(sizeof kWords / sizeof kWords[0])];
    else
      AppendText(out, 1 + Next(6));
    out += ' ';
  }
  out.resize(start + length);
}

// Words of a fortune, one in five of them with characters that code page 437 lacks or has
// elsewhere.
const char* const kPlainWords[] = {"the", "of",   "and",     "a",      "to",    "in",     "is",
                                   "you", "that", "fortune", "wisdom", "never", "always", "time"};
const char* const kUtf8Words[] = {"\xE2\x80\x9Cquoted\xE2\x80\x9D",
                                  "caf\xC3\xA9",
                                  "na\xC3\xAFve",
                                  "\xE2\x80\x94",
                                  "it\xE2\x80\x99s",
                                  "\xE2\x80\xA6",
                                  "se\xC3\xB1or"};

const char* Word() {
  constexpr auto kPlain = sizeof kPlainWords / sizeof kPlainWords[0];
  constexpr auto kUtf8 = sizeof kUtf8Words / sizeof kUtf8Words[0];
  return Next(5) == 0 ? kUtf8Words[Next(kUtf8)] : kPlainWords[Next(kPlain)];
}

void WriteFortunes(std::FILE* out, std::uint64_t size) {
  std::uint64_t written = 0;
  std::string entry;
  while (written < size) {
    entry.clear();
    const std::uint32_t lines = 1 + Next(8);
    for (std::uint32_t l = 0; l < lines; ++l) {
      const std::uint32_t words = 2 + Next(l % 4 == 3 ? 20 : 11);
      for (std::uint32_t w = 0; w < words; ++w) {
        if (w > 0) entry += ' ';
        entry += Word();
      }
      entry += '\n';
    }
    if (Next(2) == 0)
      entry +=
          "\t\t-- Somebody Famous, \xE2\x80\x9C"
          "A Book\xE2\x80\x9D\n";
    entry += "%\n";
    written += std::fwrite(entry.data(), 1, entry.size(), out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "short") != 0 && std::strcmp(argv[3], "long") != 0 &&
                    std::strcmp(argv[3], "dense") != 0 && std::strcmp(argv[3], "fortune") != 0)) {
    std::fputs("usage: zk-make-library FILE MIB short|long|dense|fortune\n", stderr);
    return 2;
  }
  const std::uint64_t target = std::strtoull(argv[2], nullptr, 10) << 20;
  const bool longLines = std::strcmp(argv[3], "long") == 0;
  const bool dense = std::strcmp(argv[3], "dense") == 0;
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  if (std::strcmp(argv[3], "fortune") == 0) {
    WriteFortunes(file, target);
    return std::fclose(file) == 0 ? 0 : 1;
  }
  std::string quote;
  std::uint64_t written = 0;
  for (unsigned number = 1; written < target; number = number % 9998 + 1) {
    char header[32];
    std::snprintf(header, sizeof header, "@%04u quote %u\r\n", number, number);
    quote = header;
    for (std::uint32_t lines = 1 + Next(5); lines > 0; --lines) {
      if (dense)
        AppendDenseText(quote, 10 + Next(61));
      else
        AppendText(quote, longLines ? 200 + Next(1801) : 10 + Next(61));
      quote += "\r\n";
    }
    quote += "~\r\n";
    written += std::fwrite(quote.data(), 1, quote.size(), file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
