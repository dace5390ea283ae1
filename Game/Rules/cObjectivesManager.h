// The objectives of the game being played: per side, the primary objectives (all met to win),
// the secondary objectives (worth points) and the loss conditions (all met: the side is out),
// and the per-pass check that decides and announces the end of the game.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

class cGameScenarioData;

enum ObjectiveType : int16_t {
  OBJECTIVE_ANNIHILATION = 0,
  OBJECTIVE_KING_OF_THE_HILL = 1,
  OBJECTIVE_DIEDIABLO = 2,
  OBJECTIVE_DOMINATION = 3,
  OBJECTIVE_RAZING = 4,
  OBJECTIVE_SCRIPT = 5,
};

struct cObjective {
  int16_t m_type = OBJECTIVE_SCRIPT;
  int16_t m_id = 0;
  // 0 open, 1 met; scripts may store any value.
  int32_t m_state = 0;
  cString m_text;
  int32_t m_points = 0;
  void SetState(int32_t state) { m_state = state; }
};

// What one pass of the check is decided against: the running scenario, the side this machine
// plays and whether this machine decides results (only the host announces them).
struct ObjectiveCheckContext {
  const cGameScenarioData* scenario = nullptr;
  int16_t localSide = -1;
  bool host = false;
};

class cObjectivesManager : public SingletonBase<cObjectivesManager> {
public:
  enum { kSides = 8, kTestedTypes = 5 };
  static void Create() { GetInstance(); }

  // False, and nothing added, for a side outside 0..7 or a type outside 0..5: the check indexes
  // its tables by both.
  bool AddPrimaryObjective(int16_t side, int16_t id, const cString& text, int16_t type, int32_t points);
  bool AddSecondaryObjective(int16_t side, int16_t id, const cString& text, int16_t type, int32_t points);
  bool AddLossCondition(int16_t side, int16_t id, const cString& text, int16_t type);
  // The first objective of the list with that id goes; an unknown side or id changes nothing.
  void RemovePrimaryObjective(int16_t side, int16_t id);
  void RemoveSecondaryObjective(int16_t side, int16_t id);
  void RemoveLossCondition(int16_t side, int16_t id);
  // Only script-set objectives take a state from scripts; the tested ones follow their tests.
  void SetPrimaryObjectiveState(int16_t side, int16_t id, int32_t state);
  // State 1 books a met secondary objective for the side's statistics, each time it is set.
  void SetSecondaryObjectiveState(int16_t side, int16_t id, int32_t state);
  void SetLossConditionState(int16_t side, int16_t id, int32_t state);
  void ClearAll();
  // The points of the side's met objectives, primary and secondary: its score's share.
  int32_t GetScorePoints(int16_t side) const;
  // The lists outlive a level's reset: the victory type and the scripts fill them.
  void Reset() {}
  // The same sum, as the end-of-game statistics read it; 0 for an unknown side.
  int32_t GetObjectivePoints(int16_t side) const;

  // One pass: defeats of every present side, then the local side's objectives and victory.
  void CheckObjectives(int32_t now);
  void CheckObjectives(const ObjectiveCheckContext& at);

  // Off for the game when "debug.sys" was in the working folder as it began: the check still
  // marks objectives but never ends a game, so a tester can play on.
  bool AnnouncementsOn() const { return m_announce; }

  // Null for a side outside 0..7.
  std::vector<cObjective>* Primary(int16_t side) { return Valid(side) ? &m_primary[side] : nullptr; }
  std::vector<cObjective>* Secondary(int16_t side) { return Valid(side) ? &m_secondary[side] : nullptr; }
  std::vector<cObjective>* Loss(int16_t side) { return Valid(side) ? &m_loss[side] : nullptr; }

  std::vector<cObjective> m_primary[kSides];
  std::vector<cObjective> m_secondary[kSides];
  std::vector<cObjective> m_loss[kSides];

  // The side has a living army that counts on the map or in a building, or a placed building.
  static bool HasLiveArmies(int16_t side);
  static bool HasPlacedBuildings(int16_t side);
  static bool HasForces(int16_t side) { return HasLiveArmies(side) || HasPlacedBuildings(side); }

private:
  template <class T>
  friend class Singleton;
  cObjectivesManager();
  static bool Valid(int16_t side) { return side >= 0 && side < kSides; }
  static bool ValidType(int16_t type) { return type >= OBJECTIVE_ANNIHILATION && type <= OBJECTIVE_SCRIPT; }
  static bool Add(std::vector<cObjective>& list, int16_t id, const cString& text, int16_t type, int32_t points);
  static void Remove(std::vector<cObjective>* list, int16_t id);
  bool VictoryTest(int16_t type, int16_t side, const ObjectiveCheckContext& at);
  static bool DefeatTest(int16_t type, int16_t side);
  bool AnnihilationVictoryTest(int16_t side, const ObjectiveCheckContext& at, int16_t lossType);
  bool KingOfTheHillVictoryTest(int16_t side, const ObjectiveCheckContext& at);
  bool ScoreOrBossVictoryTest(int16_t side, const ObjectiveCheckContext& at, int16_t type);
  bool Announces(const ObjectiveCheckContext& at) const { return at.host && m_announce; }
  static bool OtherSideHasForces(int16_t side, const ObjectiveCheckContext& at);

  bool m_announce = true;

public:
  // The first side to raise an army to level 9, once; -1 until one has.
  void RecordLevelNine(int16_t side) {
    if (m_firstLevelNineSide < 0) m_firstLevelNineSide = side;
  }
  int16_t GetFirstLevelNineSide() const { return m_firstLevelNineSide; }

private:
  int16_t m_firstLevelNineSide = -1;
};
