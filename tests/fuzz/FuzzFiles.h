// A private scratch directory for a fuzz target, made on first use and removed at exit, and
// a way to put an input in a file of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

const std::string& FuzzDir();
// Writes the bytes to FuzzDir()/name and returns the path.
std::string WriteFuzzFile(const char* name, const std::uint8_t* data, std::size_t size);
