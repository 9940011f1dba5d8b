// The library lookup twice over: by a plain reader that applies the text-mode rules one byte
// at a time, and by the generator's own reader and lookup, so that the two can be compared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The pieces that reads into a buffer of `size` bytes get from `data`: CRs dropped, the
// first Ctrl-Z ends it, a piece ends after an LF (not kept) or after size - 1 bytes.
std::vector<std::string> ReferencePieces(std::string_view data, std::size_t size);
// The same through the generator's reader, on the file at `path`: by ReadLine(), or by
// NextPiece() where `viewed`.
std::vector<std::string> ReaderPieces(const std::string& path, std::size_t size,
                                      bool viewed = false);

// What one lookup pass writes into the two bulletins, and whether any header matched.
struct CopiedQuote {
  bool found = false;
  std::string txt;
  std::string ans;
  bool operator==(const CopiedQuote&) const = default;
};

// The lookup of `number` (four characters) done on the reference pieces, the lines boxed
// by the generator's writer. The bulletins are written in `dir`.
CopiedQuote ReferenceCopy(std::string_view library, std::string_view number,
                          const std::string& dir);
// The generator's own lookup on the library file at `path`.
CopiedQuote GeneratorCopy(const std::string& path, std::string_view number, const std::string& dir);

// The bulletins that the pieces [first, first + count) make as quote lines, the lines boxed by
// the generator's writer: what a lookup that found them copies.
CopiedQuote BoxPieces(const std::vector<std::string>& pieces, std::size_t first, std::size_t count,
                      bool found, const std::string& dir);
