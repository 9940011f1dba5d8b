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
