// Writing a text-mode file: each LF goes out as CR LF, and nothing is added when the file is
// closed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Files.h"
#include "platform/Replacement.h"

class TextWriter {
 public:
  TextWriter() : buffer_(own_.data(), own_.size()) {}
  // Collects the bytes in `buffer` instead of the writer's own 512, for one that writes much.
  explicit TextWriter(std::span<char> buffer) : buffer_(buffer) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // A file that was never finished keeps its old contents: what was written is dropped.

  // Opens the file at `path` to be written whole, through a Replacement (Replacement.h):
  // until Commit() the old file stays as it was. False when the file may not be written.
  bool OpenReplacing(const char* path);
  // Where the file is written over in place, empties it before anything is written; a
  // failure shows at Finish().
  void Cut();

  // Where the translated bytes go: by default they are written to the file.
  using Sink = bool (*)(FileHandle file, const char* bytes, std::size_t size);
  // Writes to a handle that is already open, such as standard output, through `sink`;
  // Finish() writes out what is buffered and leaves the handle open.
  void Attach(FileHandle file, Sink sink = WriteToFile);

  void Write(std::string_view text);
  void Put(char c);
  void PutRepeated(char c, std::size_t count);

  // Writes out what is buffered. False once any write has failed.
  bool Flush();
  // Where the next byte written will stand in the file, its CR LFs counted.
  std::uint64_t Offset() const { return written_ + used_; }

  // Writes out what is buffered and puts a file on the disk. False when any write or the
  // flush failed; the file is then rolled back, never left half written.
  bool Finish();
  // The finished file takes the place of the old one. False when it could not.
  bool Commit();
  bool Close() { return Finish() && Commit(); }
  // Keeps the old file until DropOld(), so that PutBackOld() can undo Commit() (Replacement.h).
  bool KeepOld();
  bool PutBackOld() { return file_.PutBackOld(); }
  void DropOld() { file_.DropOld(); }

  // Drops what is buffered and rolls the file back.
  void Discard();

  // Why the file could not be opened, written, put on the disk or put in place: the first
  // failure, whatever failed after it.
  SystemError failure() const { return failure_; }

 private:
  void Start(FileHandle file, Sink sink);
  void Fail(SystemError why);
  void Store(char c) {
    if (used_ == buffer_.size()) Flush();
    buffer_[used_++] = c;
  }

  Replacement file_;
  FileHandle out_ = kNoFile;
  Sink sink_ = WriteToFile;
  bool attached_ = false;
  bool failed_ = false;
  SystemError failure_;
  // The bytes as they go out, each LF already after its CR.
  std::array<char, 512> own_;
  std::span<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
};
