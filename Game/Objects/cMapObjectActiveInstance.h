// The base of armies, buildings and chests: an owner side, a type, a statistics block, the
// alive and remove flags, and the links by which the instance lists thread through the objects.
// The object keeps itself listed through its own link operations, which test its membership
// flags so that the list manager's unchecked Link and Unlink are never given a wrong object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/GameData/cObjectStats.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Objects/cMapObjectInstance.h"

class Actor;
class TransformFrame;
struct D3DVECTOR;
class cController1D;
class cController3D;
class cMapObjectActive;
class cMapObjectDisplay;
struct LiveModification;
struct cAttackDefinition;

// An extra animation that one of the object's own actors plays while curves move, turn and fade
// it; the object drives it every update and drops it once every curve has run out.
class ExtraAnimation {
public:
  ExtraAnimation();
  virtual ~ExtraAnimation();
  ExtraAnimation(const ExtraAnimation&) = delete;
  ExtraAnimation& operator=(const ExtraAnimation&) = delete;

  // The display's animation for m_animation; an index outside the display's slots plays nothing.
  void PlayDisplayAnimation(cMapObjectDisplay* display);
  void PlayNamedAnimation(cMapObjectDisplay* display, const char* name);
  // The display actor's animation for m_animation.
  void PlayActorAnimation(cMapObjectDisplay* display, int32_t displayActor);
  // True while the animation runs.
  bool Update(int32_t time);

  std::unique_ptr<cController3D> m_positionCurve;  // null: not moved
  std::unique_ptr<cController1D> m_alphaCurve;     // null: opaque
  std::unique_ptr<cController1D> m_headingCurve;   // null: not turned
  int32_t m_animation = 0;
  Actor* m_actor = nullptr;  // the object's own actor, not owned
  uint8_t m_finished = 0;
  uint8_t m_loop = 0;
  float m_speed = 1.0f;
  uint8_t m_blend = 0;
};

enum ActiveObjectKind : int32_t { KIND_ARMY = 0, KIND_BUILDING = 1, KIND_CHEST = 2 };

// Action codes that buildings and chests use; the army code runs the others.
enum : int32_t {
  ACTION_IDLE = 0,
  ACTION_IDLE_B = 1,
  ACTION_MOVE = 2,
  ACTION_ATTACK = 3,
  ACTION_IDLE_C = 8,
  ACTION_KNOCKED_DOWN = 14,
  ACTION_NONE = 17,
};

// The current action: set by SetAction, started by the kind on its next step.
struct ActionState {
  int32_t targetId = -1;  // InstanceIds are 32-bit everywhere
  GridPos targetCell;
  int32_t action = ACTION_IDLE;
  uint8_t changed = 0;
};

// Statistics as the effects see them, in the order of the statistics block.
enum StatId : int32_t {
  STAT_COMBAT,
  STAT_MAX_LIFE,
  STAT_ARMOR,
  STAT_MOVE_SPEED,
  STAT_LEADERSHIP,
  STAT_ATTACK_SPEED,
  STAT_DAMAGE,
  STAT_RANGE,
  STAT_VISION,
  STAT_MAX_POWER,
  STAT_POWER_REGEN,
  STAT_HEALTH_REGEN,
  STAT_CONFERRED_LEADERSHIP,
  STAT_COUNT,
};

// The speed factor and attack duration (ms) by speed step 0..22; other steps use entry 22.
float SpeedFactor(int32_t step);
int32_t AttackDuration(int32_t step);
// The level loader replaces entries from the game data's "AttackSpeed" elements; a step
// outside 0..22 or a duration below 20 changes nothing.
void SetAttackDuration(int32_t step, int32_t duration);

class cMapObjectActiveInstance : public cMapObjectInstance {
public:
  // Before Load.
  cMapObjectActiveInstance();
  // The type is looked up by its id; m_type stays null when it is unknown.
  cMapObjectActiveInstance(InstanceId id, int16_t side, int16_t typeId, int32_t kind);
  // Leaves every list it is still in.
  ~cMapObjectActiveInstance() override;

