#include "Framework/Text/TextFormat.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

enum class Place { kKnown, kUnknown, kPercent };
constexpr const char* kLengthLetters = "hlLqjzt";

// A place's flags, width and precision are a few characters; a longer one is no place, so a text
// cannot ask snprintf for a huge field. A length letter ("%ld", "%hd") changes nothing here, since
// the value's own kind decides its width, and is passed over. A head that holds a space ends in a
// letter of prose, not a place ("50% more"), unless that letter is a known one. *letter is left on
// the character that ends the place.
Place ReadPlace(const char* p, const char** letter) {
  const char* q = p + 1;
  bool ok = true, spaced = false;
  for (int flags = 0; *q && std::strchr("-+ #0", *q); ++q) {
    ok = ++flags <= 4 && ok;
    spaced = spaced || *q == ' ';
  }
  for (int digits = 0; *q >= '0' && *q <= '9'; ++q) ok = ++digits <= 2 && ok;
  if (*q == '.') {
    ++q;
    for (int digits = 0; *q >= '0' && *q <= '9'; ++q) ok = ++digits <= 2 && ok;
  }
  for (const char* head = q; *q && std::strchr(kLengthLetters, *q) && q - head < 2;) ++q;
  if (!std::isalpha(static_cast<unsigned char>(*q)) && std::strchr(kLengthLetters, q[-1])) --q;  // "%l" ends there
  *letter = q;
  if (ok && *q && std::strchr("diFfeEgGs", *q)) return Place::kKnown;
  return !spaced && std::isalpha(static_cast<unsigned char>(*q)) ? Place::kUnknown : Place::kPercent;
}

// The value for the place p..letter; true when it is of the place's kind. The place's head (flags, width,
// precision) is copied with the letter the value needs, so snprintf only ever sees a value of the
// kind its conversion reads.
bool Fill(const char* p, const char* letter, const FormatValue& value, std::string* out) {
  // The head without its length letters: the value's kind alone says how wide it is.
  char conversion[16];
  size_t length = 0;
  for (const char* c = p; c < letter; ++c)
    if (!std::strchr(kLengthLetters, *c)) conversion[length++] = *c;
  const bool integer = *letter == 'd' || *letter == 'i';
  const bool real = !integer && *letter != 's';
  bool fits = true;
  char text[160];
  if (value.kind == FormatValue::kText) {
    fits = *letter == 's';
    if (!fits) {
      *out += value.text;
      return false;
    }
    std::memcpy(conversion + length, "s", 2);
    const int n = std::snprintf(nullptr, 0, conversion, value.text);
    if (n >= 0 && static_cast<size_t>(n) < sizeof text) {
      std::snprintf(text, sizeof text, conversion, value.text);
      *out += text;
    } else {
      *out += value.text;  // a text longer than the work area keeps its own form
    }
    return true;
  }
  if (value.kind == FormatValue::kInt && integer) {
    std::strcpy(conversion + length, PRId64);
    std::snprintf(text, sizeof text, conversion, value.integer);
  } else if (real) {
    conversion[length] = *letter;
    conversion[length + 1] = '\0';
    std::snprintf(text, sizeof text, conversion,
                  value.kind == FormatValue::kInt ? static_cast<double>(value.integer) : value.number);
  } else {
    fits = false;
    if (value.kind == FormatValue::kInt)
      std::snprintf(text, sizeof text, "%" PRId64, value.integer);
    else
      std::snprintf(text, sizeof text, "%.14g", value.number);
  }
  *out += text;
  return fits;
}

}  // namespace

bool FormatChecked(const char* format, const FormatValue* values, size_t count, std::string* out, size_t maxLength) {
  out->clear();
  bool ok = true;
  size_t next = 0;
  for (const char* p = format ? format : ""; *p && out->size() <= maxLength; ++p) {
    if (*p != '%') {
      *out += *p;
      continue;
    }
    if (p[1] == '%') {
      *out += '%';
      ++p;
      continue;
    }
    const char* letter = nullptr;
    const Place place = ReadPlace(p, &letter);
    if (place == Place::kPercent) {
      ok = false;
      *out += '%';  // "100%)", "50% more" or a "%" at the end: a percent sign, not a place
      continue;
    }
    if (place == Place::kUnknown) {
      // An unknown or oversized place gives nothing but takes its value, so the places after it
      // still meet the values meant for them.
      ok = false;
      if (next < count) ++next;
      p = letter;
      continue;
    }
    if (next < count)
      ok = Fill(p, letter, values[next++], out) && ok;
    else
      ok = false;
    p = letter;
  }
  if (out->size() > maxLength) {
    size_t cut = maxLength;
    while (cut > 0 && (static_cast<unsigned char>((*out)[cut]) & 0xC0) == 0x80) --cut;
    out->resize(cut);
  }
  return ok;
}

bool FormatChecked(const char* format, const FormatValue* values, size_t count, char* out, size_t size) {
  std::string text;
  const bool ok = FormatChecked(format, values, count, &text, size > 0 ? size - 1 : 0);
  if (size > 0) std::memcpy(out, text.c_str(), text.size() + 1);
  return ok;
}

bool FormatFigure(const char* format, const FormatValue* values, size_t count, char* out, size_t size) {
  const bool ok = FormatChecked(format, values, count, out, size);
  if (!ok && size > 0) out[0] = '\0';
  return ok;
}

std::string FormatText(const char* format, std::initializer_list<FormatValue> values, size_t maxLength) {
  std::string out;
  FormatChecked(format, values.begin(), values.size(), &out, maxLength);
  return out;
}
