// A building standing on the map, the common base of the eight building kinds: its modifiable
// values, its construction from an unfinished state, its per-tick step, its block in scenarios
// and saved games, its place on the map (free-cell search and footprint), the buildings
// attached to it, its rally points and its own copy of its type's production lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/AI/cBuildingAI.h"
#include "Game/Objects/cAnimatedLine.h"
#include "Game/Objects/cProductionInfo.h"
#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Scenario/StoredFields.h"

class cActiveObjectManager;
class cBuilding;
class Actor;
class cMapBlocker;
class ParticleEffect;
class cParticleSystem;
struct cProductionLists;

enum BuildingKind : int32_t {
  BK_LAIR = 0,
  BK_CITY = 1,
  BK_VILLAGE = 2,
  BK_PORTAL = 3,
  BK_SITE = 4,
  BK_DEMONSTONE = 5,
  BK_MERCAMP = 6,
  BK_STRATEGIC_POINT = 7,
};

// Three modifiable values, each kept as base, modified and effective.
struct cBuildingValueTriples {
  int16_t maxBuildings[3] = {0, 0, 0};
  float prodFactor[3] = {1.0f, 1.0f, 1.0f};
  float constructFactor[3] = {1.0f, 1.0f, 1.0f};
  // All three of each from the type's values.
  static cBuildingValueTriples FromBase(int16_t maxBuildings, float prodFactor, float constructFactor);
};

// What the instance table gives every kind of building it makes: the slot, the owner, the type,
// the stats drawn from the type, and whether it stands finished.
struct cBuildingStart {
  InstanceId id;
  int16_t side;
  int16_t typeId;
  const cObjectStats& stats;
  uint8_t complete;
};

// One entry of a building's production lists, its cost and limit changed per building.
struct ProductionOption {
  int32_t kind = 0;  // 0 army, 1 building, 2 tech, 3 spell
  int32_t id = 0;    // the item's id in the low 16 bits
  int32_t reserved = 0;
  std::vector<LiveModification*> costMods;  // not owned
  int16_t costModCount = 0;
  std::vector<LiveModification*> allowanceMods;  // not owned
  int16_t allowanceModCount = 0;
  cResourceAmounts baseCost;
  cResourceAmounts cost;
  float baseLimit = 0.0f;
  float limit = 0.0f;  // available while at least 1
  cString name;
  int32_t extra = 0;
};
using ProductionOptionList = std::vector<ProductionOption>;

// A tech researched for one building alone, with the modifications it applied there.
struct LocalTech {
  int32_t techId = 0;
  std::vector<LiveModification*> mods;  // not owned
};

// The capture record of a village whose type is a camp.
struct CampRecord {
  uint8_t captured[8] = {};
  int32_t countdown[8] = {};
  int32_t id = -1;
};

class cBuildingInstance : public cMapObjectActiveInstance {
public:
  cBuildingInstance* AsBuilding() override { return this; }
  enum { kRaces = 2, kProductionKinds = 4 };
  enum { kDrawCategory = 10 };
  // The attachment type (a portal) that the type-scoped modifications and the change to a lair
  // single out.
  static constexpr int16_t kSwitchedType = 2143;
  // How far PlaceAt looks for a free cell: in play, and while a saved game or the editor loads.
  enum { kSearchRadius = 4, kLoadSearchRadius = 16 };
  // Largest count of local techs or rally points a stored block may carry.
  enum { kMaxStoredTechs = 4096, kMaxStoredRallyPoints = 4096 };

  // Before Load: every list empty.
  explicit cBuildingInstance(int32_t kind = BK_LAIR);
  // A new building of the kind, with its type's values and production lists.
  cBuildingInstance(int32_t kind, const cBuildingStart& start);
  ~cBuildingInstance() override;

  // The type's production lists as option records. An army or building without a display could
  // not be shown once made: it is left out, with a warning in the log.
  static void MakeProductionOptions(const cProductionLists& lists, const cActiveObjectManager& types,
                                    ProductionOptionList (&out)[kRaces][kProductionKinds]);
  // The type as a building type; null when it is none.
  const cBuilding* GetBuildingType() const;

