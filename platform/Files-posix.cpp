#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/Files.h"

namespace {

int lastFailure = 0;

// What a failed call returns, once its reason is kept.
template <typename Result>
Result Failed(Result result) {
  lastFailure = errno;
  return result;
}

// The system's own calls give their result alone; a false one keeps its reason.
bool Kept(bool succeeded) {
  if (!succeeded) lastFailure = errno;
  return succeeded;
}

}  // namespace

SystemError LastFailure() {
  return {static_cast<std::uint32_t>(lastFailure)};
}

bool IsMissing(SystemError error) {
  return error.code == ENOENT || error.code == ENOTDIR;
}

const char* Describe(SystemError error) {
  return std::strerror(static_cast<int>(error.code));
}

bool CheckDirectory(const char* path, SystemError& why) {
  struct stat status;
  if (stat(path, &status) != 0) {
    why = {static_cast<std::uint32_t>(errno)};
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    why = {ENOTDIR};
    return false;
  }
  if (access(path, X_OK) != 0) {
    why = {static_cast<std::uint32_t>(errno)};
    return false;
  }
  return true;
}

bool IsTerminal(FileHandle file) {
  return isatty(static_cast<int>(file)) == 1;
}

FileHandle OpenForReading(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(kNoFile);
  struct stat status;
  const bool statted = fstat(fd, &status) == 0;
  if (!statted || S_ISDIR(status.st_mode)) {
    if (statted) errno = EISDIR;
    Failed(0);
    close(fd);
    return kNoFile;
  }
  return fd;
}

FileHandle OpenExistingForWriting(const char* path, bool& missing) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  missing = fd < 0 && errno == ENOENT;
  return fd < 0 ? Failed(kNoFile) : fd;
}

