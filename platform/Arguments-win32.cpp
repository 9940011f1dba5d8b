#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwctype>

#include "platform/Arguments.h"
#include "platform/Files.h"

namespace {

// The longest command line Windows gives a program, in UTF-16 units; each becomes at most
// three bytes of UTF-8.
constexpr std::size_t kMaxCommandLine = 32768;
constexpr std::size_t kMaxArguments = kMaxCommandLine / 2;

std::array<char, 3 * kMaxCommandLine + kMaxArguments> argumentBytes;
std::array<char*, kMaxArguments + 1> argumentList;

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The arguments after the program's name, split as the C runtime splits them: blanks part
// them outside quotes, 2n backslashes before a quote are n and the quote opens or closes,
// 2n+1 are n and a quote of the argument's own. A quote of its own at the end of an argument
// cannot be one, as no file name holds a quote: it is what a backslash before the closing
// quote left ("C:\BBS Data\zk\"), and is taken as that backslash.
class Splitter {
 public:
  explicit Splitter(const wchar_t* line) : at_(line) {}

  // The next argument into `out`; false once there is none.
  bool Next(std::array<wchar_t, kMaxCommandLine>& out, std::size_t& length) {
    while (IsBlank(*at_)) ++at_;
    if (*at_ == L'\0') return false;
    length = 0;
    bool quoted = false;
    while (*at_ != L'\0' && (quoted || !IsBlank(*at_))) {
      std::size_t backslashes = 0;
      while (at_[backslashes] == L'\\') ++backslashes;
      if (at_[backslashes] != L'"') {
        Put(out, length, backslashes > 0 ? L'\\' : *at_, backslashes > 0 ? backslashes : 1);
        at_ += backslashes > 0 ? backslashes : 1;
        continue;
      }
      Put(out, length, L'\\', backslashes / 2);
      at_ += backslashes + 1;
      if (backslashes % 2 == 1) {
        const bool last = *at_ == L'\0' || IsBlank(*at_);
        Put(out, length, last ? L'\\' : L'"', 1);
        if (last) quoted = false;
      } else if (quoted && *at_ == L'"') {
        Put(out, length, L'"', 1);  // "" within quotes is a quote
        ++at_;
      } else {
        quoted = !quoted;
      }
    }
    return true;
  }

  // Past the program's name, which is taken as it stands: up to a blank, or within quotes.
  void SkipProgramName() {
    if (*at_ == L'"') {
      for (++at_; *at_ != L'\0' && *at_ != L'"'; ++at_) {
      }
      if (*at_ == L'"') ++at_;
      return;
    }
    while (*at_ != L'\0' && !IsBlank(*at_)) ++at_;
  }

 private:
  static void Put(std::array<wchar_t, kMaxCommandLine>& out, std::size_t& length, wchar_t c,
                  std::size_t count) {
    for (; count > 0 && length + 1 < out.size(); --count) out[length++] = c;
  }

