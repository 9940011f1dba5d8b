#include <windows.h>

#include <cstdio>

#include "platform/Files.h"

namespace {

HANDLE ToHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

FileHandle FromHandle(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

// At most this much goes to one ReadFile or WriteFile call, whose sizes are 32-bit.
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

// Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened, as required.
FileHandle OpenForReading(const char* path) {
  return FromHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

namespace {

FileHandle OpenWriting(const char* path, DWORD disposition) {
  return FromHandle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

FileHandle OpenForWriting(const char* path) {
  return OpenWriting(path, CREATE_ALWAYS);
}

FileHandle OpenForRewriting(const char* path) {
  return OpenWriting(path, OPEN_ALWAYS);
}

long ReadFromFile(FileHandle file, char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  if (ReadFile(ToHandle(file), buffer, ask, &got, nullptr)) return static_cast<long>(got);
  // A pipe whose writer has gone has simply ended.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

bool WriteToFile(FileHandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!WriteFile(ToHandle(file), bytes, ask, &put, nullptr) || put == 0) return false;
    bytes += put;
    size -= put;
  }
  return true;
}

bool CutFile(FileHandle file) {
  const HANDLE handle = ToHandle(file);
  if (GetFileType(handle) != FILE_TYPE_DISK) return true;
  return SetFilePointer(handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
         SetEndOfFile(handle);
}

bool CloseFile(FileHandle file) {
  return CloseHandle(ToHandle(file)) != 0;
}

bool JoinPath(char* out, std::size_t size, const char* dir, const char* name) {
  const int length = std::snprintf(out, size, "%s\\%s", dir, name);
  return length >= 0 && static_cast<std::size_t>(length) < size;
}
