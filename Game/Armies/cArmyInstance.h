// An army on the map: one unit with its own orders, timers and status. Its construction and
// per-tick update are in cArmyInstance.cpp, damage and death in cArmyInstanceDeath.cpp, the
// thrown, knocked-down and casting states in cArmyInstanceStates.cpp, its claim on the map's
// cells in cArmyInstancePlacement.cpp and the dispatch of its tasks in cArmyInstanceTasks.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/AI/cUnitAI.h"
#include "Game/Armies/GridPath.h"
#include "Game/Armies/cOrderQueue.h"
#include "Game/GameData/cArmyEventScripts.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Map/GridPos.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

class cBuildingInstance;
class cAITaskforce;
class cArmyDisplay;
struct DisplayAttachment;
class cArmy;
class cResourceAmounts;
class cMapGrid;
class cMapSystem;
class PathFinder;
class ScriptValue;

// The army's status effects; their rules belong with concealment and conversion.
struct ArmyStatus {
  uint8_t m_ordersLocked = 0;
  int32_t m_reserved = 0;
  uint8_t m_hasLifeSpan = 0;
  int32_t m_lifeSpanLeft = 0;  // ms
  int16_t m_lastSide = -1;
  int8_t m_concealMode = 0;  // 0 none, 1 timed, 2 while unseen
  int32_t m_concealTimeLeft = 0;
  int32_t m_concealDelay = 0;
  int32_t m_invisibleTimeLeft = 0;
  uint8_t m_invisible = 0;
  // Read only while an invisibility lasts, which sets it; a new army starts at the corner cell.
  GridPos m_invisibleCell{0, 0};
  uint8_t m_attackDisabled = 0;
  uint8_t m_reservedByte = 0;

  // The groups the file's version holds; a group it lacks keeps its values.
  template <class F>
  void Fields(F& f, const StoredContext& at);
};

// A spell the army is casting; the casting state deletes it when the cast ends.
struct PendingSpell {
  uint8_t m_flag = 0;
  int16_t m_spellId = -1;
  GridPos m_target;
  // The game time the cast was given on the caster's machine: the cool-down is dated from it.
  int32_t m_castAt = -1;
  uint8_t m_castDone = 0;
};

struct SpellCooldown {
  int16_t spellId;
  int32_t readyTime;  // game ms
};

// Task and animation codes the army adds to the shared ones.
enum : int32_t {
  ACTION_DYING = 5,
  ACTION_GARRISON = 6,
  ACTION_LEAVE_BUILDING = 7,
  ACTION_CAUTIOUS_MOVE = 9,
  ACTION_THROWN = 10,
  ACTION_LANDING = 11,
  ACTION_CASTING = 13,
  ACTION_CUSTOM = 15,
};

