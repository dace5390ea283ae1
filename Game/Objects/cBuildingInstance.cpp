/*
 * Carries a building through its life: production options, construction, regrowth, repair,
 * collapse, its place on the map, attached buildings, rally lines and its saved record.
 * AttachActors sets up the model and the timers and places a loaded building; PlaceAt finds a cell
 * and stamps the footprint; Update then advances the work, and RemoveFromMap takes the stamp back.
 * Construction and regrowth measure their time from m_countsFrom or the last tick. Parent and
 * child name each other by id, so both ends must change together.
 */
#include "Game/Objects/cBuildingInstance.h"

#include <algorithm>
#include <cmath>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/AnimDef.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Map/cMapListener.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/RepairMessage.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapGridOccupants.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/GameData/cTechManager.h"
#include "Game/GameData/SpellManager.h"

namespace {

// The name of a tech (kind 2) or spell (kind 3) by id; null when unknown.
const char* ProductionItemName(int kind, int32_t id) {
  if (kind == 2) {
    const cTech* tech = cTechManager::GetInstance()->GetTechById(id);
    return tech ? tech->m_name.GetText() : nullptr;
  }
  if (kind == 3) return SpellManager::GetInstance()->GetSpellName(id);
  return nullptr;
}

int32_t PreviousTick(int32_t time) {
  // The table's time is negative until a tick has been stored. The given time then stands in for
  // it, and the elapsed time comes out as 0 instead of the whole game so far.
  const int32_t previous = cActiveObjectInstanceManager::GetInstance()->m_previousTickTime;
  return previous < 0 ? time : previous;
}
cMapSystem* Map() { return cMapSystem::GetInstance(); }

}  // namespace

cBuildingValueTriples cBuildingValueTriples::FromBase(int16_t maxBuildings, float prodFactor, float constructFactor) {
  cBuildingValueTriples v;
  for (int i = 0; i < 3; ++i) {
    v.maxBuildings[i] = maxBuildings;
    v.prodFactor[i] = prodFactor;
    v.constructFactor[i] = constructFactor;
  }
  return v;
}

cBuildingInstance::cBuildingInstance(int32_t kind) : m_kind(kind) {
  m_activeKind = KIND_BUILDING;
  m_stock.m_owner = cResourceAmounts::NEUTRAL;
  m_stock.SetPreset(3);
}

cBuildingInstance::cBuildingInstance(int32_t kind, const cBuildingStart& start)
    : cMapObjectActiveInstance(start.id, start.side, start.typeId, KIND_BUILDING),
      m_kind(kind),
      m_complete(start.complete) {
  m_stats = start.stats;
  const cActiveObjectManager& types = *cActiveObjectManager::GetInstance();
  if (const cBuilding* type = dynamic_cast<const cBuilding*>(types.GetTypeById(start.typeId))) {
    m_values = cBuildingValueTriples::FromBase(type->m_values.buildingsMax, type->m_values.factors[0],
                                               type->m_values.factors[1]);
    MakeProductionOptions(type->m_production, types, m_productionOptions);
  }
  // GetProductionOptions returns these counts beside the lists, so whoever replaces a list has to
  // set its count too, as AttachActors does.
  for (int race = 0; race < kRaces; ++race)
    for (int k = 0; k < kProductionKinds; ++k)
      m_productionOptionCount[race][k] = static_cast<int16_t>(m_productionOptions[race][k].size());
  m_stock.m_owner = cResourceAmounts::NEUTRAL;
  m_stock.SetPreset(3);
  m_production.m_buildingId = start.id;
  cStatisticsManager::AddStat(4, start.side, -1, 1, 0, 1);
}

void cBuildingInstance::MakeProductionOptions(const cProductionLists& lists, const cActiveObjectManager& types,
                                              ProductionOptionList (&out)[kRaces][kProductionKinds]) {
  for (int race = 0; race < kRaces; ++race)
    for (int k = 0; k < kProductionKinds; ++k) {
      out[race][k].clear();
      for (const cProductionEntry& entry : lists.lists[race][k]) {
        if (k == 0 || k == 1) {  // an army or a building
          const cMapObject* produced = types.GetTypeById(entry.id);
          // A known type without a display is logged and left out of the menu. Techs and spells,
          // the other kinds, are taken without this test.
          if (produced && !produced->m_display) {
            StartupLogLine("WARNING: Invalid production item %s. (no display)\n", produced->m_name.GetText());
            continue;
          }
        }
        ProductionOption option;
        option.kind = k;
        option.id = entry.id;
        option.baseCost = entry.cost;
        option.cost = entry.cost;
        option.baseLimit = entry.allowance;
        option.limit = entry.allowance;
        out[race][k].push_back(option);
      }
    }
}

const cBuilding* cBuildingInstance::GetBuildingType() const { return m_type ? m_type->AsBuilding() : nullptr; }

// Cuts what still points to this building or was started by it: its cell, effects, sound, lights
// and the ids in its parent and children. Attached buildings are left standing without a parent
// here, whereas RemoveFromMap deletes them as well.
cBuildingInstance::~cBuildingInstance() {
  // A building may outlive its level's map (one a screen or a test holds): no cell names it then.
  const bool map = cMapSystem::HasInstance();
  cMapGrid* cell = map && m_gridPos.x >= 0 ? Map()->GetGrid(m_gridPos) : nullptr;
  if (cell && cell->m_building == this) cMapGridOccupants::RemoveBuilding(*cell);
  ClearRallyPoints();
  RemoveActorEffects();
  cParticleRenderer::Stop(m_constructionEffect);
  m_constructionEffect = nullptr;
  // The table may have emptied this building's slot already, so the parent's list is edited here.
  if (cBuildingInstance* parent = building_lookup::BuildingById(m_parent)) {
    const auto at = std::find(parent->m_attached.begin(), parent->m_attached.end(), m_id);
    if (at != parent->m_attached.end()) {
      parent->m_attached.erase(at);
      --parent->m_attachedCount;
    }
  }
  for (InstanceId id : m_attached)
    if (cBuildingInstance* child = building_lookup::BuildingById(id)) child->m_parent = kNoInstance;
  // The table may have let this building go already, so the channel is stopped as it is.
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get(); sound && m_loopSound >= 0)
    sound->StopSound(-1, m_loopSound, 0);
  // The lights hang on the actor's frame: they go before it does.
  RemoveDisplayLights();
  // m_actor is a plain pointer. When it points to the actor that m_ownActor owns it is cleared, so
  // that nothing running after this body reaches the actor through it.
  if (m_actor == m_ownActor.get()) m_actor = nullptr;
}