  cMapObjectActiveInstance* AsActive() override { return this; }
  // Joins the list of all objects and its side's list, then attaches as every object does.
  void AttachActors() override;
  // Per tick and per overlay pass; the kinds do their work here.
  virtual void Update(int32_t gameTime, int32_t realTime);
  virtual void Draw(int32_t realTime);
  // A promotion to the next level; free: without its price. False when none was made (on a
  // client: the host was asked, and this is whether it may agree). Only armies gain levels.
  virtual bool Promote(int32_t free);
  // Refused while 128 objects are selected.
  virtual bool Select();
  virtual void HoverOn();
  virtual bool Deselect();
  virtual void HoverOff();
  // Tells the computer players, moves the side's modifications and lists, and re-dresses.
  virtual void ChangeSide(int16_t side, int16_t oldSide, int flag);
  // Removes the live modifications the type made for this object.
  virtual void ClearModifications();
  // Applies a kind-0 modification unless it is held already or does not select this object.
  virtual bool AddModification(LiveModification* record);
  virtual void RemoveModification(LiveModification* record);
  virtual void ApplyTypeModifications();
  virtual void ApplySideModifications(bool withNeutral);
  virtual void RemoveSideModifications(bool withNeutral);
  // Modified = base plus every held modification; final = modified under the effects.
  void RecomputeStats();
  // The type's and the scope's modifications made anew, and every building of the side told.
  void RefreshModifications();
  // Pays the side the type's resource events of that type (1 destroyed, 2 created).
  void GrantResourceEvent(int32_t eventType, int16_t side);
  // Neutral, or played by a computer player.
  bool IsComputerControlled() const;
  // Decided on this machine: a computer's object on the host, or the local player's own.
  bool IsLocallyControlled() const;
  void OnAttached() override { m_statsDirty = 1; }

  // Damage from an attacker (-1 none); the boss class keeps one life pool per attacking side.
  virtual void TakeDamage(int32_t attackerId, int32_t amount);
  virtual void Die(cMapObjectActiveInstance* killer);

  // The action state.
  virtual void SetActionRaw(const ActionState& state) { m_action = state; }
  virtual ActionState GetAction() const { return m_action; }
  virtual void SetAction(int32_t action, int16_t x, int16_t y, cMapObjectActiveInstance* target);
  // StartAction while the action has just been set, else ContinueAction.
  virtual void ProcessAction();
  // Each kind runs its actions here.
  virtual void StartAction() {}
  virtual void ContinueAction() {}
  // Before the animation ends only an object that may act early acts.
  void RunAction(int32_t time);

