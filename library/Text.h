// Messages built in a fixed buffer, as the tools print them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

constexpr const char* kHexDigits = "0123456789ABCDEF";

// A line of text built in a fixed buffer; what does not fit is cut off.
class Text {
 public:
  Text& operator<<(std::string_view text);
  template <typename T>
  requires std::is_integral_v<T> Text& operator<<(T number) {
    if constexpr (std::is_signed_v<T>) {
      if (number < 0) return *this << "-" << static_cast<std::uint64_t>(-std::int64_t{number});
    }
    return Number(static_cast<std::uint64_t>(number));
  }
  // A quote number as four digits.
  Text& Quote(int number);
  // Bytes of a library line in double quotes, those that are not printable as \xNN.
  Text& Quoted(std::string_view bytes);
  std::string_view View() const { return {buffer_.data(), used_}; }

 private:
  Text& Number(std::uint64_t number);

  std::array<char, 512> buffer_;
  std::size_t used_ = 0;
};
