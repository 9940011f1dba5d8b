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

bool FollowLinks(const char* path, char* out, std::size_t size) {
  const int length = std::snprintf(out, size, "%s", path);
  return length >= 0 && static_cast<std::size_t>(length) < size;
}

namespace {

// The directory part of `path`, or "." for none.
void DirectoryOf(const char* path, char (&dir)[MAX_PATH]) {
  std::size_t end = 0;
  for (std::size_t k = 0; path[k] != '\0'; ++k)
    if (path[k] == '\\' || path[k] == '/' || path[k] == ':') end = k + 1;
  if (end == 0 || end >= MAX_PATH) {
    std::snprintf(dir, MAX_PATH, ".");
    return;
  }
  std::snprintf(dir, MAX_PATH, "%.*s", static_cast<int>(end), path);
}

FileHandle OpenTemporary(const char* dir, char* temp, std::size_t size, DWORD flags) {
  char name[MAX_PATH];
  if (GetTempFileNameA(dir, "ZK", 0, name) == 0) return kNoFile;
  const int length = std::snprintf(temp, size, "%s", name);
  if (length < 0 || static_cast<std::size_t>(length) >= size) {
    DeleteFileA(name);
    return kNoFile;
  }
  const HANDLE handle =
      CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) DeleteFileA(name);
  return FromHandle(handle);
}

char interruptPath[MAX_PATH];
volatile HANDLE interruptFile = INVALID_HANDLE_VALUE;

BOOL WINAPI RemoveAndEnd(DWORD) {
  const HANDLE file = interruptFile;
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    DeleteFileA(interruptPath);
  }
  return FALSE;
}

}  // namespace

bool IsOrdinaryOrMissing(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

FileHandle CreateBeside(const char* path, char* temp, std::size_t size) {
  char dir[MAX_PATH];
  DirectoryOf(path, dir);
  return OpenTemporary(dir, temp, size, 0);
}

bool MoveIntoPlace(const char* temp, const char* path) {
  return MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const char* path) {
  return DeleteFileA(path) != 0;
}

void RemoveOnInterrupt(const char* path, FileHandle file) {
  interruptFile = INVALID_HANDLE_VALUE;
  if (path == nullptr) return;
  std::snprintf(interruptPath, sizeof interruptPath, "%s", path);
  interruptFile = ToHandle(file);
  SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

bool WriteAt(FileHandle file, std::uint64_t offset, const char* bytes, std::size_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(ToHandle(file), at, nullptr, FILE_BEGIN) &&
         WriteToFile(file, bytes, size);
}

bool FlushToDisk(FileHandle file) {
  return FlushFileBuffers(ToHandle(file)) != 0;
}

bool Rewind(FileHandle file) {
  const HANDLE handle = ToHandle(file);
  return GetFileType(handle) == FILE_TYPE_DISK &&
         SetFilePointer(handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

FileHandle OpenScratch() {
  char dir[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, dir);
  if (length == 0 || length >= MAX_PATH) return kNoFile;
  char name[MAX_PATH];
  return OpenTemporary(dir, name, sizeof name,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}
