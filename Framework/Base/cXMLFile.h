// An XML document: loads a file through cFile and the framework's parser, finds elements
// by "/"-separated path, iterates children and reads typed attributes. Elements handed out
// point into the tree and live until SetFileName, Clear, another Load or destruction.
#pragma once

#include "Framework/Base/XmlParser.h"
#include "Framework/Base/cString.h"

class cXMLFile {
public:
  cXMLFile();
  virtual ~cXMLFile();

  cXMLFile(const cXMLFile&) = delete;
  cXMLFile& operator=(const cXMLFile&) = delete;

  bool SetFileName(const char* name);
  void Clear();
  // False with error 10 for no name or an unreadable file, or the parser's code.
  bool Load();

  XmlElement* FindRoot(const char* path);
  // One running iteration of each kind per document.
  XmlElement* FirstChild(XmlElement* element);
  XmlElement* NextChild();
  // Names compared exactly, case included.
  XmlElement* FirstChildNamed(XmlElement* element, const char* name);
  XmlElement* NextChildNamed();
  int CountChildren(XmlElement* element);
  int CountChildrenNamed(XmlElement* element, const char* name);

  // Getters give null or 0 for a missing element, attribute, value or text.
  bool HasAttribute(XmlElement* element, const char* name);
  const char* GetAttribute(XmlElement* element, const char* name);
  int GetAttributeInt(XmlElement* element, const char* name);
  float GetAttributeFloat(XmlElement* element, const char* name);
  const char* GetText(XmlElement* element);
  int GetTextInt(XmlElement* element);
  float GetTextFloat(XmlElement* element);
  const char* GetErrorText() const;
  int GetError() const { return m_Error; }

  // Writing.
  bool Create();
  bool AddPath(const char* path);
  // The element stays in place, without name or entries.
  bool RemovePath(const char* path);
  // False (nothing changed) when the path finds no element.
  bool SetAttribute(const char* path, const char* name, const char* text);
  bool SetAttribute(const char* path, const char* name, int value);
  bool SetAttribute(const char* path, const char* name, float value);
  bool SetText(const char* path, const char* text);
  bool SetText(const char* path, int value);
  bool SetText(const char* path, float value);
  // Written as text: line ends become carriage return and line feed.
  bool Save();

protected:
  XmlElement* NextNamedFrom();

  cString m_FileName;
  cString m_IterationName;
  XmlElement* m_Root;
  int32_t m_ChildIndex;
  int32_t m_NamedIndex;
  XmlElement* m_ChildParent;
  XmlElement* m_NamedParent;
  int32_t m_Error;
};
