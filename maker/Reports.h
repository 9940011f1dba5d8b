// MAKELST's messages on the error stream, each a line of its own.
#pragma once

#include <string_view>

// Until set again, whether the messages are kept back (for the fuzz target).
void KeepQuiet(bool quiet);

void Report(std::string_view what, std::string_view name = {});
// What the system refused, with its reason.
void ReportFailure(std::string_view what, std::string_view name = {});

// An input's name as the messages give it: "-" is standard input.
std::string_view NameOf(const char* input);
