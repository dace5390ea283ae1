// The files and folders the data tools write, with the reason for the build step's message
// when one cannot be written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace demo_tools {

// The folder and its parents; false with "cannot make <folder>: <reason>".
inline bool make_folder(const std::string& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec) return true;
  *error = "cannot make " + folder + ": " + ec.message();
  return false;
}

// The bytes as the whole file; false with "cannot write <path>" when the open, the write or the
// close fails.
inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  const bool ok = std::fclose(f) == 0 && written == bytes.size();
  if (!ok) *error = "cannot write " + path;
  return ok;
}

}  // namespace demo_tools
