// The life bar pinned over an army, building or chest: a strip in the owner's colour squeezed to
// the life left, a power strip for objects with power, an army's group shortcut digit and level
// or commander badge. It shows while its object is selected, hovered or was in a fight in the
// last ten seconds of game time. The HUD keeps one bar per object, made on first need.
#pragma once

#include <cstdint>

#include "Game/Hud/cAttachedPanel.h"

class cMapObjectActiveInstance;

class cHealthBar final : public cAttachedPanel {
public:
  enum { kHealthBack, kHealthFill, kPowerBack, kPowerFill, kGroupIcon, kLevelIcon, kChildren };
  enum : int32_t { kCombatShowTime = 10000 };  // game ms

  // The object's bar, made when it has none; null for no object.
  static cHealthBar* EnsureFor(cMapObjectActiveInstance* object);
  // The bar of an object id, or null.
  static cHealthBar* Find(int32_t instanceId);
  // The object's bar goes (the object is gone, or its bar is made anew).
  static void DropFor(int32_t instanceId);
  static int Count();

  // The bar's width for an object of that kind and bounding radius.
  static int16_t BarWidth(int32_t activeKind, bool demonstone, float radius);
  // The priority of a panel pinned at a world point: nearer the camera target is higher,
  // saturated rather than wrapped so that no bar ever rises above the tooltip.
  static int16_t DistancePriority(const float camera[3], const float point[3]);
  // The same from the main view's camera target.
  static int16_t ViewPriority(const float point[3]);

  explicit cHealthBar(cMapObjectActiveInstance* object);
  ~cHealthBar() override;
  bool OnMouse(int32_t position, int32_t button) override;
  void Update(uint32_t now) override;
  void OnClose() override;
  bool GetWorldPoint(float out[3]) override;
  // What a visible bar redraws each frame: strips, badges and its priority.
  void Refresh(cMapObjectActiveInstance* object);

  int16_t m_children[kChildren];
  int16_t m_skin = -1;
  int16_t m_lastHealth = -1;
  int16_t m_lastPower = -1;
  int32_t m_groupShown = -1;
  int32_t m_levelShown = -1;
  // The side whose strip the bar shows: a change of owner redraws it in the new colours.
  int16_t m_side = -1;

private:
  cFloatingGraphic* Piece(int index) const;
  void UpdateImages(cMapObjectActiveInstance* object);
  void UpdateIcons(cMapObjectActiveInstance* object);
  bool ShouldShow(cMapObjectActiveInstance* object) const;
};
