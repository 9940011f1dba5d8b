#include "editor/Answers.h"

#include "platform/Console.h"

namespace {

bool IsWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of `c` as a digit of `base`, or -1.
int DigitValue(int c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

// The next character without taking it. Meeting the end of the input fails the input for
// every later answer, though the current one keeps what it has taken.
int AnswerReader::Peek() {
  if (pending_ != kNothingPending) return pending_;
  FlushOutput();  // the prompt shows before the program waits for its answer
  char c;
  if (input_.Read(&c, 1) == 1) {
    pending_ = static_cast<unsigned char>(c);
    return pending_;
  }
  failed_ = true;
  return kEnd;
}

void AnswerReader::ReadReference(QuoteNumber& qId) {
  if (failed_) return;
  std::size_t taken = 0;
  while (taken < qId.size()) {
    const int c = Peek();
    if (c == kEnd && taken == 0) return;
    if (c == kEnd || c == '\n') break;
    Take();
    qId[taken++] = static_cast<char>(c);
  }
  if (taken < qId.size()) qId[taken] = '\0';
}

void AnswerReader::ReadNumber(int16_t& field) {
  if (failed_) return;
  int c = Peek();
  while (IsWhiteSpace(c)) {
    Take();
    c = Peek();
  }
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    Take();
    c = Peek();
  }
  int base = 10;
  if (c == '0') {
    Take();
    c = Peek();
    if (c == 'x' || c == 'X') {
      Take();
      c = Peek();
      base = 16;
    } else if (c >= '0' && c <= '7') {
      base = 8;
    } else {
      field = 0;  // a lone zero; what follows it stays pending
      return;
    }
  }
  if (DigitValue(c, base) < 0) {
    failed_ = true;
    return;
  }
  // Unsigned arithmetic keeps exactly the low 16 bits of a number of any length.
  uint16_t value = 0;
  for (int digit; (digit = DigitValue(c, base)) >= 0; c = Peek()) {
    Take();
    value = static_cast<uint16_t>(value * base + digit);
  }
  if (negative) value = static_cast<uint16_t>(-value);
  field = static_cast<int16_t>(value);
}
