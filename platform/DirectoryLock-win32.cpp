#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <initializer_list>

#include "platform/DirectoryLock.h"
#include "platform/Files-win32.h"

namespace {

// The directory's own name, as the file system resolves it: short names, "\\?\", relative
// paths, "/" and case all end in the one name. Where the directory cannot be opened (it does
// not exist), its full path as written.
bool FinalName(const char* dir, wchar_t (&name)[kMaxPathSize], DWORD& length) {
  const WidePath wide(dir);
  const HANDLE handle = CreateFileW(wide.get(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  length = 0;
  if (handle != INVALID_HANDLE_VALUE) {
    length = GetFinalPathNameByHandleW(handle, name, kMaxPathSize,
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
  }
  if (length == 0 || length >= kMaxPathSize)
    length = GetFullPathNameW(wide.get(), kMaxPathSize, name, nullptr);
  return length > 0 && length < kMaxPathSize;
}

// Windows locks no directory: the lock is a mutex named after the directory's final name, in
// upper case as the file system compares names. The system hands a mutex whose owner has
// ended to the next waiter.
bool MakeMutexName(const char* dir, const wchar_t* space, wchar_t (&name)[64]) {
  wchar_t full[kMaxPathSize];
  DWORD length = 0;
  if (!FinalName(dir, full, length)) return false;
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, full, static_cast<int>(length), full,
                   static_cast<int>(length)) == 0)
    return false;
  while (length > 3 && (full[length - 1] == L'\\' || full[length - 1] == L'/')) --length;
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a: mutex names cannot hold a path
  for (DWORD i = 0; i < length; ++i) {
    const wchar_t c = full[i] == L'/' ? L'\\' : full[i];
    for (const unsigned byte : {static_cast<unsigned>(c) & 0xFFu, static_cast<unsigned>(c) >> 8}) {
      hash ^= byte;
      hash *= 1099511628211u;
    }
  }
  std::swprintf(name, 64, L"%ls\\ZK-BBS-%016llx", space, static_cast<unsigned long long>(hash));
  return true;
}

// Every session's runs share the global name; where the system refuses it, the session's
// own runs still take turns.
HANDLE CreateDirectoryMutex(const char* dir) {
  for (const wchar_t* space : {L"Global", L"Local"}) {
    wchar_t name[64];
    if (!MakeMutexName(dir, space, name)) return nullptr;
    if (const HANDLE mutex = CreateMutexW(nullptr, FALSE, name)) return mutex;
  }
  return nullptr;
}

// When the directory last changed: every file that a run replaces in it moves this on.
ULONGLONG LastChange(const WidePath& dir) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(dir.get(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32 |
         data.ftLastWriteTime.dwLowDateTime;
}

// Waits for the mutex while the runs before this one go on changing the directory, each in
// its turn; only kWaitSeconds without a change is a stuck run.
DWORD WaitWhileChanging(HANDLE mutex, const char* dir) {
  constexpr DWORD kSliceMs = 100;
  const WidePath wide(dir);
  ULONGLONG seen = LastChange(wide);
  ULONGLONG quietSince = GetTickCount64();
  for (;;) {
    const DWORD result = WaitForSingleObject(mutex, kSliceMs);
    if (result != WAIT_TIMEOUT) return result;
    if (const ULONGLONG now = LastChange(wide); now != seen) {
      seen = now;
      quietSince = GetTickCount64();
    } else if (GetTickCount64() - quietSince >= DirectoryLock::kWaitSeconds * 1000ull) {
      return WAIT_TIMEOUT;
    }
  }
}

}  // namespace

DirectoryLock::DirectoryLock(const char* dir) {
  const HANDLE mutex = CreateDirectoryMutex(dir);
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
  if (mutex == nullptr) return;
  const DWORD result = WaitWhileChanging(mutex, dir);
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
    state_ = State::kHeld;
    return;
  }
  if (result == WAIT_TIMEOUT) state_ = State::kBusy;
  CloseHandle(mutex);
  handle_ = 0;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ == 0) return;
  const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}
