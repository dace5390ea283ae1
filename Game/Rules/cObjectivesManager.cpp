// The objectives of every side and the check that ends a game: defeats of every side, then the
// local side's victory. Only the host announces a result; every other machine only marks.
#include "Game/Rules/cObjectivesManager.h"

#include "Framework/Base/cDirectorySupport.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Rules/VictoryMessages.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

constexpr int32_t kTimeExtension = 600000;  // a tie at the end of the time plays ten minutes more
constexpr uint16_t kDiplomaticClass = 3;
constexpr int16_t kFilterArmies = 1, kFilterBuildings = 2;

const cGameSide* PresentSide(const ObjectiveCheckContext& at, int16_t side) {
  return at.scenario ? at.scenario->GetGameSide(side) : nullptr;
}

bool IsEnemy(const ObjectiveCheckContext& at, int16_t of, int16_t side) {
  return side != of && PresentSide(at, side) && !at.scenario->AreAllied(of, side);
}

// The first loss condition of that type in the side's list, or null.
const cObjective* FirstLoss(const std::vector<cObjective>& list, int16_t type) {
  for (const cObjective& o : list)
    if (o.m_type == type) return &o;
  return nullptr;
}

// The text of a defeat by the type of the last tested condition that was met (-1 none).
const char* DefeatKey(int16_t type) {
  if (type == OBJECTIVE_ANNIHILATION) return "[ANNIHILATE_LOSE]";
  if (type >= OBJECTIVE_KING_OF_THE_HILL && type <= OBJECTIVE_DOMINATION) return "[STDVICTORY_LOSE]";
  return nullptr;
}

struct VictoryKeys {
  const char* win;
  const char* lose;
};
VictoryKeys KeysOfType(int32_t type) {
  switch (type) {
    case VICTORY_ANNIHILATION: return {"[STDVICTORY_WIN]", nullptr};
    case VICTORY_KING_OF_THE_HILL: return {"[KINGOFTHEHILLVICTORY_WIN]", "[KINGOFTHEHILLLOSING]"};
    case VICTORY_DIEDIABLO: return {"[DIEDIABLOVICTORY_WIN]", "[DIEDIABLOLOSING]"};
    case VICTORY_DOMINATION: return {"[DOMINATIONVICTORY_WIN]", "[DOMINATIONLOSING]"};
    default: return {nullptr, nullptr};
  }
}

}  // namespace

// A tester's working folder holds "debug.sys" to play a game on past its end.
cObjectivesManager::cObjectivesManager() {
  if (FileExists("debug.sys")) m_announce = false;
}

bool cObjectivesManager::Add(std::vector<cObjective>& list, int16_t id, const cString& text, int16_t type,
                             int32_t points) {
  if (!ValidType(type)) return false;
  cObjective o;
  o.m_type = type;
  o.m_id = id;
  o.m_text = text;
  o.m_points = points;
  list.push_back(o);
  return true;
}

bool cObjectivesManager::AddPrimaryObjective(int16_t side, int16_t id, const cString& text, int16_t type,
                                             int32_t points) {
  return Valid(side) && Add(m_primary[side], id, text, type, points);
}
bool cObjectivesManager::AddSecondaryObjective(int16_t side, int16_t id, const cString& text, int16_t type,
                                               int32_t points) {
  return Valid(side) && Add(m_secondary[side], id, text, type, points);
}
bool cObjectivesManager::AddLossCondition(int16_t side, int16_t id, const cString& text, int16_t type) {
  return Valid(side) && Add(m_loss[side], id, text, type, 0);
}

void cObjectivesManager::Remove(std::vector<cObjective>* list, int16_t id) {
  if (!list) return;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (it->m_id == id) {
      list->erase(it);
      return;
    }
}
void cObjectivesManager::RemovePrimaryObjective(int16_t side, int16_t id) { Remove(Primary(side), id); }
void cObjectivesManager::RemoveSecondaryObjective(int16_t side, int16_t id) { Remove(Secondary(side), id); }
void cObjectivesManager::RemoveLossCondition(int16_t side, int16_t id) { Remove(Loss(side), id); }

namespace {
// Returns how many script-set objectives of the list took the state.
int SetScriptState(std::vector<cObjective>* list, int16_t id, int32_t state) {
  int n = 0;
  if (list)
    for (cObjective& o : *list)
      if (o.m_type == OBJECTIVE_SCRIPT && o.m_id == id) {
        o.SetState(state);
        ++n;
      }
  return n;
}
}  // namespace

void cObjectivesManager::SetPrimaryObjectiveState(int16_t side, int16_t id, int32_t state) {
  SetScriptState(Primary(side), id, state);
}
void cObjectivesManager::SetSecondaryObjectiveState(int16_t side, int16_t id, int32_t state) {
  const int n = SetScriptState(Secondary(side), id, state);
  if (state == 1)
    for (int i = 0; i < n; ++i) cStatisticsManager::AddStat(17, side, -1, -1, -1, 1);
}
void cObjectivesManager::SetLossConditionState(int16_t side, int16_t id, int32_t state) {
  SetScriptState(Loss(side), id, state);
}

