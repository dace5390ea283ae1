// An army on the map: its per-tick update, its movement and its place on the cells.
#pragma once

#include <cstdint>

#include "Game/Map/GridPos.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

class cArmyInstance : public cMapObjectActiveInstance {
public:
  cArmyInstance() { m_activeKind = KIND_ARMY; }
  cArmyInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats);
  void Update(int32_t gameTime, int32_t realTime) override;
  void ApplyTypeConcealment();
  // An attacking army shows itself.
  void EndConceal();
  // False: armies cannot yet stand on cells.
  bool PlaceAtCell(GridPos cell, int flag);

  uint8_t m_noUpkeep = 0;
  uint8_t m_keptFromAI = 0;
  // Hidden from the sides it is not allied with.
  uint8_t m_concealed = 0;
  // The building it is garrisoned in; -1 none.
  int32_t m_garrisonId = -1;
  // The demonstone it guards; -1 none.
  InstanceId m_guardedStoneId = -1;
  // The demon stone its orders lead it to; -1 none. The army's orders will set it.
  InstanceId m_demonStoneTarget = kNoInstance;
};