  void AttachActors() override;
  void Update(int32_t gameTime, int32_t realTime) override;
  // Only a finished building acts. Starting action 3 shoots at the target; action 0, started
  // when a shooting ends, plays an idle; going on with action 3 shoots again.
  void ProcessAction() override;
  void StartAction() override;
  void ContinueAction() override;
  // The active block, then the building's fields (each kind adds its own after them); the
  // stored status.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  std::string DumpFields(const StoredContext& at) override { return DumpBlock(*this, at); }
  // Fails when the active block or the building's record is damaged, or a stored parent is
  // missing; m_loadRefused then tells that the record was still read to its end.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // The building's record after the active block, one list for writing, reading and dumps.
  template <class F>
  void Fields(F& f, const StoredContext& at);
  bool PlaceAt(int16_t x, int16_t y) override;
  void RemoveFromMap() override;
  void ApplyUpkeep(int32_t) override {}

  virtual bool CanPlaceAt(int16_t x, int16_t y, uint8_t flag);
  virtual void UpdateConstruction(int32_t time);
  // The game time a building made now counts its construction and regrowth from: the last
  // object step's, from which its own first step counts. The word of a new building carries it.
  static int32_t StartTime();
  // Dated from `time`, when the building's making machine made it: its first step counts from
  // then in place of the last step's, and its clocks start then, so that every machine builds
  // and runs it alike however late the word came.
  void CountFrom(int32_t time) { m_countsFrom = m_constructionStart = m_sideChangeTime = time; }
  // The steps this machine has taken since the building's counted time, taken at once: a word
  // applied between two frames (a late building, a late capture) leaves the building as its
  // maker held it at this machine's last step, where a machine's state is compared and the next
  // word of it (a hit) is applied, rather than a step or many behind until the next frame.
  void CatchUpToLastStep();

  // Attached buildings.
  bool CanAttachMore() const;
  bool CanProduceAttached(int32_t typeId);
  void AttachBuilding(InstanceId id);
  void DetachBuilding(InstanceId id);
  int32_t CountAttachedOfType(int32_t typeId) const;
  bool AllAttachedComplete() const;
  // Rally points.
  GridPos AddRallyPoint(GridPos cell);
  void ClearRallyPoints();
  void UpdateRallyLines(bool show);
  // Production options.
  int16_t GetProductionOptions(int race, int kind, ProductionOptionList* out) const;
  ProductionOption* FindProductionOption(int kind, int id);
  // Appends the ids of the options of that row and kind the side may produce; the count added.
  int32_t GetAvailableProductionIds(int row, int kind, std::vector<int32_t>* out, bool readyOnly, int16_t side);

  // The production queue's first queued unit; false when there is none.
  bool GetFirstQueuedUnit(int16_t* typeId) const;

  // --- Queries whose answers depend on the kind (cBuildingQueries.cpp) ---
  // The see-through test that fades a building standing in front of armies.
  virtual void UpdateOcclusion(bool force);
  // How many of the damage thresholds bring smoke and fire: none for demon stones and
  // strategic points, which show only their display's particles.
  virtual int32_t GetDamageEffectLevels() { return m_kind == BK_DEMONSTONE || m_kind == BK_STRATEGIC_POINT ? 0 : 8; }
  // The per-side attitudes of a neutral building.
  virtual void RollAttitudes();
  virtual void UpdateAmbassadorCosts();
  // Rates per minute.
  virtual float GetPopulationGrowth() { return 0.0f; }
  virtual float GetGoldIncome() { return 0.0f; }
  virtual float GetFoodIncome() { return 0.0f; }
  virtual float GetSoulsIncome() { return 0.0f; }
  virtual float GetBloodIncome() { return 0.0f; }
  // Cells passed on the straight line from the cell to this building.
  virtual int32_t GetCellDistance(GridPos cell);
  // The free cell next to the building with the fewest cells between it and the building; among
  // those the one nearest `from` and on its side.
  GridPos FindApproachCell(GridPos from, int16_t footprint, int32_t maxRing, int32_t unused,
                           const cArmyInstance* ignored) override;
  // A tech researched for this building alone, with no modifications yet.
  void AddLocalTech(int16_t techId);
  // The income additions (food 0, gold 1, blood 3, stone 5) of the local techs' modifications.
  int32_t SumIncomeBonus(int32_t resource) const;
  // The attached buildings of the switched type take (on) or drop their type's modifications.
  void SetTypeScopedMods(bool on);
  // Appends (2, tech id) for each tech of the building's options the owner may still research;
  // the count added.
  int32_t GetResearchableTechs(std::vector<std::pair<int32_t, int16_t>>* out);
  // The search-for-spies cooldown and each side's ambassador (diplomacy true) and spy cooldowns.
  void StartSearchSpiesCooldown();
  void TickSearchSpiesCooldown();
  float GetSearchSpiesCooldownFraction() const;
  bool IsCooldownOver(int16_t side, bool diplomacy) const;
  void StartSideCooldown(int16_t side, bool diplomacy);
  void TickSideCooldown(int16_t side, bool diplomacy);
  // Every cooldown's step of one frame, from the game's frame step: drawing has no part in it.
  void TickCooldowns();
  float GetSideCooldownFraction(int16_t side, bool diplomacy) const;