  // Attacks. 1 an attack started; 0 nothing started; -1 an attack's script refused; -2 the
  // chance roll failed.
  int8_t Attack(int32_t targetId);
  void SetCurrentAttack(int16_t index);
  bool CanAttack() const;
  bool CanAttackTarget(int32_t targetId, int16_t attackIndex) const;
  // Asked of the target: whether the attacker reaches it with that range.
  virtual bool IsWithinRange(int32_t attackerId, int16_t range);
  // The attack's range: the object's final range, or its checkrange scaled.
  int16_t GetRangeOf(const cAttackDefinition& attack) const;
  virtual int16_t GetAttackRange();
  // Plays the action's animation (the display's name when null) and times its events.
  void PlayAnimation(int32_t action, const char* name);
  // The current attack's swing, begun at the game time given: the attacker's machine's, which
  // dates its strike on every machine.
  void StartAttackAnimation(int32_t angle, int32_t began);
  // Turns to the current target and starts the current attack on it, when it is in reach; -1
  // without a current attack.
  int32_t StartAttackOnTarget();
  // A random idle of the three (action 8, 1 or 0), as far as the display has them.
  void PlayIdleAnimation();
  // The attack's strike and its effects, each once; then, when the animation is over, the next
  // step of the action.
  void AttackUpdate(int32_t time);
  // The swing as it stood at `time` on the machine that gave it up then: the moments up to it
  // played, those after it taken back (this machine's clock may have passed them already). A
  // swing begun after `time` stays as it is.
  void SettleSwingAt(int32_t time);
  // A swing given up at `time` for another action: the moments it reached play, each once, but
  // its blow lands on no one.
  void GiveUpSwingAt(int32_t time);
  // The active record after the base record.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    const InstanceId slot = m_id;
    cMapObjectInstance::Fields(f, at);
    // A record under another id than the slot it was made for is damaged.
    f.Check(slot == kNoInstance || m_id == slot);
    f("typeId", m_typeId);
    f.Part("stats", m_stats, at);
    // The game casts an object by its kind: a kind that disagrees with the class of the object
    // made for it would let it read past the object.
    int32_t kind = m_activeKind;
    f("activeKind", kind);
    f.Check(kind == m_activeKind);
    f("side", m_side);
    f.Check(m_side >= 0 && m_side <= 8);
    if (at.version >= 12) f.template Text<int32_t>("name", m_name, kStoredNameForm);
    if (at.version >= 31) f("attackMode", m_attackMode);
    if (at.version >= 45) {
      // Scenes only play on objects in the editor's scenarios; a game's save drops the animation.
      cString dropped;
      f.template Text<int16_t>("sceneAnimation", F::kReading || KeepsScenes() ? m_sceneAnimation : dropped,
                               kStoredNameForm);
    }
    if (at.version >= 57) {
      f("knockVector", m_knockVector);
      f("savedVector", m_savedVector);
    }
    if (at.version >= 60) f("selectable", m_selectable);
    // Kept by SettleLoaded only when the load brought the game's clock back with it.
    // The refire clock is the controlling machine's: only it chooses the object's attacks; the
    // others play the swings it sends, and where it gave one up before its strike (for a word of
    // the host's that came in the same frame) they may have struck it already.
    if (at.version >= 66)
      at.Controller([&] {
        f("lastAttackTime", m_lastAttackTime);
        f("refireDelay", m_refireDelay);
      });
    if (at.version >= 82) f("alive", m_alive);
    if (at.version >= 84) f("invincible", m_invincible);
    if (at.version >= 88) f("destructibleByOwner", m_destructibleByOwner);
    if (at.version >= 91) {
      // The game clock starts again from 0 on loading, so the time of death travels relative
      // to it. A living army's -1 (none) stays -1, so that a map loaded and saved again while
      // the clock runs keeps its bytes.
      // A hostile file's time held within int32 rather than wrapped.
      const auto held = [](int64_t t) {
        return static_cast<int32_t>(t < INT32_MIN ? INT32_MIN : (t > INT32_MAX ? INT32_MAX : t));
      };
      const bool none = m_alive && m_deathTime == -1;
      int32_t fromNow = none ? -1 : held(static_cast<int64_t>(m_deathTime) - StoredClock());
      f("deathTime", fromNow);
      if (F::kReading)
        m_deathTime = m_alive && fromNow == -1 ? -1 : held(static_cast<int64_t>(fromNow) + StoredClock());
    }
  }
  int16_t Save(cFile& stream, const StoredContext& at) override;
  // A record whose id, kind or side the object cannot take is kStoredBadValue; an unknown
  // display leaves the object without a look but its record whole, and it is kept.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // The record the save writes, a field a line; a kind with fields of its own adds them.
  virtual std::string DumpFields(const StoredContext& at) { return DumpRecord(*this, at); }

  // Flash and fog tint, then the kind's own step.
  void TintStep() override { cMapObjectInstance::TintStep(); }

  int16_t GetSide() const { return m_side; }
  // percent 100 or more: opaque; below, alpha = percent * 255 / 100.
  void SetTransparency(int16_t percent, bool withAttachments, bool withDisplayActors);
  // Shown as hidden behind a building, as the "check_building_visibility" setting chooses.
  virtual void SetOccluded(bool occluded);
  // The outline stays on only while it is asked for again at least every second update.
  virtual void SetSideOutline(bool on, bool);
  // The outline countdown of one update.
  void OutlineStep();
  // Drives every extra animation, then drops the first finished one (at most one per update).
  void ExtraAnimationStep(int32_t time);

  // out[i] = 1 when the owner side is allied with side i; all 0 for a neutral object.
  virtual void GetAllies(uint8_t out[8]);
  // The kinds that pay upkeep do it here.
  virtual void ApplyUpkeep(int32_t) {}
  // out = the translated name, cut to fit with its terminating zero; out2 = "". A size of 0
  // writes nothing.
  virtual void GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size);
  // Only armies can be knocked down.
  virtual bool KnockBack(int32_t, int32_t) { return false; }
  virtual void Throw(int32_t, const float[3]) {}
  // Buildings answer for themselves and what is attached to them.
  virtual bool IsModificationTarget(int32_t) { return false; }
  virtual const char* GetLoopSound() { return ""; }
  // Only armies may act before their turn.
  virtual bool ShouldInterruptIdle(int32_t) { return false; }

  // False while four effects are kept or the particle system is already running on the object;
  // pairs whose effect has ended or moved to another system are dropped first.
  bool CanCreateScriptEffect(int32_t particleSystemId);
  // The particle scripts of the effects on the object: those no longer wanted stop, the new
  // ones start on its actor (at the display's spell effect points, when it has them).
  void ShowEffectParticles(const int32_t* wanted, int count);
  // Keeps the pair unless four are kept, the live effect id is not positive or the particle
  // system is unknown.
  void AddScriptEffect(int32_t particleSystemId, int32_t liveEffectId);
  // The owner side's race in a game, else (and for neutral objects or sides without a record)
  // the type's; 0 without a type.
  int32_t GetRace() const;

  // The own name, or the type's text tag when there is none.
  cString GetName() const;
  bool HasFlag(uint32_t mask) const { return (m_stats.m_flags & mask) != 0; }
  uint32_t GetUnitFlags() const { return m_stats.m_flags; }

  // The object's own list membership: each tests its flag first.
  void LinkAll();
  void UnlinkAll();
  void LinkSide(int16_t side);
  void UnlinkSide();
  void LinkRow(int16_t row);
  void UnlinkRow();
  void UnlinkEverywhere();

