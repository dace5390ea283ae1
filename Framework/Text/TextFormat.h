// Texts from the text library and from scenarios are filled with values the caller names. Such a
// text is never handed to printf whole, so a translation or a script cannot make the program read
// what its caller did not give: this is the one place that fills a text, for every screen, notice
// and help line.
//
// A "%%" gives one "%". A place is "%", at most two digits of width and two of precision with the
// usual flags, and one of d, i, f, F, e, E, g, G or s; it takes the next value. A value of the
// place's kind (a whole number for d and i, a number for the real letters, a text for s) is written
// as that place asks; any other value is written as its own text, so nothing the caller gave is
// lost. A place with no value left, and a "%" before a letter that is no known place, give nothing;
// such a place still takes its value, so that the places after it meet theirs ("%ld", "%hd" are
// known places: a length letter changes nothing, the value's kind decides). A "%" before anything
// else ("100%)", "50% more", or at the end) is a percent sign. The output is cut to its room on a
// character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

struct FormatValue {
  enum Kind : uint8_t { kInt, kReal, kText };
  FormatValue(int32_t v) : kind(kInt), integer(v) {}
  FormatValue(int64_t v) : kind(kInt), integer(v) {}
  FormatValue(double v) : kind(kReal), number(v) {}
  FormatValue(const char* v) : kind(kText), text(v ? v : "") {}
  FormatValue(const std::string& v) : kind(kText), text(v.c_str()) {}
  static FormatValue Int(int64_t v) { return FormatValue(v); }
  static FormatValue Real(double v) { return FormatValue(v); }
  static FormatValue Text(const char* v) { return FormatValue(v); }
  Kind kind;
  int64_t integer = 0;
  double number = 0.0;
  const char* text = "";
};

// The filled text in *out, at most maxLength bytes. True when every place met a value of its kind
// and no "%" stood before an unknown letter: a caller whose text must be right (a number the player
// reads in a fixed line) shows nothing on false; the others show the text as filled.
bool FormatChecked(const char* format, const FormatValue* values, size_t count, std::string* out,
                   size_t maxLength = 4096);

// The same into a buffer of size bytes, always terminated when size is above 0.
bool FormatChecked(const char* format, const FormatValue* values, size_t count, char* out, size_t size);

// For a line whose figure must be right (the HUD's numbers, the editor's fields, the play time):
// the filled text when FormatChecked is content, an empty one otherwise. True when filled.
bool FormatFigure(const char* format, const FormatValue* values, size_t count, char* out, size_t size);

// The filled text whatever the status: for notices, where a faulty text is better seen than lost.
std::string FormatText(const char* format, std::initializer_list<FormatValue> values, size_t maxLength = 4096);
