// Writing a file whole: what is written goes to a new file beside it, which takes the old
// one's place in one step once it is complete and on the disk. A program that reads the file
// meanwhile, or a crash at any moment, finds either the whole old file or the whole new one.
//
// Where no new file can take the old one's place, the old one is written over in place, as a
// plain write would: a device or a pipe (/dev/null), a file with more than one hard link, a
// file in a directory where files may be written but not created, a file whose replacement
// would change who may write it, one that another program holds open. That is decided before
// anything is written, never because the new file could not be made: that is a failure.
#pragma once

#include <array>

#include "platform/Files.h"

class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Ends without a word what was begun and not committed: the new file is removed, a file
  // written over in place is closed as it is.
  ~Replacement() { Abandon(); }

  // Opens what the file at `path` is written through. A symbolic link is followed as the
  // system follows it (FollowLinks()), so that the file it names is replaced, or created, and
  // the link stays. An existing file that may not be written is refused, never replaced.
  // What a run that was killed left beside the file is removed first.
  bool Begin(const char* path);

  FileHandle file() const { return file_; }
  bool inPlace() const { return inPlace_; }
  // Why Begin(), Finish() or Commit() failed.
  SystemError failure() const { return failure_; }

  // Puts what was written on the disk and closes the file. False, and rolled back, when that
  // failed.
  bool Finish();
  // Before Commit(): the old file is kept beside the new one until PutBackOld() or DropOld(),
  // so that the replacement can be undone. Where the file system cannot keep it, the
  // replacement cannot be undone; false where keeping it failed for another reason.
  bool KeepOld();
  // The finished file takes the old one's place. False, and rolled back, when it could not.
  // Where the new file is in place but the directory could not be put on the disk, that is
  // said, and it counts as done.
  bool Commit();
  // The old file, kept by KeepOld(), takes its place again. False where it could not, or none
  // was kept.
  bool PutBackOld();
  void DropOld();

  // Nothing written stays: the new file is removed and the old one is as it was; a file
  // written over in place is cut to zero length, so that it is never left half written.
  void RollBack();
  // Ends what was begun before anything was written through it: the new file is removed, a
  // file to be written over in place is closed as it is.
  void Abandon();

 private:
  bool CopyInPlace(const char* source);
  bool Failed();
  void Remove(const char* path);

  enum class Stage { kIdle, kWriting, kFinished };
  Stage stage_ = Stage::kIdle;
  bool inPlace_ = false;
  bool oldKept_ = false;
  FileHandle file_ = kNoFile;
  SystemError failure_;
  std::array<char, kMaxPathSize> given_;
  std::array<char, kMaxPathSize> target_;
  std::array<char, kMaxPathSize> temp_;
  std::array<char, kMaxPathSize> old_;
};
