#include <windows.h>

#include "platform/Console.h"
#include "platform/ConsoleSystem.h"

const std::string_view kConsoleLineEnd = "\r\n";

FileHandle StandardInput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE));
}

FileHandle StandardOutput() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}

FileHandle StandardError() {
  return reinterpret_cast<FileHandle>(GetStdHandle(STD_ERROR_HANDLE));
}

void ExitImmediately(int status) {
  ExitProcess(static_cast<UINT>(status));
}
