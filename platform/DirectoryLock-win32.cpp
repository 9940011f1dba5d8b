#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "platform/DirectoryLock.h"

namespace {

// Windows locks no directory: the lock is a mutex named after the directory's full path, in
// upper case as the file system compares names. The system hands a mutex whose owner has
// ended to the next waiter.
bool MakeMutexName(const char* dir, const char* space, char (&name)[64]) {
  char full[4 * MAX_PATH];
  DWORD length = GetFullPathNameA(dir, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return false;
  if (LCMapStringA(LOCALE_INVARIANT, LCMAP_UPPERCASE, full, static_cast<int>(length), full,
                   static_cast<int>(length)) == 0)
    return false;
  while (length > 3 && (full[length - 1] == '\\' || full[length - 1] == '/')) --length;
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a: mutex names cannot hold a path
  for (DWORD i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(full[i] == '/' ? '\\' : full[i]);
    hash *= 1099511628211u;
  }
  std::snprintf(name, sizeof name, "%s\\ZK-BBS-%016llx", space,
                static_cast<unsigned long long>(hash));
  return true;
}

// Every session's runs share the global name; where the system refuses it, the session's
// own runs still take turns.
HANDLE CreateDirectoryMutex(const char* dir) {
  for (const char* space : {"Global", "Local"}) {
    char name[64];
    if (!MakeMutexName(dir, space, name)) return nullptr;
    if (const HANDLE mutex = CreateMutexA(nullptr, FALSE, name)) return mutex;
  }
  return nullptr;
}

}  // namespace

DirectoryLock::DirectoryLock(const char* dir) {
  const HANDLE mutex = CreateDirectoryMutex(dir);
  handle_ = reinterpret_cast<std::intptr_t>(mutex);
  if (mutex == nullptr) return;
  const DWORD result = WaitForSingleObject(mutex, kWaitSeconds * 1000);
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
