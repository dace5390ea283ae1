// The engine's text value: up to 400 characters in the object itself, copied by value and
// built without heap allocation. Longer texts are cut, never refused. `mid`, `upper_copy`,
// `lower_copy` and `repeat` share one scratch buffer: a result is overwritten by the next call.
#pragma once

#include <cstdint>

constexpr int FIXED_STRING_MAX = 400;

class FixedString {
public:
  char text[FIXED_STRING_MAX + 1];

  FixedString();
  FixedString(const char* source);  // NOLINT: texts convert implicitly
  FixedString(const FixedString& other);
  FixedString& operator=(const FixedString& other);
  FixedString& operator=(const char* source);
  // Grouped with thousands separators, negatives in parentheses.
  FixedString& operator=(int32_t value);
  FixedString& operator+=(const char* source);
  FixedString& operator+=(int32_t value);

  void append_char(char c);
  // The text followed by count - 1 further copies of itself, cut at 400 characters.
  void repeat(int count);
  // 0-based offset of the first occurrence, -1 when none.
  int find(const char* pattern) const;
  // n characters from the 0-based offset (the whole rest for n <= 0). When fewer than n remain
  // the result points into this text itself; otherwise it is the scratch buffer.
  const char* mid(int offset, int n) const;
  char* upper_copy() const;
  char* lower_copy() const;

  int length() const;
  operator const char*() const { return text; }  // NOLINT: read as a C string
};