// Makes the building ready to act once its type, side and any loaded fields are known. The order
// matters: the scale and the actor have to be set before the placement at the end, which uses
// both.
void cBuildingInstance::AttachActors() {
  m_heavyDamageShown = m_lightDamageShown = 0;
  m_demonizeEffect = -1;
  m_attachReady = 1;
  m_production.m_side = m_side;
  // A save does not bring the option lists along here, so empty ones are filled from the type;
  // lists that already hold options are kept. The production takes the options over after that.
  if (cGameMode::Get().IsLoadingGame()) {
    if (const cBuilding* type = GetBuildingType()) {
      ProductionOptionList fresh[kRaces][kProductionKinds];
      MakeProductionOptions(type->m_production, *cActiveObjectManager::GetInstance(), fresh);
      for (int race = 0; race < kRaces; ++race)
        for (int k = 0; k < kProductionKinds; ++k)
          if (m_productionOptions[race][k].empty()) {
            m_productionOptions[race][k] = fresh[race][k];
            m_productionOptionCount[race][k] = static_cast<int16_t>(fresh[race][k].size());
          }
    }
    m_production.TakeOptions(*this);
  }
  if (cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(m_display)) m_scale = display->m_scale;
  // The main actor: the display's first model and animation. Without a model the building
  // has no actor and is simply not drawn.
  if (!m_actor && m_display) {
    m_ownActor = m_display->MakeMainActor(true);
    m_actor = m_ownActor.get();
  }
  // Attaching sets the actor up anew and dresses it in the side's colours.
  cMapObjectActiveInstance::AttachActors();
  if (m_actor) {
    m_actor->kind = kDrawCategory;
    m_actor->set_cast_shadow(1);
    m_actor->set_stencil_mark(AllMaterialsPlain(m_actor->def) ? 1 : 0);
  }
  m_production.m_buildingId = m_id;
  const int32_t now = building_lookup::GameNow();
  m_sideChangeTime = now;
  m_costModsDirty = m_limitModsDirty = m_valuesDirty = 1;
  RefreshValues();
  RefreshOptionCosts();
  RefreshOptionLimits();
  m_constructionStart = now;
  m_noAutoSpawn = 0;
  const cMapObjectActive* type = m_type;
  const int32_t buildSeconds = type ? type->m_stats.m_time : 0;
  if (m_complete) {
    m_constructionLeft = 0;
  } else {
    // The result is in milliseconds: at 25 percent of a 60 second build, 75 * 60 * 10 = 45000 are
    // left.
    m_constructionLeft = (100 - m_constructionPercent) * buildSeconds * 10;
    // A new site starts at a quarter of its life, and WorkLife adds the other three quarters as
    // the work goes on. A life read from a save already contains that cut, so m_lifeFromSave keeps
    // it from being cut twice.
    if (m_constructionPercent == 0 && !m_lifeFromSave) m_stats.m_life *= 0.25f;
  }
  m_lifeFromSave = 0;
  m_actionCooldown = m_actionCooldownTick = 0;
  for (int s = 0; s < 8; ++s)
    for (int k = 0; k < 2; ++k) m_sideCooldowns[s][k] = m_sideCooldownTicks[s][k] = 0;
  if (m_placeAfterAttach) {
    m_placeAfterAttach = 0;
    // FinishLoad left the cell in m_gridPos and asked for the placement by the flag. The cell is
    // copied and cleared first, so the building counts as unplaced until PlaceAt settles it,
    // perhaps on a neighbouring cell.
    const GridPos stored = m_gridPos;
    m_gridPos = GridPos();
    PlaceAt(stored.x, stored.y);
  }
}

int32_t cBuildingInstance::StartTime() { return PreviousTick(cGameTimer::GameTime()); }

// Gives the time from which the current step counts. A stored m_countsFrom serves if it is set and
// not later than gameTime; otherwise the step begins at the previous tick.
int32_t cBuildingInstance::StepFrom(int32_t gameTime) const {
  return m_countsFrom >= 0 && m_countsFrom <= gameTime ? m_countsFrom : PreviousTick(gameTime);
}

// The steps the making machine took since the building's time, a frame's length each as this
// machine's frames go: taken in one, its life's sums would part from the maker's in their last
// bits.
void cBuildingInstance::CatchUp(int32_t gameTime) {
  const int32_t step = cGameTimer::GetInstance()->m_scaledDelta;
  if (step <= 0) return;
  // Whole steps are taken while they end before gameTime, and the rest is left to the caller. From
  // 1000 to 1100 with a step of 30, the steps end at 1030, 1060 and 1090, and Update does the last
  // 10. The 64 bit sum cannot overflow near the end of the range.
  for (int64_t t = int64_t{m_countsFrom} + step; m_countsFrom >= 0 && t < gameTime; t += step) {
    Regrow(static_cast<int32_t>(t));
    if (!m_complete) UpdateConstruction(static_cast<int32_t>(t));
    m_countsFrom = static_cast<int32_t>(t);
  }
}

void cBuildingInstance::CatchUpToLastStep() {
  const int32_t last = cActiveObjectInstanceManager::GetInstance()->m_previousTickTime;
  if (last < 0 || m_countsFrom < 0 || !m_alive || m_collapsing) return;
  // CatchUp stops short of the time it is given, so 1 is added to include a step that ends exactly
  // on the last tick.
  CatchUp(last + 1);
}

void cBuildingInstance::Regrow(int32_t gameTime) {
  m_regrowPass = gameTime;
  RegrowLife(gameTime - StepFrom(gameTime));
}

// A building's work grows its life from a quarter of its base at the start to its whole base at
// the end, in proportion to the work done.
float cBuildingInstance::WorkLife(int32_t work) const {
  // With a base life of 400 and a build time of 60 seconds, 15000 of work gives 300 * 15000 /
  // 60000 = 75 life. A type without a build time gives 0, which also avoids the division by zero.
  const int32_t total = (m_type ? m_type->m_stats.m_time : 0) * 1000;
  if (total <= 0) return 0.0f;
  const float base = m_stats.m_maxLife[cObjectStats::BASE];
  return (base - base * 0.25f) * static_cast<float>(work) / static_cast<float>(total);
}

int32_t cBuildingInstance::WorkIn(int32_t elapsed) const {
  // Time becomes work through the building's construction factor: 100 milliseconds at a factor of
  // 1.5 count as 150.
  return static_cast<int32_t>(static_cast<float>(elapsed) * m_values.constructFactor[2]);
}

void cBuildingInstance::GrowWorkLife(int32_t elapsed) {
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  m_stats.m_life += WorkLife(WorkIn(elapsed));
  if (m_stats.m_life > maxLife) m_stats.m_life = maxLife;
}

