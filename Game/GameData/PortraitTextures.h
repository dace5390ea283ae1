// Where the game data's portraits and icons are loaded: the HUD's texture table, which serves
// them by index. The types own this interface; the HUD's floating manager implements it and is
// the one table from its creation (the level loader makes it before the game data is read) to
// its end. While there is none, nothing loads.
#pragma once

#include <cstdint>

class cPortraitTextures {
public:
  // The table while one exists, else null.
  static cPortraitTextures* Get();
  // The texture index of an image file, -1 when it cannot be loaded or there is no table.
  static int16_t Load(const char* file);

  // The texture index of an image file; -1 when it cannot be loaded.
  virtual int16_t LoadTexture(const char* file) = 0;

  cPortraitTextures(const cPortraitTextures&) = delete;
  cPortraitTextures& operator=(const cPortraitTextures&) = delete;

protected:
  cPortraitTextures();
  virtual ~cPortraitTextures();
};
