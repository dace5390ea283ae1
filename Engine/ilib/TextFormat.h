// Message formatting: the positional formatter, number texts, and the two rings
// of rotating result buffers. A result stays valid until the eighth following
// request of the same ring: use it or copy it at once.
#pragma once

#include <cstdarg>
#include <cstdint>

enum {
  TEXT_RING_SIZE = 8,
  TEMP_TEXT_BYTES = 256,
  TEMP_NUMBER_BYTES = 32,
};

// Number styles.
enum {
  NUMBER_GROUPED = 1,   // thousands separators
  NUMBER_CURRENCY = 2,  // "$" in front, grouped
  NUMBER_PERCENT = 3,   // "%" behind, grouped
  NUMBER_PLAIN = 4,     // no separators (integers only; reals group)
};

// Next buffer of the text ring; with a source, as much of it as fits (255 bytes,
// whole characters) is copied in and terminated.
char* temp_text(const char* source);
// Next buffer of the number ring; with a source, at most 31 bytes are copied.
char* temp_number_text(const char* source);

const char* text_number(int32_t value, int style);
const char* text_real(double value, int style);
const char* text_roman(int32_t value);  // empty for 0 and below

// "%N[,W]L" with N the argument number (1 to 9), W the number style and L one of
// d z f s r ? p q j; "%%" writes "%". A format without specifiers is returned as it
// is; otherwise the result is in the text ring, cut to fit its buffer.
// Integer arguments are int, real ones double, texts const char*.
const char* text_format(const char* format, ...);
const char* text_vformat(const char* format, va_list args);
// For a format that comes from data, which must not decide what is read from the caller:
// `kinds` names the caller's arguments in order, one letter each ('d' integer, 'f' real,
// 's' text; null or "" for none), and only those are read. Null, reading nothing, when a
// specifier wants an argument the caller does not give or one of another kind.
const char* text_vformat_checked(const char* format, const char* kinds, va_list args);