private:
  void SetRenderFlag(uint32_t flag);
  // Adds (sign 1) or takes off (sign -1) a kind-0 modification's terms.
  void ApplyModTerms(const LiveModification& record, int sign);
  const cAttackDefinition* CurrentAttack() const;
  // The attack's effect on the own actor (and its second bone), and its secondary effect on the
  // target's actor.
  void StartAttackEffect(const cAttackDefinition& attack);
  void StartSecondaryEffect(const cAttackDefinition& attack);
  // The swing's strike and effects whose moments `time` has reached, each once; the strike
  // lands on the target (its script runs) only with `lands`.
  void PlaySwingUntil(const cAttackDefinition& attack, int32_t time, bool lands);
  // Blood or the hit effect of the type, at the main actor.
  void StartHitEffect();

protected:
  // The side's colour set into the display's side-colour material of the object's actors.
  void ApplySideColours(int16_t side);
  // After the whole record was read: the base's steps, the type of the stored id, and the state
  // a loaded object starts from.
  void SettleLoaded(const StoredContext& at);
  // Starts the script on the actor, where the actor stands, and moves the effect onto the bone's
  // frame when one is given; the effect id, -1 when none started.
  static int32_t StartEffectOnActor(int32_t scriptId, Actor* actor, const D3DVECTOR& offset, float heading,
                                    uint8_t mode = 1, TransformFrame* bone = nullptr);

