/*
 * Holds one XML tree and the file name that goes with it. Load reads the whole file into memory
 * and parses it, lookups and edits walk the tree from m_Root by path, and Save turns the tree back
 * into text. The tree owns its strings, so edits free the old string before putting in a new heap
 * copy. Two iterations, one over the children and one over those of a given name, keep their
 * parent and index in the object, so starting either one again drops its earlier position.
 */
#include "Framework/Base/cXMLFile.h"

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Framework/Base/cFile.h"

cXMLFile::cXMLFile()
    : m_FileName(""),
      m_IterationName(""),
      m_Root(nullptr),
      m_ChildIndex(0),
      m_NamedIndex(0),
      m_ChildParent(nullptr),
      m_NamedParent(nullptr),
      m_Error(0) {}

cXMLFile::~cXMLFile() { FreeXmlElement(m_Root); }

// Clear comes first because it empties the file name as well; it also frees the tree, so elements
// obtained earlier are gone.
bool cXMLFile::SetFileName(const char* name) {
  Clear();
  m_FileName = name ? name : "";
  return true;
}

void cXMLFile::Clear() {
  m_FileName = "";
  m_IterationName = "";
  m_ChildIndex = 0;
  m_NamedIndex = 0;
  m_ChildParent = nullptr;
  m_NamedParent = nullptr;
  m_Error = 0;
  FreeXmlElement(m_Root);
  m_Root = nullptr;
}

// Failures up to the read leave an earlier tree in place; a parse failure does not, since the old
// tree is freed before parsing and m_Root ends up null.
bool cXMLFile::Load() {
  if (m_FileName.IsEmpty()) {
    m_Error = kXmlFileNotFound;
    return false;
  }
  cFile file;
  if (!file.Open(m_FileName.GetText(), kFileRead)) {
    m_Error = kXmlFileNotFound;
    return false;
  }
  int32_t size = file.GetSize();
  // The extra zeroed byte ends the text for the parser, so a file of 0 bytes becomes an empty
  // string. A negative size takes the same error exit as a failed allocation.
  char* text = size >= 0 ? static_cast<char*>(calloc(static_cast<size_t>(size) + 1, 1)) : nullptr;
  if (!text) {
    m_Error = kXmlFileNotFound;
    return false;
  }
  if (size > 0 && file.Read(text, size) != size) {
    free(text);
    m_Error = kXmlFileNotFound;
    return false;
  }
  file.Close();

  // A tree of an earlier load would be lost otherwise.
  FreeXmlElement(m_Root);
  m_Root = nullptr;
  // Both iterations point into the tree just freed and must be reset with it.
  m_ChildParent = m_NamedParent = nullptr;
  m_ChildIndex = m_NamedIndex = 0;

  XmlParseResult result;
  m_Root = ParseXmlText(text, &result);
  free(text);
  if (!m_Root) {
    m_Error = result.code;
    return false;
  }
  m_Error = 0;
  return true;
}

XmlElement* cXMLFile::FindRoot(const char* path) { return m_Root ? FindXmlChild(m_Root, path) : nullptr; }

XmlElement* cXMLFile::FirstChild(XmlElement* element) {
  m_ChildParent = element;
  m_ChildIndex = 0;
  return NextChild();
}

// The index is passed by address and moves on with each call, which is how the iteration resumes.
XmlElement* cXMLFile::NextChild() { return NextXmlChild(m_ChildParent, &m_ChildIndex); }

XmlElement* cXMLFile::FirstChildNamed(XmlElement* element, const char* name) {
  m_IterationName = name ? name : "";
  m_NamedParent = element;
  m_NamedIndex = 0;
  return NextNamedFrom();
}

XmlElement* cXMLFile::NextChildNamed() { return NextNamedFrom(); }

// Shared by the first and next calls: it goes on from m_NamedIndex, so a match is not returned
// twice. The name test is needed because RemovePath leaves elements without one.
XmlElement* cXMLFile::NextNamedFrom() {
  while (XmlElement* child = NextXmlChild(m_NamedParent, &m_NamedIndex)) {
    if (child->name && m_IterationName.Compare(child->name, false) == 0) return child;
  }
  return nullptr;
}

// The local index keeps a count from disturbing a running FirstChild/NextChild iteration.
int cXMLFile::CountChildren(XmlElement* element) {
  int count = 0;
  int index = 0;
  while (NextXmlChild(element, &index)) ++count;
  return count;
}

int cXMLFile::CountChildrenNamed(XmlElement* element, const char* name) {
  if (!name) return 0;
  int count = 0;
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) {
    if (child->name && strcmp(child->name, name) == 0) ++count;
  }
  return count;
}

bool cXMLFile::HasAttribute(XmlElement* element, const char* name) {
  return FindXmlAttribute(element, name) != nullptr;
}

const char* cXMLFile::GetAttribute(XmlElement* element, const char* name) {
  XmlAttribute* attribute = FindXmlAttribute(element, name);
  return attribute ? attribute->value : nullptr;
}

// A missing attribute and one that is not a number both give 0; HasAttribute tells them apart. A
// value of "12px" gives 12.
int cXMLFile::GetAttributeInt(XmlElement* element, const char* name) {
  const char* value = GetAttribute(element, name);
  return value ? atoi(value) : 0;
}

