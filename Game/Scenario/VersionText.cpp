/*
 * Fills the caller's buffer with the first line of version.txt, falling back to 0.90 when the file
 * cannot be opened or starts with a line break.
 */
#include "Game/Scenario/VersionText.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/win32/Win32Path.h"

void ReadVersionText(char* out, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  // At most 256 bytes are read; the first line of them counts.
  char first[257] = {};
  const std::string path = win32::ResolvePath("version.txt");
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    const size_t n = std::fread(first, 1, 256, file);
    first[n] = '\0';
    std::fclose(file);
  }
  size_t length = std::strcspn(first, "\r\n");
  if (length == 0) {
    std::snprintf(out, static_cast<size_t>(size), "%s.%s", "0", "90");
    return;
  }
  // Leaves room for the terminator: size 4 cuts "1.234" to "1.2".
  if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
  std::memcpy(out, first, length);
  out[length] = '\0';
}
