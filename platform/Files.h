// Files by path: the few operating-system services the programs use to reach the disk.
// Everything above this layer sees only these calls; the text-mode translation and the
// buffering live in TextFile.h, the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>

using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// The longest path that the calls below take or give.
constexpr std::size_t kMaxPathSize = 4096;

// The system's reason for a call that failed: errno, or GetLastError() on Windows. It is
// taken at the call that failed and carried with the failure to the message that reports
// it, so that no later call can put another reason in its place.
struct SystemError {
  std::uint32_t code = 0;  // 0: no reason known
};

// A reason of this system's own: a file that must be an ordinary one is a pipe or a device.
constexpr SystemError kNotAnOrdinaryFile = {0x20000001};

// The reason of the call of this layer that failed last. Take it at once, before any other
// call: a call that succeeds leaves it as it was, one that fails replaces it.
SystemError LastFailure();
// Whether the failure was a file or directory that does not exist.
bool IsMissing(SystemError error);
// The system's words for a reason, such as "No space left on device".
const char* Describe(SystemError error);

// Whether `path` names a directory that this process may enter; its reason where not.
bool CheckDirectory(const char* path, SystemError& why);

// Whether a handle is a terminal, at which a person types.
bool IsTerminal(FileHandle file);

// Opens an existing ordinary file for reading; never creates one. A directory, a pipe or a
// device fails to open (kNotAnOrdinaryFile), without waiting for a pipe's other end.
FileHandle OpenForReading(const char* path);
// The same for any file but a directory: a pipe or a device is read as it comes.
FileHandle OpenAnyForReading(const char* path);

// Opens an existing file for writing, without cutting it, to write it over in place; a pipe
// that no one reads fails to open rather than wait for a reader. kNoFile when it cannot be
// opened so; `missing` tells whether it does not exist at all.
FileHandle OpenExistingForWriting(const char* path, bool& missing);

// Whether a new file may take the place of the open file at `path`, decided before anything
// is written: an ordinary file with one name, which the system will let a new file replace
// (the directory may be written, and a sticky one lets this user remove the file) and whose
// replacement keeps everyone's right to write it (its group, its mode and, where the owner
// changes, the old owner writing it through the group). Any other file is written over in
// place: a device, a pipe, a file with more than one hard link, a file mounted in its own
// right.
bool IsReplaceable(FileHandle file, const char* path);

// Reads up to `size` bytes: the count read, 0 at the end of the file, negative on an error.
long ReadFromFile(FileHandle file, char* buffer, std::size_t size);

// Writes all `size` bytes; false when the system took fewer.
bool WriteToFile(FileHandle file, const char* bytes, std::size_t size);

// Cuts an open file to zero length. False when an ordinary file could not be cut; a device,
// such as /dev/null, has nothing to cut.
bool CutFile(FileHandle file);

// Cuts an open file where its position is: what was written over the old contents ends it.
// A device has nothing to cut.
bool EndFileHere(FileHandle file);

bool CloseFile(FileHandle file);

// Copies what is left of `from` to `to`, through `buffer`, and tells which side failed.
enum class Copied : std::uint8_t { kDone, kReadFailed, kWriteFailed };
inline Copied CopyRest(FileHandle from, FileHandle to, char* buffer, std::size_t size) {
  for (long got; (got = ReadFromFile(from, buffer, size)) != 0;) {
    if (got < 0) return Copied::kReadFailed;
    if (!WriteToFile(to, buffer, static_cast<std::size_t>(got))) return Copied::kWriteFailed;
  }
  return Copied::kDone;
}

// Joins a directory and a file name with this platform's separator into `out`. The directory
// is used exactly as given. False when the result does not fit in `size` bytes.
bool JoinPath(char* out, std::size_t size, const char* dir, const char* name);

// Replacing a file whole (Replacement.h puts these together): what replaces it is written
// to a new file beside it, which takes its place in one step only once it is complete.

// The file that a path names, through any symbolic links, into `out`; the path itself where
// it names no link. A link that names no file gives the file it names, to be created. A link
// in a sticky directory that anyone may write in is followed only where it belongs to this
// user or to the directory's owner, as the system's own rule for such links has it, whatever
// the system is set to; any other is refused. False when it is refused or the result does not
// fit in `size` bytes.
bool FollowLinks(const char* path, char* out, std::size_t size);

// Whether `path` names an ordinary file, or nothing yet: what a new file may take the place
// of. A directory or a device, such as /dev/null, is no such file.
bool IsOrdinaryOrMissing(const char* path);

// Creates a new file in the directory of `path`, named after it with ".zk-" and six
// characters of its own, and opens it for reading and writing; its name goes to `temp`, and
// on the list of files an interruption removes (RemoveOnInterrupt()). It gets the permissions
// of `path` where that exists (its mode, its group and, where the system allows, its owner),
// else those of a new file.
FileHandle CreateBeside(const char* path, char* temp, std::size_t size);

// Removes what CreateBeside() made for `path` and what no one removed: what is left of a run
// that was killed, never a file that a running program is still writing.
void RemoveLeftoversBeside(const char* path);

// A second name for the file at `path` (on Windows a copy of it), beside it, made as
// CreateBeside() makes its file and kept until KeepOnInterrupt(): the old file, to be put
// back. `unsupported` where the file system has no such names.
bool LinkBeside(const char* path, char* link, std::size_t size, bool& unsupported);

enum class Moved { kDone, kInUse, kFailed, kNotFlushed };

// Puts the file `temp` in the place of `path`, in one step, and waits until the change is on
// the disk. kInUse where the system refuses because another program holds `path` open;
// kNotFlushed where the new file took the place of the old one but the change could not be
// put on the disk.
Moved MoveIntoPlace(const char* temp, const char* path);

// False, with the reason kept, when the file could not be removed.
bool RemoveFile(const char* path);

// The name in directory `dir` that differs from `name` only in the case of its letters, into
// `out`. False where there is none, where `name` itself is there (a link to nothing), and where
// the file system ignores case anyway.
bool FindNameInOtherCase(const char* dir, const char* name, char* out, std::size_t size);

// Files that are removed when the process is interrupted (Ctrl-C, a hang-up, a request to
// end) or ends through EndProcess() before they are dropped from the list; a few at a time.
// False when the list is full.
bool RemoveOnInterrupt(const char* path);
void KeepOnInterrupt(const char* path);
void RemovePendingFiles();

// Writes `size` bytes at `offset`; the file's position is left after them.
bool WriteAt(FileHandle file, std::uint64_t offset, const char* bytes, std::size_t size);

// Reads up to `size` bytes at `offset`, the file's position left where it was: the count
// read, 0 at the end of the file, negative on an error.
long ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size);

// Waits until what was written to `file` is on the disk.
bool FlushToDisk(FileHandle file);

// Goes back to the start of a file; false where there is none to go back to, as on a pipe.
bool Rewind(FileHandle file);

// Creates a file for reading and writing in the system's directory for temporary files; it
// is removed once closed. kNoFile when none can be made.
FileHandle OpenScratch();
