// The inputs, one at a time, made ready to be read as text: a fortune file's index passed
// over, a pipe copied so that a later pass can read it again (standard input once, however
// often it is named), UTF-16 and a named encoding converted to UTF-8, and the input told to be
// UTF-8 throughout, to be decoded, or else bytes of the library's code page (as an old library
// is where no encoding is named, whatever it holds).
#pragma once

#include <array>
#include <cstdint>

#include "maker/MakeOptions.h"
#include "platform/Files.h"
#include "platform/TextReader.h"

class InputSource {
 public:
  enum class Opened : std::uint8_t { kText, kPassedOver, kFailed };

  InputSource() = default;
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // Opens an input; where `tells`, says what a sysop should know of it. A failure is
  // reported.
  Opened Open(const char* name, const MakeOptions& options, bool tells);
  // The next piece of a line, as TextReader::ReadLine() gives it, in the reader's block or
  // the source's own buffer: its size, or -1 at the end.
  long ReadPiece(const char*& bytes);
  bool AtLineStart() const { return reader_.AtLineStart(); }
  // Whether the text is UTF-8, to be written in the library's code page.
  bool utf8() const { return utf8_; }
  // The input is read; false where reading it failed (reported). Where `tells`, says what a
  // Ctrl-Z left unread.
  bool Close(bool tells);
  // The run ends: the copy of standard input goes.
  void EndRun();

 private:
  bool MakeRereadable();
  bool Decode(const MakeOptions& options, bool tells);
  bool Convert(const char* encoding, bool utf16, bool bigEndian);
  void SayUnknownEncoding(const char* encoding) const;
  bool CheckUtf8(const CodePage* page, std::uint64_t& line, bool& high, bool& lacks);
  bool TellEncoding(const MakeOptions& options, std::uint64_t line);
  void CloseHandles();

  const char* name_ = "-";
  bool standard_ = false;
  FileHandle opened_ = kNoFile;
  FileHandle input_ = kNoFile;  // that can be read again: opened_ or a copy of it
  FileHandle text_ = kNoFile;   // input_, or a copy converted to UTF-8
  bool utf8_ = false;
  TextReader reader_;
  std::array<char, 64 * 1024> chunk_;
  FileHandle standardInputCopy_ = kNoFile;
};