bool IsReplaceable(FileHandle file) {
  struct stat status;
  return fstat(static_cast<int>(file), &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_nlink == 1;
}

long ReadFromFile(FileHandle file, char* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(static_cast<int>(file), buffer, size);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? Failed(-1L) : static_cast<long>(got);
}

bool WriteToFile(FileHandle file, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(static_cast<int>(file), bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return Failed(false);
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool CutFile(FileHandle file) {
  const int fd = static_cast<int>(file);
  struct stat status;
  if (fstat(fd, &status) == 0 && !S_ISREG(status.st_mode)) return true;
  int result;
  do {
    result = ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR);
  return Kept(result == 0);
}

bool EndFileHere(FileHandle file) {
  const int fd = static_cast<int>(file);
  struct stat status;
  if (fstat(fd, &status) != 0) return Kept(false);
  if (!S_ISREG(status.st_mode)) return true;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  return Kept(at >= 0 && ftruncate(fd, at) == 0);
}

bool CloseFile(FileHandle file) {
  return Kept(close(static_cast<int>(file)) == 0);
}

bool JoinPath(char* out, std::size_t size, const char* dir, const char* name) {
  const int length = std::snprintf(out, size, "%s/%s", dir, name);
  return length >= 0 && static_cast<std::size_t>(length) < size;
}

bool FollowLinks(const char* path, char* out, std::size_t size) {
  struct stat status;
  char resolved[PATH_MAX];
  if (lstat(path, &status) == 0 && S_ISLNK(status.st_mode) && realpath(path, resolved) != nullptr)
    path = resolved;
  const int length = std::snprintf(out, size, "%s", path);
  if (length >= 0 && static_cast<std::size_t>(length) < size) return true;
  errno = ENAMETOOLONG;
  return Failed(false);
}

bool IsOrdinaryOrMissing(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

namespace {

constexpr std::string_view kBesideMark = ".zk-";

// The directory that holds `path`, and where its last name starts.
std::size_t NameStart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

int OpenDirectoryOf(const char* path) {
  const std::size_t start = NameStart(path);
  char dir[kMaxPathSize];
  if (start == 0) {
    std::snprintf(dir, sizeof dir, ".");
  } else if (start >= sizeof dir) {
    return -1;
  } else {
    std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(start), path);
  }
  int fd;
  do {
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

FileHandle CreateBeside(const char* path, char* temp, std::size_t size) {
  const int length = std::snprintf(temp, size, "%s%sXXXXXX", path, kBesideMark.data());
  if (length < 0 || static_cast<std::size_t>(length) >= size) {
    errno = ENAMETOOLONG;
    return Failed(kNoFile);
  }
  const int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return Failed(kNoFile);
  struct stat status;
  bool moded;
  if (stat(path, &status) == 0) {
    moded = fchmod(fd, status.st_mode & 07777) == 0;
    // Only a privileged process can give the file away; for others it is theirs already.
    [[maybe_unused]] const bool given = moded && fchown(fd, status.st_uid, status.st_gid) == 0;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    moded = fchmod(fd, 0666 & ~mask) == 0;
  }
  // A file that would not get the old one's permissions must not take its place.
  if (!moded) {
    Failed(0);
    close(fd);
    unlink(temp);
    return kNoFile;
  }
  return fd;
}

void RemoveLeftoversBeside(const char* path) {
  const int dirFd = OpenDirectoryOf(path);
  if (dirFd < 0) return;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return;
  }
  const std::string_view name = path + NameStart(path);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view found = entry->d_name;
    if (found.size() == name.size() + kBesideMark.size() + 6 && found.starts_with(name) &&
        found.substr(name.size()).starts_with(kBesideMark))
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// The new name lasts only once the directory that holds it is on the disk too.
Moved MoveIntoPlace(const char* temp, const char* path) {
  if (rename(temp, path) != 0) return Failed(Moved::kFailed);
  const int dir = OpenDirectoryOf(path);
  if (dir < 0) return Failed(Moved::kFailed);
  const bool synced = Kept(fsync(dir) == 0);
  close(dir);
  return synced ? Moved::kDone : Moved::kFailed;
}

bool RemoveFile(const char* path) {
  return Kept(unlink(path) == 0);
}

bool FindNameInOtherCase(const char* dir, const char* name, char* out, std::size_t size) {
  DIR* listing = opendir(dir);
  if (listing == nullptr) return false;
  bool found = false;
  // A name that is there as given, such as a link to nothing, is what failed: the other is
  // no way out.
  bool given = false;
  while (const dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, name) == 0) {
      given = true;
      continue;
    }
    if (found || strcasecmp(entry->d_name, name) != 0) continue;
    const int length = std::snprintf(out, size, "%s", entry->d_name);
    found = length >= 0 && static_cast<std::size_t>(length) < size;
  }
  closedir(listing);
  return found && !given;
}

namespace {

// Written by the program, read by the signal handler: a slot's path is complete before its
// flag is set, and its flag cleared before the path changes.
constexpr int kPendingSlots = 4;
char pendingPaths[kPendingSlots][kMaxPathSize];
volatile std::sig_atomic_t pendingSet[kPendingSlots] = {};

extern "C" void RemoveAndEnd(int signal) {
  RemovePendingFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

bool RemoveOnInterrupt(const char* path) {
  static bool handling = false;
  if (!handling) {
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    handling = true;
  }
  for (int k = 0; k < kPendingSlots; ++k) {
    if (pendingSet[k]) continue;
    std::snprintf(pendingPaths[k], kMaxPathSize, "%s", path);
    pendingSet[k] = 1;
    return true;
  }
  return false;
}

void KeepOnInterrupt(const char* path) {
  for (int k = 0; k < kPendingSlots; ++k)
    if (pendingSet[k] && std::strcmp(pendingPaths[k], path) == 0) pendingSet[k] = 0;
}

void RemovePendingFiles() {
  for (int k = 0; k < kPendingSlots; ++k) {
    if (!pendingSet[k]) continue;
    pendingSet[k] = 0;
    unlink(pendingPaths[k]);
  }
}

bool WriteAt(FileHandle file, std::uint64_t offset, const char* bytes, std::size_t size) {
  return Kept(lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) >= 0) &&
         WriteToFile(file, bytes, size);
}

bool FlushToDisk(FileHandle file) {
  return Kept(fsync(static_cast<int>(file)) == 0);
}

bool Rewind(FileHandle file) {
  struct stat status;
  if (fstat(static_cast<int>(file), &status) != 0) return Failed(false);
  if (!S_ISREG(status.st_mode)) {
    errno = ESPIPE;
    return Failed(false);
  }
  return Kept(lseek(static_cast<int>(file), 0, SEEK_SET) == 0);
}

FileHandle OpenScratch() {
  const char* dir = std::getenv("TMPDIR");
  char path[PATH_MAX];
  const int length = std::snprintf(path, sizeof path, "%s/zk-scratch.XXXXXX",
                                   dir != nullptr && dir[0] != '\0' ? dir : "/tmp");
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    errno = ENAMETOOLONG;
    return Failed(kNoFile);
  }
  const int fd = mkostemp(path, O_CLOEXEC);
  if (fd < 0) return Failed(kNoFile);
  unlink(path);
  return fd;
}
