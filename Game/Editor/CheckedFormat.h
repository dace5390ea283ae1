// A text from the data used as a printf-style format with values the caller names, never handed
// to printf whole: each conversion must take the next value and be of its kind (d or i for an
// integer; f, e, g and their capitals for a real; s for a text), so a translation cannot read
// what the caller did not give.
#pragma once

#include <cstdint>

struct FormatValue {
  static FormatValue Int(int32_t v) { return {false, v, 0.0, nullptr}; }
  static FormatValue Real(double v) { return {true, 0, v, nullptr}; }
  static FormatValue Text(const char* v) { return {false, 0, 0.0, v ? v : ""}; }
  bool real;
  int32_t integer;
  double number;
  const char* text = nullptr;  // set for a text value only
};

// False, with an empty text, when a conversion has no value or one of another kind, or is no
// number conversion; "%%" gives "%". Values left over are not shown. Always terminated within
// size.
bool FormatChecked(const char* format, const FormatValue* values, int count, char* out, int size);
