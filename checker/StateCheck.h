// What the generator will make of the state it reads: a finding for each field of ZK-BBS.DAT
// that it takes otherwise than the sysop may think.
#pragma once

#include <string_view>

#include "state/QuoteStat.h"

// Writes "ZK-BBS.DAT: warning: ..." for each such field, saying what the generator does with
// it; `next` tells what the next due run shows. Returns how many were written.
int WriteStateFindings(const QuoteStat& state, std::string_view next);
