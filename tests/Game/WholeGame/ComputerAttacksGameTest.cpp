// Whole games between computer sides, unaided: on Twin Fords and Crossroads every computer side
// builds, researches, recruits and sends an attack that reaches an enemy within its level's time,
// and computers of the hardest level end the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Framework/Services/cDice.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Cells within which an attacking army counts as having reached an enemy's army or building.
constexpr int32_t kReach = 10;

// What one side did in a game, each as the game time first seen (-1 never).
struct SideRecord {
  int32_t attacked = -1;
  int32_t researched = -1;
  int32_t recruited = -1;
  int32_t built = -1;
};

struct GameRecord {
  SideRecord sides[8];
  int16_t sideCount = 0;
  // Game time when the victory conditions decided the game, -1 when they did not.
  int32_t endTime = -1;
};

bool ResearchedATech(int side) {
  const cTechManager* techs = cTechManager::GetInstance();
  for (int16_t id = 0; id < techs->GetTechCount(); ++id)
    if (techs->GetTechById(id)->m_researched[side & 7]) return true;
  return false;
}

// An enemy of the side's attack: an army or building of a side it is not allied with, or the
// attack's own target (a neutral settlement the force set out to take).
bool IsEnemyOf(int16_t side, const cAITaskforce& force, const cMapObjectActiveInstance* object) {
  if (!object || cGameScenarioData::SidesAllied(side, object->m_side)) return false;
  return object->m_side <= 7 || object->m_id == force.m_targetId;
}

// Whether a member of one of the side's launched attack taskforces fights, or stands within reach
// of, an enemy.
bool AttackReachedAnEnemy(int16_t side, const std::vector<const cMapObjectActiveInstance*>& objects) {
  const cAIPlayer* ai = SideManager::GetAIPlayer(side);
  if (!ai) return false;
  for (int32_t t = 0; t < ai->m_military.GetTableSize(); ++t) {
    const cAITaskforce* force = ai->m_military.GetTaskforce(t);
    if (!force || force->m_kind != AI_TASKFORCE_ATTACK || !force->m_attacking) continue;
    for (int32_t i = 0; i < force->GetUnitCount(); ++i) {
      const cArmyInstance* member = force->GetMember(i);
      const ActionState action = member->GetAction();
      if (action.action == ACTION_ATTACK &&
          IsEnemyOf(side, *force, cActiveObjectInstanceManager::Find(action.targetId)))
        return true;
      for (const cMapObjectActiveInstance* object : objects) {
        if (!IsEnemyOf(side, *force, object)) continue;
        const int32_t dx = object->m_gridPos.x - member->m_gridPos.x, dy = object->m_gridPos.y - member->m_gridPos.y;
        if (dx * dx + dy * dy <= kReach * kReach) return true;
      }
    }
  }
  return false;
}

struct Play {
  const char* map;
  int16_t moreComputers;
  int16_t teams;
  int16_t level;
  uint32_t seed;
};

// A game of computer sides only, all of the play's level, at the fastest speed, watched every game
// second, until the game is decided, `done` holds or `most` ms of game time have passed.
template <class Done>
GameRecord PlayUnaided(const Play& play, int32_t most, Done done) {
  GameRecord record;
  // Only the computers play, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  EXPECT_TRUE(game.Start()) << game.Error();
  cDice::GetInstance()->Seed(play.seed);
  GameDriver::Skirmish choices;
  choices.map = play.map;
  choices.computerLevel = play.level;
  choices.moreComputers = play.moreComputers;
  choices.teams = play.teams;
  EXPECT_TRUE(game.StartSkirmish(choices)) << game.Error();
  cGameSide* local = game.LocalSide();
  if (!local || !SideManager::HandToComputer(*local)) return record;
  cGameScenarioData* data = cGameScenarioData::GetInstance();
  record.sideCount = data->m_sideCount;
  SideRecord before[8];
  for (int16_t side = 0; side < record.sideCount; ++side) {
    data->GetGameSide(side)->m_aiLevel = play.level;
    before[side].recruited = cStatisticsManager::GetStat(STAT_ARMIES_GAINED, side, -1);
    before[side].built = cStatisticsManager::GetStat(STAT_BUILDINGS_BUILT, side, -1);
  }
  cGameTimer* timer = cGameTimer::GetInstance();
  timer->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  const int32_t end = timer->m_total + most;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  std::vector<const cMapObjectActiveInstance*> objects;
  while (timer->m_total < end && !cVictoryConditions::IsDecided() && !done(record)) {
    if (!game.RunFrames(1000 / GameDriver::kStep)) break;
    objects.clear();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (const cMapObjectActiveInstance* object = table->GetObject(id))
        if (object->m_activeKind != KIND_CHEST) objects.push_back(object);
    const int32_t now = timer->m_total;
    for (int16_t side = 0; side < record.sideCount; ++side) {
      SideRecord& seen = record.sides[side];
      if (seen.attacked == -1 && AttackReachedAnEnemy(side, objects)) seen.attacked = now;
      if (seen.researched == -1 && ResearchedATech(side)) seen.researched = now;
      if (seen.recruited == -1 && cStatisticsManager::GetStat(STAT_ARMIES_GAINED, side, -1) > before[side].recruited)
        seen.recruited = now;
      if (seen.built == -1 && cStatisticsManager::GetStat(STAT_BUILDINGS_BUILT, side, -1) > before[side].built)
        seen.built = now;
    }
  }
  if (cVictoryConditions::IsDecided()) record.endTime = timer->m_total;
  game.Stop();
  return record;
}

