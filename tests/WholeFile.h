// A file's whole contents, byte for byte, for the tests that read what a program wrote.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// Empty when the file cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
