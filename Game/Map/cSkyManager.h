// The sky presets of the game data (elements "Sky"): a sky with the lights, fog and
// environment sound that suit it, copied into the map's environment on request.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

struct SkyPreset {
  cString text;   // shown in the editor's list
  cString file;   // the sky name
  cString sound;  // the tag of an environment sound
  float ambientColor[3] = {};
  float directionalColor[3] = {};
  float directionalHeading = 0.0f;  // radians
  float directionalPitch = 0.0f;    // radians
  uint8_t fogEnabled = 0;
  float fogColor[3] = {};
  float fogNear = 0.0f;
  float fogFar = 0.0f;
};

class cSkyManager : public SingletonBase<cSkyManager> {
public:
  cSkyManager();
  virtual ~cSkyManager();
  cSkyManager(const cSkyManager&) = delete;
  cSkyManager& operator=(const cSkyManager&) = delete;

  // Null: the game data in effect; a path: that file when it is a whole game data file,
  // otherwise the game's own. An unreadable file leaves the catalogue empty. A preset whose
  // sky lies outside the game folder is left out.
  void Load(const char* path);
  // Copies the preset into the environment settings and applies them; false, with nothing
  // changed, for an index that names no preset.
  bool ApplyPreset(int16_t index);

  std::vector<SkyPreset> m_presets;
};
