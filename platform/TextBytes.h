// Byte searches that the reader and its scanner share.
#pragma once

#include <cstddef>
#include <cstring>

namespace text_bytes {

constexpr char kCtrlZ = '\x1a';

inline const char* Find(const char* from, const char* end, char c) {
  return static_cast<const char*>(std::memchr(from, c, end - from));
}

inline const char* FindLast(const char* from, const char* end, char c) {
#ifdef __GLIBC__
  return static_cast<const char*>(memrchr(from, c, end - from));
#else
  while (end != from)
    if (*--end == c) return end;
  return nullptr;
#endif
}

// Copies [from, end) to out without its CRs; returns the number of bytes stored.
inline std::size_t CopyWithoutCarriageReturns(char* out, const char* from, const char* end) {
  char* put = out;
  while (from != end) {
    const char* cr = Find(from, end, '\r');
    const char* stop = cr != nullptr ? cr : end;
    std::memcpy(put, from, stop - from);
    put += stop - from;
    from = cr != nullptr ? cr + 1 : end;
  }
  return put - out;
}

}  // namespace text_bytes
