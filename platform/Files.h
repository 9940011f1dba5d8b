// Files by path: the few operating-system services the programs use to reach the disk.
// Everything above this layer sees only these calls; the text-mode translation and the
// buffering live in TextFile.h, the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>

using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// Opens an existing ordinary file for reading; never creates one. A directory fails to open.
FileHandle OpenForReading(const char* path);

// Creates the file (readable and writable) or cuts it to zero length, and opens it for
// writing. When the open fails, an existing file is left as it was.
FileHandle OpenForWriting(const char* path);

// Opens the file for writing, creating it (readable and writable) when missing, but keeps
// what it holds until CutFile(), so that a run can open everything it needs before it
// empties anything.
FileHandle OpenForRewriting(const char* path);

// Reads up to `size` bytes: the count read, 0 at the end of the file, negative on an error.
long ReadFromFile(FileHandle file, char* buffer, std::size_t size);

// Writes all `size` bytes; false when the system took fewer.
bool WriteToFile(FileHandle file, const char* bytes, std::size_t size);

// Cuts an open file to zero length. False when an ordinary file could not be cut; a device,
// such as /dev/null, has nothing to cut.
bool CutFile(FileHandle file);

bool CloseFile(FileHandle file);

// Joins a directory and a file name with this platform's separator into `out`. The directory
// is used exactly as given. False when the result does not fit in `size` bytes.
bool JoinPath(char* out, std::size_t size, const char* dir, const char* name);

// Replacing a file whole: what replaces it is written to a new file beside it, which takes
// its place in one step only once it is complete.

// The file that a path names, through any symbolic links, into `out`; the path itself where
// it names no link. False when the result does not fit in `size` bytes.
bool FollowLinks(const char* path, char* out, std::size_t size);

// Whether `path` names an ordinary file, or nothing yet: what a new file may take the place
// of. A directory or a device, such as /dev/null, is no such file.
bool IsOrdinaryOrMissing(const char* path);

// Creates a new file, of a name of its own, in the directory of `path`, and opens it for
// reading and writing; its name goes to `temp`. It gets the permissions of `path` where that
// exists (and its owner, where the system allows), else those of a new file.
FileHandle CreateBeside(const char* path, char* temp, std::size_t size);

// Puts the file `temp` in the place of `path`, in one step.
bool MoveIntoPlace(const char* temp, const char* path);

bool RemoveFile(const char* path);

// Until it is called again, an interruption of the process (Ctrl-C, a hang-up, a request to
// end) closes `file` and removes `path` before the process ends. nullptr removes nothing.
void RemoveOnInterrupt(const char* path, FileHandle file);

// Writes `size` bytes at `offset`; the file's position is left after them.
bool WriteAt(FileHandle file, std::uint64_t offset, const char* bytes, std::size_t size);

// Waits until what was written to `file` is on the disk.
bool FlushToDisk(FileHandle file);

// Goes back to the start of a file; false where there is none to go back to, as on a pipe.
bool Rewind(FileHandle file);

// Creates a file for reading and writing in the system's directory for temporary files; it
// is removed once closed. kNoFile when none can be made.
FileHandle OpenScratch();
