// Text-mode file streams. The translation is part of the format of every file the system
// writes and reads, so it is the same on every platform:
//  - writing, each LF goes out as CR LF, and nothing is added when the file is closed;
//  - reading, every CR is dropped wherever it stands, and the first Ctrl-Z ends the data.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/Files.h"

class TextReader {
 public:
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

 private:
  bool Refill();

  static constexpr std::size_t kBlockSize = 64 * 1024;
  FileHandle file_ = kNoFile;
  bool owned_ = false;
  bool ended_ = false;  // Ctrl-Z seen, end of file or a read error: no more blocks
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

  bool Open(const char* path);
  void Write(std::string_view text);
  void Put(char c);
  void PutRepeated(char c, std::size_t count);

  // Writes out what is buffered and closes the file. False when any write or the close
  // failed; the file is then cut to zero length rather than left half written.
  bool Close();

  // Drops what is buffered, cuts the file to zero length and closes it.
  void Discard();

 private:
  void Flush();
  void Abandon();

  static constexpr std::size_t kBufferSize = 512;
  FileHandle file_ = kNoFile;
  bool failed_ = false;
  std::size_t used_ = 0;
  std::array<char, kBufferSize> buffer_;
};
