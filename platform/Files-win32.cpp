#include "platform/Files-win32.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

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

DWORD lastFailure = ERROR_SUCCESS;

// What a failed call returns, once its reason is kept.
template <typename Result>
Result Failed(Result result) {
  lastFailure = GetLastError();
  return result;
}

bool Kept(bool succeeded) {
  if (!succeeded) lastFailure = GetLastError();
  return succeeded;
}

FileHandle Opened(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? Failed(kNoFile) : FromHandle(handle);
}

}  // namespace

SystemError LastFailure() {
  return {lastFailure};
}

// The system's message in UTF-8, as every text of the programs, without the line end and the
// full stop that end it.
const char* Describe(SystemError error) {
  if (error.code == kNotAnOrdinaryFile.code) return "Not an ordinary file (a pipe or a device)";
  static char text[768];
  wchar_t wide[256];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error.code, 0, wide, 256, nullptr);
  while (length > 0 && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' ||
                        wide[length - 1] == L'.' || wide[length - 1] == L' '))
    --length;
  if (length == 0 || !WideToUtf8(wide, static_cast<int>(length), text, sizeof text))
    std::snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(error.code));
  return text;
}

bool IsMissing(SystemError error) {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

bool CheckDirectory(const char* path, SystemError& why) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).get());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = {GetLastError()};
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    why = {ERROR_DIRECTORY};
    return false;
  }
  // A directory that may not be listed may not be entered either.
  char pattern[kMaxPathSize];
  if (!JoinPath(pattern, sizeof pattern, path, "*")) return true;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WidePath(pattern).get(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return true;
  }
  why = {GetLastError()};
  return why.code == ERROR_FILE_NOT_FOUND;
}

bool IsTerminal(FileHandle file) {
  DWORD mode;
  return GetConsoleMode(ToHandle(file), &mode) != 0;
}

// Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened, as required. A file being
// read may be replaced by a new one meanwhile.
FileHandle OpenAnyForReading(const char* path) {
  return Opened(CreateFileW(WidePath(path).get(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A library or a state file that is a pipe or a device (NUL, CON, a named pipe) would give
// nothing, or wait for a writer.
FileHandle OpenForReading(const char* path) {
  const FileHandle file = OpenAnyForReading(path);
  if (file == kNoFile || GetFileType(ToHandle(file)) == FILE_TYPE_DISK) return file;
  CloseHandle(ToHandle(file));
  lastFailure = kNotAnOrdinaryFile.code;
  return kNoFile;
}

// The old file stays open to readers and may be renamed or replaced meanwhile.
FileHandle OpenExistingForWriting(const char* path, bool& missing) {
  const HANDLE handle = CreateFileW(WidePath(path).get(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const FileHandle file = Opened(handle);
  missing = file == kNoFile && IsMissing(LastFailure());
  return file;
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

// Whether the directory's permissions let this process create a file in it: opening the
// directory for adding a file asks the system exactly that. Any other refusal is left to the
// creation itself to tell. (Wine grants the open whatever the directory's mode.)
bool MayCreateIn(const char* dir) {
  const HANDLE handle = CreateFileW(WidePath(dir).get(), FILE_ADD_FILE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return true;
  }
  return GetLastError() != ERROR_ACCESS_DENIED;
}

}  // namespace

// A file in a directory where it may be written but no file created is written over in
// place, as on a file with a second name.
bool IsReplaceable(FileHandle file, const char* path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(ToHandle(file)) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(ToHandle(file), &information) || information.nNumberOfLinks != 1)
    return false;
  char dir[MAX_PATH];
  DirectoryOf(path, dir);
  return MayCreateIn(dir);
}

long ReadFromFile(FileHandle file, char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  if (ReadFile(ToHandle(file), buffer, ask, &got, nullptr)) return static_cast<long>(got);
  // A pipe whose writer has gone has simply ended.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : Failed(-1L);
}

bool WriteToFile(FileHandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
    if (!WriteFile(ToHandle(file), bytes, ask, &put, nullptr)) return Failed(false);
    if (put == 0) {
      lastFailure = ERROR_DISK_FULL;
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

bool CutFile(FileHandle file) {
  const HANDLE handle = ToHandle(file);
  if (GetFileType(handle) != FILE_TYPE_DISK) return true;
  return Kept(SetFilePointer(handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              SetEndOfFile(handle));
}

bool EndFileHere(FileHandle file) {
  const HANDLE handle = ToHandle(file);
  return GetFileType(handle) != FILE_TYPE_DISK || Kept(SetEndOfFile(handle) != 0);
}

bool CloseFile(FileHandle file) {
  return Kept(CloseHandle(ToHandle(file)) != 0);
}

bool JoinPath(char* out, std::size_t size, const char* dir, const char* name) {
  const int length = std::snprintf(out, size, "%s\\%s", dir, name);
  return length >= 0 && static_cast<std::size_t>(length) < size;
}

bool FollowLinks(const char* path, char* out, std::size_t size) {
  const int length = std::snprintf(out, size, "%s", path);
  if (length >= 0 && static_cast<std::size_t>(length) < size) return true;
  lastFailure = ERROR_FILENAME_EXCED_RANGE;
  return false;
}

namespace {

FileHandle OpenTemporary(const wchar_t* dir, DWORD flags) {
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(dir, L"ZK", 0, name) == 0) return Failed(kNoFile);
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Failed(0);
    DeleteFileW(name);
  }
  return FromHandle(handle);
}

constexpr char kBesideMark[] = ".zk-";

// Written by the program, read by the console's control handler, which runs on a thread of
// its own: a slot's path is complete before its flag is set. A slot may hold a handle of its
// file (CreateBeside()), closed by the program once the file is kept or removed.
constexpr int kPendingSlots = 6;
char pendingPaths[kPendingSlots][kMaxPathSize];
HANDLE pendingHolds[kPendingSlots] = {};
volatile LONG pendingSet[kPendingSlots] = {};

BOOL WINAPI RemoveAndEnd(DWORD) {
  RemovePendingFiles();
  return FALSE;
}

int PendingSlot(const char* path) {
  for (int k = 0; k < kPendingSlots; ++k)
    if (pendingSet[k] && std::strcmp(pendingPaths[k], path) == 0) return k;
  return -1;
}

bool Register(const char* path, HANDLE hold) {
  static bool handling = false;
  if (!handling) handling = SetConsoleCtrlHandler(RemoveAndEnd, TRUE) != 0;
  if (PendingSlot(path) >= 0) return true;
  for (int k = 0; k < kPendingSlots; ++k) {
    if (pendingSet[k]) continue;
    std::snprintf(pendingPaths[k], kMaxPathSize, "%s", path);
    pendingHolds[k] = hold;
    InterlockedExchange(&pendingSet[k], 1);
    return true;
  }
  lastFailure = ERROR_TOO_MANY_OPEN_FILES;
  return false;
}

// The file stays on the list; only the handle that held it goes.
void LetGo(const char* path) {
  const int k = PendingSlot(path);
  if (k < 0 || pendingHolds[k] == nullptr) return;
  CloseHandle(pendingHolds[k]);
  pendingHolds[k] = nullptr;
}

// The name of a new file beside `path`, different at each attempt.
bool NameBeside(const char* path, char* name, std::size_t size) {
  static unsigned counter = 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const unsigned mix = static_cast<unsigned>(now.QuadPart) * 2654435761u ^
                       GetCurrentProcessId() * 40503u ^ ++counter * 97u;
  const int length = std::snprintf(name, size, "%s%s%06x", path, kBesideMark, mix & 0xFFFFFFu);
  if (length >= 0 && static_cast<std::size_t>(length) < size) return true;
  lastFailure = ERROR_FILENAME_EXCED_RANGE;
  return false;
}

}  // namespace

bool IsOrdinaryOrMissing(const char* path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).get());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The new file may be removed while it is open, so that an interruption can remove it. A
// second handle of the same open file holds it, once it is closed after writing, until it has
// taken the old one's place: another run removes no leftover that a program holds open.
FileHandle CreateBeside(const char* path, char* temp, std::size_t size) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!NameBeside(path, temp, size)) return kNoFile;
    const WidePath wide(temp);
    const HANDLE handle =
        CreateFileW(wide.get(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() != ERROR_FILE_EXISTS) return Failed(kNoFile);
      continue;
    }
    const HANDLE self = GetCurrentProcess();
    HANDLE hold = nullptr;
    if (!DuplicateHandle(self, handle, self, &hold, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      Failed(0);
      hold = nullptr;
    } else if (Register(temp, hold)) {
      return FromHandle(handle);
    }
    if (hold != nullptr) CloseHandle(hold);
    CloseHandle(handle);
    DeleteFileW(wide.get());
    return kNoFile;
  }
  return Failed(kNoFile);
}

void RemoveLeftoversBeside(const char* path) {
  char pattern[kMaxPathSize];
  const int length = std::snprintf(pattern, sizeof pattern, "%s%s??????", path, kBesideMark);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof pattern) return;
  char dir[MAX_PATH];
  DirectoryOf(path, dir);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(WidePath(pattern).get(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const WidePath wideDir(dir);
  do {
    wchar_t leftover[kMaxPathSize];
    const bool here = std::strcmp(dir, ".") == 0;
    std::swprintf(leftover, kMaxPathSize, L"%ls%ls", here ? L"" : wideDir.get(), found.cFileName);
    // Opened without sharing, a file that any program holds open (a run writing it, one that
    // keeps it until it is in place) fails to open; one that no one holds goes when this
    // handle closes.
    const HANDLE unheld =
        CreateFileW(leftover, DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (unheld != INVALID_HANDLE_VALUE) CloseHandle(unheld);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

namespace {

// Whether the system refused because another program holds the file open.
bool InUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Whether every program that holds `path` open lets it be removed.
bool MayBeRemoved(const wchar_t* path) {
  const HANDLE probe =
      CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

// A rename over the old file is the one step that leaves no moment without it: tried first,
// and again a few times over a moment while another program holds the old file, as a
// node's reader does for a few milliseconds. ReplaceFileW is the last try: it succeeds while
// a reader holds the file open with delete sharing for longer (a BBS showing the bulletin),
// and the reader goes on with the old contents; but it moves the old file aside before the
// new one takes its name (as Wine does it), so a reader may find no file for that moment.
// A reader that does not share deletion lets neither replace the file: ReplaceFileW is not
// tried then, as Wine's would leave an empty file of its own behind.
DWORD MoveOnce(const wchar_t* temp, const wchar_t* path, bool last) {
  if (MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  if (!last || !InUse(error) || !MayBeRemoved(path)) return error;
  if (ReplaceFileW(path, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return ERROR_SUCCESS;
  const DWORD replaceError = GetLastError();
  // The old file is gone and the new one still has its own name.
  if (replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
    return MoveFileExW(temp, path, MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS : GetLastError();
  return replaceError;
}

}  // namespace

// Where every try fails because the file is held, the caller writes over it in place.
Moved MoveIntoPlace(const char* temp, const char* path) {
  constexpr int kTries = 5;
  constexpr DWORD kPauseMs = 20;
  wchar_t fullTemp[kMaxPathSize];
  wchar_t fullPath[kMaxPathSize];
  const auto full = [](const char* name, wchar_t(&out)[kMaxPathSize]) {
    const DWORD length = GetFullPathNameW(WidePath(name).get(), kMaxPathSize, out, nullptr);
    return length > 0 && length < kMaxPathSize;
  };
  if (!full(temp, fullTemp) || !full(path, fullPath)) return Failed(Moved::kFailed);
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) Sleep(kPauseMs);
    // ReplaceFileW refuses a new file that is held open, as CreateBeside() holds it.
    if (attempt + 1 == kTries) LetGo(temp);
    error = MoveOnce(fullTemp, fullPath, attempt + 1 == kTries);
    if (error == ERROR_SUCCESS) return Moved::kDone;
    if (!InUse(error)) break;
  }
  lastFailure = error;
  return InUse(error) ? Moved::kInUse : Moved::kFailed;
}

// Windows keeps a copy of the old file, not a second name of it: a second name could not be
// removed while a reader that does not share deletion holds the file, and ReplaceFileW would
// move the file of two names aside rather than replace it. The copy is on the disk before the
// old file is replaced, so that putting it back never leaves less than the old file.
bool LinkBeside(const char* path, char* link, std::size_t size, bool& unsupported) {
  unsupported = false;
  const FileHandle from = OpenForReading(path);
  if (from == kNoFile) return false;
  const FileHandle to = CreateBeside(path, link, size);
  char chunk[4096];
  bool kept =
      to != kNoFile && CopyRest(from, to, chunk, sizeof chunk) == Copied::kDone && FlushToDisk(to);
  if (to != kNoFile) kept = CloseFile(to) && kept;
  CloseHandle(ToHandle(from));
  if (!kept && to != kNoFile) {
    const DWORD why = lastFailure;
    DeleteFileW(WidePath(link).get());
    KeepOnInterrupt(link);
    lastFailure = why;
  }
  return kept;
}

bool RemoveFile(const char* path) {
  return Kept(DeleteFileW(WidePath(path).get()) != 0);
}

bool FindNameInOtherCase(const char*, const char*, char*, std::size_t) {
  return false;  // the names of a Windows file system never differ in case alone
}

// A file that CreateBeside() made is on the list already.
bool RemoveOnInterrupt(const char* path) {
  return Register(path, nullptr);
}

void KeepOnInterrupt(const char* path) {
  for (int k; (k = PendingSlot(path)) >= 0;) {
    InterlockedExchange(&pendingSet[k], 0);
    if (pendingHolds[k] != nullptr) CloseHandle(pendingHolds[k]);
    pendingHolds[k] = nullptr;
  }
}

void RemovePendingFiles() {
  for (int k = 0; k < kPendingSlots; ++k)
    if (InterlockedExchange(&pendingSet[k], 0) != 0) DeleteFileW(WidePath(pendingPaths[k]).get());
}

bool WriteAt(FileHandle file, std::uint64_t offset, const char* bytes, std::size_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return Kept(SetFilePointerEx(ToHandle(file), at, nullptr, FILE_BEGIN)) &&
         WriteToFile(file, bytes, size);
}

long ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size) {
  const HANDLE handle = ToHandle(file);
  LARGE_INTEGER here{};
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT) ||
      !SetFilePointerEx(handle, at, nullptr, FILE_BEGIN))
    return Failed(-1L);
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
  const bool read = ReadFile(handle, buffer, ask, &got, nullptr) != 0;
  const DWORD why = GetLastError();
  if (!SetFilePointerEx(handle, here, nullptr, FILE_BEGIN)) return Failed(-1L);
  if (read) return static_cast<long>(got);
  SetLastError(why);
  return Failed(-1L);
}

bool FlushToDisk(FileHandle file) {
  return Kept(FlushFileBuffers(ToHandle(file)) != 0);
}

bool Rewind(FileHandle file) {
  const HANDLE handle = ToHandle(file);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    lastFailure = ERROR_SEEK_ON_DEVICE;
    return false;
  }
  return Kept(SetFilePointer(handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER);
}

FileHandle OpenScratch() {
  wchar_t dir[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, dir);
  if (length == 0 || length >= MAX_PATH) return Failed(kNoFile);
  return OpenTemporary(dir, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
}
