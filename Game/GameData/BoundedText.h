// Text copied into a fixed character field: cut to the field and always terminated. Game data
// can come with a scenario from another machine, so no text may run past its field.
#pragma once

#include <cstddef>
#include <cstring>

template <size_t N>
void CopyBounded(char (&field)[N], const char* text) {
  static_assert(N > 0, "a field holds at least its terminator");
  size_t n = 0;
  if (text)
    while (n < N - 1 && text[n] != '\0') ++n;
  if (n > 0) std::memcpy(field, text, n);
  field[n] = '\0';
}
