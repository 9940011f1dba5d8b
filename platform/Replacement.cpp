#include "platform/Replacement.h"

#include "platform/Diagnostics.h"

// The reason of the call that has just failed is kept with the replacement.
bool Replacement::Failed() {
  failure_ = LastFailure();
  return false;
}

bool Replacement::Begin(const char* path, Fallback fallback, bool alone) {
  Abandon();
  failure_ = {};
  if (!FollowLinks(path, target_.data(), target_.size())) return Failed();
  FileHandle existing = kNoFile;
  if (fallback == Fallback::kInPlace) {
    // Opening the old file for writing asks the system whether the caller may write it.
    bool missing = false;
    existing = OpenExistingForWriting(target_.data(), missing);
    if (existing == kNoFile && !missing) return Failed();
  }
  const bool replaceable = existing == kNoFile || IsReplaceable(existing);
  if (replaceable) {
    if (alone) RemoveLeftoversBeside(target_.data());
    file_ = CreateBeside(target_.data(), temp_.data(), temp_.size());
    if (file_ == kNoFile) Failed();
  }
  if (file_ != kNoFile) {
    if (existing != kNoFile) CloseFile(existing);
    RemoveOnInterrupt(temp_.data());
    inPlace_ = false;
  } else if (existing != kNoFile) {
    file_ = existing;
    inPlace_ = true;
  } else {
    return false;
  }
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

bool Replacement::Commit() {
  if (stage_ != Stage::kFinished) return false;
  stage_ = Stage::kIdle;
  if (inPlace_) return true;
  const Moved moved = MoveIntoPlace(temp_.data(), target_.data());
  bool done = moved == Moved::kDone;
  if (!done) {
    Failed();
    if (moved == Moved::kInUse) done = CopyInPlace();
    RemoveTemporary();
  }
  KeepOnInterrupt(temp_.data());
  return done;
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
    RemoveTemporary();
    KeepOnInterrupt(temp_.data());
  }
  stage_ = Stage::kIdle;
}

// A new file that stays behind is said, with the reason: the sysop removes it by hand. One
// that a failed rename has already put in place is gone.
void Replacement::RemoveTemporary() {
  if (RemoveFile(temp_.data())) return;
  if (const SystemError why = LastFailure(); !IsMissing(why))
    SayFailure("cannot remove", temp_.data(), why);
}

// Another program holds the old file open and the system lets no file take its place: it is
// written over with what the new file holds. The old bytes are written over before the end
// is set, so that a reader meanwhile never finds the file shorter than both.
bool Replacement::CopyInPlace() {
  bool missing = false;
  const FileHandle from = OpenForReading(temp_.data());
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
