// ASCII lower case: only 'A'..'Z' change; every other value (bytes of other code pages, wide
// units) is its own case, whatever the locale. Names, tags and paths that the system compares
// without regard to case all fold through this one rule.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

constexpr uint32_t LowerAscii(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
constexpr unsigned char LowerAscii(unsigned char c) {
  return static_cast<unsigned char>(LowerAscii(static_cast<uint32_t>(c)));
}
constexpr char LowerAscii(char c) { return static_cast<char>(LowerAscii(static_cast<unsigned char>(c))); }
inline std::string LowerAscii(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

}  // namespace win32
