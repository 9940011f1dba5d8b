// The program's arguments as the user typed them, in UTF-8 on every platform.
#pragma once

#include <cstddef>
#include <string_view>

// Replaces `argc` and `argv` with the arguments as this platform gives them to a program that
// takes any name. On Windows they come from the wide command line, so that a name outside
// the system's code page arrives whole, and a trailing quote left by a backslash before the
// closing quote ("C:\BBS Data\zk\") is taken as that backslash; elsewhere they stay as they
// are.
void ReadArguments(int& argc, char**& argv);

// Whether an argument alone on the command line asks for the usage: --help, and on Windows
// /? too.
bool AsksForHelp(std::string_view arg);

// The file names `names` with every "*" and "?" in their last part matched against the
// files there, on Windows, where the command interpreter leaves them to the program; a
// pattern that matches nothing stays as it is. Elsewhere the shell has done it: `names`
// itself. `count` is updated.
char** ExpandFileNames(char** names, int& count);

// How many characters an argument has, as the user counts them: its bytes on POSIX, where a
// name is bytes; its characters on Windows, where they arrive as UTF-8 of up to
// kMaxBytesPerCharacter bytes each.
std::size_t CharacterCount(std::string_view arg);
constexpr std::size_t kMaxBytesPerCharacter = 4;
