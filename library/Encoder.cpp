#include "library/Encoder.h"

#include <algorithm>
#include <cstring>

#include "library/Utf8.h"

namespace {

// A run of characters with one transliteration.
struct Replacement {
  std::uint32_t first;
  std::uint32_t last;
  const char* text;
};

// Sorted by character. What is neither here nor in the code page becomes "?".
constexpr Replacement kReplacements[] = {
    {0x00A6, 0x00A6, "|"},
    {0x00A8, 0x00A8, "\""},
    {0x00A9, 0x00A9, "(C)"},
    {0x00AD, 0x00AD, ""},
    {0x00AE, 0x00AE, "(R)"},
    {0x00AF, 0x00AF, "-"},
    {0x00B3, 0x00B3, "3"},
    {0x00B4, 0x00B4, "'"},
    {0x00B8, 0x00B8, ","},
    {0x00B9, 0x00B9, "1"},
    {0x00BE, 0x00BE, "3/4"},
    {0x00C6, 0x00C6, "AE"},
    {0x00D7, 0x00D7, "x"},
    {0x00DE, 0x00DE, "TH"},
    {0x00E6, 0x00E6, "ae"},
    {0x00FE, 0x00FE, "th"},
    // Esperanto's own fallback writes an h after the letter that loses its circumflex.
    {0x0108, 0x0108, "Ch"},
    {0x0109, 0x0109, "ch"},
    {0x011C, 0x011C, "Gh"},
    {0x011D, 0x011D, "gh"},
    {0x0124, 0x0124, "Hh"},
    {0x0125, 0x0125, "hh"},
    {0x0132, 0x0132, "IJ"},
    {0x0133, 0x0133, "ij"},
    {0x0134, 0x0134, "Jh"},
    {0x0135, 0x0135, "jh"},
    {0x0149, 0x0149, "'n"},
    {0x0152, 0x0152, "OE"},
    {0x0153, 0x0153, "oe"},
    {0x015C, 0x015C, "Sh"},
    {0x015D, 0x015D, "sh"},
    {0x0218, 0x0218, "S"},
    {0x0219, 0x0219, "s"},
    {0x021A, 0x021A, "T"},
    {0x021B, 0x021B, "t"},
    {0x02B9, 0x02B9, "'"},
    {0x02BA, 0x02BA, "\""},
    {0x02BB, 0x02BC, "'"},
    {0x02C6, 0x02C6, "^"},
    {0x02C8, 0x02C8, "'"},
    {0x02CB, 0x02CB, "`"},
    {0x02D0, 0x02D0, ":"},
    {0x02DC, 0x02DC, "~"},
    {0x0300, 0x036F, ""},
    {0x2000, 0x200A, " "},
    {0x200B, 0x200D, ""},
    {0x2010, 0x2015, "-"},
    {0x2016, 0x2016, "|"},
    {0x2018, 0x201B, "'"},
    {0x201C, 0x201F, "\""},
    {0x2020, 0x2020, "+"},
    {0x2022, 0x2022, "*"},
    {0x2024, 0x2024, "."},
    {0x2025, 0x2025, ".."},
    {0x2026, 0x2026, "..."},
    {0x2027, 0x2027, "-"},
    {0x202F, 0x202F, " "},
    {0x2032, 0x2032, "'"},
    {0x2033, 0x2033, "\""},
    {0x2035, 0x2035, "`"},
    {0x2039, 0x2039, "<"},
    {0x203A, 0x203A, ">"},
    {0x2044, 0x2044, "/"},
    {0x205F, 0x205F, " "},
    {0x2060, 0x2060, ""},
    {0x20AC, 0x20AC, "EUR"},
    {0x2116, 0x2116, "No"},
    {0x2122, 0x2122, "(TM)"},
    {0x2190, 0x2190, "<-"},
    {0x2192, 0x2192, "->"},
    {0x2194, 0x2194, "<->"},
    {0x21D2, 0x21D2, "=>"},
    {0x2212, 0x2212, "-"},
    {0x2215, 0x2215, "/"},
    {0x2216, 0x2216, "\\"},
    {0x2217, 0x2217, "*"},
    {0x2223, 0x2223, "|"},
    {0x2236, 0x2236, ":"},
    {0x223C, 0x223C, "~"},
    {0x2260, 0x2260, "!="},
    {0x226A, 0x226A, "<<"},
    {0x226B, 0x226B, ">>"},
    {0x22C5, 0x22C5, "."},
    {0x3000, 0x3000, " "},
    {0xFEFF, 0xFEFF, ""},
};

// Letters that look the same as another, which a code page that lacks the first may have:
// Ukrainian and Belarusian i, Serbian and Macedonian j and dze as the Latin ones, Romanian s
// and t with a comma below as those with a cedilla, the Ukrainian ghe with upturn as the plain
// one, the micro sign and the Greek mu, the ohm sign and omega.
struct LookAlike {
  std::uint32_t codePoint;
  std::uint32_t like;
};
constexpr LookAlike kLookAlikes[] = {
    {0x00B5, 0x03BC}, {0x0218, 0x015E}, {0x0219, 0x015F}, {0x021A, 0x0162}, {0x021B, 0x0163},
    {0x03BC, 0x00B5}, {0x0405, 'S'},    {0x0406, 'I'},    {0x0408, 'J'},    {0x0455, 's'},
    {0x0456, 'i'},    {0x0458, 'j'},    {0x0490, 0x0413}, {0x0491, 0x0433}, {0x2126, 0x03A9},
};

// The plain letter of each character from U+00C0 to U+017F that has an accent or a stroke;
// "?" where it is no letter.
constexpr char kPlainLetters[] =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSs"
    "SsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kPlainLetters - 1 == 0x180 - 0xC0);

}  // namespace

