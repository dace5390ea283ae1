// The lair: a building that keeps the lair modifications of its side and seeds each side's
// standing with it when it is neutral. Everything else is the building's behaviour.
#pragma once

#include "Game/GameData/cModification.h"
#include "Game/Objects/cBuildingInstance.h"

class cLairInstance : public cBuildingInstance {
public:
  // Before Load.
  cLairInstance();
  explicit cLairInstance(const cBuildingStart& start);

  void Update(int32_t gameTime, int32_t realTime) override;
  // A lair costs its owner nothing.
  void ApplyUpkeep(int32_t time) override;
  int32_t GetUpkeep() const { return 0; }
  bool AddModification(LiveModification* record) override;
  void RemoveModification(LiveModification* record) override;
  int32_t OwnModificationKind() const override { return MOD_LAIR; }
  void RollAttitudes() override;

  std::vector<LiveModification*> m_lairMods;  // not owned
  int16_t m_lairModCount = 0;
};
