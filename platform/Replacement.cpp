#include "platform/Replacement.h"

#include <cstdio>

#include "platform/Diagnostics.h"

// The reason of the call that has just failed is kept with the replacement.
bool Replacement::Failed() {
  failure_ = LastFailure();
  return false;
}

bool Replacement::Begin(const char* path) {
  Abandon();
  DropOld();
  failure_ = {};
  // The messages name the file as the caller gave it, not the target of a link; a path too
  // long for FollowLinks() is refused there.
  std::snprintf(given_.data(), given_.size(), "%s", path);
  if (!FollowLinks(path, target_.data(), target_.size())) return Failed();
  // First, since an old file that a killed run kept (KeepOld()) has a second name till then.
  RemoveLeftoversBeside(target_.data());
  // Opening the old file for writing asks the system whether the caller may write it.
  bool missing = false;
  const FileHandle existing = OpenExistingForWriting(target_.data(), missing);
  if (existing == kNoFile && !missing) return Failed();
  if (existing != kNoFile && !IsReplaceable(existing, target_.data())) {
    file_ = existing;
    inPlace_ = true;
    stage_ = Stage::kWriting;
    return true;
  }
  // Nothing was written through it.
  if (existing != kNoFile && !CloseFile(existing)) return Failed();
  file_ = CreateBeside(target_.data(), temp_.data(), temp_.size());
  if (file_ == kNoFile) return Failed();
  // Where CreateBeside() has not put it on the list already.
  RemoveOnInterrupt(temp_.data());
  inPlace_ = false;
  stage_ = Stage::kWriting;
  return true;
}

bool Replacement::Finish() {
  if (stage_ != Stage::kWriting) return false;
  const bool flushed = inPlace_ || FlushToDisk(file_);
  if (!flushed) Failed();
  const bool closed = CloseFile(file_);
  if (flushed && !closed) Failed();
  file_ = kNoFile;
  stage_ = Stage::kFinished;
  if (flushed && closed) return true;
  RollBack();
  return false;
}

bool Replacement::KeepOld() {
  if (stage_ != Stage::kFinished || inPlace_ || oldKept_) return true;
  bool unsupported = false;
  oldKept_ = LinkBeside(target_.data(), old_.data(), old_.size(), unsupported);
  if (oldKept_ || unsupported || IsMissing(LastFailure())) return true;
  Failed();
  RollBack();
  return false;
}

bool Replacement::Commit() {
  if (stage_ != Stage::kFinished) return false;
  stage_ = Stage::kIdle;
  if (inPlace_) return true;
  const Moved moved = MoveIntoPlace(temp_.data(), target_.data());
  bool done = moved == Moved::kDone || moved == Moved::kNotFlushed;
  if (moved == Moved::kNotFlushed)
    SayFailure("cannot put on the disk the directory of", given_.data(), LastFailure(),
               " (the file was replaced)");
  if (!done) {
    Failed();
    if (moved == Moved::kInUse) done = CopyInPlace(temp_.data());
    Remove(temp_.data());
  }
  KeepOnInterrupt(temp_.data());
  if (!done) DropOld();
  return done;
}

bool Replacement::PutBackOld() {
  if (!oldKept_) return false;
  oldKept_ = false;
  const Moved moved = MoveIntoPlace(old_.data(), target_.data());
  bool done = moved == Moved::kDone || moved == Moved::kNotFlushed;
  if (!done) {
    Failed();
    // As the new file was written over the held old one, the old is written back over it.
    if (moved == Moved::kInUse) done = CopyInPlace(old_.data());
    if (!done) SayFailure("cannot put back", given_.data(), failure_);
    Remove(old_.data());
  }
  KeepOnInterrupt(old_.data());
  return done;
}

void Replacement::DropOld() {
  if (!oldKept_) return;
  oldKept_ = false;
  Remove(old_.data());
  KeepOnInterrupt(old_.data());
}

void Replacement::RollBack() {
  if (stage_ != Stage::kIdle && inPlace_ && file_ != kNoFile) CutFile(file_);
  Abandon();
}

void Replacement::Abandon() {
  if (stage_ == Stage::kIdle) return;
  if (file_ != kNoFile) CloseFile(file_);
  file_ = kNoFile;
  if (!inPlace_) {
    Remove(temp_.data());
    KeepOnInterrupt(temp_.data());
  }
  stage_ = Stage::kIdle;
}

// A file of ours that stays behind is said, with the reason: the sysop removes it by hand.
// One that a failed rename has already put in place is gone.
void Replacement::Remove(const char* path) {
  if (RemoveFile(path)) return;
  if (const SystemError why = LastFailure(); !IsMissing(why))
    SayFailure("cannot remove", path, why);
}

// Another program holds the old file open and the system lets no file take its place: it is
// written over with what `source`, the new file or the old one kept, holds. The old bytes are
// written over before the end is set, so that a reader meanwhile never finds the file shorter
// than both.
bool Replacement::CopyInPlace(const char* source) {
  bool missing = false;
  const FileHandle from = OpenForReading(source);
  const FileHandle to = OpenExistingForWriting(target_.data(), missing);
  std::array<char, 4096> chunk;
  bool done = from != kNoFile && to != kNoFile &&
              CopyRest(from, to, chunk.data(), chunk.size()) == Copied::kDone && EndFileHere(to);
  if (!done) Failed();
  if (to != kNoFile) {
    if (!done) CutFile(to);
    const bool closed = CloseFile(to);
    if (done && !closed) Failed();
    done = closed && done;
  }
  if (from != kNoFile) CloseFile(from);
  return done;
}
