#include <windows.h>

#include <array>
#include <string_view>

#include "platform/Encoding.h"

namespace {

// A code page's number, from its number or one of the names Windows and iconv give it, in any
// case and with or without the dashes: 1252, CP1252, windows-1252, ISO-8859-1, latin1, and
// ANSI for the system's own code page.
UINT CodePageOf(const char* name) {
  std::array<char, 32> key{};
  std::size_t length = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '-' || *c == '_') continue;
    if (length + 1 == key.size()) return 0;
    key[length++] = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  const std::string_view text(key.data(), length);
  const auto number = [](std::string_view digits) {
    UINT value = 0;
    if (digits.empty() || digits.size() > 5) return 0u;
    for (const char c : digits) {
      if (c < '0' || c > '9') return 0u;
      value = value * 10 + static_cast<UINT>(c - '0');
    }
    return value;
  };
  const auto after = [&](std::string_view prefix) {
    return text.starts_with(prefix) ? number(text.substr(prefix.size())) : 0u;
  };
  // Latin-N as the ISO-8859 part that holds it.
  constexpr UINT kLatinParts[] = {0, 1, 2, 3, 4, 9, 10, 13, 14, 15, 16};
  if (text == "ANSI") return GetACP();
  if (text.starts_with("ISO8859")) {
    const UINT part = after("ISO8859");
    return part >= 1 && part <= 16 ? 28590 + part : 0;
  }
  if (text.starts_with("LATIN")) {
    const UINT latin = after("LATIN");
    return latin >= 1 && latin <= 10 ? 28590 + kLatinParts[latin] : 0;
  }
  if (text.starts_with("WINDOWS")) return after("WINDOWS");
  if (text.starts_with("CP")) return after("CP");
  if (text.starts_with("IBM")) return after("IBM");
  return number(text);
}

}  // namespace

// Each byte is a character in the code pages of Europe's languages, so blocks of bytes are
// converted one after the other.
bool KnowsEncoding(const char* encoding) {
  const UINT codePage = CodePageOf(encoding);
  CPINFO info;
  return codePage != 0 && IsValidCodePage(codePage) && GetCPInfo(codePage, &info) &&
         info.MaxCharSize == 1;
}

Converted ConvertToUtf8(FileHandle from, FileHandle to, const char* encoding) {
  if (!KnowsEncoding(encoding)) return Converted::kUnknownEncoding;
  const UINT codePage = CodePageOf(encoding);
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
