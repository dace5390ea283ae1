// The animation overlay that scripts show over the view: graphic assets drawn at screen positions
// for a time, in the order they were added. It lives from the first game panels to the level
// unload, and its queue survives closing and reopening.
#pragma once

#include <cstdint>
#include <deque>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cGraphicAsset;

class cAnimMenu : public cVorlMenu, public SingletonBase<cAnimMenu> {
public:
  struct Entry {
    int32_t id;
    cGraphicAsset* asset;
    float x, y;
    uint32_t start;
    int32_t duration;  // milliseconds, -1 without end
  };

  // Whether the overlay exists to take animations.
  static bool Exists();
  // Closes the overlay when there is one.
  static void CloseIfOpen();
  // Opens the overlay (making it) at its default position.
  static void Reopen();

  ~cAnimMenu() override;
  // An animation of the named asset at the screen position for the duration (ms, -1 until
  // removed): its id, or -1 for an unknown asset.
  int32_t AddAnimation(const char* asset, int32_t x, int32_t y, int32_t duration);
  void RemoveAnimation(int32_t id);
  // Drops the expired entries at the front and draws the live ones.
  int16_t Update(uint32_t time) override;

  const std::deque<Entry>& Queue() const { return m_queue; }

private:
  friend class Singleton<cAnimMenu>;
  cAnimMenu();

  std::deque<Entry> m_queue;
};
