/*
 * Keeps short text in a fixed array that is cut to fit and terminated at each change. Assignments
 * and appends from C strings go through put(), which measures the source before writing; numbers
 * are first turned into text by Util::format_number and then take the same path. Since g_scratch
 * is file-wide, its sharing reaches across objects: a result held there has to be copied before
 * another string uses the buffer.
 */
#include "Engine/ilib/FixedString.h"

#include "Engine/ilib/EngineCopy.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/CRuntime.h"

#include <cstring>

namespace {

char g_scratch[FIXED_STRING_MAX + 1];

// Copies at most `room` characters of the source behind `at` and terminates.
void put(char* at, const char* source, int room) {
  if (room < 0) room = 0;
  size_t n = source ? strnlen(source, static_cast<size_t>(room)) : 0;
  // memmove, because the source may lie in the same text: mid(4, 10) on "abcdef" returns a pointer
  // to its own "ef", and assigning that back moves bytes within one array.
  if (n) std::memmove(at, source, n);
  at[n] = 0;
}

}  // namespace

FixedString::FixedString() { std::memset(text, 0, sizeof text); }

FixedString::FixedString(const char* source) : FixedString() { *this = source; }

FixedString::FixedString(const FixedString& other) { engine_copy(text, other.text, sizeof text); }

FixedString& FixedString::operator=(const FixedString& other) {
  if (this != &other) engine_copy(text, other.text, sizeof text);
  return *this;
}

FixedString& FixedString::operator=(const char* source) {
  put(text, source, FIXED_STRING_MAX);
  text[FIXED_STRING_MAX] = 0;
  return *this;
}

FixedString& FixedString::operator=(int32_t value) { return *this = Util::format_number(value, 1); }

FixedString& FixedString::operator+=(const char* source) {
  int len = length();
  put(text + len, source, FIXED_STRING_MAX - len);
  text[FIXED_STRING_MAX] = 0;
  return *this;
}

FixedString& FixedString::operator+=(int32_t value) { return *this += Util::format_number(value, 1); }

void FixedString::append_char(char c) {
  int len = length();
  if (len < FIXED_STRING_MAX) {
    text[len] = c;
    text[len + 1] = 0;
  }
  text[FIXED_STRING_MAX] = 0;
}

void FixedString::repeat(int count) {
  if (count <= 1) return;
  int len = length();
  if (len == 0) return;
  std::memcpy(g_scratch, text, static_cast<size_t>(len) + 1);
  // The length check ends the loop once the text is full, since later copies would add nothing.
  // "ab" with count 3 becomes "ababab".
  for (int i = 1; i < count && length() < FIXED_STRING_MAX; ++i) *this += g_scratch;
}

int FixedString::find(const char* pattern) const {
  if (!pattern) return -1;
  const char* at = std::strstr(text, pattern);
  return at ? static_cast<int>(at - text) : -1;
}

const char* FixedString::mid(int offset, int n) const {
  g_scratch[0] = 0;
  int len = length();
  if (offset < 0 || offset >= len) return g_scratch;
  const char* rest = text + offset;
  int rest_len = len - offset;
  // With fewer than n left the rest already ends where it should, so no copy is needed. This also
  // keeps n within 400 below, which is what g_scratch holds.
  if (n > 0 && rest_len < n) return rest;
  put(g_scratch, rest, n > 0 ? n : rest_len);
  return g_scratch;
}

char* FixedString::upper_copy() const {
  std::memcpy(g_scratch, text, sizeof g_scratch);
  return _strupr(g_scratch);
}

char* FixedString::lower_copy() const {
  std::memcpy(g_scratch, text, sizeof g_scratch);
  return _strlwr(g_scratch);
}

int FixedString::length() const { return static_cast<int>(strnlen(text, FIXED_STRING_MAX)); }
