// Text in the encodings other systems write, as UTF-8: Latin-1 from an old editor, Windows
// code pages from Notepad, ISO-8859-3 for Esperanto.
#pragma once

#include "platform/Files.h"

enum class Converted { kDone, kUnknownEncoding, kFailed };

// Reads `from` to its end, text in the encoding the system knows as `encoding` (an iconv name
// on POSIX; a code page's number or name, such as 1252, windows-1252 or ISO-8859-3, on
// Windows), and writes it to `to` as UTF-8. A byte that is no character of the encoding
// becomes U+FFFD.
Converted ConvertToUtf8(FileHandle from, FileHandle to, const char* encoding);