bool EverySideDidAll(const GameRecord& record) {
  for (int16_t side = 0; side < record.sideCount; ++side) {
    const SideRecord& s = record.sides[side];
    if (s.attacked == -1 || s.researched == -1 || s.recruited == -1 || s.built == -1) return false;
  }
  return record.sideCount > 0;
}

// The game time by which every side of a level has sent its first attack: 8 minutes at the hardest
// level, 15 at the easiest, the levels between evenly spaced.
int32_t FirstAttackDeadline(int16_t level) { return 15 * 60000 - level * 105000; }

std::string Minutes(int32_t ms) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", ms / 60000.0);
  return ms < 0 ? std::string("never") : std::string(text);
}

void ExpectEverySideInTime(const Play& play, const GameRecord& record, int32_t deadline) {
  ASSERT_GT(record.sideCount, 1) << play.map;
  for (int16_t side = 0; side < record.sideCount; ++side) {
    const SideRecord& s = record.sides[side];
    const std::string who = std::string(play.map) + " level " + std::to_string(play.level) + " seed " +
                            std::to_string(play.seed) + " side " + std::to_string(side);
    std::printf("%s: first attack reached an enemy at minute %s\n", who.c_str(), Minutes(s.attacked).c_str());
    for (const auto& deed : {std::make_pair("built", s.built), std::make_pair("recruited", s.recruited),
                             std::make_pair("researched a tech", s.researched),
                             std::make_pair("sent an attack that reached an enemy", s.attacked)}) {
      EXPECT_NE(deed.second, -1) << who << " never " << deed.first;
      EXPECT_LE(deed.second, deadline) << who << " " << deed.first << " only at minute " << Minutes(deed.second);
    }
  }
}

// Twin Fords with both sides played by computers of one level, unaided: each side builds,
// researches, recruits and sends an attack that reaches an enemy by its level's time. Each level
// plays four seeds: the seed draws the units a side recruits and the target its first force takes,
// and the time must hold whatever they are.
class ComputerTwinFordsPlays : public ::testing::TestWithParam<std::tuple<int16_t, uint32_t>> {};

TEST_P(ComputerTwinFordsPlays, EverySideAttacksInItsLevelsTime) {
  const Play play{"Twin Fords", 0, 0, std::get<0>(GetParam()), std::get<1>(GetParam())};
  const int32_t deadline = FirstAttackDeadline(play.level);
  ExpectEverySideInTime(play, PlayUnaided(play, deadline, EverySideDidAll), deadline);
}

INSTANTIATE_TEST_SUITE_P(LevelsAndSeeds, ComputerTwinFordsPlays,
                         ::testing::Combine(::testing::Values<int16_t>(0, 1, 2, 3, 4),
                                            ::testing::Values(1u, 2u, 3u, 4u)));

// Crossroads with its four slots played by computers of the hardest level in two teams, unaided:
// each side builds, researches, recruits and sends an attack that reaches an enemy within 8 minutes.
class ComputerCrossroadsAttackPlays : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ComputerCrossroadsAttackPlays, EverySideAttacksInTheHardestLevelsTime) {
  const Play play{"Crossroads", 2, 2, 4, GetParam()};
  const int32_t deadline = FirstAttackDeadline(play.level);
  ExpectEverySideInTime(play, PlayUnaided(play, deadline, EverySideDidAll), deadline);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerCrossroadsAttackPlays, ::testing::Values(1u, 2u, 3u));

// The play, to its end or `minutes` of game time: the victory conditions must find a side out.
void ExpectTheGameEnds(const Play& play, int32_t minutes) {
  const GameRecord record = PlayUnaided(play, minutes * 60000, [](const GameRecord&) { return false; });
  std::printf("%s seed %u: ended at minute %s\n", play.map, play.seed, Minutes(record.endTime).c_str());
  EXPECT_NE(record.endTime, -1) << play.map << " seed " << play.seed << ": no side was out after " << minutes
                                << " game minutes";
}

// Four computers of the hardest level in two teams end Crossroads within an hour of game time.
class ComputerCrossroadsPlays : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ComputerCrossroadsPlays, FourComputersEndTheGame) { ExpectTheGameEnds({"Crossroads", 2, 2, 4, GetParam()}, 60); }

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerCrossroadsPlays, ::testing::Values(1u, 2u, 3u));

// Two computers of the hardest level end Twin Fords: the victory conditions find a side out within
// 40 game minutes, on each of ten seeds.
class ComputerTwinFordsEndPlays : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ComputerTwinFordsEndPlays, TwoComputersOfTheHardestLevelEndTheGameWithinFortyMinutes) {
  ExpectTheGameEnds({"Twin Fords", 0, 0, 4, GetParam()}, 40);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerTwinFordsEndPlays, ::testing::Range(1u, 11u));
}  // namespace QM_FILE_LOCAL

#endif