// Takes one step of construction, and on the step that reaches 100 percent does what a finished
// building needs. It also moves the actor up and starts the construction effect, so it matters
// even when little work was done.
void cBuildingInstance::UpdateConstruction(int32_t time) {
  const int32_t dt = time - StepFrom(time);
  const int32_t d0 = WorkIn(dt);
  const int32_t total = (m_type ? m_type->m_stats.m_time : 0) * 1000;
  int32_t d = d0;
  m_constructionLeft -= d;
  if (m_constructionLeft > 0 && total > 0) {
    // With 60000 of total work and 30000 left, this gives 50 percent.
    m_constructionPercent =
        static_cast<int16_t>((1.0f - static_cast<float>(m_constructionLeft) / static_cast<float>(total)) * 100.0f);
  } else {
    // A type without a build time ends here at its first step. When work is left over it is taken
    // off again: a step of 500 that brings the remainder to -200 adds life for 300.
    m_constructionPercent = 100;
    // The work beyond the end is not built.
    d += m_constructionLeft < 0 ? m_constructionLeft : 0;
  }
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  m_stats.m_life += WorkLife(d);
  if (m_stats.m_life > maxLife) m_stats.m_life = maxLife;
  if (m_constructionPercent >= 100) {
    // Many small float sums may end slightly below the maximum, so a life within 1 of it is lifted
    // to the full value. A building damaged during its construction stays damaged.
    if (m_stats.m_life > maxLife - 1.0f) m_stats.m_life = maxLife;
    // This has to come before the calls below: the parent's AllAttachedComplete reads this flag of
    // its children, this one included, and PlayFirstAnimation chooses the stage by it.
    m_complete = 1;
    ApplyTypeModifications();
    cParticleRenderer::Stop(m_constructionEffect);
    m_constructionEffect = nullptr;
    cBuildingInstance* parent = building_lookup::BuildingById(m_parent);
    if (parent) {
      // The parent may produce another attached building once none of its present ones is
      // unfinished; CanProduceAttached asks for this flag.
      if (parent->AllAttachedComplete()) parent->m_attachReady = 1;
      parent->OnAttached();
    }
    // The modifications in force for the side reach the building only once it stands.
    cModificationManager::GetInstance()->ApplyToObject(m_id);
    OnAttached();
    if (m_side >= 0 && m_side < 8) {
      cListIterator it;
      it.Init(1, 2, m_side);
      for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) o->OnAttached();
    }
    if (parent) {
      // The event runs from the parent's own scripts first and then from those of its type.
      building_lookup::RunSlot(parent->m_scripts, cBuildingEventScripts::ON_BUILDATTACHMENT, parent->m_id, m_id, 1, 3);
      if (const cBuilding* parentType = parent->GetBuildingType())
        building_lookup::RunSlot(parentType->m_values.scripts, cBuildingEventScripts::ON_BUILDATTACHMENT, parent->m_id,
                                 m_id, 1, 3);
    }
    PlayFirstAnimation();
    StartPermanentEffects();
    AddDisplayLights();
    GrantResourceEvent(2, m_side);
    if (cGameMode::Get().IsGame() && cGameMode::Get().GetLocalSide() == m_side)
      PostNotice(NoticeTagText("[CONSTRUCTION_COMPLETE]"), &m_gridPos);
  } else {
    m_complete = 0;
  }
  cMapSystem* map = Map();
  if (map->GetGrid(m_gridPos))
    m_position[2] = RisingHeight(map->GetGridHeight(m_gridPos.x, m_gridPos.y), RisingDepth(), m_constructionPercent);
  // The placement leaves an unfinished building's actor where it was made: it rises with the
  // building from the first step of its construction on.
  if (m_actor) m_actor->set_position(m_position[0], m_position[1], m_position[2]);
  // The value -1 means that the effect has not been decided yet. It is set to 0 even if this very
  // step finished the building, so the sparkle is considered once and does not start on a finished
  // one.
  if (m_constructionEffectMade == -1) {
    m_constructionEffectMade = 0;
    // The spread is the larger side of the footprint times 20: a footprint of 9 by 6 gives 9 * 60
    // / 3 = 180.
    float area = 0.0f;
    if (cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(m_display))
      area = std::max(display->m_footprint.m_width, display->m_footprint.m_height) * 60.0f / 3.0f;
    const float at[3] = {m_position[0], m_position[1], m_position[2]};
    if (!m_complete) {
      m_constructionEffect = cParticleRenderer::GetInstance()->CreateSystemByName("SwirlingSparkle", at, 0, -1);
      // The sparkle covers the building's footprint.
      if (m_constructionEffect) m_constructionEffect->m_positionVariation = area;
    }
  }
}

void cBuildingInstance::StepLoopSound() {
  cObjectSoundPlayer* sound = cObjectSoundPlayer::Get();
  // The sound is the local player's: his view of the cell decides, as a mask of his bit pair.
  int16_t viewer = cGameMode::Get().IsGame() ? cGameMode::Get().GetLocalSide() : -1;
  // Without a valid local player the building's own side is the viewer. For a neutral building
  // that leaves -1, and no loop is played.
  if (viewer < 0 || viewer > 7) viewer = m_side <= 7 ? m_side : -1;
  // A side has two bits in the mask: viewer 2 gives 3 << 4 = 48. A result of 0 from the visibility
  // test counts as in sight.
  const bool inSight =
      viewer >= 0 && s_cellVisibility && s_cellVisibility(m_gridPos, 3u << (2 * static_cast<uint32_t>(viewer))) == 0;
  // Without a sound player the building still knows which loop it should play.
  if (inSight && (m_heavyDamageShown || m_lightDamageShown)) {
    if (sound) {
      // A loop of another kind is stopped in this pass and not replaced at once. The damage loop
      // starts in a later pass, when m_loopSound is negative again.
      if (m_loopSound < 0)
        m_loopSound = static_cast<int16_t>(sound->PlayBuildingStateSound(m_id, 3));
      else if (m_loopSoundKind != 3)
        m_loopSound = static_cast<int16_t>(sound->StopBuildingSound(m_id));
      else
        m_loopSound = static_cast<int16_t>(sound->UpdateBuildingSound(m_id));
    }
    m_loopSoundKind = 3;
  } else {
    if (sound && m_loopSound >= 0) m_loopSound = static_cast<int16_t>(sound->StopBuildingSound(m_id));
    m_loopSoundKind = 0;
  }
}

void cBuildingInstance::ProcessAction() {
  // A building under construction does not process its actions; they wait until it is complete.
  if (m_complete) cMapObjectActiveInstance::ProcessAction();
}

void cBuildingInstance::StartAction() {
  m_action.changed = 0;
  if (m_action.action == ACTION_IDLE)
    PlayIdleAnimation();
  else if (m_action.action == ACTION_ATTACK)
    StartAttackOnTarget();
}

void cBuildingInstance::ContinueAction() {
  if (m_action.action != ACTION_ATTACK) return;
  // A target that died during the swing gets no other: the next think lets it go.
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_action.targetId);
  if (target && !target->m_alive) return;
  StartAttackOnTarget();
}

// Drives one frame: action and animation, damage effects, values, then death or life, and at the
// end selection and rally lines. The middle part runs in a game only, and it may return early for
// a building that is being removed or is collapsing.
void cBuildingInstance::Update(int32_t gameTime, int32_t realTime) {
  cMapObjectActiveInstance::Update(gameTime, realTime);
  UpdateOcclusion(false);
  // The action step by the animation the building plays.
  if (m_animAction == ACTION_IDLE || m_animAction == ACTION_IDLE_B || m_animAction == ACTION_IDLE_C)
    RunAction(gameTime);
  else if (m_animAction == ACTION_ATTACK)
    AttackUpdate(gameTime);
  if (cGameMode::Get().IsRunningGame()) UpdateDamageEffects();
  if (cGameMode::Get().IsGame()) {
    RefreshValues();
    RefreshOptionCosts();
    RefreshOptionLimits();
    if (m_destroyOnDeath) {
      if (!m_alive && m_collapseDone) {
        // The fade lasts 800 milliseconds from m_deathTime: after 200 of them t is 25 and the
        // value passed is 75. Past 800 the building is marked for removal.
        int32_t t = (gameTime - m_deathTime) * 100 / 800;
        t = std::max(0, std::min(100, t));
        SetTransparency(static_cast<int16_t>(100 - t), true, true);
        if (gameTime > m_deathTime + 800) m_remove = 1;
      }
      if (m_remove) {
        if ((m_kind == BK_CITY || m_kind == BK_VILLAGE) && m_side >= 0 && m_side < 8)
          AddSidePopulation(m_side, -m_initialPopulation);
        // The building may be gone after this call, so the method has to return without touching a
        // member.
        cActiveObjectInstanceManager::GetInstance()->DeleteObject(m_id);
        return;
      }
    }
    if (m_alive) {
      // The missed whole steps come first, then Regrow and UpdateConstruction take the remainder.
      // Both measure from m_countsFrom, so it may be reset to -1 only after the two have run;
      // reset between them, construction would lose its part.
      if (!m_collapsing) CatchUp(gameTime);
      Regrow(gameTime);
      StepRepair(gameTime);
      // The listeners hear of the repair sign when it changes, not in each frame.
      if (m_repairSignShown != (m_repairing ? 1 : 0)) {
        m_repairSignShown = m_repairing ? 1 : 0;
        cObjectListeners::RepairSignShown(*this, m_repairSignShown != 0);
      }
    }
    if (m_collapsing) {
      m_countsFrom = -1;
      UpdateCollapse(gameTime);
      return;
    }
    if (!m_complete) UpdateConstruction(gameTime);
    m_countsFrom = -1;
    StepLoopSound();
    if (m_complete) {
      m_production.Update(gameTime);
      if (m_side == 8) UpdateNeutralProduction();
      m_ai.Update(this, gameTime);
    }
  }
  // A building selected no more by the map leaves the selection whole: flag and list together,
  // so the list never keeps an object that believes itself unselected. The map keeps the id in
  // 16 bits, so it is compared as the map holds it: a high id stays selected.
  if (m_selected && cMapSystem::GetInstance()->m_selectedBuilding != static_cast<int16_t>(m_id)) {
    cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
    m_selected = 0;
  }
  if (m_demonizeEffect != -1 && !ParticleSystemManager::GetParticleEffect(m_demonizeEffect)) m_demonizeEffect = -1;
  const bool show = !cGameMode::Get().IsGame() || m_selected;
  UpdateRallyLines(show);
}

