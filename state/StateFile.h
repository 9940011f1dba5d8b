// ZK-BBS.DAT on disk: the 11 record bytes through the text-mode translation, nothing else.
#pragma once

#include "state/QuoteStat.h"

constexpr const char* kStateFileName = "ZK-BBS.DAT";

// Fills `record` from the state file at `path`. Returns how many of the 11 record bytes the
// file supplied (the rest come from the default record), or -1 when it could not be opened;
// `record` is then the default record.
int ReadStateFile(const char* path, QuoteStat& record);

// Stores `record` as the state file at `path`. False when the file could not be opened,
// written or closed.
bool WriteStateFile(const char* path, const QuoteStat& record);
