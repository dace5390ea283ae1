// The board pinned under a city or village that lists the diplomatic agents stationed there:
// the local side's ambassadors, spies and succubi as portraits it can click (the agent screen)
// or right-click (one agent walks out), and every other side's ambassadors, its other agents
// unknown. It follows the selected building, and while the pointer rests on a city or village
// it shows that one instead.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cAttachedPanel.h"

class cDiplomacyPanel final : public cAttachedPanel, public GamePanelInstance<cDiplomacyPanel> {
public:
  enum { kRows = 8, kKinds = 3, kWidth = 182, kHeight = 339, kAnchor = 3, kPriority = 2, kUnknown = -1 };
  enum { kRightButton = 2 };

  struct Rows {
    int16_t count = 0;
    int16_t side[kRows] = {};
    int16_t agents[kRows][kKinds] = {};
    bool operator==(const Rows& other) const;
  };

  // The building selection's call: the selected building, or null.
  static void ShowBuilding(cMapObjectActiveInstance* building);
  // The pointer entered a city or village (the instance) or left it (null): the board shows the
  // hovered one, then returns to the one it showed before.
  static void HoverAttach(cMapObjectActiveInstance* building);
  static void OnAgentClick(int16_t id, int32_t pressed, int32_t button);
  static void OnAgentHover(int16_t id, int32_t entered);
  // A release over one of the local side's portraits: a right button withdraws an agent of
  // that kind, any other opens the agent screen for it at this building.
  static void UseAgent(int16_t childIndex, int32_t button);

  ~cDiplomacyPanel() override;
  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void AttachToObject(cMapObjectActiveInstance* object) override;
  // Gathers the rows and rebuilds the board when they changed.
  void Refresh();
  // The rows of the attached building as they stand; false when the building is gone.
  bool GatherRows(Rows* out) const;

  Rows m_rows;
  int16_t m_rowBack[kRows] = {};
  int16_t m_rowAgent[kRows][kKinds] = {};
  int16_t m_rowCountText[kRows][kKinds] = {};
  InstanceId m_hoverReturn = kNoInstance;
  uint8_t m_hovering = 0;

private:
  cDiplomacyPanel();
  friend class Singleton<cDiplomacyPanel>;
  void Build();
};
