// Text-mode file streams. The translation is part of the format of every file the system
// writes and reads, so it is the same on every platform:
//  - writing, each LF goes out as CR LF, and nothing is added when the file is closed;
//  - reading, every CR is dropped wherever it stands, and the first Ctrl-Z ends the data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Files.h"

class TextReader {
 public:
  // How much one read from the file asks for.
  static constexpr std::size_t kBlockSize = 256 * 1024;

  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader() { Close(); }

  bool Open(const char* path);
  // Reads from a handle that is already open, such as standard input; Close() leaves it open.
  void Attach(FileHandle file);
  void Close();

  // Reads the next line into `line`, which holds `size` bytes, and ends it with a NUL byte.
  // At most size - 1 bytes are stored; a read that fills them stops there, and the rest of
  // the line is what the next read gets. The LF ending a line is taken but not stored.
  // Returns the number of bytes stored, or -1 when the data has ended (or a read failed).
  long ReadLine(char* line, std::size_t size);

  // Reads up to `size` bytes of translated data; returns how many arrived.
  std::size_t Read(char* out, std::size_t size);

  // Whether the last line read ended with its line feed.
  bool AtLineStart() const { return atLineStart_; }

  // Once the data has ended at a Ctrl-Z: reads the rest of the file and returns how many
  // bytes it held after the Ctrl-Z, which no read delivers. 0 when the data ended otherwise.
  std::uint64_t CountBytesAfterEnd();

  // Passes over whole lines in which `bytes` do not occur one after the other (CRs aside),
  // so that no line piece of them can hold them. It moves only from the start of a line to
  // the start of a later one, within the block already read, and stops at the start of the
  // first line that may hold them; in the middle of a line it does nothing.
  void SkipToLineWith(std::string_view bytes);

 private:
  bool Refill();
  const char* FindCandidate(std::string_view bytes) const;

  FileHandle file_ = kNoFile;
  bool owned_ = false;
  bool ended_ = false;  // Ctrl-Z seen, end of file or a read error: no more blocks
  bool ctrlZ_ = false;
  const char* blockEnd_ = nullptr;  // the end of what the last block read, past any Ctrl-Z
  bool atLineStart_ = true;
  // The unread part of the block, up to the first Ctrl-Z. CRs are still in it: the reads
  // drop them as they copy.
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::array<char, kBlockSize> block_;
};

class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  // A writer that was never closed leaves its buffer unwritten, as after a fatal error.
  ~TextWriter() { Abandon(); }

  // Creates the file or cuts it to zero length.
  bool Open(const char* path);
  // Creates the file when missing, but leaves what it holds until Cut().
  bool OpenUncut(const char* path);
  // Empties the file before anything is written; a failure shows at Close().
  void Cut();

  // Where the translated bytes go: by default they are written to the file.
  using Sink = bool (*)(FileHandle file, const char* bytes, std::size_t size);
  // Writes to a handle that is already open, such as standard output, through `sink`;
  // Close() writes out what is buffered and leaves the handle open.
  void Attach(FileHandle file, Sink sink = WriteToFile);

  void Write(std::string_view text);
  void Put(char c);
  void PutRepeated(char c, std::size_t count);

  // Writes out what is buffered and closes the file. False when any write or the close
  // failed; the file is then cut to zero length rather than left half written.
  bool Close();

  // Drops what is buffered, cuts the file to zero length and closes it.
  void Discard();

 private:
  bool Start(FileHandle file);
  void Flush();
  void Abandon();

  static constexpr std::size_t kBufferSize = 512;
  FileHandle file_ = kNoFile;
  Sink sink_ = WriteToFile;
  bool owned_ = true;
  bool failed_ = false;
  std::size_t used_ = 0;
  std::array<char, kBufferSize> buffer_;
};