void cObjectivesManager::ClearAll() {
  for (int s = 0; s < kSides; ++s) {
    m_primary[s].clear();
    m_secondary[s].clear();
    m_loss[s].clear();
  }
}

int32_t cObjectivesManager::GetObjectivePoints(int16_t side) const { return GetScorePoints(side); }

// --- the support tests ---------------------------------------------------------------------

bool cObjectivesManager::HasLiveArmies(int16_t side) {
  // Envoys and spies live among the enemy: they hold nothing for their side. Their ids are
  // looked up by name once per table of types, not for every side every frame.
  static struct {
    const cActiveObjectManager* table = nullptr;
    uint32_t generation = 0;
    int16_t ids[3] = {-1, -1, -1};
  } s_envoys;
  int16_t envoys[3] = {-1, -1, -1};
  if (cActiveObjectManager* types = cActiveObjectManager::GetInstance()) {
    if (s_envoys.table != types || s_envoys.generation != types->TypesGeneration()) {
      s_envoys.table = types;
      s_envoys.generation = types->TypesGeneration();
      s_envoys.ids[0] = types->GetTypeId("ambassador");
      s_envoys.ids[1] = types->GetTypeId("spy");
      s_envoys.ids[2] = types->GetTypeId("succubus");
    }
    for (int i = 0; i < 3; ++i) envoys[i] = s_envoys.ids[i];
  }
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, kFilterArmies, side);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (o->m_activeKind != KIND_ARMY) continue;
    const cArmyInstance* army = static_cast<const cArmyInstance*>(o);
    if (!army->IsOnMap() && army->m_garrisonBuildingId == kNoInstance) continue;
    if (army->m_typeId == envoys[0] || army->m_typeId == envoys[1] || army->m_typeId == envoys[2]) continue;
    if ((army->m_stats.m_class & 0xFF) == kDiplomaticClass) continue;
    if (army->m_alive) return true;
  }
  return false;
}

bool cObjectivesManager::HasPlacedBuildings(int16_t side) {
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, kFilterBuildings, side);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (o->m_activeKind == KIND_BUILDING && o->m_gridPos.x != -1 && o->m_gridPos.y != -1) return true;
  return false;
}

bool cObjectivesManager::OtherSideHasForces(int16_t side, const ObjectiveCheckContext& at) {
  for (int16_t other = 0; other < kSides; ++other)
    if (other != side && PresentSide(at, other) && HasForces(other)) return true;
  return false;
}

bool cObjectivesManager::DefeatTest(int16_t type, int16_t side) {
  return type == OBJECTIVE_RAZING ? !HasPlacedBuildings(side) : !HasForces(side);
}

// --- the victory tests ---------------------------------------------------------------------

// Annihilation needs every enemy to carry a met condition of the type; razing lets an enemy
// without one pass.
bool cObjectivesManager::AnnihilationVictoryTest(int16_t side, const ObjectiveCheckContext& at, int16_t lossType) {
  for (int16_t enemy = 0; enemy < kSides; ++enemy) {
    if (!IsEnemy(at, side, enemy)) continue;
    const cObjective* loss = FirstLoss(m_loss[enemy], lossType);
    if (!loss) {
      if (lossType == OBJECTIVE_ANNIHILATION) return false;
      continue;
    }
    if (loss->m_state != 1) return false;
  }
  return true;
}

bool cObjectivesManager::KingOfTheHillVictoryTest(int16_t side, const ObjectiveCheckContext& at) {
  if (!at.host) return false;
  if (!OtherSideHasForces(side, at)) return true;
  if (at.scenario->m_kingOfTheHillTimeLeft > 0) return false;
  int32_t best = 0;
  int holders = 0;
  int16_t leader = -1;
  for (int16_t s = 0; s < kSides; ++s) {
    const cGameSide* present = PresentSide(at, s);
    if (!present) continue;
    if (leader == -1 || present->m_victoryPoints > best) {
      best = present->m_victoryPoints;
      leader = s;
      holders = 1;
    } else if (present->m_victoryPoints == best) {
      ++holders;
    }
  }
  if (holders >= 2) {
    VictoryMessages::SendTimeExtended(kTimeExtension);
    return false;
  }
  if (leader == side) return true;
  if (leader != -1 && Announces(at))
    VictoryMessages::SendVictory(leader, "[KINGOFTHEHILLVICTORY_WIN]", "[KINGOFTHEHILLLOSING]");
  return false;
}

