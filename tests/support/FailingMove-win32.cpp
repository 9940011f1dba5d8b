// Linked into the Windows test build of the generator, it makes the replacement of one named
// file fail, as the rename preloaded into the programs of this machine's build does
// (FailingFile.cpp): moving or replacing a file onto one that ZKBBS_TEST_FAIL_RENAME names
// fails with a write fault, and the file stays where it was; so does a flush of a file written
// beside the one ZKBBS_TEST_FAIL_FLUSH names (see FailingFlush()). The programs call the system
// through its import table, whose entries for MoveFileExW, ReplaceFileW and FlushFileBuffers
// are defined here in
// place of those of the system's import library; every other call goes to the system. The
// shipped programs have no such seam.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Whether the last name of `target` is the one `variable` gives, or a file written beside it.
bool IsTheFileToFail(const wchar_t* target, const char* variable = "ZKBBS_TEST_FAIL_RENAME") {
  const char* name = std::getenv(variable);
  if (name == nullptr || target == nullptr) return false;
  const wchar_t* last = target;
  for (const wchar_t* c = target; *c != L'\0'; ++c)
    if (*c == L'\\' || *c == L'/') last = c + 1;
  wchar_t wanted[MAX_PATH];
  if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wanted, MAX_PATH) <= 0) return false;
  const std::size_t length = std::wcslen(wanted);
  return _wcsnicmp(last, wanted, length) == 0 &&
         (last[length] == L'\0' || std::wcsncmp(last + length, L".zk-", 4) == 0);
}

template <typename Function>
Function System(const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
  Function function;
  std::memcpy(&function, &found, sizeof function);
  return function;
}

BOOL WINAPI FailingMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
  static const auto move = System<decltype(&MoveFileExW)>("MoveFileExW");
  if (!IsTheFileToFail(to)) return move(from, to, flags);
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

BOOL WINAPI FailingReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                           LPVOID exclude, LPVOID reserved) {
  static const auto replace = System<decltype(&ReplaceFileW)>("ReplaceFileW");
  if (!IsTheFileToFail(replaced))
    return replace(replaced, replacement, backup, flags, exclude, reserved);
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

// The flushes of the file ZKBBS_TEST_FAIL_FLUSH names and of those beside it fail after the
// first ZKBBS_TEST_FAIL_FLUSH_AFTER of them: with 1, the copy of the old QUOTE.TXT kept after
// the new one was written.
BOOL WINAPI FailingFlush(HANDLE file) {
  static const auto flush = System<decltype(&FlushFileBuffers)>("FlushFileBuffers");
  static long flushes = 0;
  wchar_t path[MAX_PATH];
  const char* after = std::getenv("ZKBBS_TEST_FAIL_FLUSH_AFTER");
  if (GetFinalPathNameByHandleW(file, path, MAX_PATH, 0) == 0 ||
      !IsTheFileToFail(path, "ZKBBS_TEST_FAIL_FLUSH") ||
      ++flushes <= (after == nullptr ? 0 : std::atol(after)))
    return flush(file);
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

}  // namespace

extern "C" {
decltype(&MoveFileExW) __imp_MoveFileExW = FailingMove;
decltype(&ReplaceFileW) __imp_ReplaceFileW = FailingReplace;
decltype(&FlushFileBuffers) __imp_FlushFileBuffers = FailingFlush;
}