class cArmyInstance : public cMapObjectActiveInstance {
public:
  // Before Load fills it: no unit count and no statistic.
  cArmyInstance();
  // A new army of the type for the side: counted in the side's unit caps in a game and booked as
  // a created unit.
  cArmyInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats);
  ~cArmyInstance() override;

  // --- construction and sides -------------------------------------------------------------
  void AttachActors() override;
  // --- the stored record (cArmyInstanceRecord.cpp) ----------------------------------------
  // The base record, the garrison, the event scripts, then (in a saved game) the orders, the
  // status and the stance, then the later fields; timers travel as the time they have left.
  template <class F>
  void Fields(F& f, const StoredContext& at);
  // Read into this fresh army; a damaged record is refused (logged with the army and the
  // offset) before anything outside the army changes. Then the army gets its figures, stands
  // on its cell again and, in a saved game, is concealed again; a scenario army takes fresh
  // statistics from its type.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // A garrison id beyond the record's 16 bits is written as -1 with a warning: the building's
  // garrison group gives the army back its building on loading.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  std::string DumpFields(const StoredContext& at) override { return DumpRecord(*this, at); }
  // An army turns a step a frame on each machine from the frame the host's step reached it:
  // that machine's drawing of the move, not where the army stands.
  StoredHolder HeadingHolder() const override { return StoredHolder::kMachine; }
  // The power's regeneration over `elapsed` game ms, up to the store's size.
  void RegainPower(int32_t elapsed);
  // A cost paid on the machine that decided it in the update pass of the time `paidAt`, before
  // the army's regeneration there, paid here after the pass of `lastPass`; the passes are `step`
  // game ms apart.
  void PayPower(int32_t cost, int32_t paidAt, int32_t lastPass, int32_t step);
  // The life's regrowth over `elapsed` game ms, up to the most it may have; nothing under a
  // lasting drain, and nothing to the boss, whose values are its sides' own.
  void RegrowLife(int32_t elapsed);
  // The life that regrowth over `elapsed` game ms adds, before it is held to the most; 0 when the
  // army regrows none.
  float LifeGrowth(int32_t elapsed) const;
  // Once the buildings of a saved game are read: every army in a building's garrison group is
  // in that building; an army left off the map and in no building goes.
  static void RestoreGarrisons();
  // The longest event script name and the most cool-downs a record holds.
  static constexpr int32_t kMaxScriptName = 255;
  static constexpr int32_t kMaxCooldowns = INT16_MAX;
  // A side outside 0..8 is refused: nothing changes.
  void ChangeSide(int16_t newSide, int16_t oldSide, int flag) override;
  bool LeaveUnitGroup();
  int32_t GetTaskforceId() const { return m_taskforceId; }
  // Joins the taskforce of the id (of its side's computer player), leaving its own; false, and
  // in none, when the id names no taskforce.
  bool SetTaskforce(int32_t id);
  // -1 when the army had no taskforce.
  int32_t LeaveTaskforce();
  // A taskforce that goes with members left forgets them: their id is cleared, nothing else.
  void ForgetTaskforce() { m_taskforceId = -1; }
  cAITaskforce* FindTaskforce(int32_t id) const;
  // --- promotion and the look by level (cArmyInstancePromotion.cpp) --------------------------
  bool Promote(int32_t free) override;
  bool CanPromote(int32_t free) const;
  // The promotion step every machine runs: the type's promotion function may refuse it.
  bool PromoteLocal(int32_t free);
  // The price of the next promotion; false when there is none.
  bool GetPromotionCost(cResourceAmounts* cost) const;
  // The display the type names for the level: of the pairs starting at or below it, the one
  // starting nearest (the first on ties); the type's own display when none does.
  static int16_t ChooseLevelDisplay(const cArmy& type, int16_t level);
  // Takes the display of the army's level when it changed, rebuilding its actors.
  void RefreshLevelDisplay();
  // The leader emblem over a living commander with leadership.
  void RefreshLeaderEffect();
  // Each tick of the walk: the display's footstep effect whose point of the walk cycle was passed
  // since the last tick (at most one), on screen only. Presentation alone: the effects draw from
  // the cosmetic stream and change nothing of the game.
  void SpawnFootstepEffects(int32_t now);

  // --- conversion, concealment, life span (cArmyInstanceConcealment.cpp) ---------------------
  // The side change a script or spell makes: the army leaves its orders, its group and (on a
  // real change) its guard post and home, plays the capture effect and is booked for both
  // sides; a selected army is left the only selected object. A side outside 0..8 does nothing.
  void ConvertToSide(int16_t newSide);
  // The type's own concealment, once after creation.
  void ApplyTypeConcealment();
  // Mode 1 (for a time) or 2 (while unseen) hides the army now; a timed request while it is
  // hidden while unseen changes nothing. Mode 0 only clears the mode: it reveals nothing.
  void SetConcealment(int8_t mode, int32_t timeLeft);
  // Sets the concealed flag, drops the army's attacks and every order against it; its allies
  // see it half transparent, everyone else not at all.
  void BeginConceal();
  // A saved game's concealed army hides again as it was, while the orders given since it hid,
  // its own and those aimed at it, stand as they were saved: hiding anew would drop them.
  void RestoreConcealment();
  // Mode 0 ends the concealment, mode 1 the invisibility and then the concealment; other
  // modes do nothing. An innately concealed type keeps its flag.
  void EndConceal(int mode);
  void EndConceal() { EndConceal(0); }
  // No enemy's sight ends a concealment by itself.
  bool IsSeenByEnemy(int32_t radius) const;
  void SetLifeSpan(uint8_t flag, int32_t ms);
  // A client's step for the host's concealment message: not concealed with no cell ends it,
  // otherwise the invisibility and its cell are taken.
  void TakeConceal(uint8_t concealed, GridPos cell);
  // The unit flag that marks a concealed army: no enemy takes it for a threat.
  static constexpr uint32_t kConcealedFlag = UF_NO_THREAT_ASSESS;

  // --- the update -------------------------------------------------------------------------
  void Update(int32_t gameTime, int32_t realTime) override;
  // In a running game, the lines of its orders.
  void Draw(int32_t realTime) override;
  void UpdateAnimationState(int32_t now);
  void ApplyUpkeep(int32_t now) override;
  void CheckHomeAndStone();
  // Cool-downs of spells whose time has come.
  void ExpireSpellCooldowns();

  // --- damage and death -------------------------------------------------------------------
  void TakeDamage(int32_t attackerId, int32_t amount) override;
  // The host decides: a client only asks, once and then again each second without an answer.
  void Die(cMapObjectActiveInstance* killer) override;
  // The death decided, at the game time given (the host's, on a client).
  void ActualDie(cMapObjectActiveInstance* killer, int32_t diedAt);
  void StartDeathAnimation(int32_t heading);
  void MarkRemoved() { m_remove = 1; }
  void UpdateDying(int32_t now);
  // The body's opacity from the time of death: 100 opaque, 0 gone.
  int32_t FadePercent(int32_t now) const;

  // --- thrown, knocked down, custom animation, casting ------------------------------------
  bool KnockBack(int32_t hitLevel, int32_t force) override;
  void Throw(int32_t hitLevel, const float velocity[3]) override;
  bool KnockDown(int32_t ms);
  // A waiting mover stops idling once its wait is over or the cell ahead has come free.
  bool ShouldInterruptIdle(int32_t now) override;
  void PlayLanding();
  void UpdateThrown(int32_t now);
  void UpdateLanding(int32_t now);
  void UpdateKnockedDown(int32_t now);
  void UpdateCustomAnimation(int32_t now);
  void SetPendingSpell(uint8_t flag, int16_t spellId, int16_t x, int16_t y, int32_t castAt);
  void StartCasting();
  void ContinueCasting();
  void UpdateCasting(int32_t now);
  void RunOnUnGarrisonScripts();
  // The host's word that the army went into `building`, or stands on `cell` out of any building
  // (none: off the map), taken on another machine.
  void TakeHostsEntry(cBuildingInstance& building);
  void TakeHostsLeaving(GridPos cell);

  // --- tasks ------------------------------------------------------------------------------
  void ProcessAction() override;
  void StartAction() override;
  void ContinueAction() override;
  void StartDying();
  void StartGarrison(cMapObjectActiveInstance* building);
  // Into the building (none: only the walk ends): off the map, deselected and idle.
  void GoInto(cBuildingInstance* building);
  // Out of the building `buildingId` (-1: none): idle, and the army's scripts hear of it.
  void FinishLeaving(int32_t buildingId);
  cBuildingInstance* GarrisonBuilding() const;

  // --- movement ---------------------------------------------------------------------------
  // Asks for a path to the goal and installs it in m_path; false when none was found.
  bool RequestPath(GridPos goal, bool share, bool force);
  // The host's step along m_path; 0 when the army waits or the move ended.
  int32_t FollowPath();
  int32_t UpdateMove(int32_t now);
  int32_t UpdateCautiousMove(int32_t now);
  // The frame's move, walked in slices of half a cell's time when the frame is longer.
  void UpdateMoveOverFrame(int32_t now);
  int32_t GetMsPerCell() const;
  // The speed step the move tables are read at: the final speed stat, above 22 (or negative) 22.
  int32_t SpeedStep() const;
  void StartSegment(int16_t x, int16_t y);
  // The cell the current segment ends on.
  GridPos SegmentEndCell() const {
    return GridPos(static_cast<int16_t>(m_segmentEnd[0] / kCellSize),
                   static_cast<int16_t>(m_segmentEnd[1] / kCellSize));
  }
  void StartCautiousSegment(int16_t x, int16_t y);
  // The first two orders are moves and the army stands within its radius + 3 cells of the first
  // one's target: a blocked way there is dropped rather than crept along.
  bool NearAMoveTargetWithAnotherMoveBehind() const;
  void RestartSegment();
  // One turn step from m_headingDegrees towards m_targetHeading.
  void TurnStep();
  void WaitFor(int32_t ms);
  void WaitUntilReleased();
  void ResetWait();
  void EndWait();
  PathRequest MakePathRequest(bool avoidArmies) const;
  // Claims the next cell or resolves what stands in it.
  bool TryEnterCell(int16_t x, int16_t y, bool& started, bool& giveUp);
  bool CanSwapWith(GridPos cell, const cArmyInstance& other, GridPos& swapCell) const;
  // The next cell the army enters on its way to the world point; its own cell while it stands
  // on its cell centre, is off the map or is not moving.
  GridPos GetHeadingCell(float wx, float wy) const;
  void MoveStraightTo(int16_t x, int16_t y);
  // Copies the path of a nearby army of the side going the same way instead of searching.
  bool SharePathOfNeighbour(const PathRequest& request);
  // The host's short way round a blocked cell, in place of m_path; false when none ends nearer.
  bool FindAlternateSegment();

  // --- movement over the network ------------------------------------------------------------
  // The sends (in ArmyMessages.cpp): the path as m_path holds it (300; the host's to every
  // player, a client's to the host as a request), the host's step from the army's cell to (x, y)
  // and its stop on the army's cell (302 and 303, both the host's alone: nothing on a client).
  void SendPath() const;
  void SendPathTick(int16_t x, int16_t y) const;
  void SendStop() const;
  // A client's steps for the host's messages. Each takes cells that the caller checked lie on
  // the map: the host's path standing at `at`, its step to `to` and its stop on `cell`.
  void InstallHostPath(GridPos at, const GridPath& path, int32_t time);
  // Each is taken at the host's game time of it, `time` (-1 unknown).
  void TakePathTick(GridPos to, int32_t time);
  void TakeStop(GridPos cell, int32_t time);
  // A cell of the host's word that another army holds here: taken when that army's own refused
  // word is this army's cell (the host exchanged the two), else kept as this army's wish.
  // True when the army now stands there.
  bool TakeHeldCell(GridPos cell);
  // Before a path, step or stop of the host's at `time`: a swing this machine plays from the
  // host's word ends as it stood on the host then.
  void SettleSwingOnHostsWord(int32_t time);
  // The host's step for a client's request: searched anew to `goal`, the client's own path
  // kept when nothing better is found, installed and sent to every player. False, nothing
  // changed, when the search finds nothing and the client's path is no walk for this army.
  bool AcceptPathRequest(const GridPath& proposed, GridPos goal);
  // The client's path starts on or beside the army's cell and every cell of it is one the army
  // may stand on.
  bool CanWalkProposedPath(const GridPath& proposed) const;
  // A client's army held for the host is let go when the host has been silent this long, and
  // its order asks again.
  static constexpr int32_t kHostSilence = 5000;
  // True when it let the army go (a client's only, after kHostSilence).
  bool ReleaseFromSilentHost(int32_t now);
  // Game time at which a client's army began to wait for the host.
  int32_t m_heldSince = 0;

  // --- cells ------------------------------------------------------------------------------
  // False, the army left off the map, when the cell is missing or taken.
  bool PlaceAtCell(GridPos cell, int attach);
  bool PlaceAtCell(int16_t x, int16_t y, int attach) { return PlaceAtCell(GridPos(x, y), attach); }
  // Mode 0 only where the army may stand, 1 over every footprint cell, 2 leaving other armies'.
  bool MoveToCell(int16_t x, int16_t y, int mode);
  void ForceToCell(int16_t x, int16_t y);
  void RemoveFromMap() override;
  void ClearFootprint();
  bool CanOccupy(int16_t x, int16_t y, bool ignoreArmies) const;
  bool IsOnCover() const;
  void RevealHiddenEnemies();
  bool IsOnMap() const { return m_gridPos.x >= 0 && m_gridPos.y >= 0; }
  bool IsFlyer() const { return HasFlag(UF_FLYER); }
  // The display's animated attachments, each as an actor hung from its bone of the main actor
  // in the side's colour; any built before go first.
  void BuildPartActors();
  void DestroyPartActors();
  // Each part in the side's colour, as a change of side dresses the main actor anew.
  void DressPartActors(int16_t side);
  // At death the parts leave their bones and run ahead of the body, fading as they go.
  void RunOffParts();

  // --- commands (cArmyInstanceCommands.cpp) ----------------------------------------------
  // Each hands a new order to the queue in mode 0 front, 1 replace or 2 append; with showLines
  // the army's order lines are drawn for the next kOrderLinesTime ms.
  void QueueMoveOrder(int16_t x, int16_t y, int mode, bool showLines, bool oneShot);
  // The same, handed over unrestricted: it reaches even an army whose orders are locked.
  void QueueMoveOrderNoReplace(int16_t x, int16_t y, int mode, bool showLines, bool oneShot);
  void QueueGuardAreaOrder(uint32_t packedCell, int mode, bool showLines, bool oneShot);
  void QueueGuardOrder(InstanceId targetId, int mode, bool showLines);
  void QueueUngarrisonOrder(int mode, bool showLines);
  // None when the id names nothing, the target cannot be harmed or the army's attacks are off.
  void QueueAttackOrder(InstanceId targetId, int mode, bool showLines, bool oneShot);
  void QueueGarrisonOrder(InstanceId buildingId, int mode, bool showLines);
  void QueueActivateOrder(InstanceId chestId, int mode, bool showLines, bool oneShot);
  void QueueSpellCastOrder(InstanceId targetId, int mode, int16_t spellId, int16_t range, bool showLines, bool oneShot);
  int16_t RemoveOrdersWithTarget(InstanceId id);
  // The current order's target attacked; the result codes of Attack.
  int8_t AttackOrderTarget();
  // The player's dismissal: decided by the host, which tells everyone (324); a client asks it
  // (325) and changes nothing until the answer comes.
  void RequestRemoval();
  // Never earlier than a time set before.
  void SetSpellCooldown(int16_t spellId, int32_t readyTime);
  void RemoveSpellCooldown(int16_t spellId);
  bool CanCapture() const { return true; }
  // The cell turned about the centre by the angle (radians), each product truncated toward 0.
  static GridPos RotateCellAbout(GridPos cell, float angle, GridPos centre);
  static constexpr uint32_t kOrderLinesTime = 800;

  const cArmy* ArmyType() const;
  const cArmyDisplay* ArmyDisplay() const;

  cArmyEventScripts m_eventScripts;
  int32_t m_waitUntil = 0;
  int32_t m_waitCount = 0;
  int32_t m_unitGroupId = -1;
  cUnitAI m_unitAI;
  cOrderQueue m_orders;
  float m_segmentStart[3] = {0.0f, 0.0f, 0.0f};
  float m_segmentEnd[3] = {0.0f, 0.0f, 0.0f};
  float m_movePosition[3] = {-1000000.0f, -1000000.0f, 0.0f};
  int32_t m_segmentTimeShift = 0;
  int32_t m_pauseStart = 0;
  int16_t m_segmentSpeed = 0;
  GridPos m_requestedGoal;
  int32_t m_orderLinesUntil = -1;
  InstanceId m_killerId = kNoInstance;
  // The building it is garrisoned in; -1 none.
  InstanceId m_garrisonBuildingId = kNoInstance;
  int16_t m_targetHeading = 0;
  // The facing the army turns from, in whole degrees 0..359 (0 along +x, 90 along +y).
  int16_t m_headingDegrees = 0;
  // The path being followed; its request's dst is the goal of the whole move.
  GridPath m_path;
  float m_stepPhase = 0.0f;
  int32_t m_taskforceId = -1;
  int16_t m_orderSoundVariant = 0;
  int16_t m_selectSoundVariant = -1;
  int16_t m_moveSoundVariant = -1;
  int16_t m_displayLevel = -1;
  int32_t m_leaderEffectId = -1;
  ArmyStatus m_status;
  uint8_t m_noUpkeep = 0;
  uint8_t m_keptFromAI = 0;
  uint8_t m_guardRadius = 0;
  int32_t m_customAnimationUntil = -1;
  int32_t m_knockedDownUntil = -1;
  InstanceId m_homeBuildingId = kNoInstance;
  uint8_t m_removeWhenFaded = 0;
  InstanceId m_guardedStoneId = kNoInstance;
  std::unique_ptr<PendingSpell> m_pendingSpell;
  std::vector<SpellCooldown> m_spellCooldowns;
  int8_t m_revealed = 0;
  // One part actor: the attachment it shows, its actor, the army, and whether the attachment
  // is shown at all. The base's actor list names the same actors, so that the cells' sectors,
  // visibility, tint and picking take them with the main actor.
  struct PartActor {
    const DisplayAttachment* entry = nullptr;
    std::unique_ptr<Actor> actor;
    cArmyInstance* army = nullptr;
    uint8_t visible = 0;
  };
  std::vector<PartActor> m_parts;

  // Shown as concealed to the sides it is not allied with.
  uint8_t m_concealed = 0;
  // The demon stone its orders lead it to; -1 none. The army's orders will set it.
  InstanceId m_demonStoneTarget = kNoInstance;

  // The dying state's progress mark.
  int32_t m_dyingMark = 0;
  // Where a throw started and how fast it goes (world units per ms).
  float m_throwStart[3] = {0.0f, 0.0f, 0.0f};
  float m_throwVelocity[3] = {0.0f, 0.0f, 0.0f};
  // A client's last request for the host to decide this army's death (game ms); -1 none.
  int32_t m_dieAskedAt = -1;
  // On a client, the cell of the host's last step or stop that another army held here; none
  // once a word of the host's is taken. Only this machine's: the host's word settles it.
  GridPos m_refusedHostCell;
  // The sides whose life value this army has reported at 0 (bit per side), so each goes once.
  uint8_t m_sideLifeGone = 0;
  // The regeneration passes the power store has stood full since it last filled, and what the
  // pass that filled it regained beyond its size: what a cost paid late gives back, since the
  // machine that paid in time regained it. Not stored: a store found full is taken as full since
  // long before any cost still on its way.
  int32_t m_powerFullPasses = INT32_MAX;
  float m_powerSpilled = 0.0f;
  // How long a client waits for the host's answer before it asks again.
  static constexpr int32_t kDieAskInterval = 1000;
  // A body stays opaque this long after death, then fades over the next length.
  static constexpr int32_t kFadeDelay = 8000;
  static constexpr int32_t kFadeLength = 10000;
  // A neutral army busy farther than this from its home building goes back to it.
  static constexpr int32_t kHomeLeash = 35;

  // The level's map: every running level has one before its armies are placed.
  static cMapSystem* Map();
  // The level's path finder: a game's level builds it before any army is given a way to go.
  static PathFinder& Finder();
  // The game clock; value - amount held within int32.
  static int32_t Now();
  static int32_t SaturatingSub(int32_t value, int32_t amount);

  // Game ms in which the army counts as having struck from concealment (the info panel's
  // ambush icon); its attack from hiding starts it.
  static constexpr int32_t kAmbushStrikeTime = 60000;
  int32_t m_ambushStrikeLeft = 0;

