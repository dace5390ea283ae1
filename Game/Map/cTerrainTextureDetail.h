// How detailed the terrain's textures are (0 the "_high" files, 1 the files as named, 2 the
// "_low" files): the player's video setting. The video settings implement this and register
// themselves while they exist, so that the terrain catalogue names no settings header; without
// video settings (a tool, a test of the map alone) the detail is a new player's, the highest.
#pragma once

#include <cstdint>

class cTerrainTextureDetail {
public:
  virtual int32_t GetTerrainTextureDetail() const = 0;

  static void Register(cTerrainTextureDetail* detail);
  // Nothing when another is registered.
  static void Unregister(const cTerrainTextureDetail* detail);
  static int32_t Current();

protected:
  ~cTerrainTextureDetail() = default;
};
