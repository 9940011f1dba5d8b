/*
 * Wraps the count template for callers that hold a function pointer, and finds out at startup
 * whether the processor can count bits by instruction.
 */
#include "checker/PlainLines.h"

namespace {

struct ByPointer {
  static constexpr bool Takes() { return true; }
  const LineTaker& taker;
  bool operator()(const char* line, std::size_t length, std::uint64_t index) const {
    return taker.take(taker.context, line, length, index);
  }
};

// With Takes() false, the search for an odd line's end is compiled out and the count stops at that
// line.
struct NoTaker {
  static constexpr bool Takes() { return false; }
  bool operator()(const char*, std::size_t, std::uint64_t) const { return false; }
};

#if defined(ZK_COUNT_INSTRUCTION)
bool HasCountInstruction() {
  // Needed because this runs during static initialization, perhaps before the runtime has filled
  // in the processor data.
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
}
#endif

}  // namespace

#if defined(ZK_COUNT_INSTRUCTION)
// Reads false until initialized, so an earlier count merely uses the software path.
const bool plain_lines::kHasCountInstruction = HasCountInstruction();
#endif

PlainLines CountPlainLines(const char* from, const char* end, const LineTaker& taker) {
  // A default LineTaker has a null `take`, which ByPointer would call unchecked.
  if (taker.take == nullptr) {
    NoTaker none;
    return CountPlainLinesWith(from, end, none);
  }
  ByPointer byPointer{taker};
  return CountPlainLinesWith(from, end, byPointer);
}
