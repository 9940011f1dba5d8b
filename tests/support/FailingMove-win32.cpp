// Linked into the Windows test build of the generator, it makes the replacement of one named
// file fail, as the rename preloaded into the programs of this machine's build does
// (FailingFile.cpp): moving or replacing a file onto one that ZKBBS_TEST_FAIL_RENAME names
// fails with a write fault, and the file stays where it was. The programs call the system
// through its import table, whose entries for MoveFileExW and ReplaceFileW are defined here in
// place of those of the system's import library; every other call goes to the system. The
// shipped programs have no such seam.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Whether the last name of `target` is the one the variable gives, or the new file written
// beside it.
bool IsTheFileToFail(const wchar_t* target) {
  const char* name = std::getenv("ZKBBS_TEST_FAIL_RENAME");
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

}  // namespace

extern "C" {
decltype(&MoveFileExW) __imp_MoveFileExW = FailingMove;
decltype(&ReplaceFileW) __imp_ReplaceFileW = FailingReplace;
}
