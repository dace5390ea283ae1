/*
 * Keeps a treasure chest on the map, plays its opening and draws what the opener's side receives.
 * Placing the chest writes it into the cells of a square around its centre, and taking it off
 * clears the cells that still name it. A claim records the army and starts the opening; the update
 * then times the end of the animation and a short linger before the reward. The reward is drawn
 * only on the deciding machine and leaves as messages. Removal is a flag which the update acts on,
 * so a chest can be ended without being deleted on the spot.
 */
#include "Game/Objects/cChestInstance.h"

#include <algorithm>
#include <utility>

#include "Framework/Base/cFile.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cPromotionSet.h"
#include "Engine/ar3d/Actor.h"
#include "Game/GameData/cChest.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapListener.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"
#include "Platform/win32/CRuntime.h"

namespace {
// Reward kinds by weight out of 100: resources, research, trap, promotion, reputation.
const int32_t kKindWeights[5] = {40, 10, 20, 20, 10};

int32_t Roll() { return crt::rand(); }

// Fills only the resource half of the message; id 320 tells GiveReward which half to send.
ChestRewardMessage Resource(int16_t side, int32_t resource, int32_t amount) {
  ChestRewardMessage m;
  m.id = 320;
  m.resource.side = side;
  m.resource.resource = resource;
  m.resource.amount = amount;
  return m;
}
// For a research, kind and value are the two halves of the drawn tech pair; for a promotion, kind
// is -2 and value is the army's new level.
ChestRewardMessage Skill(int16_t side, int32_t kind, int32_t value) {
  ChestRewardMessage m;
  m.id = 321;
  m.skill.side = side;
  m.skill.kind = kind;
  m.skill.value = value;
  return m;
}

}  // namespace

cChestInstance::cChestInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t grade)
    : cMapObjectActiveInstance(id, side, typeId, KIND_CHEST), m_grade(grade), m_tier(static_cast<uint8_t>(grade)) {
  m_stats = stats;
}

cChestInstance::cChestInstance() { m_activeKind = KIND_CHEST; }

cChestInstance::~cChestInstance() {
  // A chest may outlive its level's map (one a screen or a test holds): no cell names it then.
  if (cMapSystem::HasInstance()) {
    if (cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(m_gridPos))
      if (cell->m_chest == this) cMapGridOccupants::RemoveChest(*cell);
    // The square's other cells name the chest without holding it in their sector.
    ForSquare([this](cMapGrid* cell) {
      if (cell->m_chest == this) {
        cell->m_chest = nullptr;
        cMapListeners::BlockingChanged(cell->m_position, cell->m_position);
      }
    });
  }
  // The owned actor is freed with this class's members, before the base destructor runs, so the
  // base must not be left with a pointer to it.
  if (m_actor == m_ownActor.get()) m_actor = nullptr;
}

// Covers (2r + 1) by (2r + 1) cells: radius 1 at cell 10, 10 visits 9..11 on both axes, nine
// cells. Cells beyond the map's edge are skipped, and a chest without a cell visits none, so
// m_gridPos has to be cleared after the last use of this, not before.
template <class Each>
void cChestInstance::ForSquare(Each each) {
  cMapSystem* map = cMapSystem::GetInstance();
  if (m_gridPos.IsNone()) return;
  const int32_t r = GetRadius();
  for (int32_t x = m_gridPos.x - r; x <= m_gridPos.x + r; ++x)
    for (int32_t y = m_gridPos.y - r; y <= m_gridPos.y + r; ++y)
      if (cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))) each(cell);
}

bool cChestInstance::CanPlaceAt(int16_t x, int16_t y) {
  const cChest* type = dynamic_cast<const cChest*>(m_type);
  // Without an actor the fit is tested at heading 0; with one, the fraction of its heading is cut
  // off.
  const int32_t heading = m_actor ? static_cast<int32_t>(m_actor->get_heading()) : 0;
  return type && type->CanPlace(x, y, static_cast<int32_t>(m_scale), heading);
}

