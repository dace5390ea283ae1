// The production strip pinned to the local side's selected building: the item in production
// and the next four as buttons, a progress bar for the first, and "+n" for the items waiting
// behind the fifth. Releasing a click over an item cancels it. It hides itself while the
// building produces nothing.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cAttachedPanel.h"

class cBuildingInstance;

// The click a press on a slot of the command area's pinned panels makes.
constexpr char kStripClickSound[] = "Assets\\Sounds\\Misc\\ClickHigh.wav";

class cProductionPanel final : public cAttachedPanel, public GamePanelInstance<cProductionPanel> {
public:
  enum { kWidth = 316, kHeight = 60, kSlots = 5, kSlotSize = 52, kBarWidth = 46, kBarHeight = 5, kMaxWaiting = 99 };
  enum { kPriority = 2, kAnchor = 3 };

  // The building selection's call: the local side's selected building, or null.
  static void SetBuilding(cBuildingInstance* building);
  // The release of a click over a slot's button: that queue item is cancelled.
  static void CancelSlot(int16_t childIndex);
  static void OnSlotClick(int16_t id, int32_t pressed, int32_t button);
  // The bar's fill in pixels for the item's times (ms); 0 for a total of 0 or less: no bar.
  static int16_t FillWidth(int32_t total, int32_t left);

  ~cProductionPanel() override;
  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void AttachToObject(cMapObjectActiveInstance* object) override;
  // The slots, the bar and the count for the attached building's queue.
  void UpdateContent();

  int16_t m_skin = -1;
  int16_t m_slotButtons[kSlots] = {-1, -1, -1, -1, -1};
  int16_t m_fillIndex = -1;
  int16_t m_frameIndex = -1;
  int16_t m_moreIndex = -1;
  // What each slot shows (kind and id, kind -1 empty), so that an image is set only on a change.
  int32_t m_slotKind[kSlots] = {-1, -1, -1, -1, -1};
  int32_t m_slotId[kSlots] = {-1, -1, -1, -1, -1};
  int16_t m_shownFill = -1;
  int32_t m_shownWaiting = -1;

private:
  cProductionPanel();
  friend class Singleton<cProductionPanel>;
  cBuildingInstance* Building() const;
  void SetSlotIcon(int slot, int32_t kind, int32_t id);
};