void cBuildingInstance::RegrowLife(int32_t elapsed) {
  const float growth = LifeGrowth(elapsed);
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  // A building at full life leaves here, so the script below runs once, on the step that reaches
  // the maximum, and again only after new damage has been regrown.
  if (growth <= 0.0f || m_stats.m_life >= maxLife) return;
  m_stats.m_life += growth;
  if (m_stats.m_life >= maxLife) {
    m_stats.m_life = maxLife;
    building_lookup::RunSlot(m_scripts, cBuildingEventScripts::ON_FINISHLIFEREGEN, m_id, 0, 0, 1);
  }
}

float cBuildingInstance::LifeGrowth(int32_t elapsed) const {
  const float r = m_stats.m_healthRegen[cObjectStats::FINAL];
  // The rate is life per second and the time is in milliseconds: 400 at a rate of 2.5 give 1 life.
  // Rates up to 0.0001 count as none.
  return r <= 0.0001f ? 0.0f : static_cast<float>(elapsed) * r / 1000.0f;
}

// Takes one paid step of repair on the host and sends its outcome, so that ApplyRepair can follow
// on the other machines. The repair ends when the life is full or the side cannot pay for the next
// step.
void cBuildingInstance::StepRepair(int32_t time) {
  // The repair runs on the host's clock; every other machine takes its steps from the host.
  if (!m_repairing || !m_complete || m_collapsing || !cHostOutbox::Level().Decides()) return;
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  if (m_stats.m_life >= maxLife) {
    m_repairing = 0;
    SendRepairMessage(m_id, 0.0f, 0, time);
    return;
  }
  // The value -1 marks a repair whose clock has not started. The first pass sets it, and life is
  // added once more than 300 milliseconds have gone by.
  if (m_repairTime == -1) m_repairTime = time;
  if (time - m_repairTime <= 300) return;
  // The step is capped at the life still missing, so the last one costs no more than it mends.
  // With 320 milliseconds at a rate of 0.05 it is 16, or 10 if only 10 are missing.
  const float amount = std::min(static_cast<float>(time - m_repairTime) * GetRepairRate(), maxLife - m_stats.m_life);
  m_repairTime = time;
  cGameScenarioData* data = cGameScenarioData::GetInstance();
  // Sides outside 0 to 7 have no resources looked up here, so their buildings are repaired without
  // payment.
  cGameSide* side = m_side >= 0 && m_side < 8 ? data->GetGameSide(m_side) : nullptr;
  if (side) {
    const cResourceAmounts cost = GetRepairCost(amount);
    // A step is paid in full or not taken: when the stock falls short, nothing is deducted and the
    // repair is switched off on all machines told of it.
    if (!side->m_resources.CanAfford(cost)) {
      m_repairing = 0;
      m_repairTime = -1;
      SendRepairMessage(m_id, 0.0f, 0, time);
      return;
    }
    side->m_resources -= cost;
  }
  m_stats.m_life = std::min(maxLife, m_stats.m_life + amount);
  SendRepairMessage(m_id, amount, 1, time, m_stats.m_life);
}

// Handles a repair message in two roles. On the host it is a request to start or stop, and the
// result is true if the state changed; a request that would change nothing returns false.
// Elsewhere it is the host's word and is followed without asking whether the repair is allowed or
// affordable.
bool cBuildingInstance::ApplyRepair(bool onHost, float amount, uint8_t repairing, float hostLife) {
  if (onHost) {
    // The host takes requests only: the steps are its own.
    if (amount != 0.0f) return false;
    if (repairing && !m_repairing) {
      // A building that may not be repaired, or is not standing whole, is not repaired on request.
      if (!m_repairable || !m_complete || !m_alive || m_collapsing) return false;
      m_repairing = 1;
      m_repairTime = building_lookup::GameNow();
      SendRepairMessage(m_id, 0.0f, 1, m_repairTime);
      return true;
    }
    if (!repairing && m_repairing) {
      m_repairing = 0;
      m_repairTime = -1;
      SendRepairMessage(m_id, 0.0f, 0, building_lookup::GameNow());
      return true;
    }
    return false;
  }
  if (!repairing) {
    m_repairing = 0;
    m_repairTime = -1;
    return true;
  }
  m_repairing = 1;
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  // An amount of 0 only switches the repair on. A step also takes the cost from this machine's
  // copy of the side's resources, as the host did with its own. A negative hostLife means that no
  // life was told, and the amount is then added locally.
  if (amount > 0.0f) {
    // The host's life after the step where it told it: this machine's regrowth may have reached
    // the life by other sums.
    m_stats.m_life = std::min(maxLife, hostLife >= 0.0f ? hostLife : m_stats.m_life + amount);
    cGameScenarioData* data = cGameScenarioData::GetInstance();
    cGameSide* side = m_side >= 0 && m_side < 8 ? data->GetGameSide(m_side) : nullptr;
    if (side) side->m_resources -= GetRepairCost(amount);
  }
  return true;
}

// Prices an amount of life as its share of the building's cost in one resource: stone for race 1,
// gold otherwise. Mending 50 of 500 life on a building that costs 300 takes 30. A type without a
// price in that resource counts as 200, and a maximum life of 0 costs nothing.
cResourceAmounts cBuildingInstance::GetRepairCost(float life) const {
  cResourceAmounts cost;
  cost.m_owner = cResourceAmounts::NO_OWNER;
  const float maxLife = m_stats.m_maxLife[cObjectStats::FINAL];
  if (maxLife <= 0.0f) return cost;
  const int resource = GetRace() == 1 ? cResourceAmounts::STONE : cResourceAmounts::GOLD;
  float price = m_type ? m_type->m_stats.m_cost.m_amount[resource] : 0.0f;
  if (price <= 0.0f) price = 200.0f;
  cost.m_amount[resource] = life / maxLife * price;
  return cost;
}

void cBuildingInstance::UpdateCollapse(int32_t time) {
  const int32_t span = m_collapseEnd - m_collapseStart;
  // The product is formed in 64 bits, as a long collapse times 100 could exceed 32. A span of 0 or
  // less counts as finished at once.
  int32_t p = span > 0 ? static_cast<int32_t>(static_cast<int64_t>(time - m_collapseStart) * 100 / span) : 100;
  p = std::max(0, std::min(100, p));
  // Update waits for this flag before it fades out a dead building.
  if (p >= 100) m_collapseDone = 1;
  cMapSystem* map = Map();
  if (m_collapseHold || m_collapseDone || m_attachFlag || !map->GetGrid(m_gridPos)) return;
  const int32_t ground = static_cast<int32_t>(map->GetGridHeight(m_gridPos.x, m_gridPos.y));
  const int32_t target = static_cast<int32_t>(static_cast<float>(ground) + m_sinkDepth);
  // The height moves evenly from the ground to ground + m_sinkDepth: with ground 200, a depth of
  // -120 and p = 50 it is 140.
  m_position[2] = static_cast<float>(ground + (target - ground) * p / 100);
  if (m_actor) m_actor->set_position(m_position[0], m_position[1], m_position[2]);
}