  // --- Neutral production (cNeutralProduction.cpp) ---
  // A neutral building buys units for itself and promotes its garrison; the host's work.
  void UpdateNeutralProduction();
  int16_t GetSpawnHold();
  // The wanted units by neutral strength, and the garrison's share at levels 2 to 5 by game time.
  static int32_t NeutralWantedUnits(int32_t strength);
  static void NeutralPromotionRow(int32_t gameTime, int32_t out[4]);

  // --- Upgrades and conversions (cBuildingUpgrade.cpp) ---
  // Replaces the building by one of the rule's target type on the same cell; the new one's id,
  // or -1 when none could be made (the old one then stays).
  int32_t Upgrade(int16_t ruleIndex, int16_t targetIndex, int32_t newId);
  void GetAgents(int32_t spies[8], int32_t ambassadors[8], int32_t succubi[8]) const;
  void SetAgents(const int32_t spies[8], const int32_t ambassadors[8], const int32_t succubi[8]);

  // Repair: life per ms, and the price of repairing that much life (owner -1).
  static float GetRepairRate() { return 0.015f; }
  cResourceAmounts GetRepairCost(float life) const;
  // A repair message (316) whose sender was accepted: on the host a request to start or stop,
  // on a client the host's step or stop. False when it changed nothing.
  bool ApplyRepair(bool onHost, float amount, uint8_t repairing, float hostLife = -1.0f);
  // The life's regeneration over `elapsed` game ms, up to the most it may have; the building's
  // script hears when it is whole again.
  void RegrowLife(int32_t elapsed);
  // The life that regeneration over `elapsed` game ms adds, before it is held to the most; 0 when
  // the building regrows none.
  float LifeGrowth(int32_t elapsed) const;
  // The life a pass of `elapsed` game ms of work adds to a building not yet complete, as its
  // construction adds it, up to the most it may have.
  void GrowWorkLife(int32_t elapsed);
  // The wreck's sinking, in place of the rest of the update while the building collapses.
  virtual void UpdateCollapse(int32_t time);
  // The display's particles on the actor, following it.
  void StartPermanentEffects();

