/*
 * Walks the format once, copying plain characters and handing each conversion with the next value
 * to Convert, which gives snprintf that single spec only when its letter and the value's kind
 * agree. A mismatch empties the output and fails, while text that is merely too long is cut and
 * still succeeds.
 */
#include "Game/Editor/CheckedFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// One conversion's text; its flags, width and precision are at most a few characters, so the
// spec is small, and snprintf bounds what it writes.
bool Convert(const char* spec, size_t length, const FormatValue& value, char* out, size_t size) {
  char one[16];
  // Flags may repeat without limit, so the length is checked here: 15 characters fit beside the
  // terminator.
  if (length + 1 > sizeof one) return false;
  std::memcpy(one, spec, length);
  one[length] = '\0';
  const char letter = spec[length - 1];
  const bool integer = letter == 'd' || letter == 'i';
  const bool real = std::strchr("feEgGF", letter) != nullptr;
  if (letter == 's' && value.text) {
    std::snprintf(out, size, one, value.text);
    return true;
  }
  if (value.text) return false;
  if (integer && !value.real) {
    std::snprintf(out, size, one, value.integer);
    return true;
  }
  if (real && value.real) {
    std::snprintf(out, size, one, value.number);
    return true;
  }
  return false;
}

}  // namespace

bool FormatChecked(const char* format, const FormatValue* values, int count, char* out, int size) {
  if (!out || size <= 0) return false;
  out[0] = '\0';
  size_t used = 0;
  const size_t limit = static_cast<size_t>(size) - 1;
  const auto append = [&](const char* text, size_t n) {
    // With size 8 the limit is 7: after 5 characters, a piece of 4 is cut to 2.
    if (used + n > limit) n = limit - used;
    std::memcpy(out + used, text, n);
    used += n;
    out[used] = '\0';
  };
  int next = 0;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p != '%') {
      append(p, 1);
      continue;
    }
    if (p[1] == '%') {
      append("%", 1);
      ++p;
      continue;
    }
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0", *q)) ++q;
    for (int digits = 0; *q >= '0' && *q <= '9'; ++q)
      if (++digits > 2) return (out[0] = '\0', false);
    if (*q == '.') {
      ++q;
      for (int digits = 0; *q >= '0' && *q <= '9'; ++q)
        if (++digits > 2) return (out[0] = '\0', false);
    }
    char text[128];
    // The end of the format is tested first, since strchr in Convert would match a terminator. A
    // length modifier, as in "%ld", is taken for the letter and refused.
    if (!*q || next >= count || !Convert(p, static_cast<size_t>(q - p) + 1, values[next], text, sizeof text)) {
      out[0] = '\0';
      return false;
    }
    ++next;
    append(text, std::strlen(text));
    p = q;
  }
  return true;
}
