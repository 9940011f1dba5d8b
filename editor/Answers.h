// The editor's answers, read from one stream by the rules of a C console of its day: a
// reference taken character by character, numbers in decimal, octal or hexadecimal. Answers
// are not tied to lines; what one answer leaves pending begins the next.
#pragma once

#include <array>
#include <cstdint>

#include "library/QuoteNumber.h"
#include "platform/TextFile.h"

class AnswerReader {
 public:
  explicit AnswerReader(TextReader& input) : input_(input) {}

  // Up to five characters of the current line, white space kept; a zero byte follows
  // fewer than five. The line feed that ends them stays pending.
  void ReadReference(QuoteNumber& qId);

  // White space skipped, an optional sign, then a number whose base its prefix sets (0x
  // hexadecimal, a leading 0 octal); the field gets its low 16 bits. The character that
  // ends the number stays pending.
  void ReadNumber(int16_t& field);

 private:
  static constexpr int kEnd = -1;
  static constexpr int kNothingPending = -2;

  int Peek();
  void Take() { pending_ = kNothingPending; }

  TextReader& input_;
  int pending_ = kNothingPending;
  // Set once an answer has failed or the input has ended: every later read sets nothing
  // and returns at once.
  bool failed_ = false;
};