public:
  // The stored name and scene keep their first 31 characters.
  static constexpr StoredText kStoredNameForm = {INT32_MAX, 31, StoredText::kEndAfterText};
  // Whether this run keeps the objects' scenes in what it saves.
  static bool KeepsScenes();
  // The game clock the stored times are relative to.
  static int32_t StoredClock();

  int16_t m_side = 8;
  int32_t m_activeKind = KIND_ARMY;
  cMapObjectActive* m_type = nullptr;  // not owned; null when not found
  int16_t m_typeId = -1;
  cObjectStats m_stats;
  // The radius of the vision disc counted for it on its side's vision map, -1 while none is:
  // the disc taken away is the one that was added, even when the vision changed meanwhile.
  int16_t m_countedVision = -1;
  // The cell and side that disc was counted at: a step, a removal or a change of side takes it
  // from there, wherever the object's own cell field points meanwhile.
  GridPos m_countedCell;
  int16_t m_countedSide = -1;
  uint8_t m_alive = 1;
  uint8_t m_remove = 0;

  // Stored in the active record.
  cString m_name;            // "" gives the type's name
  cString m_sceneAnimation;  // kept in saves only by the editor
  int32_t m_attackMode = 0;  // 0 melee and ranged, 1 melee only, 2 ranged only
  float m_knockVector[3] = {0.0f, 0.0f, 0.0f};
  float m_savedVector[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_selectable = 1;
  int32_t m_lastAttackTime = -1;
  int32_t m_refireDelay = -1;
  uint8_t m_invincible = 0;
  uint8_t m_destructibleByOwner = 1;
  int32_t m_deathTime = 0;
  // Game time of the last hit it dealt or took (-1 never): the health bar shows for a while after.
  int32_t m_lastCombatTime = -1;
  // Game time of the update pass whose regrowth it last took (-1 none): a hit dealt in that pass
  // came after it, and the victim's regrowth starts from the next pass.
  int32_t m_regrowPass = -1;
  uint8_t m_markerFlags[2] = {0, 0};
  uint8_t m_typeModsApplied = 0;
  uint8_t m_statsDirty = 0;
  uint8_t m_effectsDirty = 0;
  uint8_t m_bigHit = 0;
  // Live modifications of kind 0 on the statistics, and those the type made; not owned.
  std::vector<LiveModification*> m_statMods;
  int16_t m_statModCount = 0;
  std::vector<LiveModification*> m_typeMods;
  int16_t m_typeModCount = 0;

  ActionState m_action;
  int16_t m_currentAttack = -1;
  int32_t m_attackActivation = 0, m_attackEffectActivation = 0, m_attackSecondaryActivation = 0;
  int16_t m_attackEffect = -1, m_attackMissile = -1, m_attackSecondaryEffect = -1;
  float m_secondaryOffset[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_strikeDone = 0, m_effectDone = 0, m_secondaryDone = 0;
  // What the last strike replaced, for a strike taken back, and the game time the swing began on
  // the attacker's machine.
  int32_t m_lastAttackTimeBeforeStrike = -1, m_refireDelayBeforeStrike = -1, m_swingBegan = 0;
  cString m_strikeCallback;
  float m_cameraShakeMagnitude = 0.0f;
  int32_t m_cameraShakeDuration = 0;
  int32_t m_animAction = ACTION_NONE;
  int32_t m_animStart = 0, m_animEnd = 0, m_strikeTime = 0, m_effectTime = 0, m_secondaryTime = 0;
  cString m_animName;
  int32_t m_lastSelectSound = -1;
  uint8_t m_occluded = 0;
  uint8_t m_outlineOn = 0;
  int16_t m_alphaPercent = 100;
  int32_t m_outlineTicks = 0;
  std::vector<std::unique_ptr<ExtraAnimation>> m_extraAnimations;
  // Particle systems that scripts started on the object.
  struct ScriptEffect {
    int32_t particleSystemId;
    int32_t liveEffectId;
  };
  static const int kMaxScriptEffects = 4;
  ScriptEffect m_scriptEffects[kMaxScriptEffects] = {};
  // The particle scripts the effects on the object show.
  std::vector<int32_t> m_effectParticles;
  int32_t m_scriptEffectCount = 0;

  // Instance list links and memberships.
  cMapObjectActiveInstance* m_allNext = nullptr;
  cMapObjectActiveInstance* m_allPrev = nullptr;
  cMapObjectActiveInstance* m_sideNext = nullptr;
  cMapObjectActiveInstance* m_sidePrev = nullptr;
  cMapObjectActiveInstance* m_rowNext = nullptr;
  cMapObjectActiveInstance* m_rowPrev = nullptr;
  cMapObjectActiveInstance* m_selPrev = nullptr;
  cMapObjectActiveInstance* m_selNext = nullptr;
  cMapObjectActiveInstance* m_hoverPrev = nullptr;
  cMapObjectActiveInstance* m_hoverNext = nullptr;
  uint8_t m_inAllList = 0;
  uint8_t m_inSideList = 0;
  uint8_t m_inRowList = 0;
  uint8_t m_selected = 0;
  uint8_t m_hovered = 0;
  int16_t m_sideKey = -1;
  int16_t m_rowKey = -1;
};