void cBuildingInstance::StartPermanentEffects() { StartDisplayParticles(); }

int32_t cBuildingInstance::ShownStage() const {
  return !m_complete && m_attachFlag ? cBuildingDisplay::STAGE_CREATE : cBuildingDisplay::STAGE_IDLE;
}

float cBuildingInstance::RisingHeight(float ground, float depth, int16_t percent) {
  // The percent is held within 0 to 100, so the building cannot rise above its ground. At ground
  // 100, depth 80 and 25 percent done, the height is 100 - 80 * 0.75 = 40.
  const int16_t done = std::max<int16_t>(0, std::min<int16_t>(100, percent));
  return ground - depth * static_cast<float>(100 - done) / 100.0f;
}

// The display's sink depth comes first, its height is the fallback, and without a display the
// building does not rise at all.
float cBuildingInstance::RisingDepth() const {
  if (const cBuildingDisplay* display = dynamic_cast<const cBuildingDisplay*>(m_display))
    if (display->m_sinkDepth > 0) return display->m_sinkDepth;
  return m_display ? static_cast<float>(m_display->m_height) : 0.0f;
}

// Shows the model and animation that fit the building's state. PlaceAt calls it for a new building
// and UpdateConstruction calls it again on completion, when a staged display changes from the
// building site to the finished model.
void cBuildingInstance::PlayFirstAnimation() {
  // A staged display gives the building under construction a model of its own; one without
  // stages keeps its single model and shows its progress by rising.
  if (cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(m_display)) {
    const int32_t stage = ShownStage();
    // Only the look changes: the side's colours, not the side.
    if (display->m_hasStages && m_actor && m_actor->def != display->GetActorDef(stage) && PutOnStageActor(stage))
      ApplySideColours(m_side);
  }
  PlayAnimation(ACTION_IDLE, nullptr);
  const int32_t buildMs = (m_type ? m_type->m_stats.m_time : 0) * 1000;
  // A finished building plays its idle animation at the normal speed. The stretching below needs a
  // build time and a clip with a length, because it divides by both.
  if (m_complete || buildMs <= 0 || !m_actor || !m_actor->anim) return;
  const char* name = m_animName.GetText();
  const int32_t number = name && name[0] ? m_actor->anim->find_action(name) : 0;
  const AnimAction* clip = number > 0 ? m_actor->anim->get_action(number) : nullptr;
  const float length = clip ? clip->end_time - clip->start_time : 0.0f;
  if (length <= 0.0f) return;
  // The build animation lasts the build time.
  const float speed = length / static_cast<float>(buildMs);
  m_actor->set_anim_speed(speed);
  // The clip's length divided by its speed is the build time again, so the end falls just after
  // the construction's planned end.
  m_animEnd = m_animStart + static_cast<int32_t>(length / speed) + 1;
}

// Describes the stored record once for writing, reading and dumping. The order of the calls is the
// order in the stream, and the version tests let older records be read, so a new field needs a
// test of its own and existing ones must keep their place.
template <class F>
void cBuildingInstance::Fields(F& f, const StoredContext& at) {
  f("maxBuildings", m_values.maxBuildings);
  f("prodFactor", m_values.prodFactor);
  f("constructFactor", m_values.constructFactor);
  // The object was made for its kind: a record of another would be used as the wrong class.
  const int32_t kind = m_kind;
  f("kind", m_kind);
  f.Check(m_kind == kind);
  f("garrisonCount", m_garrisonCount);
  // Each machine numbers a garrison's group in the order in which it saw the garrison's first
  // army come; the members are the group's record.
  at.Machine([&] { f("garrisonGroup", m_garrisonGroup); });
  if (at.version > 5) {
    f("collapseDone", m_collapseDone);
    f("collapsing", m_collapsing);
    f("collapseHold", m_collapseHold);
    f("sinkDepth", m_sinkDepth);
    f("collapseStart", m_collapseStart);
    f("collapseEnd", m_collapseEnd);
    f("wreckTime", m_wreckTime);
  }
  f.Record("scripts", m_scripts, at);
  if (at.SavedGame()) {
    f("garrisonLoad", m_garrisonLoad);
    f("complete", m_complete);
    f("constructionPercent", m_constructionPercent);
    // AttachActors computes the remaining work from this percent, so a value outside 0 to 100
    // would give a negative remainder or more work than the building has.
    f.Check(m_constructionPercent >= 0 && m_constructionPercent <= 100);
    f("sideBytes", m_sideBytes);
    f("spiesInside", m_spiesInside);
    f("ambassadorsInside", m_ambassadorsInside);
    f("repairing", m_repairing);
    f("incomePerMinute", m_incomePerMinute);
    f("parent", m_parent);
    // Whether the group's part is there depends on m_garrisonGroup, so that field has to be read
    // before this point. A building without a group stores no part.
    if (m_garrisonGroup >= 0)
      f.PartBy(
          "garrison", [&](cFile& s) { return UnitGroupManager::SaveGroup(s, m_garrisonGroup, at); },
          [&](cFile& s) { return UnitGroupManager::LoadGroup(s, m_garrisonGroup, at); });
    f("heading", m_heading);
    // The production queue and the stock it pays from are the controlling machine's: the others
    // learn of a product when it appears.
    at.Controller([&] {
      f("stock", m_stock.m_amount);
      f("stockOwner", m_stock.m_owner);
    });
    f("disposition", m_disposition);
    at.Controller([&] { f.Record("production", m_production, at); });
  }
  if (at.version > 26) {
    f("actionCooldown", m_actionCooldown);
    // A side's cooldowns of diplomacy and espionage here are its controlling machine's: its
    // screen and its computer players start them, and the others learn only of an outcome.
    at.Controller([&] { f("sideCooldowns", m_sideCooldowns); });
  }
  if (at.version > 28) f("succubiInside", m_succubiInside);
  if (at.version > 34)
    f.Optional("campRecord", m_campRecord, [&](CampRecord& camp) {
      f("captured", camp.captured);
      f("countdown", camp.countdown);
    });
  if (at.version > 36) {
    f("damageBySide", m_damageBySide);
    f("lastHitBySide", m_lastHitBySide);
  }
  if (at.version > 43) f("canUpgrade", m_canUpgrade);
  // The flag these versions kept here is in the active block now.
  if (at.version >= 48 && at.version <= 87) f.template Unused<uint8_t>("activeFlag");
  if (at.version > 51) f("repairable", m_repairable);
  if (at.version > 69)
    f.template List<int16_t>("localTechs", m_localTechs, kMaxStoredTechs,
                             [&](LocalTech& tech) { f("techId", tech.techId); });
  if (at.version > 73)
    f.template List<int16_t>("rallyPoints", m_rallyPoints, kMaxStoredRallyPoints, [&](GridPos& p) {
      f("x", p.x);
      f("y", p.y);
    });
  if (at.version > 76) f("spawnHold", m_spawnHold);
  if (at.version > 83) f("garrisonBonus", m_garrisonBonus);
}

// The kinds' field lists call the building's with each visitor.
template void cBuildingInstance::Fields(FieldWriter&, const StoredContext&);
template void cBuildingInstance::Fields(FieldReader&, const StoredContext&);
template void cBuildingInstance::Fields(FieldDumper&, const StoredContext&);

int16_t cBuildingInstance::Save(cFile& stream, const StoredContext& at) { return SaveBlock(*this, stream, at); }

int16_t cBuildingInstance::Load(cFile& stream, const StoredContext& at) { return LoadBlock(*this, stream, at); }