  // --- Damage effects, repair and explosion (cBuildingDamage.cpp) ---
  // Smoke and fire that grow with the damage, and the display's particles at two thresholds.
  void UpdateDamageEffects();
  void StartDamageEffects(int32_t level);
  void StopDamageEffects();
  // Every effect started on the actor for damage, and the demon effect, removed.
  void RemoveActorEffects();
  void StartDemonizeEffect();
  void StopDemonizeEffect();
  // The demon owners' mark: the "Demonize" particles while `on`.
  void ShowDemonizeEffect(bool on) { on ? StartDemonizeEffect() : StopDemonizeEffect(); }
  const char* GetLoopSound() override;
  // The command panel asks before it shows the repair button; nothing to refresh.
  void RefreshRepairState() {}
  // Replaces the main actor by one made from the display's stage model, dressed anew as the
  // side's, playing the display's first animation.
  void RebuildActor(int32_t stage);
  // The main actor replaced by one of the stage's model where it stood; false, the actor kept,
  // when the display has no such model.
  bool PutOnStageActor(int32_t stage);
  // The particle script of that name at a world position; the live effect's id, 0 for none.
  static int32_t StartNamedEffect(const char* name, const float position[3]);
  void UpdateVisibility(bool keep) override;
  // --- Modifications on the building and its local techs (cBuildingModifications.cpp) ---
  bool AddModification(LiveModification* record) override;
  void RemoveModification(LiveModification* record) override;
  // Its own id and those of its family: the root's and the root's attached buildings'.
  bool IsModificationTarget(int32_t id) override;
  void ApplyTypeModifications() override;
  void ClearModifications() override;
  // The building's, then those of the kind the building keeps a list of its own of.
  void ApplySideModifications(bool withNeutral) override;
  void RemoveSideModifications(bool withNeutral) override;
  // The kind of live modification a building kind lists for itself (a city's city-and-village
  // ones); -1 for none.
  virtual int32_t OwnModificationKind() const { return -1; }
  // A live modification that names this building (or, when local, its family) among its targets.
  bool IsTargetOf(const LiveModification& record);
  // A modification list holds each record once: false when it was there already.
  static bool ListOnce(std::vector<LiveModification*>& list, LiveModification* record);
  // False when the record was not listed.
  static bool Unlist(std::vector<LiveModification*>& list, const LiveModification* record);
  void RefreshValues();
  void RefreshOptionCosts();
  void RefreshOptionLimits();
  void RemoveLocalTechGroup(int16_t group);
  // Makes the local techs' modifications anew, restoring: no reward is paid again.
  void CompleteLocalTechs();
  bool HasLocalTech(int16_t techId) const;
  LocalTech* GetLocalTechEntry(int16_t techId);
  // Values, production costs and limits are recomputed at the next refresh.
  void OnAttached() override;

  // --- Garrison (cBuildingGarrison.cpp) ---
  int16_t GetGarrisonCapacity() const;
  bool CanGarrison(const cMapObjectActiveInstance* army) const;
  bool CanGarrisonType(int16_t typeId, int16_t count) const;
  void GarrisonUnit(int32_t armyId);
  void UngarrisonUnit(int32_t armyId);
  void ReleaseFromGarrison(int32_t armyId);
  // The army leaves onto the cell the host found for it (none: it stays off the map).
  void LeaveGarrisonAt(int32_t armyId, GridPos cell);
  void ClearGarrison();
  int32_t CountGarrisonedOfType(int16_t typeId) const;
  bool IsUnitAdjacent(int32_t armyId) const;
  int32_t ReleaseAgents(int16_t side);
  // The side's count of an agent kind (0 ambassadors, 1 spies, 2 succubi) in the building, by
  // side; null for another kind.
  int32_t* AgentsInside(int16_t kind);
  // One of the side's agents of that kind leaves the building: the count drops by one, the
  // other machines learn the new count, and the agent walks out as an army on a free cell near
  // the building (none when there is no free cell). Null also when no such agent is inside.
  enum { kAgentSearchRadius = 40 };
  cArmyInstance* WithdrawAgent(int16_t side, int16_t kind);

