// The editor pane of a placed army: its upkeep, whether it defends the ground about its place
// and how far, the scene animation it plays, and its side. The army is kept by its instance id
// and looked up at each use; a pane whose army is gone closes.
#pragma once

#include <cstdint>

#include "Game/Editor/cSimpleMenu.h"

class cArmyInstance;

class cCharacterEditorPane : public cObjectEditorPane<cCharacterEditorPane> {
public:
  enum : uint8_t { kLowestRadius = 5, kHighestRadius = 30 };
  cCharacterEditorPane();
  int16_t OnOpen() override;
  // Also stops showing the army's defender ring.
  int16_t Close() override;
  // Hands the pane the army; another army than before fills the lists again.
  void SetArmy(InstanceId army);
  cArmyInstance* Target() const;
  // 0 unless "chk_defender" is checked; else the radius chosen in "drop_radius".
  int32_t GetDefenderRadius();
  void Refresh();
  void ShowValues();
  void ApplyValues();
};