// Puts the fields that must not keep an earlier value back to their starting state and then reads
// the active block. The list of attached buildings starts empty because the children enter
// themselves again in FinishLoad.
int16_t cBuildingInstance::BeginLoad(cFile& stream, const StoredContext& at) {
  m_loadRefused = 0;
  m_animAction = ACTION_IDLE;
  m_constructionEffectMade = -1;
  m_loopSound = -1;
  m_editorIndex = -1;
  for (int32_t& t : m_kindTimers) t = -1;
  m_lastIncomeTime = 0;
  m_attachedCount = 0;
  m_attached.clear();
  // A damaged active block leaves the stream at an unknown place: nothing more can be read.
  return cMapObjectActiveInstance::Load(stream, at);
}

// Completes a building after its fields were read: a saved game restores the link to the parent, a
// scenario gives a finished building with its type's stats. The placement itself is left to
// AttachActors, which needs the flag set at the end.
int16_t cBuildingInstance::FinishLoad(const StoredContext& at) {
  if (at.SavedGame()) {
    m_lifeFromSave = 1;
    const InstanceId parentId = m_parent;
    // The id is put aside and the link cleared, since AttachBuilding sets it again if it accepts
    // the child. A kind that may not attach, or a full parent, thus leaves no link on one side
    // only. The parent must be in the table before its children are finished.
    m_parent = kNoInstance;
    if (parentId >= 0) {
      cBuildingInstance* parent = building_lookup::BuildingById(parentId);
      if (!parent) {
        // The record was read to its end: the caller can drop this building and read on.
        StartupLogLine("WARNING: building %d names parent %d, which does not exist. (dropped)...\n", m_id, parentId);
        m_loadRefused = 1;
        return kStoredBadValue;
      }
      // Only a site of a city or village and a portal of a lair, village or demon city re-attach.
      const bool site = m_kind == BK_SITE && (parent->m_kind == BK_CITY || parent->m_kind == BK_VILLAGE);
      const bool portal = m_kind == BK_PORTAL && (parent->m_kind == BK_LAIR || parent->m_kind == BK_VILLAGE ||
                                                  (parent->m_kind == BK_CITY && parent->GetRace() == 1));
      if (site || portal) parent->AttachBuilding(m_id);
    }
  } else {
    // A scenario's building stands from the start, so what was read into its stats is replaced by
    // the type's values.
    m_complete = 1;
    if (m_type) {
      cObjectStats stats;
      cActiveObjectInstanceManager::InitStatsFromType(m_type->m_stats, stats, false);
      m_stats = stats;
    }
    // A scenario stores no heading of its own.
    m_heading = 0.0f;
  }
  m_production.FinishLoad(*this, at);
  if (!m_localTechs.empty()) CompleteLocalTechs();
  // Lines are not stored. UpdateRallyLines makes them anew from the loaded points when they are
  // first shown.
  m_rallyLines.clear();
  // Without a look or a type the building cannot be placed: it keeps its stored cell, as the
  // table keeps objects of unknown displays whole.
  m_placeAfterAttach = m_gridPos.x >= 0 && m_gridPos.y >= 0 && m_display && m_type;
  return kStoredOk;
}

bool cBuildingInstance::CanPlaceAt(int16_t x, int16_t y, uint8_t flag) {
  const cBuilding* type = GetBuildingType();
  return type && type->canPlaceBuilding(x, y, m_scale, m_heading, flag != 0);
}

// Searches outwards from the wanted cell for one that takes the building, then enters it there:
// cell owner, position, footprint, animation and, in a game, the creation scripts. The result may
// be a different cell, so callers read m_gridPos afterwards. If no cell serves, m_gridPos is
// cleared and the result is false.
bool cBuildingInstance::PlaceAt(int16_t x, int16_t y) {
  const bool loading = cGameMode::Get().IsLoadingGame() || cGameMode::Get().IsLoadingEditor();
  const int32_t radius = loading ? kLoadSearchRadius : kSearchRadius;
  GridPos found;
  bool ok = false;
  const auto tryCell = [&](int32_t cx, int32_t cy) {
    // The search computes in 32 bits and may step past what a cell coordinate holds. Such cells
    // are skipped, since the casts below would wrap them to the other side of the range. Once a
    // cell is found, further calls do nothing.
    if (ok || cx < INT16_MIN || cx > INT16_MAX || cy < INT16_MIN || cy > INT16_MAX) return;
    if (CanPlaceAt(static_cast<int16_t>(cx), static_cast<int16_t>(cy), 0)) {
      found = GridPos(static_cast<int16_t>(cx), static_cast<int16_t>(cy));
      ok = true;
    }
  };
  // Ring by ring: the top row, the side columns, the bottom row; x + j before x - j.
  for (int32_t r = 0; r <= radius && !ok; ++r) {
    // Ring 1 around (10, 10) tries (10, 9), (11, 9), (9, 9), (11, 10), (9, 10), (10, 11), (11, 11)
    // and (9, 11). The first cell that fits wins, so another order could place the same building
    // elsewhere.
    for (int32_t j = 0; j <= r; ++j) {
      tryCell(x + j, y - r);
      if (j) tryCell(x - j, y - r);
    }
    if (r == 0) continue;
    for (int32_t row = y - r + 1; row <= y + r - 1; ++row) {
      tryCell(x + r, row);
      tryCell(x - r, row);
    }
    for (int32_t j = 0; j <= r; ++j) {
      tryCell(x + j, y + r);
      if (j) tryCell(x - j, y + r);
    }
  }
  if (!ok) {
    m_gridPos = GridPos();
    return false;
  }
  m_gridPos = found;
  m_production.m_cellX = found.x;
  m_production.m_cellY = found.y;
  cMapObjectInstance::PlaceAt(found.x, found.y);
  cMapSystem* map = Map();
  cMapGrid* cell = map->GetGrid(found);
  if (!cell) return false;
  m_sectorIndex = cMapGridOccupants::SetBuilding(*cell, this);
  m_position[0] = found.x * static_cast<float>(kCellSize);
  m_position[1] = found.y * static_cast<float>(kCellSize);
  // The height is settled before the footprint, so its roofs and shadows stand on it.
  m_position[2] = cell->m_height;
  if (!m_complete && m_display) m_position[2] -= static_cast<float>(m_display->m_height);
  StampFootprint(found.x, found.y);
  // The roofs were stamped at the placement's depth; the building stands as deep as its work leaves it.
  if (!m_complete) m_position[2] = RisingHeight(cell->m_height, RisingDepth(), m_constructionPercent);
  PlayFirstAnimation();
  // An unfinished building gets its effects and lights from UpdateConstruction when it is
  // completed.
  if (m_complete) {
    SetTransparency(100, true, true);
    if (m_actor) m_actor->set_position(m_position[0], m_position[1], m_position[2]);
    StartPermanentEffects();
    AddDisplayLights();
  }
  if (cGameMode::Get().IsGame()) {
    m_ai.OnPlaced(this);
    building_lookup::RunSlot(m_scripts, cBuildingEventScripts::ON_CREATE, m_id, 0, 0, 1);
    if (const cBuilding* type = GetBuildingType())
      building_lookup::RunSlot(type->m_values.scripts, cBuildingEventScripts::ON_CREATE, m_id, 0, 0, 1);
  }
  return true;
}

// Gives the blocked cells and the radius to walk. The mask depends on m_heading and m_scale, and
// ClearFootprint builds it anew instead of remembering the cells, so neither may change while the
// building stands on the map.
bool cBuildingInstance::BuildFootprint(cMapBlocker* mask, int32_t* areaRadius) const {
  cBuildingDisplay* display = dynamic_cast<cBuildingDisplay*>(m_display);
  if (!display) return false;
  *mask = cMapBlocker(display->m_footprint, m_heading, m_scale);
  *areaRadius = display->m_radiusB > 0 ? display->m_radiusB : display->GetBlockingRadius();
  return true;
}

