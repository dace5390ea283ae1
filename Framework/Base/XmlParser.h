// The framework's own small, lenient XML parser and writer. It reads elements, attributes
// (quoted or not), text, five entity references and five kinds of "clear" sections taken
// verbatim, compares tag names without regard to case and forgives unclosed elements.
// Element names match by prefix: an open element 'Unit' takes a tag 'UnitType' as its
// own name (see ParseXmlText).
#pragma once

#include <cstdint>

struct XmlElement;

enum XmlEntryKind : int32_t {
  kXmlAttribute = 1,
  kXmlElement = 2,
  kXmlText = 3,
  kXmlClear = 4,
};

struct XmlAttribute {
  char* name;
  char* value;  // null for an attribute written without value
};

struct XmlClear {
  const char* open;  // static marker texts
  char* value;
  const char* close;
};

struct XmlEntry {
  int32_t kind;
  union {
    XmlAttribute* attribute;
    XmlElement* element;
    char* text;
    XmlClear* clear;
  };
};

struct XmlElement {
  char* name;  // null for the document root
  int32_t count;
  int32_t capacity;
  int32_t declaration;  // opened with "<?"
  XmlEntry* entries;
  XmlElement* parent;
};

struct XmlParseResult {
  int32_t code;
  int32_t line;
  int32_t column;
};

enum XmlError : int32_t {
  kXmlNoError = 0,
  kXmlNoData = 1,
  kXmlFirstTokenNotStartTag = 2,
  kXmlMissingStartTagName = 3,
  kXmlMissingEndTagName = 4,
  kXmlUnmatchedQuote = 5,
  kXmlUnmatchedEndTag = 6,
  kXmlUnexpectedToken = 7,
  kXmlInvalidTag = 8,
  kXmlNoElements = 9,
  kXmlFileNotFound = 10,
};

// Clear sections, tried in this order: the opening marker matches without regard to case,
// the closing marker exactly.
struct XmlClearMarkers {
  const char* open;
  const char* close;
};
const int kXmlClearMarkerCount = 5;
extern const XmlClearMarkers kXmlClearMarkers[kXmlClearMarkerCount];

const int kXmlGrowth = 5;
// Deeper nesting ends the parse with kXmlUnexpectedToken instead of exhausting the stack.
const int kXmlMaxDepth = 1000;

// The unnamed root of the document, or null with the error's code, line and column (both
// from 1). The partial tree is freed on error.
XmlElement* ParseXmlText(const char* text, XmlParseResult* result);
// A C-heap text: the declaration line, a line feed, then the element at the given depth
// (-1: no indentation and no line ends). *length gets the text's length plus its zero.
char* WriteXmlText(const XmlElement* element, int depth, int* length);
const char* XmlErrorText(int code);

// Path segments are separated by "/"; a segment matches the first child element whose
// name starts with it, without regard to case. A path without segments is the element.
XmlElement* FindXmlChild(XmlElement* element, const char* path);
XmlElement* FindOrAddXmlChild(XmlElement* element, const char* path);
// Whole name, without regard to case.
XmlAttribute* FindXmlAttribute(XmlElement* element, const char* name);

// The next entry of that kind at or after *index; *index is left just past it.
XmlElement* NextXmlChild(XmlElement* element, int* index);
XmlAttribute* NextXmlAttribute(XmlElement* element, int* index);
XmlEntry* NextXmlEntry(XmlElement* element, int* index);

// These take ownership of the heap texts given.
XmlElement* AddXmlChild(XmlElement* element, char* name, int declaration, int growth);
XmlAttribute* AddXmlAttribute(XmlElement* element, char* name, char* value, int growth);
char* AddXmlText(XmlElement* element, char* text, int growth);
XmlClear* AddXmlClear(XmlElement* element, char* value, const XmlClearMarkers* markers, int growth);

// New C-heap texts; length 0 takes the whole text. EncodeXmlEntities gives null for an
// empty text. An "&" that starts none of the five references is kept as it is.
char* EncodeXmlEntities(const char* text, int length);
char* DecodeXmlEntities(const char* text, int length);

// Frees the element, its entries and, recursively, its children.
void FreeXmlElement(XmlElement* element);
// Frees the entries only; the element keeps its place, its name and its parent.
void ClearXmlElement(XmlElement* element);
