// What the instance table, its lists and the feature table take from parts of the game that
// are not built yet, under their owners' own names. The bodies in ObjectsNeeds.cpp are minimal
// stand-ins that note their call (needs_call), do no work they cannot do and report failure
// where a result is asked. Each owner replaces its part:
//   the active objects' per-kind behaviour (cMapObjectActiveInstance::Update, Draw);
//   the army (cArmyInstance: placement, type concealment, upkeep flag);
//   the demonstones' per-tick step and the taking of a destroyed stone (cDemonstoneManager);
//   the computer players' part (SideManager::IsAIPlayer, CountNewArmy, AdoptArmy, declared with
//   SideManager's other stand-ins);
//   the game messages 310 (army created) and 450 (control-point scores), and the scores;
//   the sides' population (cGameSide::AddPopulation);
//   the combat rules' damage of one object by another (cCombat::ApplyDamage).
// Tests play a missing owner's part through g_ObjectsNeeds.
#pragma once

#include <cstdint>

class cFile;
#include <vector>

#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

// --- Armies -------------------------------------------------------------------------------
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

// --- Demonstones, computer players, messages -------------------------------------------------
struct cDemonstoneManager {
  static void Update(int32_t gameTime);
  // The stones' block of a saved game (bodies in Game/Session/SaveGameNeeds.cpp).
  static bool Save(cFile& stream, int32_t version);
  static bool Load(cFile& stream, int32_t version);
  // On the host: the side took a destroyed stone of that type index with its charge.
  static void TakeStone(int16_t side, int32_t stoneTypeIndex, int16_t charge);
};
struct ObjectsMessages {
  // Message 310 to all players, guaranteed.
  static void SendArmyCreated(InstanceId id, int16_t typeId, int16_t side, GridPos cell);
  // The sides' control-point scores (-1 for a missing side).
  static void GetControlPointScores(int32_t scores[8]);
  // Message 450 to all players.
  static void SendControlPointScores(const int32_t scores[8], uint8_t anyNonzero);
};
void AddSidePopulation(int side, float amount);

// --- Combat ---------------------------------------------------------------------------------
struct cCombat {
  static cCombat* GetInstance();
  // Deals damage already resolved (a chest's trap, a message's hit) from the attacker (-1 none)
  // to the victim.
  void ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount);
};

// The doubles: a test fills what it plays.
struct ObjectsNeeds {
  void (*update)(cMapObjectActiveInstance* object, int32_t gameTime, int32_t realTime) = nullptr;
  void (*draw)(cMapObjectActiveInstance* object, int32_t realTime) = nullptr;
  bool (*isAIPlayer)(int side) = nullptr;
  bool (*placeArmyAtCell)(cArmyInstance* army, GridPos cell, int flag) = nullptr;
};
extern ObjectsNeeds g_ObjectsNeeds;