// Enters the building in the cells around it: blocked cells get it as their owner with a roof
// height, and in a game they cast shadows. m_position[2] has to be set before, as the roofs are
// measured from it.
void cBuildingInstance::StampFootprint(int16_t x, int16_t y) {
  cMapSystem* map = Map();
  cMapBlocker mask;
  int32_t radius = 0;
  if (!BuildFootprint(&mask, &radius)) return;
  const bool castShadows = cGameMode::Get().IsGame();
  const cEnvironmentSettings* sun = cEnvironmentSettings::GetInstance();
  const float sunAngle = sun->m_directionalHeading, elevation = sun->m_directionalPitch;
  // The shadow's direction is eight cells long and cut to whole cells: at 45 degrees both parts
  // are 5, and stepLength is about 424 world units.
  const int32_t dx = static_cast<int32_t>(std::cos(sunAngle) * 8.0f);
  const int32_t dy = static_cast<int32_t>(std::sin(sunAngle) * 8.0f);
  const float stepLength = std::hypot(dx * 60.0f, dy * 60.0f);
  // The tangent grows without bound as the sun nears the zenith, so above 80 degrees it is held at
  // 5.67. At or below the horizon the slope is 0.
  const float slope = elevation > 1.3962634f ? 5.67f : (elevation <= 0.0f ? 0.0f : std::tan(elevation));
  const int32_t height = static_cast<int32_t>(m_position[2]);
  for (int32_t j = -radius; j <= radius; ++j)
    for (int32_t i = -radius; i <= radius; ++i) {
      if (i * i + j * j > radius * radius) continue;
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x + i), static_cast<int16_t>(y + j));
      if (!cell) continue;
      const GridPos offset(static_cast<int16_t>(i), static_cast<int16_t>(j));
      if (mask.IsBlocked(offset)) {
        if (cell->m_featureCount > 0) cFeatureInstanceManager::GetInstance()->DestroyFeaturesOn(*cell);
        // A cell that already has an owner keeps it, with its roof and shadows, so overlapping
        // footprints do not overwrite one another.
        if (!cell->m_building) {
          cell->m_building = this;
          // The roof is stored relative to the cell's ground. A mask value of 5 for a building at
          // 120 on ground at 100 gives 5 * 8 + 120 - 100 = 60.
          cell->m_buildingHeight = static_cast<int16_t>(mask.GetValue(offset) * 8 + height - cell->m_height);
          if (castShadows) {
            const int32_t top = cell->m_buildingHeight + cell->m_height;
            cGridIterator line(
                cell->m_position,
                GridPos(static_cast<int16_t>(cell->m_position.x + dx), static_cast<int16_t>(cell->m_position.y + dy)),
                cGridIterator::kLine);
            // The light sinks by an eighth of stepLength times the slope with each cell, and the
            // shadow ends where it has fallen below the ground. If it sinks 60 a cell, a roof 150
            // above level ground shades steps 0, 1 and 2 and stops at 3, where 180 exceeds 150.
            int32_t k = 0;
            for (const GridPos* p = line.Next(); p; p = line.Next(), ++k) {
              cMapGrid* shaded = map->GetGrid(*p);
              if (!shaded || k * stepLength / 8.0f * slope > static_cast<float>(top - shaded->m_height)) break;
              ++shaded->m_shadowCount;
            }
          }
        }
      }
      // The zone covers the whole circle, blocked or not, and belongs to the first building that
      // claimed it.
      if (!cell->m_zoneBuilding) cell->m_zoneBuilding = this;
    }
  cMapListeners::BlockingChanged(GridPos(static_cast<int16_t>(x - radius), static_cast<int16_t>(y - radius)),
                                 GridPos(static_cast<int16_t>(x + radius), static_cast<int16_t>(y + radius)));
  // The footprint and its shadow: what grows there grows anew.
  if (cGameMode::Get().IsGame())
    cMapListeners::ShadowsChanged(
        GridPos(static_cast<int16_t>(x - radius + std::min(0, dx)), static_cast<int16_t>(y - radius + std::min(0, dy))),
        GridPos(static_cast<int16_t>(x + radius + std::max(0, dx)),
                static_cast<int16_t>(y + radius + std::max(0, dy))));
}

void cBuildingInstance::ClearFootprint() {
  cMapSystem* map = Map();
  cMapBlocker mask;
  int32_t area = 0;
  if (!BuildFootprint(&mask, &area)) return;
  // The whole stamped area is swept, so no cell keeps a stale owner or roof.
  const int32_t radius = std::max<int32_t>(area, std::max(mask.m_width, mask.m_height) / 2 + 1);
  // The sweep is centred on m_gridPos, so this must run while the cell is still set. Owners and
  // zones are cleared where they name this building; a neighbour's cells stay as they are.
  const GridPos at = m_gridPos;
  for (int32_t j = -radius; j <= radius; ++j)
    for (int32_t i = -radius; i <= radius; ++i) {
      cMapGrid* cell = map->GetGrid(static_cast<int16_t>(at.x + i), static_cast<int16_t>(at.y + j));
      if (!cell) continue;
      if (cell->m_building == this && mask.IsBlocked(GridPos(static_cast<int16_t>(i), static_cast<int16_t>(j)))) {
        cell->m_building = nullptr;
        cell->m_buildingHeight = 0;
      }
      if (cell->m_zoneBuilding == this) cell->m_zoneBuilding = nullptr;
    }
  cMapListeners::BlockingChanged(GridPos(static_cast<int16_t>(at.x - radius), static_cast<int16_t>(at.y - radius)),
                                 GridPos(static_cast<int16_t>(at.x + radius), static_cast<int16_t>(at.y + radius)));
}

// Takes the building off the map together with what is attached to it. The attached buildings are
// removed and deleted first, then the link to the parent, the cells and the position go, and at
// last the shadows around are computed again.
void cBuildingInstance::RemoveFromMap() {
  // A copy is walked because a child's RemoveFromMap calls DetachBuilding on this building, which
  // erases from m_attached during the loop.
  const std::vector<InstanceId> attached = m_attached;
  for (InstanceId id : attached) {
    cBuildingInstance* child = building_lookup::BuildingById(id);
    if (!child) continue;
    if (cGameMode::Get().IsRunningEditor()) {
      // The editor scenario deletes the building with its record.
      child->m_parent = kNoInstance;
      cScenarioObjects(*cEditorScenarioData::GetInstance()).RemoveBuilding(id);
      continue;
    }
    child->RemoveFromMap();
    cActiveObjectInstanceManager::GetInstance()->DeleteObject(id);
  }
  m_attachedCount = 0;
  if (cBuildingInstance* parent = building_lookup::BuildingById(m_parent)) parent->DetachBuilding(m_id);
  m_attached.clear();
  cMapSystem* map = Map();
  cMapGrid* cell = m_gridPos.x >= 0 ? map->GetGrid(m_gridPos) : nullptr;
  if (cell) {
    if (cGameMode::Get().IsGame()) m_ai.OnRemoved(this);
    if (cell->m_building == this) cMapGridOccupants::RemoveBuilding(*cell);
  }
  if (m_gridPos.x >= 0) ClearFootprint();
  // The old cell is kept for the shadow pass, as m_gridPos is cleared before it.
  const GridPos was = m_gridPos;
  cMapObjectActiveInstance::RemoveFromMap();
  m_gridPos = GridPos();
  if (cGameMode::Get().IsGame() && was.x >= 0) {
    // The area reaches 8 cells beyond the building's radius, which is as far as StampFootprint's
    // shadow direction extends.
    const int16_t r = static_cast<int16_t>(GetRadius() + 8);
    const cEnvironmentSettings* sun = cEnvironmentSettings::GetInstance();
    Map()->RecomputeShadows(GridPos(static_cast<int16_t>(was.x - r), static_cast<int16_t>(was.y - r)),
                            GridPos(static_cast<int16_t>(was.x + r), static_cast<int16_t>(was.y + r)),
                            sun->m_directionalHeading, sun->m_directionalPitch, 3);
  }
  // Smoke and fire end with the building's place on the map.
  for (const auto& pair : m_damageEffectPairs) {
    ParticleSystemManager::RemoveParticleSystem(pair.first);
    ParticleSystemManager::RemoveParticleSystem(pair.second);
  }
  m_damageEffectPairs.clear();
}

