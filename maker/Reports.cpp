/*
 * Builds a message as one Text and hands it to the error stream in a single write; Report and
 * ReportFailure both go through Say, which drops the message while quiet is set.
 */
#include "maker/Reports.h"

#include <cstring>

#include "library/Text.h"
#include "platform/Console.h"
#include "platform/Files.h"

namespace {

bool quiet = false;

void Say(std::string_view what, std::string_view name, bool failed) {
  if (quiet) return;
  Text message;
  message << "MAKELST: " << what;
  // An empty name leaves no blank after `what`.
  if (!name.empty()) message << " " << name;
  if (failed) message << ": " << FailureReason();
  WriteToError((message << "\n").View());
}

}  // namespace

void KeepQuiet(bool keep) {
  quiet = keep;
}

void Report(std::string_view what, std::string_view name) {
  Say(what, name, false);
}

void ReportFailure(std::string_view what, std::string_view name) {
  Say(what, name, true);
}

std::string_view NameOf(const char* input) {
  return std::strcmp(input, "-") == 0 ? std::string_view("standard input") : input;
}
