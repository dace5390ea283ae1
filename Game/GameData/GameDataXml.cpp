/*
 * Reads typed attributes and named children from the game data XML and records the errors found.
 * The readers build on Text, which tells an absent attribute (null) from an empty one: absent
 * gives the caller's fallback, while present text without a number reads as 0. Require and Fits
 * report through Error, which counts, logs and keeps the last message. That count and message are
 * shared by all callers until ResetErrors.
 */
#include "Game/GameData/GameDataXml.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/Scenario/StartupLogLine.h"

namespace gamedata {
namespace {
int s_errorCount = 0;
char s_lastError[512] = {};
}  // namespace

bool NameIs(const XmlElement* element, const char* name) {
  return element && element->name && std::strcmp(element->name, name) == 0;
}

const char* Text(cXMLFile& xml, XmlElement* element, const char* name) {
  if (!xml.HasAttribute(element, name)) return nullptr;
  const char* text = xml.GetAttribute(element, name);
  return text ? text : "";
}

const char* Or(cXMLFile& xml, XmlElement* element, const char* name, const char* fallback) {
  const char* text = Text(xml, element, name);
  return text ? text : fallback;
}

int32_t Int(cXMLFile& xml, XmlElement* element, const char* name, int32_t fallback) {
  const char* text = Text(xml, element, name);
  if (!text) return fallback;
  // The leading decimal number; a value beyond 32 bits keeps its sign's limit.
  const long long value = std::strtoll(text, nullptr, 10);
  // strtoll stops at its own 64-bit limits, so even longer digit strings end at these bounds.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Keeps the low 16 bits instead of clamping: "40000" becomes 40000 - 65536 = -25536, where
// NumberShort gives 32767.
int16_t Short(cXMLFile& xml, XmlElement* element, const char* name, int16_t fallback) {
  if (!xml.HasAttribute(element, name)) return fallback;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Int(xml, element, name, 0))));
}

float Number(cXMLFile& xml, XmlElement* element, const char* name, float fallback) {
  const char* text = Text(xml, element, name);
  if (!text) return fallback;
  // A number beyond a float's range takes its limit rather than an undefined conversion.
  const double value = std::strtod(text, nullptr);
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

namespace {
double NumberWithin(cXMLFile& xml, XmlElement* element, const char* name, double low, double high, double fallback) {
  const char* text = Text(xml, element, name);
  if (!text) return fallback;
  const double value = std::strtod(text, nullptr);
  // NaN would pass through both comparisons below, and converting it to an integer is undefined.
  if (!(value == value)) return 0;
  // Clamped before the callers' cast, which then only cuts the fraction: "2.9" gives 2.
  return value < low ? low : value > high ? high : value;
}
}  // namespace

int16_t NumberShort(cXMLFile& xml, XmlElement* element, const char* name, int16_t fallback) {
  return static_cast<int16_t>(NumberWithin(xml, element, name, INT16_MIN, INT16_MAX, fallback));
}

int32_t NumberInt(cXMLFile& xml, XmlElement* element, const char* name, int32_t fallback) {
  return static_cast<int32_t>(NumberWithin(xml, element, name, INT32_MIN, INT32_MAX, fallback));
}

// An absent attribute equals no word, not even an empty one; case matters.
bool Equals(cXMLFile& xml, XmlElement* element, const char* name, const char* word) {
  const char* text = Text(xml, element, name);
  return text && std::strcmp(text, word) == 0;
}

XmlElement* Child(XmlElement* element, const char* name) {
  int index = 0;
  return NextChild(element, name, &index);
}

// The index carries the scan from call to call: start it at 0 and pass the same element until null
// comes back.
XmlElement* NextChild(XmlElement* element, const char* name, int* index) {
  if (!element) return nullptr;
  while (XmlElement* child = NextXmlChild(element, index))
    if (NameIs(child, name)) return child;
  return nullptr;
}

// Stops at the first missing name, so a call adds at most one error.
bool Require(cXMLFile& xml, XmlElement* element, const char* const* names, size_t count, const char* what) {
  for (size_t i = 0; i < count; ++i)
    if (!xml.HasAttribute(element, names[i])) {
      Error("game data: %s lacks the required attribute \"%s\"", what, names[i]);
      return false;
    }
  return true;
}

// An absent attribute fits. The limit leaves out the terminator: a field of 32 bytes takes a max
// of 31.
bool Fits(cXMLFile& xml, XmlElement* element, const char* name, size_t max, const char* what) {
  const char* text = Text(xml, element, name);
  if (!text || std::strlen(text) <= max) return true;
  Error("game data: %s has \"%s\" longer than %zu characters", what, name, max);
  return false;
}

void Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A longer message is cut to 511 characters and still terminated.
  std::vsnprintf(s_lastError, sizeof s_lastError, format, args);
  va_end(args);
  ++s_errorCount;
  // Passed as an argument, not as the format, so a percent sign taken from game data is printed as
  // it stands.
  StartupLogLine("ERROR: %s", s_lastError);
}

int ErrorCount() { return s_errorCount; }
// Points into the shared buffer, so the next Error or ResetErrors changes the text; copy it to
// keep it.
const char* LastError() { return s_lastError; }
void ResetErrors() {
  s_errorCount = 0;
  s_lastError[0] = '\0';
}

}  // namespace gamedata