bool cBuildingInstance::CanAttachMore() const { return m_attachedCount < m_values.maxBuildings[2]; }

int32_t cBuildingInstance::CountAttachedOfType(int32_t typeId) const {
  int32_t n = 0;
  for (InstanceId id : m_attached) {
    const cMapObjectActiveInstance* child = building_lookup::ObjectById(id);
    if (child && child->m_typeId == typeId) ++n;
  }
  return n;
}

bool cBuildingInstance::AllAttachedComplete() const {
  for (InstanceId id : m_attached) {
    const cBuildingInstance* child = building_lookup::BuildingById(id);
    if (child && !child->m_complete) return false;
  }
  return true;
}

// Tells whether one more attached building of this type may be started. It has to be among the
// options of the side's race, no earlier one may still hold back m_attachReady, and both the total
// and the type's own limit must leave room.
bool cBuildingInstance::CanProduceAttached(int32_t typeId) {
  const cGameSide* side = cGameScenarioData::SideInGame(m_side);
  if (!side) return false;
  const int32_t race = side->m_race == 1 ? 1 : 0;
  const ProductionOption* entry = nullptr;
  for (const ProductionOption& option : m_productionOptions[race][1])
    if (option.id == typeId) {
      entry = &option;
      break;
    }
  if (!entry || !m_attachReady) return false;
  if (m_attachedCount >= m_values.maxBuildings[1]) return false;
  // The limit is a float and is cut to a whole number: at 2.9 a third building of the type is
  // refused.
  return CountAttachedOfType(typeId) < static_cast<int32_t>(entry->limit);
}

// Links both ends, or changes nothing when the parent is full or the id is unknown. The list is
// not searched for the id, so it must not be attached already.
void cBuildingInstance::AttachBuilding(InstanceId id) {
  cBuildingInstance* child = building_lookup::BuildingById(id);
  if (m_attachedCount >= m_values.maxBuildings[2] || !child) return;
  m_attached.push_back(id);
  ++m_attachedCount;
  child->m_parent = m_id;
}

void cBuildingInstance::DetachBuilding(InstanceId id) {
  // The child must still be in the table to be found. That is why the destructor, which may run
  // after its slot was emptied, edits the parent's list itself.
  cBuildingInstance* child = building_lookup::BuildingById(id);
  if (m_attachedCount == 0 || !child) return;
  const auto at = std::find(m_attached.begin(), m_attached.end(), id);
  if (at != m_attached.end()) {
    m_attached.erase(at);
    --m_attachedCount;
  }
  child->m_parent = kNoInstance;
}

namespace {
void CellWorld(GridPos cell, float out[3]) {
  out[0] = cell.x * static_cast<float>(kCellSize);
  out[1] = cell.y * static_cast<float>(kCellSize);
  cMapSystem* map = Map();
  // A cell outside the map has no ground to ask for, so its height is taken as 0.
  out[2] = map->GetGrid(cell) ? map->GetGridHeight(cell.x, cell.y) : 0.0f;
}
}  // namespace

GridPos cBuildingInstance::AddRallyPoint(GridPos cell) {
  std::unique_ptr<cAnimatedLine> line(new cAnimatedLine());
  line->m_animated = 1;
  float end[3], start[3];
  CellWorld(cell, end);
  // The first line starts at the building and later ones at the last point. The test on the lines
  // stands for the points as well, because a line is added together with its point and the two
  // lists are cleared together.
  if (!m_rallyLines.empty()) {
    CellWorld(m_rallyPoints.back(), start);
  } else {
    for (int i = 0; i < 3; ++i) start[i] = m_position[i];
  }
  line->SetEnds(start, end);
  m_rallyLines.push_back(std::move(line));
  m_rallyPoints.push_back(cell);
  return cell;
}

void cBuildingInstance::ClearRallyPoints() {
  m_rallyPoints.clear();
  m_rallyLines.clear();
}

void cBuildingInstance::UpdateRallyLines(bool show) {
  if (m_rallyPoints.empty()) return;
  if (!show) {
    for (auto& line : m_rallyLines) line->m_visible = 0;
    return;
  }
  if (m_rallyLines.empty()) {
    // After a load there are points but no lines. The points are copied and cleared because
    // AddRallyPoint appends to the same list while it makes the line.
    const std::vector<GridPos> points = m_rallyPoints;
    m_rallyPoints.clear();
    for (const GridPos& p : points) AddRallyPoint(p);
  }
  for (size_t i = 0; i < m_rallyPoints.size() && i < m_rallyLines.size(); ++i) {
    float start[3], end[3];
    CellWorld(i == 0 ? m_gridPos : m_rallyPoints[i - 1], start);
    CellWorld(m_rallyPoints[i], end);
    // The ends are set again on each call even if no point moved: the view may have, and SetEnds
    // works the dots out again only when the projections differ.
    m_rallyLines[i]->SetEnds(start, end);
    m_rallyLines[i]->m_visible = 1;
  }
}

// A null out asks for the count alone. A race or kind out of range empties the list and returns 0.
int16_t cBuildingInstance::GetProductionOptions(int race, int kind, ProductionOptionList* out) const {
  if (race < 0 || race >= kRaces || kind < 0 || kind >= kProductionKinds) {
    if (out) out->clear();
    return 0;
  }
  if (out) *out = m_productionOptions[race][kind];
  return m_productionOptionCount[race][kind];
}

// Looks through the lists of race 0 first and returns the first match. The pointer leads into the
// building's own list, so it must not be kept past a change of that list.
ProductionOption* cBuildingInstance::FindProductionOption(int kind, int id) {
  if (kind < 0 || kind >= kProductionKinds) return nullptr;
  for (int race = 0; race < kRaces; ++race)
    for (ProductionOption& option : m_productionOptions[race][kind])
      if (option.id == id) return &option;
  return nullptr;
}

bool cBuildingInstance::GetFirstQueuedUnit(int16_t* typeId) const { return m_production.FirstQueuedUnit(typeId); }

// Appends the ids that the side may produce to out, without clearing it first, and returns how
// many were added. An item whose name is not found is left out, since availability is looked up by
// name.
int32_t cBuildingInstance::GetAvailableProductionIds(int row, int kind, std::vector<int32_t>* out, bool readyOnly,
                                                     int16_t side) {
  if (row < 0 || row >= kRaces || kind < 0 || kind >= kProductionKinds || !out) return 0;
  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  int32_t added = 0;
  for (const ProductionOption& option : m_productionOptions[row][kind]) {
    // An option needs a limit of at least 1 to count as ready; 0.5 does not allow a whole item
    // yet.
    if (readyOnly && option.limit < 1.0f) continue;
    const char* name = nullptr;
    if (kind <= 1) {
      const cMapObject* type = registry->GetTypeById(static_cast<int16_t>(option.id & 0xFFFF));
      name = type ? type->m_name.GetText() : nullptr;
    } else {
      name = ProductionItemName(kind, option.id);
    }
    if (name && registry->IsProductionAvailable(side, kind, name)) {
      out->push_back(option.id);
      ++added;
    }
  }
  return added;
}
