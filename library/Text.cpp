/*
 * Numbers and escapes are made in small local arrays and appended through the string_view
 * operator, which alone writes the buffer, so a full buffer can cut one in the middle.
 */
#include "library/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

Text& Text::operator<<(std::string_view text) {
  const std::size_t take = std::min(text.size(), buffer_.size() - used_);
  std::memcpy(buffer_.data() + used_, text.data(), take);
  used_ += take;
  return *this;
}

Text& Text::Number(std::uint64_t number) {
  // The largest 64-bit number has 20 digits, so the conversion cannot run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

Text& Text::Quote(int number) {
  // 42 gives "0042"; digits above the thousands are dropped.
  const char digits[4] = {
      static_cast<char>('0' + number / 1000 % 10), static_cast<char>('0' + number / 100 % 10),
      static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
  return *this << std::string_view(digits, 4);
}

Text& Text::Quoted(std::string_view bytes) {
  *this << "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A quote becomes \x22 and a backslash \x5C, so neither can be mistaken for the closing quote
    // or an escape.
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      *this << std::string_view(&c, 1);
      continue;
    }
    const char hex[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    *this << std::string_view(hex, 4);
  }
  return *this << "\"";
}