  // --- Selection, drawing, side change and damage (cBuildingSelection.cpp) ---
  bool Select() override;
  bool Deselect() override;
  void Draw(int32_t realTime) override;
  void ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) override;
  void TakeDamage(int32_t attackerId, int32_t amount) override;
  // Neutral buildings take no notice of passing armies.
  void NotifyNeutralArmy(int32_t) {}

  // --- Capture, attack notices and destruction (cBuildingCapture.cpp) ---
  void Die(cMapObjectActiveInstance* killer) override;
  // A change of owner on this machine.
  virtual void ApplyCapture(int16_t side, cMapObjectActiveInstance* capturer);
  // ApplyCapture, then the capture told to the other players.
  virtual void Capture(int16_t side, cMapObjectActiveInstance* capturer);
  // The side that takes the building from the hits of the last 5000 ms; 8 for none.
  int16_t DecideCapturer();
  void NotifyUnderAttack(int16_t attackerSide);
  // The wreck of a building marked to be destroyed on death.
  virtual void Explode(cMapObjectActiveInstance* killer);
  virtual void ForwardExplode(cMapObjectActiveInstance* killer) { Explode(killer); }
  // The cell by the exit point; with a radius above 0 the first free area of that radius around
  // it. False when there is none.
  bool GetExitCell(int16_t radius, GridPos* out);

  int32_t m_spiesInside[8] = {};
  int32_t m_ambassadorsInside[8] = {};
  int32_t m_succubiInside[8] = {};
  uint8_t m_attachReady = 1;
  uint8_t m_canUpgrade = 1;
  uint8_t m_repairable = 1;
  int32_t m_actionCooldown = 0;  // the search-for-spies cooldown, ms left
  int32_t m_actionCooldownTick = 0;
  int32_t m_sideCooldowns[8][2] = {};
  int32_t m_sideCooldownTicks[8][2] = {};
  int32_t m_kind;
  cBuildingValueTriples m_values;
  ProductionOptionList m_productionOptions[kRaces][kProductionKinds];
  int16_t m_productionOptionCount[kRaces][kProductionKinds] = {};
  uint8_t m_attachFlag = 1;
  std::vector<LiveModification*> m_buildingMods;  // not owned
  int16_t m_buildingModCount = 0;
  cProductionInfo m_production;
  cBuildingAI m_ai;
  int32_t m_garrisonGroup = -1;
  int16_t m_garrisonLoad = 0;
  int16_t m_garrisonCount = 0;
  int16_t m_garrisonBonus = 0;
  cBuildingEventScripts m_scripts;
  cParticleSystem* m_constructionEffect = nullptr;  // the particle renderer's
  int32_t m_selectSound = -1;
  int16_t m_loopSound = -1;
  int32_t m_loopSoundKind = 0;
  int16_t m_editorIndex = -1;
  uint8_t m_complete = 0;
  int32_t m_constructionStart = 0;
  int32_t m_constructionLeft = 0;
  int32_t m_constructionEffectMade = -1;
  int16_t m_constructionPercent = 0;
  std::vector<InstanceId> m_attached;
  int16_t m_attachedCount = 0;
  InstanceId m_parent = kNoInstance;
  uint8_t m_sideBytes[8] = {};
  int32_t m_sideChangeTime = 0;
  uint8_t m_valuesDirty = 0;
  uint8_t m_valuesChanged = 0;
  uint8_t m_costModsDirty = 0;
  uint8_t m_limitModsDirty = 0;
  uint8_t m_destroyOnDeath = 0;
  uint8_t m_noAutoSpawn = 0;
  uint8_t m_repairing = 0;
  uint8_t m_collapsing = 0;
  uint8_t m_collapseDone = 0;
  uint8_t m_collapseHold = 0;
  int32_t m_collapseStart = 0, m_collapseEnd = 0, m_wreckTime = 0;
  float m_sinkDepth = 0.0f;
  int32_t m_kindTimers[3] = {-1, -1, -1};
  int32_t m_incomePerMinute[6] = {};
  cResourceAmounts m_stock;
  int32_t m_lastIncomeTime = 0;
  int16_t m_damageBySide[9] = {};
  int32_t m_lastHitBySide[9] = {};
  // The last hit the tally counted: a machine whose building stood through the host's hit that
  // took it there counts that hit again after the host's capture, as the host did.
  int16_t m_lastHitSide = -1;
  int32_t m_lastHitAmount = 0;
  int32_t m_disposition[8] = {};
  std::unique_ptr<CampRecord> m_campRecord;
  int32_t m_repairTime = -1;
  int32_t m_countsFrom = -1;  // CountFrom's time until the first step; -1 the last step's
  std::vector<LocalTech> m_localTechs;
  int16_t m_spawnHold = 0;
  std::vector<std::pair<int32_t, int32_t>> m_damageEffectPairs;
  int32_t m_demonizeEffect = -1;
  uint8_t m_heavyDamageShown = 0, m_lightDamageShown = 0;
  std::vector<int32_t> m_damageEffects;
  std::vector<GridPos> m_rallyPoints;
  std::vector<std::unique_ptr<cAnimatedLine>> m_rallyLines;
  // Whether the HUD was last told to show the repair sign over the building.
  uint8_t m_repairSignShown = 0;
  // The main actor the building made (when attached, or by a rebuild); m_actor points at it
  // unless something else has put its own actor there.
  std::unique_ptr<Actor> m_ownActor;

  float m_initialPopulation = 0.0f;  // cities and villages
  // Set by Load when it refused a record it still read to its end (a missing parent): the
  // stream stands at the next record, so the caller may drop this one and read on.
  uint8_t m_loadRefused = 0;

