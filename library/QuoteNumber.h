// A quote's number as the library's headers and the state record write it: '@' and four
// digits, no terminator. The state record holds one, and the generator looks it up in the
// library by its characters 1 to 4.
#pragma once

#include <array>

using QuoteNumber = std::array<char, 5>;
