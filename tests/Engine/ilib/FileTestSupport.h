// Raw access to the files engine file tests make in their temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempFolder.h"

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives the same empty result as an empty one.
inline Bytes read_all(const std::string& path) {
  Bytes out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return out;
}

// Returns void because ASSERT_NE needs it. Mode "ab" adds to the file instead of replacing it.
inline void write_all(const std::string& path, const Bytes& bytes, const char* mode = "wb") {
  FILE* f = std::fopen(path.c_str(), mode);
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline Bytes pattern(size_t n, unsigned char seed) {
  Bytes b(n);
  // Wraps modulo 256; as 13 is odd, values repeat only after 256 bytes, which exposes shifted
  // data.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 13);
  return b;
}