// Diediablo is won by killing the boss, domination by reaching the goal; either way the first
// other side that did so is announced as the winner.
bool cObjectivesManager::ScoreOrBossVictoryTest(int16_t side, const ObjectiveCheckContext& at, int16_t type) {
  if (!at.host) return false;
  if (!OtherSideHasForces(side, at)) return true;
  const bool boss = type == OBJECTIVE_DIEDIABLO;
  const auto reached = [&](const cGameSide* s) {
    return boss ? s->m_bossKilled != 0
                : static_cast<int64_t>(s->m_victoryPoints) >= static_cast<int64_t>(at.scenario->m_dominationPoints);
  };
  if (reached(PresentSide(at, side))) return true;
  for (int16_t other = 0; other < kSides; ++other) {
    const cGameSide* present = other == side ? nullptr : PresentSide(at, other);
    if (!present || !reached(present)) continue;
    if (Announces(at)) {
      const VictoryKeys keys = KeysOfType(type);
      VictoryMessages::SendVictory(other, keys.win, keys.lose);
    }
    return false;
  }
  return false;
}

bool cObjectivesManager::VictoryTest(int16_t type, int16_t side, const ObjectiveCheckContext& at) {
  if (!PresentSide(at, side)) return false;
  switch (type) {
    case OBJECTIVE_ANNIHILATION: return AnnihilationVictoryTest(side, at, OBJECTIVE_ANNIHILATION);
    case OBJECTIVE_RAZING: return AnnihilationVictoryTest(side, at, OBJECTIVE_RAZING);
    case OBJECTIVE_KING_OF_THE_HILL: return KingOfTheHillVictoryTest(side, at);
    case OBJECTIVE_DIEDIABLO:
    case OBJECTIVE_DOMINATION: return ScoreOrBossVictoryTest(side, at, type);
    default: return false;
  }
}

// --- the check -----------------------------------------------------------------------------

void cObjectivesManager::CheckObjectives(int32_t) {
  ObjectiveCheckContext at;
  at.scenario = cGameScenarioData::GetInstance();
  at.localSide = cGameMode::Get().GetLocalSide();
  at.host = cHostOutbox::Level().Decides();
  CheckObjectives(at);
}

void cObjectivesManager::CheckObjectives(const ObjectiveCheckContext& at) {
  if (!at.scenario) return;
  cVictoryConditions* v = cVictoryConditions::GetInstance();

  // Defeats: tested loss conditions follow their tests in every pass.
  for (int16_t side = 0; side < kSides; ++side) {
    if (!PresentSide(at, side) || v->m_sideLost[side]) continue;
    bool met = true;
    int16_t lastMet = -1;
    for (cObjective& loss : m_loss[side]) {
      if (loss.m_type != OBJECTIVE_SCRIPT) {
        if (DefeatTest(loss.m_type, side)) {
          loss.SetState(1);
          lastMet = loss.m_type;
        } else {
          loss.SetState(0);
          met = false;
        }
      }
      if (loss.m_state != 1) met = false;
    }
    if (met && !m_loss[side].empty() && Announces(at)) VictoryMessages::SendDefeat(side, DefeatKey(lastMet));
  }
  // This machine's side was defeated at once: nothing is left to decide here.
  if (v->m_gameOver) return;

  const int16_t local = at.localSide;
  std::vector<cObjective>* primary = Primary(local);
  bool won = primary != nullptr;
  if (primary)
    for (cObjective& o : *primary) {
      if (o.m_type == OBJECTIVE_SCRIPT) {
        if (o.m_state == 0) won = false;
      } else if (o.m_state != 0) {
        // Met in an earlier pass: it counts only in the pass its test passes, so a victory is
        // announced once.
        won = false;
      } else if (VictoryTest(o.m_type, local, at)) {
        o.SetState(1);
      } else {
        won = false;
      }
    }
  // A test may have announced another side's victory, which ended the game here.
  if (v->m_gameOver) return;
  if (won && !primary->empty() && v->m_victoryType != VICTORY_CUSTOM) {
    if (Announces(at)) {
      const VictoryKeys keys = KeysOfType(v->m_victoryType);
      VictoryMessages::SendVictory(local, keys.win, keys.lose);
    }
    return;
  }

  // The last side standing wins, whatever the type; a scenario of one side never ends so.
  if (Announces(at))
    for (int16_t side = 0; side < kSides; ++side) {
      if (!PresentSide(at, side)) continue;
      int others = 0;
      bool allLost = true;
      for (int16_t other = 0; other < kSides; ++other) {
        if (other == side || !PresentSide(at, other)) continue;
        ++others;
        if (!v->m_sideLost[other]) allLost = false;
      }
      if (others > 0 && allLost) {
        VictoryMessages::SendVictory(side, "[STDVICTORY_WIN]", "[STDVICTORY_LOSE]");
        return;
      }
    }

  if (std::vector<cObjective>* secondary = Secondary(local))
    for (cObjective& o : *secondary)
      if (o.m_type != OBJECTIVE_SCRIPT && o.m_state == 0 && VictoryTest(o.m_type, local, at)) o.SetState(1);
}

int32_t cObjectivesManager::GetScorePoints(int16_t side) const {
  if (!Valid(side)) return 0;
  int64_t points = 0;
  for (const std::vector<cObjective>* list : {&m_primary[side], &m_secondary[side]})
    for (const cObjective& objective : *list)
      if (objective.m_state == 1) points += objective.m_points;
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(points, INT32_MAX)));
}