  const wchar_t* at_;
};

// A pool of UTF-8 texts that live as long as the program.
class Pool {
 public:
  Pool(char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  // `wide` as UTF-8 after `prefix`, or nullptr when it does not fit.
  char* Add(std::string_view prefix, const wchar_t* wide, int length) {
    const std::size_t room = size_ - used_;
    if (prefix.size() >= room) return nullptr;
    char* const start = bytes_ + used_;
    std::memcpy(start, prefix.data(), prefix.size());
    const int made =
        length == 0
            ? 0
            : WideCharToMultiByte(CP_UTF8, 0, wide, length, start + prefix.size(),
                                  static_cast<int>(room - prefix.size() - 1), nullptr, nullptr);
    if (length > 0 && made <= 0) return nullptr;
    start[prefix.size() + static_cast<std::size_t>(made)] = '\0';
    used_ += prefix.size() + static_cast<std::size_t>(made) + 1;
    return start;
  }

 private:
  char* bytes_;
  std::size_t size_;
  std::size_t used_ = 0;
};

Pool arguments(argumentBytes.data(), argumentBytes.size());

// Whether `name` matches `pattern`, "*" any run of characters and "?" any one, letters in
// either case: the long name alone, never the short one that the system's search also tries.
bool Matches(const wchar_t* pattern, const wchar_t* name) {
  for (; *pattern != L'\0'; ++pattern, ++name) {
    if (*pattern == L'*') {
      for (const wchar_t* rest = name;; ++rest) {
        if (Matches(pattern + 1, rest)) return true;
        if (*rest == L'\0') return false;
      }
    }
    if (*name == L'\0') return false;
    if (*pattern != L'?' && std::towupper(*pattern) != std::towupper(*name)) return false;
  }
  return *name == L'\0';
}

std::array<char, 256 * 1024> expandedBytes;
std::array<char*, 8192> expandedList;
Pool expanded(expandedBytes.data(), expandedBytes.size());

// The files that `pattern` matches, one after the other into `list` from `count` on, in the
// order of their names; false when there is none.
bool Expand(const char* pattern, std::size_t& count) {
  wchar_t wide[kMaxPathSize];
  if (MultiByteToWideChar(CP_UTF8, 0, pattern, -1, wide, kMaxPathSize) <= 0) return false;
  const wchar_t* last = wide;
  for (const wchar_t* c = wide; *c != L'\0'; ++c)
    if (*c == L'\\' || *c == L'/' || *c == L':') last = c + 1;
  std::size_t dirLength = 0;
  for (std::size_t k = 0; pattern[k] != '\0'; ++k)
    if (pattern[k] == '\\' || pattern[k] == '/' || pattern[k] == ':') dirLength = k + 1;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  const std::size_t first = count;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (!Matches(last, found.cFileName) || count + 1 >= expandedList.size()) continue;
    char* const name = expanded.Add({pattern, dirLength}, found.cFileName,
                                    static_cast<int>(std::wcslen(found.cFileName)));
    if (name != nullptr) expandedList[count++] = name;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(expandedList.begin() + static_cast<std::ptrdiff_t>(first),
            expandedList.begin() + static_cast<std::ptrdiff_t>(count),
            [](const char* a, const char* b) { return _stricmp(a, b) < 0; });
  return count > first;
}

bool HasWildcard(const char* name) {
  const char* last = name;
  for (const char* c = name; *c != '\0'; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') last = c + 1;
  return std::strpbrk(last, "*?") != nullptr;
}

}  // namespace

void ReadArguments(int& argc, char**& argv) {
  Splitter line(GetCommandLineW());
  line.SkipProgramName();
  static std::array<wchar_t, kMaxCommandLine> one;
  int count = 0;
  argumentList[count++] = argc > 0 ? argv[0] : const_cast<char*>("");
  for (std::size_t length = 0; line.Next(one, length);) {
    if (static_cast<std::size_t>(count) + 1 >= argumentList.size()) break;
    char* const arg = arguments.Add({}, one.data(), static_cast<int>(length));
    if (arg == nullptr) break;
    argumentList[count++] = arg;
  }
  argumentList[count] = nullptr;
  argc = count;
  argv = argumentList.data();
}

bool AsksForHelp(std::string_view arg) {
  return arg == "--help" || arg == "/?";
}

char** ExpandFileNames(char** names, int& count) {
  std::size_t made = 0;
  for (int k = 0; k < count; ++k) {
    if (HasWildcard(names[k]) && Expand(names[k], made)) continue;
    if (made + 1 < expandedList.size()) expandedList[made++] = names[k];
  }
  expandedList[made] = nullptr;
  count = static_cast<int>(made);
  return expandedList.data();
}

std::size_t CharacterCount(std::string_view arg) {
  return static_cast<std::size_t>(
      std::count_if(arg.begin(), arg.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
