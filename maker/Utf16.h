// UTF-16, which a byte-order mark tells, as UTF-8.
#pragma once

#include "platform/Files.h"

// The rest of `from` after its byte-order mark, into `to` as UTF-8; a unit that is no
// character becomes U+FFFD. False when a read or a write failed.
bool ConvertUtf16(FileHandle from, FileHandle to, bool bigEndian);