bool cChestInstance::PlaceAt(int16_t x, int16_t y) {
  if (!CanPlaceAt(x, y)) {
    m_gridPos = GridPos();
    return false;
  }
  // ForSquare below works from m_gridPos, so the base has to take the new cell first.
  cMapObjectActiveInstance::PlaceAt(x, y);
  cMapGrid* centre = cMapSystem::GetInstance()->GetGrid(x, y);
  // An index of -1 means that no sector holds the chest, and the sector refresh at the end is then
  // skipped.
  m_sectorIndex = centre ? cMapGridOccupants::SetChest(*centre, this) : int16_t(-1);
  m_position[0] = x * static_cast<float>(kCellSize);
  m_position[1] = y * static_cast<float>(kCellSize);
  ForSquare([this](cMapGrid* cell) {
    // The feature table deletes the scenery under the chest.
    if (cell->m_featureCount > 0) cFeatureInstanceManager::GetInstance()->DestroyFeaturesOn(*cell);
    // A cell that already names a chest keeps that name. Removal matches this by clearing only
    // cells that name this chest.
    if (!cell->m_chest) {
      cell->m_chest = this;
      cMapListeners::BlockingChanged(cell->m_position, cell->m_position);
    }
  });
  PlayAnimation(ACTION_IDLE, nullptr);
  m_position[2] = centre ? static_cast<float>(centre->m_height) : 0.0f;
  SetTransparency(100, true, true);
  if (m_actor) m_actor->set_position(m_position[0], m_position[1], m_position[2]);
  if (m_sectorIndex >= 0) cMapSystem::GetInstance()->RefreshSectorsInRect(GridPos(x, y), GridPos(x, y));
  return true;
}

void cChestInstance::RemoveFromMap() {
  if (cMapGrid* centre = cMapSystem::GetInstance()->GetGrid(m_gridPos))
    if (centre->m_chest) cMapGridOccupants::RemoveChest(*centre);
  ForSquare([this](cMapGrid* cell) {
    if (cell->m_chest == this) {
      cell->m_chest = nullptr;
      cMapListeners::BlockingChanged(cell->m_position, cell->m_position);
    }
  });
  // Cleared only now because the loops above need the cell. From here on ForSquare finds nothing,
  // so the destructor does not clear the square a second time.
  m_gridPos = GridPos();
  HoverOff();
  Deselect();
  cMapObjectActiveInstance::RemoveFromMap();
}

void cChestInstance::AttachActors() {
  if (m_display) m_scale = m_display->m_scale;
  // An actor that is already there is kept, so calling this again does not build a second one.
  if (!m_actor && m_display) {
    m_ownActor = m_display->MakeMainActor(true);
    m_actor = m_ownActor.get();
  }
  cMapObjectActiveInstance::AttachActors();
  if (m_actor) {
    m_actor->kind = kDrawCategory;
    m_actor->shadow_cast_level = kShadowLevel;
    m_actor->shadow_receive_level = kShadowLevel;
    m_actor->set_cast_shadow(1);
    m_actor->set_stencil_mark(AllMaterialsPlain(m_actor->def) ? 1 : 0);
  }
}