float cXMLFile::GetAttributeFloat(XmlElement* element, const char* name) {
  const char* value = GetAttribute(element, name);
  return value ? static_cast<float>(atof(value)) : 0.0f;
}

// Gives the first text entry only; text that follows a child element is not joined to it. The
// pointer belongs to the tree, and SetText on the same element frees it.
const char* cXMLFile::GetText(XmlElement* element) {
  if (!element) return nullptr;
  for (int i = 0; i < element->count; ++i) {
    if (element->entries[i].kind == kXmlText) return element->entries[i].text;
  }
  return nullptr;
}

int cXMLFile::GetTextInt(XmlElement* element) {
  const char* text = GetText(element);
  return text ? atoi(text) : 0;
}

float cXMLFile::GetTextFloat(XmlElement* element) {
  const char* text = GetText(element);
  return text ? static_cast<float>(atof(text)) : 0.0f;
}

const char* cXMLFile::GetErrorText() const { return XmlErrorText(m_Error); }

// The zeroed root has no name and no entries; it is only the holder under which paths are looked
// up and added.
bool cXMLFile::Create() {
  Clear();
  m_Root = static_cast<XmlElement*>(calloc(1, sizeof(XmlElement)));
  return m_Root != nullptr;
}

bool cXMLFile::AddPath(const char* path) { return m_Root && FindOrAddXmlChild(m_Root, path) != nullptr; }

// A path that finds nothing counts as removed, so the answer is true there too.
bool cXMLFile::RemovePath(const char* path) {
  XmlElement* element = m_Root ? FindXmlChild(m_Root, path) : nullptr;
  if (!element) return true;
  // Iterations running over it would index entries that are gone.
  if (m_ChildParent == element) m_ChildIndex = 0;
  if (m_NamedParent == element) m_NamedIndex = 0;
  ClearXmlElement(element);
  free(element->name);
  element->name = nullptr;
  return true;
}

bool cXMLFile::SetAttribute(const char* path, const char* name, const char* text) {
  XmlElement* element = m_Root ? FindXmlChild(m_Root, path) : nullptr;
  if (!element || !name) return false;
  // The text passes through the entity decoder, so callers give it as it would stand in XML. The
  // tree takes over the resulting heap string and later releases it with free.
  char* value = DecodeXmlEntities(text ? text : "", 0);
  int index = 0;
  while (XmlAttribute* attribute = NextXmlAttribute(element, &index)) {
    size_t n = attribute->name ? strlen(attribute->name) : 0;
    if (attribute->name && strncasecmp(attribute->name, name, n) == 0 && strlen(name) >= n) {
      free(attribute->value);
      attribute->value = value;
      return true;
    }
  }
  AddXmlAttribute(element, strdup(name), value, kXmlGrowth);
  return true;
}

bool cXMLFile::SetAttribute(const char* path, const char* name, int value) {
  char text[32];
  snprintf(text, sizeof text, "%d", value);
  return SetAttribute(path, name, text);
}

bool cXMLFile::SetAttribute(const char* path, const char* name, float value) {
  char text[64];
  // Six decimals are kept: 0.5 becomes "0.500000" and 0.0000001 becomes "0.000000". The largest
  // float needs 39 digits before the point, which fits in 64 characters.
  snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return SetAttribute(path, name, text);
}

// Replaces the first text entry, the one GetText returns, and adds an entry only when the element
// has none.
bool cXMLFile::SetText(const char* path, const char* text) {
  XmlElement* element = m_Root ? FindXmlChild(m_Root, path) : nullptr;
  if (!element) return false;
  char* value = DecodeXmlEntities(text ? text : "", 0);
  for (int i = 0; i < element->count; ++i) {
    if (element->entries[i].kind == kXmlText) {
      free(element->entries[i].text);
      element->entries[i].text = value;
      return true;
    }
  }
  AddXmlText(element, value, kXmlGrowth);
  return true;
}

bool cXMLFile::SetText(const char* path, int value) {
  char text[32];
  snprintf(text, sizeof text, "%d", value);
  return SetText(path, text);
}

bool cXMLFile::SetText(const char* path, float value) {
  char text[64];
  snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return SetText(path, text);
}

bool cXMLFile::Save() {
  if (m_FileName.IsEmpty() || !m_Root) {
    m_Error = kXmlFileNotFound;
    return false;
  }
  char* text = WriteXmlText(m_Root, 0, nullptr);
  if (!text) return false;
  cFile file;
  if (!file.Open(m_FileName.GetText(), kFileWrite)) {
    free(text);
    m_Error = kXmlFileNotFound;
    return false;
  }
  // Text mode: every line feed is written as carriage return and line feed.
  bool ok = true;
  const char* from = text;
  while (ok && *from) {
    const char* lf = strchr(from, '\n');
    // For "a\n\nb" the lengths are 1, 0 and 1: the empty line writes only its line end, and the
    // last piece, having no line feed, gets none.
    int32_t n = static_cast<int32_t>(lf ? lf - from : static_cast<ptrdiff_t>(strlen(from)));
    if (n > 0) ok = file.Write(from, n) == n;
    if (ok && lf) ok = file.Write("\r\n", 2) == 2;
    from += n + (lf ? 1 : 0);
  }
  file.Close();
  free(text);
  return ok;
}
