// The game data file ("GameData.xml") parsed into a tree, and a level load's set of them. The
// definition managers, the type registry, the displays, the modifications, the sky presets, the
// environment sounds, the terrain catalogue and the check of which file is valid each read the
// game data; while a level loads they are handed the one tree the load parsed for that file,
// so a load parses the file once instead of once per reader.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/cString.h"
#include "Framework/Base/cXMLFile.h"

class cGameDataDocument {
public:
  // Reads and parses the file; Root() is null when it cannot be read or has no "GameData" root.
  explicit cGameDataDocument(const char* path);
  cGameDataDocument(const cGameDataDocument&) = delete;
  cGameDataDocument& operator=(const cGameDataDocument&) = delete;

  const char* GetPath() const;
  // The readers walk the tree through the file object; they do not change it.
  cXMLFile& Xml() { return m_xml; }
  XmlElement* Root() const { return m_root; }

  // Files read and parsed since the program started; the level-load benchmark reports it.
  static int32_t GetParseCount();

private:
  cString m_path;
  cXMLFile m_xml;
  XmlElement* m_root = nullptr;
};

// A level load's game data, from the load's start to its end. A load inside another (none is
// expected) shares the outer one's documents.
class cGameDataLoad {
public:
  cGameDataLoad();
  ~cGameDataLoad();
  cGameDataLoad(const cGameDataLoad&) = delete;
  cGameDataLoad& operator=(const cGameDataLoad&) = delete;

  // The document of the file: while a load runs, the load's one for that path, parsed on the
  // first request; otherwise parsed anew and kept in `own`. Never null.
  static cGameDataDocument* Open(const char* path, std::unique_ptr<cGameDataDocument>* own);

private:
  std::vector<std::unique_ptr<cGameDataDocument>> m_documents;
  bool m_current = false;
};