protected:
  // A kind's Save, Load and field dump: the active block, then `self`'s field list (the
  // building's fields and the kind's own); a kind's Load does what touches other objects once
  // this gives kStoredOk.
  template <class Self>
  static int16_t SaveBlock(Self& self, cFile& stream, const StoredContext& at) {
    const int16_t active = self.cMapObjectActiveInstance::Save(stream, at);
    if (active != kStoredOk) return active;
    FieldWriter out(stream);
    self.Fields(out, at);
    return out.Status();
  }
  template <class Self>
  static std::string DumpBlock(Self& self, const StoredContext& at) {
    return self.cMapObjectActiveInstance::DumpFields(at) + DumpRecord(self, at);
  }
  template <class Self>
  static int16_t LoadBlock(Self& self, cFile& stream, const StoredContext& at) {
    const int16_t active = self.BeginLoad(stream, at);
    if (active != kStoredOk) return active;
    // The object is fresh (the table drops it when its load fails): it is its own scratch.
    FieldReader in(stream);
    self.Fields(in, at);
    if (!in.Ok()) return in.Status();
    return self.FinishLoad(at);
  }
  // Resets what a load starts from and reads the active block.
  int16_t BeginLoad(cFile& stream, const StoredContext& at);
  // After the whole record was read: the parent found and attached to, the scenario's defaults,
  // the local techs completed.
  int16_t FinishLoad(const StoredContext& at);

private:
  // The footprint mask at the building's heading and scale, and the radius of its area.
  bool BuildFootprint(cMapBlocker* mask, int32_t* areaRadius) const;
  void StampFootprint(int16_t x, int16_t y);
  void ClearFootprint();
  void StepLoopSound();
  void StepRepair(int32_t time);
  // The time the step at gameTime counts from.
  int32_t StepFrom(int32_t gameTime) const;
  void CatchUp(int32_t gameTime);
  // The life regained since the last step.
  void Regrow(int32_t gameTime);
  // The work done in `elapsed` game ms, and the life that much work adds.
  int32_t WorkIn(int32_t elapsed) const;
  float WorkLife(int32_t work) const;
  // The display's first animation, stretched over the build time while unfinished, on the
  // stage model that shows how far the building is.
  void PlayFirstAnimation();
  // The stage model the building shows: a staged building under construction stands in its
  // "being built" model until it is finished.
  int32_t ShownStage() const;
  // How high an unfinished building stands: it rises out of the ground with its work, `depth`
  // below its cell at 0 % and on it once finished, so a building without stage models shows
  // its progress too.
  static float RisingHeight(float ground, float depth, int16_t percent);
  float RisingDepth() const;
  // Attached buildings of the switched type take or drop their type's modifications as the
  // option that allows them says.
  void SwitchTypeScopedMods();
  // Both ways out of the garrison: the unit leaves the group, the load and the scripts hear of
  // it. One that steps out stands at the exit cell; one released stays where its owner puts it.
  void LeaveGarrison(int32_t armyId, bool stepOut, GridPos at = GridPos());
  // A loaded building is put on its stored cell once its actors are attached.
  uint8_t m_placeAfterAttach = 0;
  // The life a saved game holds is the building's own: its construction does not quarter it
  // again when its actors are attached after the load.
  uint8_t m_lifeFromSave = 0;
};

// Each kind has a header of its own; they are all reached through this one.
#include "Game/Objects/cBuildingKind.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cPortalInstance.h"
#include "Game/Objects/cSiteInstance.h"
#include "Game/Objects/cStrategicPointInstance.h"
#include "Game/Objects/cVillageInstance.h"
