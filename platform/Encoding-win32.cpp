#include <windows.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/Encoding.h"

namespace {

// A code page's number, from its number or one of the names Windows and iconv give it.
UINT CodePageOf(const char* name) {
  const auto starts = [&](const char* prefix) {
    return _strnicmp(name, prefix, std::strlen(prefix)) == 0;
  };
  const auto number = [](const char* digits) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits, &end, 10);
    return end != digits && *end == '\0' ? static_cast<UINT>(value) : 0u;
  };
  if (starts("ISO-8859-")) {
    const UINT part = number(name + 9);
    return part >= 1 && part <= 16 ? 28590 + part : 0;
  }
  if (starts("WINDOWS-")) return number(name + 8);
  if (starts("CP") || starts("IBM")) return number(name + (starts("CP") ? 2 : 3));
  return number(name);
}

}  // namespace

// Each byte is a character in the code pages of Europe's languages, so blocks of bytes are
// converted one after the other.
Converted ConvertToUtf8(FileHandle from, FileHandle to, const char* encoding) {
  const UINT codePage = CodePageOf(encoding);
  CPINFO info;
  if (codePage == 0 || !IsValidCodePage(codePage) || !GetCPInfo(codePage, &info) ||
      info.MaxCharSize != 1)
    return Converted::kUnknownEncoding;
  std::array<char, 16 * 1024> in;
  std::array<wchar_t, 16 * 1024> wide;
  std::array<char, 3 * 16 * 1024> out;
  for (long got; (got = ReadFromFile(from, in.data(), in.size())) != 0;) {
    if (got < 0) return Converted::kFailed;
    const int chars = MultiByteToWideChar(codePage, 0, in.data(), static_cast<int>(got),
                                          wide.data(), static_cast<int>(wide.size()));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, out.data(),
                                          static_cast<int>(out.size()), nullptr, nullptr);
    if (chars <= 0 || bytes <= 0 || !WriteToFile(to, out.data(), static_cast<std::size_t>(bytes)))
      return Converted::kFailed;
  }
  return Converted::kDone;
}
