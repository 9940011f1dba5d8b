// Writing a file whole: what is written goes to a new file beside it, which takes the old
// one's place in one step once it is complete and on the disk. A program that reads the file
// meanwhile, or a crash at any moment, finds either the whole old file or the whole new one.
//
// Where no new file can take the old one's place, the old one may be written over in place,
// as a plain write would: a device or a pipe (/dev/null), a file with more than one hard link,
// a file in a directory that may not be written, one that another program holds open.
#pragma once

#include <array>

#include "platform/Files.h"

class Replacement {
 public:
  enum class Fallback { kNone, kInPlace };

  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Ends without a word what was begun and not committed: the new file is removed, a file
  // written over in place is closed as it is.
  ~Replacement() { Abandon(); }

  // Opens what the file at `path` is written through. A symbolic link is followed, so that
  // the file it names is replaced and the link stays. An existing file that may not be
  // written is refused, never replaced. `alone`: the caller holds the only right to write
  // here, so that what a killed run left beside the file can be removed first.
  bool Begin(const char* path, Fallback fallback, bool alone);

  FileHandle file() const { return file_; }
  bool inPlace() const { return inPlace_; }
  // Why Begin(), Finish() or Commit() failed.
  SystemError failure() const { return failure_; }

  // Puts what was written on the disk and closes the file. False, and rolled back, when that
  // failed.
  bool Finish();
  // The finished file takes the old one's place. False, and rolled back, when it could not.
  bool Commit();

  // Nothing written stays: the new file is removed and the old one is as it was; a file
  // written over in place is cut to zero length, so that it is never left half written.
  void RollBack();

 private:
  bool CopyInPlace();
  void Abandon();
  bool Failed();
  void RemoveTemporary();

  enum class Stage { kIdle, kWriting, kFinished };
  Stage stage_ = Stage::kIdle;
  bool inPlace_ = false;
  FileHandle file_ = kNoFile;
  SystemError failure_;
  std::array<char, kMaxPathSize> target_;
  std::array<char, kMaxPathSize> temp_;
};
