// What a fuzz target asserts: a broken rule ends the run, which libFuzzer reports with the
// input that broke it.
#pragma once

#include <cstdlib>

inline void Require(bool condition) {
  if (!condition) std::abort();
}
