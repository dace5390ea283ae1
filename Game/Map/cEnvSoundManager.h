// The environment sounds the game data offers (elements "EnvironmentSound"): the editor lists
// them by their text, sky presets name them by their tag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

class cGameDataDocument;
class cXMLFile;
struct XmlElement;

struct EnvSoundEntry {
  cString text;
  cString file;
  cString tag;
  int32_t id = 0;
};

class cEnvSoundManager : public SingletonBase<cEnvSoundManager> {
public:
  cEnvSoundManager();
  virtual ~cEnvSoundManager();
  cEnvSoundManager(const cEnvSoundManager&) = delete;
  cEnvSoundManager& operator=(const cEnvSoundManager&) = delete;

  // As cSkyManager::Load; an entry whose file lies outside the game folder is left out.
  void Load(const char* path);
  // The first entry with exactly that tag, -1 when none.
  int16_t FindByTag(const cString& tag) const;

  std::vector<EnvSoundEntry> m_entries;
};

// The game data file a catalogue reads: the one in effect for null, else the given file when
// it is a whole game data file, else the game's own.
cString EnvironmentDataPath(const char* path);

// The root's children of one name in that file, listed up front so that a catalogue's own
// lookups while it reads them do not disturb the file's walk. `xml` is null and the list
// empty when the file has no root; `own` keeps a file opened here alive.
struct EnvironmentElements {
  std::unique_ptr<cGameDataDocument> own;
  cXMLFile* xml = nullptr;
  std::vector<XmlElement*> elements;
};
EnvironmentElements ReadEnvironmentElements(const char* path, const char* name);