void Encoder::Init(const CodePage& page) {
  highCount_ = 0;
  for (std::size_t k = 0; k < page.high.size(); ++k)
    if (page.high[k] != 0)
      high_[static_cast<std::size_t>(highCount_++)] = {page.high[k],
                                                       static_cast<unsigned char>(0x80 + k)};
  std::sort(high_.begin(), high_.begin() + highCount_,
            [](const Mapping& a, const Mapping& b) { return a.codePoint < b.codePoint; });
}

int Encoder::Byte(std::uint32_t codePoint) const {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  const Mapping* end = high_.data() + highCount_;
  const Mapping* at = std::lower_bound(
      high_.data(), end, codePoint,
      [](const Mapping& mapping, std::uint32_t c) { return mapping.codePoint < c; });
  return at != end && at->codePoint == codePoint ? at->byte : -1;
}

int Encoder::Encode(std::uint32_t codePoint, char* out, Form& form) const {
  form = Form::kItself;
  if (codePoint >= 0x80 && codePoint < 0xA0) return 0;  // the C1 controls
  if (const int byte = Byte(codePoint); byte >= 0) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  form = Form::kTransliterated;
  const LookAlike* alike =
      std::lower_bound(std::begin(kLookAlikes), std::end(kLookAlikes), codePoint,
                       [](const LookAlike& a, std::uint32_t c) { return a.codePoint < c; });
  if (alike != std::end(kLookAlikes) && alike->codePoint == codePoint) {
    if (const int byte = Byte(alike->like); byte >= 0) {
      out[0] = static_cast<char>(byte);
      return 1;
    }
  }
  const Replacement* replacement =
      std::upper_bound(std::begin(kReplacements), std::end(kReplacements), codePoint,
                       [](std::uint32_t c, const Replacement& r) { return c < r.first; });
  if (replacement != std::begin(kReplacements) && codePoint <= (--replacement)->last) {
    const std::size_t size = std::strlen(replacement->text);
    std::memcpy(out, replacement->text, size);
    return static_cast<int>(size);
  }
  if (codePoint >= 0xC0 && codePoint < 0x180) {
    out[0] = kPlainLetters[codePoint - 0xC0];
  } else if (codePoint >= 0xFF01 && codePoint <= 0xFF5E) {
    out[0] = static_cast<char>(codePoint - 0xFEE0);  // the full-width forms of ASCII
  } else {
    out[0] = '?';
    form = Form::kQuestionMark;
  }
  return 1;
}

void LackTest::Feed(const char* text, std::size_t size) {
  const auto* input = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t k = 0; k < size && !lacks_;) {
    // Runs of ASCII are passed over, sixteen bytes at a time.
    if (!decoder_.InSequence()) {
      k = Utf8Test::AsciiEnd(input, k, size);
      if (k == size) break;
    }
    const std::int32_t codePoint = decoder_.Feed(input[k++]);
    if (codePoint < 0x80) continue;  // a sequence still open, or none
    char bytes[Encoder::kMaxBytes];
    Encoder::Form form = Encoder::Form::kItself;
    encoder_.Encode(static_cast<std::uint32_t>(codePoint), bytes, form);
    lacks_ = form == Encoder::Form::kQuestionMark;
  }
}
