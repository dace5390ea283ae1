// Small readers shared by the game data definitions: attributes read as the game data's
// conventions want them (names in any letter case, absent numbers as their default, 16-bit
// fields keeping the low bits), children found without disturbing the document's iteration,
// and the error lines of a load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Framework/Base/cString.h"

class cXMLFile;
struct XmlElement;

// The longest name or text tag a type, display or list entry may give; game data travels with
// scenarios from other machines, so no text is taken unbounded.
enum { GAME_DATA_TEXT_MAX = 255 };

namespace gamedata {

using ::TextOf;

bool NameIs(const XmlElement* element, const char* name);
// The text of an attribute, null when absent.
const char* Text(cXMLFile& xml, XmlElement* element, const char* name);
// The text of an attribute, the fallback when absent.
const char* Or(cXMLFile& xml, XmlElement* element, const char* name, const char* fallback = "");
int32_t Int(cXMLFile& xml, XmlElement* element, const char* name, int32_t fallback);
int16_t Short(cXMLFile& xml, XmlElement* element, const char* name, int16_t fallback);
float Number(cXMLFile& xml, XmlElement* element, const char* name, float fallback);
// A number attribute kept in an integer field: truncated toward zero, held within the field's
// range (a value beyond it takes the nearest limit, a value that is no number 0).
int16_t NumberShort(cXMLFile& xml, XmlElement* element, const char* name, int16_t fallback);
int32_t NumberInt(cXMLFile& xml, XmlElement* element, const char* name, int32_t fallback);
// True when the attribute is present with exactly that text.
bool Equals(cXMLFile& xml, XmlElement* element, const char* name, const char* word);
// The first child of that exact name; null when none.
XmlElement* Child(XmlElement* element, const char* name);
// The next child of that exact name after *index (start with 0).
XmlElement* NextChild(XmlElement* element, const char* name, int* index);

// True when every attribute in names is present; else reports the first missing one for the
// element and returns false.
bool Require(cXMLFile& xml, XmlElement* element, const char* const* names, size_t count, const char* what);
// True when the attribute is absent or at most max characters long; else reports it.
bool Fits(cXMLFile& xml, XmlElement* element, const char* name, size_t max, const char* what);

// An error line of the game data: written to the start-up log and remembered, so that a load
// can tell how many it met.
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ErrorCount();
const char* LastError();
void ResetErrors();

}  // namespace gamedata
