/*
 * Fills the list of environment sounds from the game data and looks entries up by tag.
 * Construction loads at once with a null path, so the list is read before the first lookup. Load
 * gets the matching elements from ReadEnvironmentElements, which picks the file through
 * EnvironmentDataPath, and copies their attributes into entries.
 */
#include "Game/Map/cEnvSoundManager.h"

#include "Framework/Text/cTextLibrary.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Map/GameFolderName.h"
#include "Game/GameData/GameDataFile.h"

cString EnvironmentDataPath(const char* path) {
  cString file("");
  if (!path) {
    GetGameDataPath(file);
  } else if (IsValidGameDataFile(path)) {
    file = path;
  } else {
    file = "Assets";
    file.Append("\\GameData.xml");
  }
  return file;
}

EnvironmentElements ReadEnvironmentElements(const char* path, const char* name) {
  EnvironmentElements found;
  const cString file = EnvironmentDataPath(path);
  cGameDataDocument* data = cGameDataLoad::Open(file.GetText(), &found.own);
  XmlElement* root = data->Root();
  if (!root) return found;
  found.xml = &data->Xml();
  for (XmlElement* e = found.xml->FirstChildNamed(root, name); e; e = found.xml->NextChildNamed())
    found.elements.push_back(e);
  return found;
}

cEnvSoundManager::cEnvSoundManager() { Load(nullptr); }
cEnvSoundManager::~cEnvSoundManager() = default;

void cEnvSoundManager::Load(const char* path) {
  while (!m_entries.empty()) m_entries.pop_back();
  // `found` must outlive the loop, since its elements may point into the document that `own`
  // holds. The old entries are already gone, so a file without a root leaves the list empty.
  const EnvironmentElements found = ReadEnvironmentElements(path, "EnvironmentSound");
  if (!found.xml) return;
  cXMLFile& xml = *found.xml;
  for (XmlElement* e : found.elements) {
    EnvSoundEntry entry;
    const char* text = xml.GetAttribute(e, "text");
    entry.text = cTextLibrary::GetInstance()->GetText(text ? text : "");
    entry.id = xml.GetAttributeInt(e, "id");
    const char* sound = xml.GetAttribute(e, "file");
    if (!IsGameFolderName(sound)) continue;
    entry.file = sound ? sound : "";
    const char* tag = xml.GetAttribute(e, "tag");
    entry.tag = tag ? tag : "";
    m_entries.push_back(entry);
  }
}

int16_t cEnvSoundManager::FindByTag(const cString& tag) const {
  // The bound keeps the result within int16_t: entry 32767 is the last one searched.
  for (size_t i = 0; i < m_entries.size() && i < 32768; ++i)
    if (m_entries[i].tag.Compare(tag, false) == 0) return static_cast<int16_t>(i);
  return -1;
}