bool cChestInstance::Select() {
  if (m_selected) return true;
  HoverOff();
  // The rest of the selection goes first, and the map's single chest id is written after it, so
  // this chest ends up as the one selected.
  cListManager::GetInstance()->DeselectAll();
  cMapSystem::GetInstance()->m_selectedChest = m_id;
  m_selected = 1;
  if (cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
  return true;
}

bool cChestInstance::Deselect() {
  if (!m_selected) return true;
  // The map may name another chest by now; that selection must stay.
  if (cMapSystem::GetInstance()->m_selectedChest == m_id) cMapSystem::GetInstance()->m_selectedChest = -1;
  m_selected = 0;
  if (cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
  return true;
}

void cChestInstance::Die(cMapObjectActiveInstance* killer) {
  cMapObjectActiveInstance::Die(killer);
  Deselect();
  HoverOff();
  m_alive = 0;
  // Only marks the chest. Update takes it off the map and deletes it, so the caller's pointer
  // stays usable until then.
  m_remove = 1;
  if (m_actor) {
    m_actor->set_cast_shadow(0);
    m_actor->set_stencil_mark(0);
  }
}

void cChestInstance::StartAction() {
  m_action.changed = 0;
  if (m_action.action == ACTION_IDLE)
    PlayIdleAnimation();
  else if (m_action.action == ACTION_OPEN)
    PlayAnimation(ACTION_OPEN, nullptr);
}

void cChestInstance::ContinueAction() {
  if (m_action.action == ACTION_IDLE) {
    PlayIdleAnimation();
  } else if (m_action.action == ACTION_OPEN) {
    m_alive = 0;
    m_remove = 1;
    // The trap reward searches around m_gridPos, so the reward has to be given while the chest
    // still has its cell. The flag set above leads to RemoveFromMap only later, in Update.
    GiveReward();
  }
}

// The opener also serves as the lock: once it is set, a second army gets false and changes
// nothing. An id that names no object is refused before the lock is taken.
bool cChestInstance::Claim(InstanceId army) {
  if (m_opener != kNoInstance || !building_lookup::ObjectById(army)) return false;
  m_opener = army;
  SetAction(ACTION_OPEN, -1, -1, nullptr);
  ProcessAction();
  return true;
}

// Runs in two phases told apart by m_alive. With m_animEnd at 5000, the first call at or after
// 5000 notes its time, clears m_alive and plays effect and sound once. If that call came at 5010,
// the action goes on from 6010, one linger later.
void cChestInstance::OpeningStep(int32_t time) {
  if (m_alive) {
    if (time < m_animEnd) return;
    m_deathTime = time;
    m_alive = 0;
    const cChest* type = dynamic_cast<const cChest*>(m_type);
    if (type && type->m_openEffect.particle >= 0 && m_actor) {
      const cChestOpenEffect& e = type->m_openEffect;
      cParticleSpawnInfo info;
      info.m_scriptId = e.particle;
      info.m_actor = m_actor;
      m_actor->get_position(&info.m_position);
      info.m_offset = {static_cast<float>(e.offsetX), static_cast<float>(e.offsetY), static_cast<float>(e.offsetZ)};
      info.m_heading = 0.0f;
      info.m_mode = 1;
      ParticleSystemManager::CreateParticleSystemOnActor(info);
    }
    PlayWorldSoundAt("Assets\\Sounds\\Misc\\chest.wav", m_position);
    return;
  }
  if (time >= m_deathTime + kOpenedLinger) ProcessAction();
}

void cChestInstance::Update(int32_t gameTime, int32_t realTime) {
  cMapObjectActiveInstance::Update(gameTime, realTime);
  switch (m_animAction) {
    case ACTION_IDLE:
    case ACTION_IDLE_B:
    case ACTION_IDLE_C: RunAction(gameTime); break;
    case ACTION_OPEN: OpeningStep(gameTime); break;
    default: break;
  }
  if (cGameMode::Get().IsGame() && m_remove) {
    RemoveFromMap();
    // The table deletes this chest: nothing of it may be touched after.
    cActiveObjectInstanceManager::GetInstance()->DeleteObject(m_id);
    return;
  }
  // The map's id decides which chest is selected, so a chest that lost its place there drops its
  // own flag here.
  if (cMapSystem::GetInstance()->m_selectedChest != m_id) m_selected = 0;
}

int16_t cChestInstance::Save(cFile& stream, const StoredContext& at) {
  // The active block has to come first, as Load reads it first; if it fails, the chest's own
  // fields are not written.
  const int16_t active = cMapObjectActiveInstance::Save(stream, at);
  if (active != kStoredOk) return active;
  return WriteRecord(stream, *this, at);
}

int16_t cChestInstance::Load(cFile& stream, const StoredContext& at) {
  m_animAction = ACTION_IDLE;
  const int16_t active = cMapObjectActiveInstance::Load(stream, at);
  if (active != kStoredOk) return active;
  FieldReader in(stream);
  Fields(in, at);
  // Nothing has touched an actor or a map cell up to here, so a rejected record leaves no trace on
  // the map.
  if (!in.Ok()) return in.Status();
  // The tier is not stored and has to be rebuilt from the grade.
  m_tier = static_cast<uint8_t>(m_grade);
  AttachActors();
  // The heading must be on the actor before PlaceAt, because CanPlaceAt reads it from there.
  if (m_actor) m_actor->set_heading(m_heading);
  // The stored cell is where the chest stood; it takes its square there again.
  const GridPos stored = m_gridPos;
  // The chest counts as off the map until PlaceAt has really taken the cells; if the type no
  // longer fits there, it stays loaded without a cell.
  m_gridPos = GridPos();
  if (!stored.IsNone()) PlaceAt(stored.x, stored.y);
  return kStoredOk;
}

// Only RESULT_NONE leads to another attempt. A vanished opener or one that is no army ends the
// draw at once, with no message.
int32_t cChestInstance::DrawReward(std::vector<ChestRewardMessage>* out) {
  int32_t result = RESULT_NONE;
  for (int32_t attempt = 0; attempt < kRewardAttempts && result == RESULT_NONE; ++attempt) {
    // Walks the weights by subtraction. A roll of 55 passes 40 (15 left) and 10 (5 left) and stops
    // at kind 2, the trap. The kinds thus own 0..39, 40..49, 50..69, 70..89 and 90..99.
    int32_t roll = Roll() % 100, kind = 0;
    while (kind < 4 && roll >= kKindWeights[kind]) roll -= kKindWeights[kind++];
    result = TryReward(kind, out);
  }
  return result;
}

// Appends one message exactly when it returns RESULT_GIVEN. Trap and promotion also act on the
// armies right here, so an attempt is not a mere preview.
int32_t cChestInstance::TryReward(int32_t kind, std::vector<ChestRewardMessage>* out) {
  cMapObjectActiveInstance* opener = building_lookup::ObjectById(m_opener);
  if (!opener) return RESULT_NO_OPENER;
  const int16_t side = opener->m_side;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  // An opener outside sides 0..7 has no record and is treated as not demon, so it draws gold.
  const cGameSide* record = side >= 0 && side < 8 ? scenario->GetGameSide(side) : nullptr;
  const bool demon = record && record->m_race == cSide::kDemon;
  switch (kind) {
    case REWARD_RESOURCES: {
      // The remainder is 0..225, so the amount is 25..250.
      const int32_t amount = 25 + Roll() % 226;
      out->push_back(Resource(side, demon ? cResourceAmounts::STONE : cResourceAmounts::GOLD, amount));
      return RESULT_GIVEN;
    }
    case REWARD_RESEARCH: {
      std::vector<std::pair<int32_t, int16_t>> techs;
      if (side >= 0 && side < cListManager::kSideCount)
        for (cMapObjectActiveInstance* o = cListManager::GetInstance()->m_sideHeads[side]; o; o = o->m_sideNext)
          if (cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(o)) building->GetResearchableTechs(&techs);
      std::vector<std::pair<int32_t, int16_t>> kept;
      for (const auto& t : techs)
        if (kept.empty() || kept.back() != t) kept.push_back(t);
      // With nothing left to research, the draw goes on with a fresh roll, which may pick another
      // kind.
      if (kept.empty()) return RESULT_NONE;
      const auto& pick = kept[static_cast<size_t>(Roll()) % kept.size()];
      out->push_back(Skill(side, pick.first, pick.second));
      return RESULT_GIVEN;
    }
    case REWARD_TRAP: {
      // Resource -1 with amount 0 marks the trap in a resource message. It is sent even when no
      // army stands in range.
      out->push_back(Resource(side, -1, 0));
      {
        VectorDynArray<int32_t> near;
        cMapSystem::GetInstance()->GetObjectsWithinRange(m_gridPos, kTrapRange, near);
        for (int32_t i = 0; i < static_cast<int32_t>(near.size()); ++i)
          if (cMapObjectActiveInstance* o = building_lookup::ObjectById(near[i]))
            if (o->m_activeKind == KIND_ARMY) {
              // Hits armies of every side in range, the opener's own included.
              cCombat::Deal(m_id, o->m_id, kTrapDamage, true);
            }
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
      // Promotes before the message is built, so the level sent is the one after the promotion.
      if (!army->Promote(1)) return RESULT_NONE;
      out->push_back(Skill(side, -2, army->m_stats.m_level));
      return RESULT_GIVEN;
    }
    default: {
      // The remainder is 0..55, so the amount is 25..80.
      const int32_t amount = 25 + Roll() % 56;
      out->push_back(Resource(side, cResourceAmounts::REPUTATION, amount));
      return RESULT_GIVEN;
    }
  }
}

void cChestInstance::GiveReward() {
  // The draw is the host's: a client's dice would give another reward.
  if (!cHostOutbox::Level().Decides() || m_opener == kNoInstance) return;
  std::vector<ChestRewardMessage> messages;
  // The result is not needed: a draw that gave nothing leaves the list empty and nothing is sent.
  DrawReward(&messages);
  for (const ChestRewardMessage& m : messages) {
    if (m.id == 320)
      cHostOutbox::Level().Decide(320, m.resource);
    else
      cHostOutbox::Level().Decide(321, m.skill);
  }
}

bool cChestInstance::IsClaimedBy(int16_t side) const {
  if (side < 0 || side >= 8) return false;
  // A party that died on the way claims nothing: the side may send another.
  for (InstanceId id : m_claimers[side])
    if (const cMapObjectActiveInstance* army = building_lookup::ObjectById(id))
      if (army->m_alive && army->m_activeKind == KIND_ARMY) return true;
  return false;
}

// Ids are only added; IsClaimedBy sorts out the dead at each query, so an outdated or repeated
// entry does no harm.
void cChestInstance::AddClaimer(int16_t side, InstanceId army) {
  if (side >= 0 && side < 8) m_claimers[side].push_back(army);
}
