/*
 * Hands arguments and file names back untouched, `count` included; a two-byte UTF-8 letter counts
 * as two.
 */
#include "platform/Arguments.h"

void ReadArguments(int&, char**&) {}

bool AsksForHelp(std::string_view arg) {
  return arg == "--help";
}

char** ExpandFileNames(char** names, int&) {
  return names;
}

std::size_t CharacterCount(std::string_view arg) {
  return arg.size();
}
