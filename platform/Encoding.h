// Text in the encodings other systems write, as UTF-8: Latin-1 from an old editor, Windows
// code pages from Notepad, ISO-8859-3 for Esperanto.
#pragma once

#include <string_view>

#include "platform/Files.h"

enum class Converted { kDone, kUnknownEncoding, kFailed };

// Reads `from` to its end, text in the encoding the system knows as `encoding` (an iconv name
// on POSIX, or a code page's bare number; on Windows a code page's number or its name, such
// as 1252, CP1252, windows-1252, ISO-8859-1 or latin1, and ANSI for the system's own), and
// writes it to `to` as UTF-8. A byte that is no character of the encoding becomes U+FFFD.
Converted ConvertToUtf8(FileHandle from, FileHandle to, const char* encoding);

// Whether ConvertToUtf8 knows `encoding`.
bool KnowsEncoding(const char* encoding);

// Whether `encoding` names UTF-8, which needs no conversion: UTF-8 or UTF8, in any case.
inline bool NamesUtf8(const char* encoding) {
  if (encoding == nullptr) return false;
  const std::string_view name = encoding;
  const auto is = [&](std::string_view other) {
    if (name.size() != other.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
      if ((name[k] >= 'a' && name[k] <= 'z' ? name[k] - 'a' + 'A' : name[k]) != other[k])
        return false;
    return true;
  };
  return is("UTF-8") || is("UTF8");
}
