#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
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
  if (error.code == kNotAnOrdinaryFile.code) return "Not an ordinary file (a pipe or a device)";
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

namespace {

constexpr std::string_view kBesideMark = ".zk-";

// Where the last name of `path` starts.
std::size_t NameStart(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

// The directory that holds `path`, "." for a bare name.
void DirectoryOf(const char* path, char (&dir)[kMaxPathSize]) {
  const std::size_t start = NameStart(path);
  std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(start), path);
  if (start == 0) std::snprintf(dir, sizeof dir, ".");
}

int OpenDirectoryOf(const char* path) {
  char dir[kMaxPathSize];
  DirectoryOf(path, dir);
  int fd;
  do {
    fd = open(dir, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

namespace {

// Opens without waiting: opening a pipe waits for the other end, and would hold the run, and
// the lock, for ever. Once open, a read or write waits as usual.
int OpenWithoutWaiting(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(-1);
  const int kept = fcntl(fd, F_GETFL);
  if (kept < 0 || fcntl(fd, F_SETFL, kept & ~O_NONBLOCK) != 0) {
    Failed(0);
    close(fd);
    return -1;
  }
  return fd;
}

// A file open for reading that is no ordinary one is closed, with the reason it is refused.
FileHandle RefusedUnless(int fd, bool (*wanted)(mode_t mode)) {
  struct stat status;
  const bool statted = fstat(fd, &status) == 0;
  if (statted && wanted(status.st_mode)) return fd;
  if (statted && S_ISDIR(status.st_mode)) errno = EISDIR;
  Failed(0);
  if (statted && !S_ISDIR(status.st_mode)) lastFailure = static_cast<int>(kNotAnOrdinaryFile.code);
  close(fd);
  return kNoFile;
}

}  // namespace

// A library or a state file that is a pipe or a device, /dev/zero say, would never end.
FileHandle OpenForReading(const char* path) {
  const int fd = OpenWithoutWaiting(path, O_RDONLY);
  if (fd < 0) return kNoFile;
  return RefusedUnless(fd, [](mode_t mode) { return S_ISREG(mode); });
}

FileHandle OpenAnyForReading(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(kNoFile);
  return RefusedUnless(fd, [](mode_t mode) { return !S_ISDIR(mode); });
}

// A pipe with no one to read it fails to open (ENXIO) rather than wait for a reader.
FileHandle OpenExistingForWriting(const char* path, bool& missing) {
  const int fd = OpenWithoutWaiting(path, O_WRONLY);
  missing = fd < 0 && lastFailure == ENOENT;
  return fd < 0 ? kNoFile : fd;
}

namespace {

// Whether the user `uid` belongs to the group `gid`.
bool IsMember(uid_t uid, gid_t gid) {
  const passwd* user = getpwuid(uid);
  if (user == nullptr) return false;
  if (user->pw_gid == gid) return true;
  const group* members = getgrgid(gid);
  if (members == nullptr) return false;
  for (char* const* name = members->gr_mem; *name != nullptr; ++name)
    if (std::strcmp(*name, user->pw_name) == 0) return true;
  return false;
}

bool InMyGroups(gid_t gid) {
  if (getegid() == gid) return true;
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int k = 0; k < count; ++k)
    if (groups[k] == gid) return true;
  return false;
}

// Whether a new file made by this process, with the old file's group and mode, leaves everyone
// who could write the old file able to write it. Root gives the new file the old owner; anyone
// else becomes its owner, which is harmless only where the old owner still writes it through
// the group.
bool KeepsWhoMayWrite(const struct stat& old) {
  const uid_t me = geteuid();
  if (me == 0 || me == old.st_uid) return true;
  return InMyGroups(old.st_gid) && (old.st_mode & S_IWGRP) != 0 && IsMember(old.st_uid, old.st_gid);
}

// A file mounted in its own right (a bulletin bind-mounted into a container) is one that no
// rename can replace (EBUSY). Where the system cannot tell, it is taken to be none.
bool IsMountedAlone(int fd, const char* dir) {
  struct statx file {};
  struct statx parent {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &file) != 0 ||
      statx(AT_FDCWD, dir, 0, STATX_MNT_ID, &parent) != 0)
    return false;
  return (file.stx_mask & parent.stx_mask & STATX_MNT_ID) != 0 &&
         file.stx_mnt_id != parent.stx_mnt_id;
}

}  // namespace

// Decided before anything is written: a new file takes the old one's place only where the
// system will let it (an ordinary file with one name, in a directory where this process may
// create files and, if the directory is sticky, remove this one) and where it changes no one's
// right to write the file.
bool IsReplaceable(FileHandle file, const char* path) {
  struct stat status;
  if (fstat(static_cast<int>(file), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_nlink != 1 || !KeepsWhoMayWrite(status))
    return false;
  char dir[kMaxPathSize];
  DirectoryOf(path, dir);
  struct stat dirStatus;
  if (stat(dir, &dirStatus) != 0 || faccessat(AT_FDCWD, dir, W_OK | X_OK, AT_EACCESS) != 0 ||
      IsMountedAlone(static_cast<int>(file), dir))
    return false;
  const uid_t me = geteuid();
  const bool sticky = (dirStatus.st_mode & S_ISVTX) != 0;
  return !sticky || me == 0 || me == status.st_uid || me == dirStatus.st_uid;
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

// Each link is read by hand, so that a dangling one gives the file it names, to be created
// there, and the kernel's rule for links in sticky directories that anyone may write in is kept
// whatever the system is set to: such a link is followed only when it belongs to this user or
// to the directory's owner, as otherwise another user may have planted it.
bool FollowLinks(const char* path, char* out, std::size_t size) {
  char current[kMaxPathSize];
  if (std::snprintf(current, sizeof current, "%s", path) >= static_cast<int>(sizeof current)) {
    errno = ENAMETOOLONG;
    return Failed(false);
  }
  for (int hops = 0;; ++hops) {
    struct stat status;
    if (lstat(current, &status) != 0) {
      if (errno != ENOENT) return Failed(false);
      break;
    }
    if (!S_ISLNK(status.st_mode)) break;
    if (hops == 40) {
      errno = ELOOP;
      return Failed(false);
    }
    const std::size_t start = NameStart(current);
    char dir[kMaxPathSize];
    DirectoryOf(current, dir);
    struct stat dirStatus;
    if (stat(dir, &dirStatus) != 0) return Failed(false);
    const bool open = (dirStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    if (open && status.st_uid != geteuid() && status.st_uid != dirStatus.st_uid) {
      errno = EACCES;
      return Failed(false);
    }
    char target[kMaxPathSize];
    const ssize_t length = readlink(current, target, sizeof target - 1);
    if (length < 0) return Failed(false);
    target[length] = '\0';
    char next[kMaxPathSize];
    const int joined = target[0] == '/' ? std::snprintf(next, sizeof next, "%s", target)
                                        : std::snprintf(next, sizeof next, "%.*s%s",
                                                        static_cast<int>(start), current, target);
    if (joined < 0 || static_cast<std::size_t>(joined) >= sizeof next) {
      errno = ENAMETOOLONG;
      return Failed(false);
    }
    std::memcpy(current, next, static_cast<std::size_t>(joined) + 1);
  }
  const int length = std::snprintf(out, size, "%s", current);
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

bool Register(const char* path, int lock);
void MoveLock(const char* path, int lock);

// Whether `fd` is still the file that `path` names: another run that took it for a leftover
// may have removed it between its creation and its lock.
bool StillNamed(int fd, const char* path) {
  struct stat opened;
  struct stat named;
  return fstat(fd, &opened) == 0 && lstat(path, &named) == 0 && opened.st_ino == named.st_ino &&
         opened.st_dev == named.st_dev;
}

// A new file beside `path`, locked for as long as it is on the list of files an interruption
// removes: a lock that another run can take shows a leftover that no one writes any more. A
// file system without locks gives files without them. Signals wait from the creation until
// the file is on that list, so that no interruption in between leaves it behind.
int CreateLocked(const char* path, char* temp, std::size_t size) {
  sigset_t interrupts;
  sigset_t before;
  sigemptyset(&interrupts);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signal);
  sigprocmask(SIG_BLOCK, &interrupts, &before);
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    std::snprintf(temp, size, "%s%sXXXXXX", path, kBesideMark.data());
    fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
      Failed(0);
      break;
    }
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if ((locked || errno != EWOULDBLOCK) && StillNamed(fd, temp)) break;
    close(fd);
    fd = -1;
    errno = EEXIST;
    Failed(0);
  }
  // The lock belongs to the open file, which a second descriptor keeps open once the file is
  // closed after writing, until it has taken the old one's place.
  if (fd >= 0) {
    const int lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0 || !Register(temp, lock)) {
      Failed(0);
      if (lock >= 0) close(lock);
      close(fd);
      unlink(temp);
      fd = -1;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return fd;
}

}  // namespace

// The new file gets the old one's group where this process may set it, and the old owner
// where it may give it away (root); Replacement asks IsReplaceable() first whether that keeps
// everyone's right to write it. Each call is checked: a file that would not get the old one's
// permissions must not take its place.
FileHandle CreateBeside(const char* path, char* temp, std::size_t size) {
  const int length = std::snprintf(temp, size, "%s%sXXXXXX", path, kBesideMark.data());
  if (length < 0 || static_cast<std::size_t>(length) >= size) {
    errno = ENAMETOOLONG;
    return Failed(kNoFile);
  }
  const int fd = CreateLocked(path, temp, size);
  if (fd < 0) return kNoFile;
  struct stat status;
  bool kept;
  if (stat(path, &status) == 0) {
    // A change of owner or group clears the set-user and set-group bits: the mode comes last.
    const bool root = geteuid() == 0;
    kept = !root || fchown(fd, status.st_uid, status.st_gid) == 0;
    if (kept && !root && status.st_gid != getegid()) kept = fchown(fd, -1, status.st_gid) == 0;
    kept = kept && fchmod(fd, status.st_mode & 07777) == 0;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    kept = fchmod(fd, 0666 & ~mask) == 0;
  }
  if (!kept) {
    Failed(0);
    close(fd);
    unlink(temp);
    KeepOnInterrupt(temp);
    return kNoFile;
  }
  return fd;
}

// A leftover is removed only once its lock can be taken: the run that made it has ended.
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
    if (found.size() != name.size() + kBesideMark.size() + 6 || !found.starts_with(name) ||
        !found.substr(name.size()).starts_with(kBesideMark))
      continue;
    const int fd = openat(dirfd(dir), entry->d_name,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    struct stat named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
        fstatat(dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_ino == named.st_ino)
      unlinkat(dirfd(dir), entry->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

// The new name lasts only once the directory that holds it is on the disk too; a directory
// that cannot be opened or flushed after the rename leaves the new file in place all the same.
Moved MoveIntoPlace(const char* temp, const char* path) {
  if (rename(temp, path) != 0) return Failed(Moved::kFailed);
  const int dir = OpenDirectoryOf(path);
  if (dir < 0) return Failed(Moved::kNotFlushed);
  const bool synced = Kept(fsync(dir) == 0);
  close(dir);
  return synced ? Moved::kDone : Moved::kNotFlushed;
}

bool LinkBeside(const char* path, char* link, std::size_t size, bool& unsupported) {
  unsupported = false;
  const int fd = CreateLocked(path, link, size);
  if (fd < 0) return false;
  // The name is taken over by the link; the file made for it goes.
  const bool linked = unlink(link) == 0 && ::link(path, link) == 0;
  if (!linked) {
    Failed(0);
    unsupported = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == EXDEV;
  }
  close(fd);
  if (!linked) {
    KeepOnInterrupt(link);
    return false;
  }
  // The lock moves to the file that the link names, the old one; the name stays on the list
  // all the while.
  const int lock = open(link, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (lock >= 0) flock(lock, LOCK_EX | LOCK_NB);
  MoveLock(link, lock);
  return true;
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
// flag is set, and its flag cleared before the path changes. A slot may hold the lock of its
// file (CreateLocked()), let go once the file is kept or removed.
constexpr int kPendingSlots = 6;
char pendingPaths[kPendingSlots][kMaxPathSize];
int pendingLocks[kPendingSlots] = {-1, -1, -1, -1, -1, -1};
volatile std::sig_atomic_t pendingSet[kPendingSlots] = {};

extern "C" void RemoveAndEnd(int signal) {
  RemovePendingFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

int PendingSlot(const char* path) {
  for (int k = 0; k < kPendingSlots; ++k)
    if (pendingSet[k] && std::strcmp(pendingPaths[k], path) == 0) return k;
  return -1;
}

bool Register(const char* path, int lock) {
  static bool handling = false;
  if (!handling) {
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
      if (sigaction(signal, &action, nullptr) != 0) return false;
    handling = true;
  }
  if (PendingSlot(path) >= 0) return true;
  for (int k = 0; k < kPendingSlots; ++k) {
    if (pendingSet[k]) continue;
    std::snprintf(pendingPaths[k], kMaxPathSize, "%s", path);
    pendingLocks[k] = lock;
    pendingSet[k] = 1;
    return true;
  }
  errno = EMFILE;
  return false;
}

void MoveLock(const char* path, int lock) {
  const int k = PendingSlot(path);
  if (k < 0) {
    if (lock >= 0) close(lock);
    return;
  }
  const int old = pendingLocks[k];
  pendingLocks[k] = lock;
  if (old >= 0) close(old);
}

}  // namespace

// A file that CreateBeside() made is on the list already.
bool RemoveOnInterrupt(const char* path) {
  return Register(path, -1);
}

void KeepOnInterrupt(const char* path) {
  for (int k; (k = PendingSlot(path)) >= 0;) {
    pendingSet[k] = 0;
    if (pendingLocks[k] >= 0) close(pendingLocks[k]);
    pendingLocks[k] = -1;
  }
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

long ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size) {
  const ssize_t got = pread(static_cast<int>(file), buffer, size, static_cast<off_t>(offset));
  return got < 0 ? Failed(-1L) : static_cast<long>(got);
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
