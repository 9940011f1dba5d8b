// What a run of MAKELST is asked to make, as its command line says it.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/CodePage.h"
#include "library/Format.h"

enum class InputFormat : std::uint8_t { kFortune, kLines, kLst };

// The most lines a quote may take in the box, the highest --max-lines.
inline constexpr int kMaxQuoteLines = 999;

// An input's name as the messages give it: "-" is standard input.
inline std::string_view NameOf(const char* input) {
  return std::string_view(input) == "-" ? std::string_view("standard input") : input;
}

struct MakeOptions {
  InputFormat from = InputFormat::kFortune;
  int start = 1;
  bool shuffle = false;
  std::uint64_t seed = 0;
  int maxLines = 0;              // none named: see MaxLinesOf()
  // Whether the files of a collection's off/ folders, of quotes that may offend, are taken.
  bool offensive = false;
  const char* output = nullptr;  // standard output when none
  // The input files in order; "-" is standard input, as is an empty list.
  const char* const* inputs = nullptr;
  int inputCount = 0;
  // The encoding of the inputs that are not UTF-8; the library's code page where none is
  // named.
  const char* encoding = nullptr;
  // The code page the library is written in.
  const CodePage* codePage = &DefaultCodePage();
};

// The most lines of text a quote may have: as --max-lines names it, else what a screen shows;
// an old library keeps its taller quotes, unless asked.
inline int MaxLinesOf(const MakeOptions& options) {
  if (options.maxLines > 0) return options.maxLines;
  return options.from == InputFormat::kLst ? kMaxQuoteLines : static_cast<int>(kScreenTextLines);
}
