// The Windows side of the files layer, for the other Windows parts of the platform. The
// programs' paths are UTF-8; Windows takes them as UTF-16, through its wide functions,
// so that any name works whatever the system's code page.
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/Files.h"

class WidePath {
 public:
  explicit WidePath(const char* path) {
    ok_ = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, text_,
                              static_cast<int>(kMaxPathSize)) > 0;
    if (!ok_) text_[0] = L'\0';
  }
  // Whether the path could be converted; when not, it names no file (a failure's reason is
  // then ERROR_INVALID_NAME or ERROR_FILENAME_EXCED_RANGE, which the calls give themselves).
  bool ok() const { return ok_; }
  const wchar_t* get() const { return ok_ ? text_ : L"<"; }  // "<" is no file's name

 private:
  wchar_t text_[kMaxPathSize];
  bool ok_;
};

// `wide` as UTF-8 into `out`; false when it does not fit.
inline bool WideToUtf8(const wchar_t* wide, int length, char* out, std::size_t size) {
  const int made = WideCharToMultiByte(CP_UTF8, 0, wide, length, out, static_cast<int>(size) - 1,
                                       nullptr, nullptr);
  if (made <= 0 && length != 0) return false;
  out[made > 0 ? made : 0] = '\0';
  return true;
}
