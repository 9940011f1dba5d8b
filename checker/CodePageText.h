// Text in a DOS code page, such as a bulletin, shown on this machine's console with the
// characters a DOS screen would show.
#pragma once

#include <cstddef>

#include "library/CodePage.h"
#include "platform/Files.h"

namespace shown {
inline const CodePage* page = nullptr;
}

// The code page WriteShown() takes its bytes to be in; 437 until set.
inline void ShowInCodePage(const CodePage& page) {
  shown::page = &page;
}
inline const CodePage& ShownCodePage() {
  return shown::page != nullptr ? *shown::page : DefaultCodePage();
}

// Writes `bytes` to `file` as UTF-8; on Windows a console window gets them as its own
// characters, and a file or a pipe the bytes as they are, for a window of the code page
// they are in. False when the write failed. Fits TextWriter::Sink.
bool WriteShown(FileHandle file, const char* bytes, std::size_t size);
