// Text-mode file streams. The translation is part of the format of every file the system
// writes and reads, so it is the same on every platform:
//  - writing, each LF goes out as CR LF, and nothing is added when the file is closed;
//  - reading, every CR is dropped wherever it stands, and the first Ctrl-Z ends the data.
#pragma once

#include "platform/TextReader.h"
#include "platform/TextWriter.h"