private:
  // The concealed flag and the look: half transparent to its allies, unseen by everyone else.
  void ShowConcealed();
  // The steps of a living army's update; false when it died in them.
  bool UpdateAlive(int32_t now);
  void Regenerate(int32_t elapsed);
  void UpdateFade(int32_t now);
  // Takes the army off the map and out of the table: it is deleted.
  void Remove();
  // The selections panel shows the army's values anew when they are on it.
  void RefreshPanel() const;
  // The centre cell holds the army in its sector (the slot, -1 refused), or lets it go; the
  // cell keeps another army that it names.
  int16_t RegisterAt(cMapGrid* cell);
  void UnregisterFrom(cMapGrid* cell);
  // Every footprint cell around (x, y) names this army; with keepOthers only cells without one.
  void Claim(int16_t x, int16_t y, bool keepOthers);
  // The army's own event script of the slot, then its type's, each when set.
  void CallEventScripts(int slot, const ScriptValue* args, int count);
  // A body killed by a heavy blow flung through the air along a curve.
  void FlingBody(const cArmyDisplay& display);
  // The heading from the army's cell to the object's, in degrees; -1 without one.
  int32_t HeadingTo(InstanceId id) const;
  void BeginSegment(int16_t x, int16_t y, int32_t animation);
  // Sets the army, its actor and its extra actors at the world point.
  void SetMovePosition(const float at[3]);
  void RotateActors();
  void GiveUpMove(bool logLine);
  int32_t EndOfPath();
  // The move's shared step: the segment's point for now, then the cell it leads into.
  bool AdvanceSegment(int32_t now, GridPos& heading);

  std::unique_ptr<Actor> m_ownActor;
};
