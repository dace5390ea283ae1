#include "Game/Objects/cChestInstance.h"

#include <algorithm>
#include <utility>

#include "Framework/Base/cFile.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cPromotionSet.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/MultiplayerNeeds.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/BuildingNeeds.h"
#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cGameSide.h"
#include "Platform/win32/CRuntime.h"

using namespace building_lookup;

namespace {
// Reward kinds by weight out of 100: resources, research, trap, promotion, reputation.
const int32_t kKindWeights[5] = {40, 10, 20, 20, 10};

int32_t Roll() { return crt::rand(); }

bool SessionGame() { return ORVMain::HasInstance() && ORVMain::GetInstance()->m_multiplayerGame; }

ChestRewardMessage Resource(int16_t side, int32_t resource, int32_t amount) {
  ChestRewardMessage m;
  m.id = 320;
  m.resource.side = side;
  m.resource.resource = resource;
  m.resource.amount = amount;
  return m;
}
ChestRewardMessage Skill(int16_t side, int32_t kind, int32_t value) {
  ChestRewardMessage m;
  m.id = 321;
  m.skill.side = side;
  m.skill.kind = kind;
  m.skill.value = value;
  return m;
}

template <class Message>
void SendToAll(int16_t id, const Message& message) {
  uint8_t bytes[Message::SIZE];
  EncodeNet(message, bytes);
  if (SessionGame() && cMultiplayerManager::GetInstance()) {
    cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, id, bytes, sizeof(bytes),
                                             &DispatchNetMessage, true, false, false);
    return;
  }
  // The only machine is its own host: it applies what it decided as every receiver would.
  HandleNetMessage(id, 0, message);
}
}  // namespace

cChestInstance::cChestInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t grade)
    : cMapObjectActiveInstance(id, side, typeId, KIND_CHEST), m_grade(grade), m_tier(grade) {
  m_stats = stats;
}

void cChestInstance::Update(int32_t gameTime, int32_t realTime) {
  cMapObjectActiveInstance::Update(gameTime, realTime);
}

void cChestInstance::Save(cFile& stream, int32_t version) {
  cMapObjectActiveInstance::Save(stream, version);
  cFieldWriter w(stream);
  w.I32(m_grade);
  // Older versions are written as they are read, so a record of any version reads back whole.
  if (version >= 73)
    w.I32(m_opener);
  else
    w.I16(0);
  if (BuildingNeeds::IsSavedGame()) w.F32(m_heading);
}

bool cChestInstance::Load(cFile& stream, int32_t version) {
  m_animAction = ACTION_IDLE;
  if (!cMapObjectActiveInstance::Load(stream, version)) return false;
  cFieldReader r(stream);
  const int32_t grade = r.I32();
  InstanceId opener = kNoInstance;
  if (version >= 73)
    opener = r.I32();
  else
    r.I16();
  float heading = m_heading;
  if (BuildingNeeds::IsSavedGame()) heading = r.F32();
  if (!r.Ok()) return false;
  m_grade = grade;
  m_tier = static_cast<uint8_t>(grade);
  m_opener = opener;
  m_heading = heading;
  return true;
}

int32_t cChestInstance::DrawReward(std::vector<ChestRewardMessage>* out) {
  int32_t result = RESULT_NONE;
  for (int32_t attempt = 0; attempt < kRewardAttempts && result == RESULT_NONE; ++attempt) {
    int32_t roll = Roll() % 100, kind = 0;
    while (kind < 4 && roll >= kKindWeights[kind]) roll -= kKindWeights[kind++];
    result = TryReward(kind, out);
  }
  return result;
}

int32_t cChestInstance::TryReward(int32_t kind, std::vector<ChestRewardMessage>* out) {
  cMapObjectActiveInstance* opener = ObjectById(m_opener);
  if (!opener) return RESULT_NO_OPENER;
  const int16_t side = opener->m_side;
  const cGameScenarioData* scenario = cGameScenarioData::HasInstance() ? cGameScenarioData::GetInstance() : nullptr;
  const cGameSide* record = scenario && side >= 0 && side < 8 ? scenario->GetGameSide(side) : nullptr;
  const bool demon = record && record->m_race == cSide::kDemon;
  switch (kind) {
    case REWARD_RESOURCES: {
      const int32_t amount = 25 + Roll() % 226;
      out->push_back(Resource(side, demon ? cResourceAmounts::STONE : cResourceAmounts::GOLD, amount));
      return RESULT_GIVEN;
    }
    case REWARD_RESEARCH: {
      std::vector<std::pair<int32_t, int16_t>> techs;
      if (cListManager::HasInstance() && side >= 0 && side < cListManager::kSideCount)
        for (cMapObjectActiveInstance* o = cListManager::GetInstance()->m_sideHeads[side]; o; o = o->m_sideNext)
          if (cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(o)) building->GetResearchableTechs(&techs);
      std::vector<std::pair<int32_t, int16_t>> kept;
      for (const auto& t : techs)
        if (kept.empty() || kept.back() != t) kept.push_back(t);
      if (kept.empty()) return RESULT_NONE;
      const auto& pick = kept[static_cast<size_t>(Roll()) % kept.size()];
      out->push_back(Skill(side, pick.first, pick.second));
      return RESULT_GIVEN;
    }
    case REWARD_TRAP: {
      out->push_back(Resource(side, -1, 0));
      if (cMapSystem::HasInstance()) {
        VectorDynArray<int32_t> near;
        cMapSystem::GetInstance()->GetObjectsWithinRange(m_gridPos, kTrapRange, near);
        for (int32_t i = 0; i < static_cast<int32_t>(near.size()); ++i)
          if (cMapObjectActiveInstance* o = ObjectById(near[i]))
            if (o->m_activeKind == KIND_ARMY) o->TakeDamage(m_id, kTrapDamage);
      }
      return RESULT_GIVEN;
    }
    case REWARD_PROMOTION: {
      cArmyInstance* army = dynamic_cast<cArmyInstance*>(opener);
      if (!army) return RESULT_NOT_ARMY;
      const cArmy* type = dynamic_cast<const cArmy*>(army->m_type);
      const cPromotionSet* set = type && cActiveObjectManager::GetInstance()
                                     ? cActiveObjectManager::GetInstance()->GetPromotionSet(type->m_promotionSet)
                                     : nullptr;
      if (!set || !set->GetLevelEntry(army->m_stats.m_level)) return RESULT_NONE;
      if (!BuildingNeeds::PromoteFree(army)) return RESULT_NONE;
      out->push_back(Skill(side, -2, army->m_stats.m_level));
      return RESULT_GIVEN;
    }
    default: {
      const int32_t amount = 25 + Roll() % 56;
      out->push_back(Resource(side, cResourceAmounts::REPUTATION, amount));
      return RESULT_GIVEN;
    }
  }
}

void cChestInstance::GiveReward() {
  if (!IsHostMachine() || m_opener == kNoInstance) return;
  std::vector<ChestRewardMessage> messages;
  DrawReward(&messages);
  for (const ChestRewardMessage& m : messages) {
    if (m.id == 320)
      SendToAll(320, m.resource);
    else
      SendToAll(321, m.skill);
  }
}
