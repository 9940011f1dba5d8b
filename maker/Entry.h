// A quote of a fortune file or list as it is laid out: the lines that the layout hands back
// are kept, each at most as wide as the box, and written once the quote is known to fit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Format.h"
#include "maker/MakeOptions.h"
#include "maker/Quote.h"
#include "maker/Writer.h"

class Entry {
 public:
  void Begin(std::uint64_t firstLine, int maxLines);
  // A line as laid out; empty lines count only once text follows them.
  void Store(const char* line, std::size_t size);
  // The quote ends; `drawn` where the layout found it drawn wider than the box, `written`
  // what the conversion wrote in it.
  EndedQuote End(bool drawn, MarksWritten written = {});
  void Write(int number, LibraryWriter& out) const;
  // The hash of the text as written, and whether quote `k` of those written has that text.
  std::uint64_t Hash() const;
  bool SameAs(int k, LibraryWriter& out) const;

  bool open() const { return open_; }
  int lines() const { return lines_; }
  std::string_view Line(int k) const {
    return {text_.data() + static_cast<std::size_t>(k) * kBoxWidth,
            lengths_[static_cast<std::size_t>(k)]};
  }

 private:
  bool open_ = false;
  std::uint64_t firstLine_ = 0;
  int maxLines_ = 0;
  bool tooTall_ = false;
  bool mostlyQuestionMarks_ = false;  // a line is, by the rule the checker reads it with
  int lines_ = 0;
  int emptyAfter_ = 0;  // empty lines after the last one, kept only if text follows
  std::array<char, kMaxQuoteLines * kBoxWidth> text_;
  std::array<std::uint8_t, kMaxQuoteLines> lengths_;
};
