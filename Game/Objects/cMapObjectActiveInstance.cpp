/*
 * Carries what armies, buildings and chests share while they live in a level: list membership,
 * statistics and their modifications, side changes, damage and death, and attacks. Statistics flow
 * from BASE through the modification terms to MODIFIED, and through the effect modifiers to FINAL,
 * which combat and animation read. An attack is picked by Attack, checked again and announced by
 * StartAttackOnTarget, timed by StartAttackAnimation and PlayAnimation, and carried out by
 * AttackUpdate as the game clock passes its moments. The list flags and keys in the object must
 * agree with cListManager, whose Unlink trusts them, so lists are joined and left through the
 * methods here.
 */
#include "Game/Objects/cMapObjectActiveInstance.h"

#include <cassert>

#include "Engine/ar3d/Actor.h"
#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/cSide.h"
#include "Game/Scenario/cGameScenarioData.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cListManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Engine/ar3d/BoundingBox.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/TextureManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Framework/Services/cDice.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cPortal.h"
#include "Game/Map/cGridIterator.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

#include "Game/GameData/StreamFields.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cObjectSettings.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Scenario/GameMode.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Rules/cParticleSystem.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Rules/EffectManager.h"
#include "Game/AI/SideManager.h"

// Looks up no type: an object made this way gets m_type in SettleLoaded, after its m_typeId has
// been read.
cMapObjectActiveInstance::cMapObjectActiveInstance() : cMapObjectInstance(kNoInstance, 1) {}

cMapObjectActiveInstance::cMapObjectActiveInstance(InstanceId id, int16_t side, int16_t typeId, int32_t kind)
    : cMapObjectInstance(id, 1), m_side(side), m_activeKind(kind), m_typeId(typeId) {
  // The cast gives null for an unknown id or a type that is not an active one. The object then
  // exists without a type or display, so code that reads m_type has to test it first.
  m_type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
  if (m_type) {
    m_display = m_type->m_display;
    m_displayId = m_display ? m_display->m_id : -1;
  }
}

// The lists hold raw pointers threaded through the objects, so one that died while linked would
// leave its neighbours pointing at freed memory.
cMapObjectActiveInstance::~cMapObjectActiveInstance() { UnlinkEverywhere(); }

// LinkSide is called here as well as in ChangeSide because ChangeSide runs for objects with a
// model alone. The second call is harmless, since LinkSide leaves the old list before it joins the
// new one.
void cMapObjectActiveInstance::AttachActors() {
  LinkAll();
  LinkSide(m_side);
  cMapObjectInstance::AttachActors();
  // Dresses the model in its side's colours.
  if (m_actor) ChangeSide(m_side, -1, 1);
  m_statsDirty = 1;
  RecomputeStats();
  OnAttached();
}

// The flag makes a second call do nothing. Linking the head of a list again would make it its own
// successor, and a walk over the list would not end.
void cMapObjectActiveInstance::LinkAll() {
  if (m_inAllList) return;
  cListManager::GetInstance()->Link(cListManager::LIST_ALL, -1, this);
  m_inAllList = 1;
}

// cListManager::Unlink does not check membership, so the flag has to answer for it here.
void cMapObjectActiveInstance::UnlinkAll() {
  if (!m_inAllList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_ALL, -1, this);
  m_inAllList = 0;
}

namespace {
// Leaves the side or row list the object is in under `key`; nothing when it is in none.
void LeaveKeyedList(cMapObjectActiveInstance* object, int16_t list, uint8_t* in, int16_t* key) {
  // Unlinks under the stored key, not under the object's present side or row. ChangeSide, for one,
  // has already set m_side to the new side when LinkSide runs, and the wrong key could leave the
  // old list's head pointing at this object.
  if (!*in) return;
  cListManager::GetInstance()->Unlink(list, *key, object);
  *in = 0;
  *key = -1;
}
}  // namespace

void cMapObjectActiveInstance::LinkSide(int16_t side) {
  UnlinkSide();
  // Side keys run from 0 to 8. With any other side the object has left its old list and stands in
  // none, and m_inSideList stays 0.
  if (side < 0 || side >= cListManager::kSideCount) return;
  cListManager::GetInstance()->Link(cListManager::LIST_SIDE, side, this);
  m_inSideList = 1;
  m_sideKey = side;
}

void cMapObjectActiveInstance::UnlinkSide() {
  LeaveKeyedList(this, cListManager::LIST_SIDE, &m_inSideList, &m_sideKey);
}

void cMapObjectActiveInstance::LinkRow(int16_t row) {
  UnlinkRow();
  cListManager* lists = cListManager::GetInstance();
  // Link makes the row array when there is none yet, so m_rowHeads and m_rowCount are read after
  // this call and not before it.
  lists->Link(cListManager::LIST_ROW, row, this);
  // A row outside the map's rows leaves the object in no row list.
  if (lists->m_rowHeads && row >= 0 && row < lists->m_rowCount) {
    m_inRowList = 1;
    m_rowKey = row;
  }
}

void cMapObjectActiveInstance::UnlinkRow() { LeaveKeyedList(this, cListManager::LIST_ROW, &m_inRowList, &m_rowKey); }

// Takes the object out of all five kinds of list. HasInstance is asked first because GetInstance
// is meant for a level whose lists still exist.
void cMapObjectActiveInstance::UnlinkEverywhere() {
  // The destructor's call: an object may outlive the lists of its level.
  if (!cListManager::HasInstance()) return;
  UnlinkAll();
  UnlinkSide();
  UnlinkRow();
  // Leaving every list is not a choice of the player: the selection lock does not hold it.
  if (m_selected) {
    // Goes to the list directly because Deselect would refuse a living object under the lock. No
    // SelectionChanged is sent on this path.
    cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
    m_selected = 0;
  }
  HoverOff();
}

namespace {
// Asked also while objects are torn down, so they never bring the application object back.
bool IsCityOrVillage(const cMapObjectActiveInstance* object) {
  // In the destructor of cMapObjectActiveInstance the building part is already gone, so the cast
  // gives null there and HoverOff reports no city.
  const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
  return building && (building->m_kind == BK_CITY || building->m_kind == BK_VILLAGE);
}
}  // namespace

// The result says whether the object is selected afterwards, so one that was selected already
// gives true without a new sound or notice.
bool cMapObjectActiveInstance::Select() {
  if (m_selected) return true;
  if (!cListManager::AllowsSelectionChanges()) return false;
  cListManager* lists = cListManager::GetInstance();
  // With 128 objects selected the next one is refused, while those already in the list keep their
  // place.
  if (lists->m_selectionCount >= cListManager::kMaxSelected) return false;
  // A selected object is shown as selected, not as hovered.
  HoverOff();
  lists->Link(cListManager::LIST_SELECTION, -1, this);
  m_selected = 1;
  cObjectSoundPlayer* sound = cObjectSoundPlayer::Get();
  if (m_activeKind == KIND_ARMY && sound) {
    // An army off the map, such as one in a garrison, has a negative grid position and answers
    // with an order sound instead of a selection sound.
    const bool onMap = m_gridPos.x >= 0 && m_gridPos.y >= 0;
    const int32_t played =
        onMap ? sound->PlaySelectionSound(m_id, m_lastSelectSound) : sound->PlayOrderSound(m_id, m_lastSelectSound);
    // A negative result means there is no new sound to remember, so the previous one stays and is
    // handed to the next call.
    if (played >= 0) m_lastSelectSound = played;
  }
  if (cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
  return true;
}

// True means the object is not selected afterwards; false means the lock kept it.
bool cMapObjectActiveInstance::Deselect() {
  if (!m_selected) return true;
  // While the selection is locked a living object stays selected; one that is dead or waits
  // for removal leaves, so the selection never holds what is gone.
  if (!cListManager::AllowsSelectionChanges() && m_alive && !m_remove) return false;
  // The list and m_selected change together before the listeners are told, so a listener that
  // reads the selection finds it without this object.
  cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
  m_selected = 0;
  if (cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
  return true;
}

// Hovering is kept as a list plus a flag, like the selection, but has no size limit and does not
// ask the selection lock.
void cMapObjectActiveInstance::HoverOn() {
  if (m_hovered) return;
  cListManager::GetInstance()->Link(cListManager::LIST_HOVER, -1, this);
  m_hovered = 1;
  if (cGameMode::Get().IsGame() && IsCityOrVillage(this)) cObjectListeners::CityShown(this);
}

void cMapObjectActiveInstance::HoverOff() {
  if (!m_hovered) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_HOVER, -1, this);
  m_hovered = 0;
  // The null tells the listeners that no city is shown any more. It is sent for a city or village
  // alone, so leaving an army does not disturb what they show.
  if (cGameMode::Get().IsGame() && IsCityOrVillage(this)) cObjectListeners::CityShown(nullptr);
}

using building_lookup::GameNow;

// Turns percent into alpha by whole-number division: 50 gives 12750 / 100 = 127, and 100 or more
// gives 255 with transparency switched off. The percentage is expected to be 0 or more.
void cMapObjectActiveInstance::SetTransparency(int16_t percent, bool withAttachments, bool withDisplayActors) {
  const bool opaque = percent >= 100;
  const uint8_t alpha = opaque ? 255 : static_cast<uint8_t>(percent * 255 / 100);
  auto apply = [&](Actor* actor) {
    if (!actor) return;
    actor->set_transparent(opaque ? 0 : 1);
    actor->set_alpha(alpha, 1);
  };
  apply(m_actor);
  if (withAttachments)
    for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i) apply(m_actorList[i].actor);
  if (withDisplayActors)
    for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i) apply(m_extraActors[i]);
}

namespace {
// Mode 1 fades an occluded object, mode 2 marks it with a render flag, and other values record the
// state without changing the picture. Side outlines are drawn in mode 2 alone.
int32_t BuildingVisibilityMode() { return cObjectSettings::Get().GetBuildingVisibility(); }
}  // namespace

// Passes the same value to the main actor, the display's extra actors and the attached ones, so
// the whole object is drawn alike. Callers hand in 0 to return to normal drawing.
void cMapObjectActiveInstance::SetRenderFlag(uint32_t flag) {
  if (m_actor) actor_set_render_flag(m_actor, flag);
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
    actor_set_render_flag(m_extraActors[i], flag);
  for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
    if (m_actorList[i].actor) actor_set_render_flag(m_actorList[i].actor, flag);
}

void cMapObjectActiveInstance::SetOccluded(bool occluded) {
  // Acts on a change alone, so the actors are not touched again while the state stays the same.
  // The mode is read at the moment of the change.
  if ((m_occluded != 0) == occluded) return;
  m_occluded = occluded ? 1 : 0;
  const int32_t mode = BuildingVisibilityMode();
  if (mode == 1) {
    m_alphaPercent = occluded ? 50 : 100;
    SetTransparency(m_alphaPercent, true, true);
  } else if (mode == 2) {
    SetRenderFlag(occluded ? 0x1000000u : 0u);
  }
}

void cMapObjectActiveInstance::SetSideOutline(bool on, bool) {
  // Each call renews the countdown, even when the outline is on already. OutlineStep takes one off
  // per update, so the outline lasts as long as someone keeps asking for it.
  m_outlineTicks = 2;
  if ((m_outlineOn != 0) == on) return;
  m_outlineOn = on ? 1 : 0;
  if (BuildingVisibilityMode() != 2) return;
  // The flag carries the side: side 0 gives 0x1000001 and side 3 gives 0x1000004. The bare
  // 0x1000000 is what SetOccluded uses.
  SetRenderFlag(on ? static_cast<uint32_t>(m_side) + 0x1000001u : 0u);
  if (m_actor) actor_resort_in_scene(m_actor);
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i) actor_resort_in_scene(m_extraActors[i]);
  for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
    if (m_actorList[i].actor) actor_resort_in_scene(m_actorList[i].actor);
}

// After a request the count goes from 2 to 1 on the first update and from 1 to 0 on the second,
// which switches the outline off. SetSideOutline then sets the count to 2 again, but with
// m_outlineOn at 0 this step returns early.
void cMapObjectActiveInstance::OutlineStep() {
  if (m_outlineTicks < 1 || !m_outlineOn) return;
  if (--m_outlineTicks == 0) SetSideOutline(false, true);
}

// Updates the animations and then drops at most one finished one. Erasing invalidates the
// iterator, so the method returns at once; another finished animation waits for the next step,
// where its Update does nothing.
void cMapObjectActiveInstance::ExtraAnimationStep(int32_t time) {
  for (const auto& animation : m_extraAnimations) animation->Update(time);
  for (auto it = m_extraAnimations.begin(); it != m_extraAnimations.end(); ++it) {
    if ((*it)->m_finished) {
      m_extraAnimations.erase(it);
      return;
    }
  }
}

ExtraAnimation::ExtraAnimation() = default;

ExtraAnimation::~ExtraAnimation() = default;

void ExtraAnimation::PlayDisplayAnimation(cMapObjectDisplay* display) {
  // An animation number outside the slots, or a missing display, leaves the animation unstarted
  // and m_finished as it was.
  if (!display || m_animation < 0 || m_animation >= ANIM_SLOTS) return;
  PlayNamedAnimation(display, display->GetAnimationName(m_animation));
}

// A null name starts no clip, yet the animation still counts as running and its actor still loses
// its shadow, so a model can be moved along its curves without one.
void ExtraAnimation::PlayNamedAnimation(cMapObjectDisplay*, const char* name) {
  m_finished = 0;
  if (!m_actor) return;
  if (name) {
    // The clip starts at the first time of the position curve, so movement and path begin
    // together; without a curve it starts at 0.
    const uint32_t start = m_positionCurve ? static_cast<uint32_t>(m_positionCurve->m_T0) : 0u;
    m_actor->play_action(m_actor->anim, name, start, m_loop, m_blend, m_blend ? 0.2f : 0.0f, m_speed);
  }
  m_actor->set_cast_shadow(0);
}

void ExtraAnimation::PlayActorAnimation(cMapObjectDisplay* display, int32_t displayActor) {
  // The range is tested before the cast to 16 bits, because 65536 would otherwise turn into actor
  // 0.
  if (!display || displayActor < INT16_MIN || displayActor > INT16_MAX) return;
  PlayNamedAnimation(display, display->GetActorAnimationName(static_cast<int16_t>(displayActor), m_animation));
}

// Gives true while the animation still runs. The caller's time is used on the curves as it is, so
// it has to be on the same clock as their start and end times.
bool ExtraAnimation::Update(int32_t time) {
  if (m_finished) return false;
  // Finished is assumed first, and any curve with time left takes it back below. An animation
  // without curves is therefore over after its first update.
  m_finished = 1;
  const float t = static_cast<float>(time);
  int32_t alpha = 255;
  if (m_alphaCurve) {
    const float v = m_alphaCurve->Evaluate(t);
    // Clamped before the conversion, so a curve that overshoots, say to 300, gives 255 instead of
    // wrapping round.
    alpha = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : static_cast<int32_t>(v));
    if (m_actor) {
      m_actor->set_transparent(1);
      m_actor->set_tint_rgb(0x00FFFFFFu);
      m_actor->set_alpha(alpha, 0);
    }
    if (t < m_alphaCurve->m_T1) m_finished = 0;
  }
  if (m_positionCurve) {
    ControllerVector p = m_positionCurve->Evaluate(t);
    // Once the alpha is 0 the position curve no longer keeps the animation alive; an alpha or
    // heading curve that has not ended still does.
    if (alpha > 0) {
      if (t < m_positionCurve->m_T1) m_finished = 0;
    } else {
      // Faded out: kept under the ground rather than left standing invisible on its path.
      p.z -= 10000.0f;
    }
    if (m_actor) m_actor->set_position(p.x, p.y, p.z);
  }
  if (m_headingCurve) {
    if (m_actor) m_actor->set_heading(m_headingCurve->Evaluate(t));
    // The end time itself counts as finished, as for the other curves: the value at m_T1 is
    // applied in this update and the animation may then be dropped.
    if (t < m_headingCurve->m_T1) m_finished = 0;
  }
  return !m_finished;
}

// Fills one flag for each of the sides 0 to 7. A neutral object or one without a valid side gets
// eight zeros, and the scenario is not asked for at all.
void cMapObjectActiveInstance::GetAllies(uint8_t out[8]) {
  const cGameScenarioData* scenario = m_side >= 0 && m_side < 8 ? cGameScenarioData::GetInstance() : nullptr;
  for (int16_t i = 0; i < 8; ++i) out[i] = scenario && scenario->AreAllied(m_side, i) ? 1 : 0;
}

// In a game the owner's race counts, not the type's. Neutral objects, objects outside a game and
// those whose side is not found take the race of their type, or 0 without a type.
int32_t cMapObjectActiveInstance::GetRace() const {
  const int32_t typeRace = m_type ? m_type->m_stats.m_race : 0;
  if (m_side == 8 || !cGameMode::Get().IsGame()) return typeRace;
  const cSide* side = cGameScenarioData::GetInstance()->GetSide(m_side);
  return side ? side->m_race : typeRace;
}

// A type's identifier is the data's key, no name for a player: its text tag is. A type that
// has no text tag keeps its identifier, which still tells a modder which type it is.
cString cMapObjectActiveInstance::GetName() const {
  // A name given to this object comes before anything its type offers.
  if (m_name.GetText() && m_name.GetText()[0]) return m_name;
  if (!m_type) return cString();
  return m_type->m_text.GetText() && m_type->m_text.GetText()[0] ? m_type->m_text : m_type->m_name;
}

// Writes the name, translated when there is a text library, and cuts it to fit. With outSize 8 a
// text of ten characters is stored as seven and a terminating zero. out2 is set to an empty string
// when it has room.
void cMapObjectActiveInstance::GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) {
  if (out2 && out2Size > 0) out2[0] = 0;
  if (!out || outSize == 0) return;
  cString name = GetName();
  const char* tag = name.GetText() ? name.GetText() : "";
  const char* text = tag;
  // Without a library the tag itself is shown; a library that gives null makes the name empty.
  if (cTextLibrary* library = cTextLibrary::GetInstance()) text = library->GetText(tag);
  if (!text) text = "";
  size_t n = std::strlen(text);
  if (n >= outSize) n = outSize - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
}

bool cMapObjectActiveInstance::CanCreateScriptEffect(int32_t particleSystemId) {
  if (m_scriptEffectCount > kMaxScriptEffects - 1) return false;
  int32_t kept = 0;
  for (int32_t i = 0; i < m_scriptEffectCount; ++i) {
    const ScriptEffect& e = m_scriptEffects[i];
    // An entry stays only while its live id still belongs to the system it was started for.
    // Comparing the system guards against an id that has ended or now stands for another effect.
    if (ParticleSystemManager::GetParticleEffectSystem(e.liveEffectId) != e.particleSystemId) continue;
    // Kept entries move down in place. kept is never above i, so an entry is not overwritten
    // before it has been read.
    m_scriptEffects[kept++] = e;
  }
  // The count is lowered before the search below, so entries left over behind the kept ones are
  // not taken for running effects.
  m_scriptEffectCount = kept;
  for (int32_t i = 0; i < m_scriptEffectCount; ++i)
    if (m_scriptEffects[i].particleSystemId == particleSystemId) return false;
  return true;
}

// Records an effect that has been started. A live id of 0 or less is not recorded, and doubles are
// not looked for here: CanCreateScriptEffect is the one that refuses a system already running.
void cMapObjectActiveInstance::AddScriptEffect(int32_t particleSystemId, int32_t liveEffectId) {
  if (m_scriptEffectCount >= kMaxScriptEffects || liveEffectId <= 0) return;
  if (particleSystemId < 0 || particleSystemId >= ParticleSystemManager::GetParticleSystemCount()) return;
  m_scriptEffects[m_scriptEffectCount++] = {particleSystemId, liveEffectId};
}

bool cMapObjectActiveInstance::KeepsScenes() { return cGameMode::Get().IsRunningEditor(); }

int32_t cMapObjectActiveInstance::StoredClock() { return GameNow(); }

int16_t cMapObjectActiveInstance::Save(cFile& stream, const StoredContext& at) {
  return WriteRecord(stream, *this, at);
}

// When the stream fails, its status is returned and SettleLoaded is skipped, so the object holds
// whatever was read so far and has not been settled for use.
int16_t cMapObjectActiveInstance::Load(cFile& stream, const StoredContext& at) {
  FieldReader in(stream);
  Fields(in, at);
  if (!in.Ok()) return in.Status();
  SettleLoaded(at);
  return kStoredOk;
}

void cMapObjectActiveInstance::SettleLoaded(const StoredContext& at) {
  // An unknown display leaves the object without a look but its record whole; the table keeps
  // it (it refuses the section only for a damaged stream).
  cMapObjectInstance::SettleLoaded();
  // Resolved after the fields are in, because the lookup needs the m_typeId just read. The next
  // line in turn needs m_type.
  m_type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(m_typeId));
  // Records before version 17 take their flags from the type.
  if (at.version < 17 && m_type) m_stats.m_flags = m_type->m_stats.m_flags;
  // A refire wait counts from the game's clock. A saved game that brings its clock back keeps
  // the wait, so the battle goes on as it would have; one whose clock starts afresh (an older
  // save) would have it start in a time still to come, and the object is left as a new one is,
  // with no attack behind it.
  if (at.version >= 66 && m_lastAttackTime > StoredClock()) m_lastAttackTime = m_refireDelay = -1;
  m_scale = 1.0f;
  m_markerFlags[0] = m_markerFlags[1] = 0;
  // Type modifications count as not yet applied after loading, so the next ApplyTypeModifications
  // adds the full set, those for all sides included.
  m_typeModsApplied = 0;
}

// --- Speed tables ----------------------------------------------------------------------------

namespace {
// Step 5 is normal speed. The factor reaches 2.0 at step 14 and stays there, so higher steps move
// an object no faster.
const float kSpeedFactors[23] = {0.4f, 0.55f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.25f, 1.4f, 1.6f, 1.8f, 1.85f,
                                 1.9f, 1.95f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f,  2.0f, 2.0f, 2.0f};
// How long an attack takes at each step, from 6000 at step 0 to 1000 at steps 19 to 22.
// SetAttackDuration may change an entry, and the table serves every object at once.
int32_t g_attackDurations[23] = {6000, 5500, 5000, 4500, 4000, 3500, 3000, 2600, 2300, 2000, 1900, 1800,
                                 1700, 1600, 1500, 1400, 1300, 1200, 1100, 1000, 1000, 1000, 1000};
// Steps outside the table, negative ones too, read the last entry. A caller that wants a negative
// speed to mean slowest has to clamp it first, as StartAttackAnimation does.
int32_t StepIndex(int32_t step) { return step < 0 || step > 22 ? 22 : step; }
}  // namespace

float SpeedFactor(int32_t step) { return kSpeedFactors[StepIndex(step)]; }
int32_t AttackDuration(int32_t step) { return g_attackDurations[StepIndex(step)]; }
void SetAttackDuration(int32_t step, int32_t duration) {
  // Out-of-range steps are ignored here rather than moved to the last entry. The minimum of 20
  // also keeps zero out of the table, since PlayAnimation divides by these durations.
  if (step < 0 || step > 22 || duration < 20) return;
  g_attackDurations[step] = duration;
}

// --- Modifications ---------------------------------------------------------------------------

namespace {

// Null for a record of another kind or one whose definition is not found, in which case
// ApplyModTerms changes nothing.
const cActiveModification* ActiveDefinition(const LiveModification& record) {
  if (record.kind != MOD_ACTIVE) return nullptr;
  return dynamic_cast<const cActiveModification*>(
      cModificationManager::GetInstance()->GetModification(MOD_ACTIVE, record.defIndex));
}

// 16-bit statistics wrap as the stored fields do; the same terms come off again exactly.
void AddWhole(int16_t (&triple)[3], const ModifierValue& value, int32_t level, int sign) {
  // The term is worked out from BASE and not from the running total, so modifications do not build
  // on each other: two that each add 10 to a base of 100 give 120 in either order. Taking a term
  // off again gives back the same amount only while base and level are unchanged.
  const int32_t sum = ModifierWholeSum(value, triple[cObjectStats::BASE], level);
  triple[cObjectStats::MODIFIED] = static_cast<int16_t>(static_cast<uint16_t>(triple[cObjectStats::MODIFIED]) +
                                                        static_cast<uint16_t>(static_cast<int64_t>(sign) * sum));
}
// Regeneration is kept as a float but still changes by the whole-number sum, in the same way as
// the 16-bit statistics.
void AddWholeToFloat(float (&triple)[3], const ModifierValue& value, int32_t level, int sign) {
  triple[cObjectStats::MODIFIED] +=
      static_cast<float>(sign) * static_cast<float>(ModifierWholeSum(value, triple[cObjectStats::BASE], level));
}

// Times and statistics computed in floating point from game data: a value beyond int32 is held
// at the limit rather than converted out of range.
int32_t ToInt(double v) {
  // Written as a negated comparison so that NaN, which fails every comparison, lands here and
  // becomes 0. The bound lies one below INT32_MIN because a value such as -2147483648.5 still
  // truncates into range.
  if (!(v > -2147483649.0)) return v != v ? 0 : INT32_MIN;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// The bone an attack's effect rides: the hands and the head by their ids, else the named bone.
TransformFrame* AttackBone(Actor* actor, int32_t attach, const cString& boneName) {
  switch (attach) {
    case ATTACH_RIGHT_HAND: return BoneFrame(actor, BONE_ID_RIGHT_HAND, nullptr);
    case ATTACH_LEFT_HAND: return BoneFrame(actor, BONE_ID_LEFT_HAND, nullptr);
    case ATTACH_HEAD: return BoneFrame(actor, BONE_ID_HEAD, nullptr);
    default: return boneName.IsEmpty() ? nullptr : BoneFrame(actor, 0, boneName.GetText());
  }
}

}  // namespace

// Makes the running particle systems match the wanted ids: those no longer wanted are stopped, new
// ones started, and the ones in both sets play on without a restart.
void cMapObjectActiveInstance::ShowEffectParticles(const int32_t* wanted, int count) {
  const auto isWanted = [&](int32_t id) { return std::find(wanted, wanted + count, id) != wanted + count; };
  const auto isShown = [&](int32_t id) {
    return std::find(m_effectParticles.begin(), m_effectParticles.end(), id) != m_effectParticles.end();
  };
  // Equal counts plus every wanted id being shown means equal sets, provided that wanted holds no
  // id twice. m_effectParticles holds none, because an id is added only after isShown has said no.
  bool same = static_cast<size_t>(count) == m_effectParticles.size();
  for (int i = 0; same && i < count; ++i) same = isShown(wanted[i]);
  if (same) return;
  for (int32_t id : m_effectParticles)
    if (!isWanted(id) && m_actor) ParticleSystemManager::RemoveActorParticleSystem(m_actor, id);
  // The systems were stopped in the loop above; erasing the ids first would have lost the record
  // of which ones to stop.
  m_effectParticles.erase(
      std::remove_if(m_effectParticles.begin(), m_effectParticles.end(), [&](int32_t id) { return !isWanted(id); }),
      m_effectParticles.end());
  const D3DVECTOR none = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < count; ++i) {
    const int32_t id = wanted[i];
    if (isShown(id)) continue;
    m_effectParticles.push_back(id);
    if (!m_actor) continue;
    // An army whose display lists effect points gets one instance of the system at each point.
    // Other objects get a single instance on the actor, without offset.
    const bool points = m_activeKind == KIND_ARMY && m_display && !m_display->m_spellEffectParticles.empty();
    if (!points) {
      StartEffectOnActor(id, m_actor, none, 0.0f, 1);
      continue;
    }
    for (const SpellEffectParticle& point : m_display->m_spellEffectParticles) {
      const D3DVECTOR offset = {point.offsetX, point.offsetY, point.offsetZ};
      // Bone 0 leaves the instance on the actor itself. The empty name matters for ids that
      // AttackBone does not know, which then give no bone as well.
      TransformFrame* bone = point.bone == 0 ? nullptr : AttackBone(m_actor, point.bone, cString());
      StartEffectOnActor(id, m_actor, offset, m_heading, point.lockFlag, bone);
    }
  }
}

// Starts a particle system that follows the actor and gives its live id. The actor must not be
// null, since its position is read at once.
int32_t cMapObjectActiveInstance::StartEffectOnActor(int32_t scriptId, Actor* actor, const D3DVECTOR& offset,
                                                     float heading, uint8_t mode, TransformFrame* bone) {
  cParticleSpawnInfo info;
  info.m_scriptId = scriptId;
  info.m_actor = actor;
  actor->get_position(&info.m_position);
  info.m_offset = offset;
  info.m_heading = heading;
  info.m_mode = mode;
  const int32_t id = ParticleSystemManager::CreateParticleSystemOnActor(info);
  // The system is first made on the actor and then tied to the bone. The lookup may give null when
  // nothing was started, and the id is handed back either way.
  if (bone)
    if (ParticleEffect* effect = ParticleSystemManager::GetParticleEffect(id)) effect->attach(actor, bone);
  return id;
}

// Adds one record's terms to the MODIFIED values, or takes them off with a sign of -1. FINAL
// values do not change until RecomputeStats runs.
void cMapObjectActiveInstance::ApplyModTerms(const LiveModification& record, int sign) {
  const cActiveModification* def = ActiveDefinition(record);
  if (!def) return;
  cObjectStats& s = m_stats;
  const int32_t level = s.m_level;
  AddWhole(s.m_combat, def->combat, level, sign);
  AddWhole(s.m_damage, def->damage, level, sign);
  AddWhole(s.m_maxLife, def->maxLife, level, sign);
  AddWhole(s.m_maxPower, def->maxPower, level, sign);
  AddWhole(s.m_armor, def->armor, level, sign);
  AddWhole(s.m_attackSpeed, def->attackSpeed, level, sign);
  AddWhole(s.m_moveSpeed, def->moveSpeed, level, sign);
  AddWhole(s.m_vision, def->visionRadius, level, sign);
  AddWhole(s.m_range, def->range, level, sign);
  AddWhole(s.m_leadership, def->leadership, level, sign);
  AddWholeToFloat(s.m_healthRegen, def->healthRegen, level, sign);
  AddWholeToFloat(s.m_powerRegen, def->powerRegen, level, sign);
  // The range also scales the range factors, untruncated.
  const ModifierTerms multiplier = ModifierTermsFor(def->range, s.m_rangeMultiplier[cObjectStats::BASE], level);
  // Multiplying and adding parts are kept apart because GetRangeOf applies them to an attack's own
  // range, not to the object's.
  s.m_rangeMultiplier[cObjectStats::MODIFIED] += static_cast<float>(sign) * multiplier.multiplyTerm;
  s.m_rangeAddition[cObjectStats::MODIFIED] += static_cast<float>(sign) * multiplier.addTerm;
  // Marks the FINAL values as behind the MODIFIED ones; RecomputeStats clears the mark.
  m_effectsDirty = 1;
}

namespace {
// Modified = base for every value that modifications change.
void ResetModified(cObjectStats& s) {
  // These are the values ApplyModTerms changes. A statistic that gains a modification term has to
  // be added here too, or its terms would pile up with each recomputation. Conferred leadership is
  // absent because no term touches it.
  for (int16_t(*t)[3] : {&s.m_combat, &s.m_maxLife, &s.m_armor, &s.m_moveSpeed, &s.m_leadership, &s.m_attackSpeed,
                         &s.m_damage, &s.m_range, &s.m_vision, &s.m_maxPower})
    (*t)[cObjectStats::MODIFIED] = (*t)[cObjectStats::BASE];
  for (float(*t)[3] : {&s.m_powerRegen, &s.m_healthRegen, &s.m_rangeMultiplier, &s.m_rangeAddition})
    (*t)[cObjectStats::MODIFIED] = (*t)[cObjectStats::BASE];
}
}  // namespace

bool cMapObjectActiveInstance::AddModification(LiveModification* record) {
  if (!record || record->kind != MOD_ACTIVE) return false;
  // The same record may be offered more than once, for instance when side modifications are
  // applied again, and must count a single time.
  for (LiveModification* held : m_statMods)
    if (held == record) return false;
  const cModification* def = cModificationManager::GetInstance()->GetModification(record->kind, record->defIndex);
  // The definition decides whether this object is among its targets; a refused record is not
  // stored and changes no value.
  if (!def || !def->IsTarget(m_id)) return false;
  m_statMods.push_back(record);
  m_statModCount = static_cast<int16_t>(m_statMods.size());
  ApplyModTerms(*record, 1);
  return true;
}

void cMapObjectActiveInstance::RemoveModification(LiveModification* record) {
  if (!record || record->kind != MOD_ACTIVE) return;
  for (auto it = m_statMods.begin(); it != m_statMods.end(); ++it) {
    if (*it != record) continue;
    m_statMods.erase(it);
    m_statModCount = static_cast<int16_t>(m_statMods.size());
    // The modified values are summed again from the base rather than the terms taken off, so
    // that floating-point sums come back exactly to what they were.
    ResetModified(m_stats);
    // The record has already left m_statMods, so the sum is made from the others alone. A record
    // that was not held never reaches this point and changes nothing.
    for (LiveModification* held : m_statMods) ApplyModTerms(*held, 1);
    m_effectsDirty = 1;
    return;
  }
}

// Rebuilds MODIFIED from BASE and the held records, then FINAL from MODIFIED and the effects at
// work on the object. Because it starts from BASE each time, it can run at every update without
// errors adding up.
void cMapObjectActiveInstance::RecomputeStats() {
  cObjectStats& s = m_stats;
  ResetModified(s);
  for (LiveModification* held : m_statMods) ApplyModTerms(*held, 1);
  const int F = cObjectStats::FINAL, M = cObjectStats::MODIFIED;
  cEffectModifiers e;
  EffectManager::GetInstance()->ComputeModifiers(e, *this);
  auto scaled = [&](int16_t(&t)[3], int mul) {
    // Each multiplier has its additive partner kAdditiveOffset places further on. With a modified
    // value of 40, a multiplier of 1.5 and an addition of 3, the final value is 63; fractions are
    // cut off.
    t[F] = static_cast<int16_t>(ToInt(t[M] * e.values[mul] + e.values[mul + cEffectModifiers::kAdditiveOffset]));
  };
  scaled(s.m_armor, cEffectModifiers::kArmorMul);
  scaled(s.m_combat, cEffectModifiers::kCombatMul);
  scaled(s.m_damage, cEffectModifiers::kDamageMul);
  scaled(s.m_range, cEffectModifiers::kRangeMul);
  // Effects cannot take the last cell of range from an object that has range to begin with. A base
  // of 0 may stay 0.
  if (s.m_range[cObjectStats::BASE] > 0 && s.m_range[F] < 1) s.m_range[F] = 1;
  scaled(s.m_moveSpeed, cEffectModifiers::kMoveSpeedMul);
  scaled(s.m_attackSpeed, cEffectModifiers::kAttackSpeedMul);
  scaled(s.m_leadership, cEffectModifiers::kLeadershipMul);
  // The regeneration rates stay floats and name their additions directly instead of going through
  // the offset.
  s.m_powerRegen[F] =
      s.m_powerRegen[M] * e.values[cEffectModifiers::kManaRegenMul] + e.values[cEffectModifiers::kManaRegenAdd];
  s.m_healthRegen[F] =
      s.m_healthRegen[M] * e.values[cEffectModifiers::kLifeRegenMul] + e.values[cEffectModifiers::kLifeRegenAdd];
  s.m_conferredLeadership[F] = s.m_conferredLeadership[M] * e.values[cEffectModifiers::kConferredLeadershipMul];
  // The range factors use the same effect values as the range itself, so attacks with their own
  // range are lengthened or shortened along with it.
  s.m_rangeMultiplier[F] = s.m_rangeMultiplier[M] * e.values[cEffectModifiers::kRangeMul];
  s.m_rangeAddition[F] = s.m_rangeAddition[M] + e.values[cEffectModifiers::kRangeAdd];
  // Vision, maximum life and maximum power take modifications but no effect modifiers, so their
  // final value is the modified one.
  s.m_vision[F] = s.m_vision[M];
  s.m_maxLife[F] = s.m_maxLife[M];
  s.m_maxPower[F] = s.m_maxPower[M];
  m_statsDirty = 0;
  m_effectsDirty = 0;
}

// Turns the modifications listed by the type into live records for this object. It can run again
// after a change of side: side-bound records are then replaced, and those for all sides stay.
// Neutral objects get none.
void cMapObjectActiveInstance::ApplyTypeModifications() {
  if (m_side < 0 || m_side > 7 || !cGameMode::Get().IsGame() || !m_type) return;
  cModificationManager* manager = cModificationManager::GetInstance();
  if (m_typeModsApplied) {
    std::vector<LiveModification*> kept;
    for (LiveModification* record : m_typeMods) {
      // A record for all sides does not depend on the owner and is kept. The loop below skips
      // definitions marked m_allSides for the same reason, or they would be added twice.
      if (record->scope != MOD_SCOPE_ALL)
        manager->RemoveLiveModification(record);
      else
        kept.push_back(record);
    }
    m_typeMods.swap(kept);
  }
  // Whatever is not an army, a chest included, registers under the building group.
  const int32_t targetKind = m_activeKind == KIND_ARMY ? MOD_TARGET_ARMY : MOD_TARGET_BUILDING_GROUP;
  for (int32_t kind = 0; kind < MOD_KIND_COUNT; ++kind) {
    const auto& list = m_type->m_modifications[kind];
    for (int i = 0; i < list.size(); ++i) {
      const cModification* def = manager->GetModification(kind, list[i]);
      if (!def || (m_typeModsApplied && def->m_allSides)) continue;
      // A null answer means no live record was made, and it must stay out of m_typeMods, whose
      // entries are read through without a test.
      if (LiveModification* record = manager->AddLiveModification(list[i], kind, m_id, targetKind, m_side))
        m_typeMods.push_back(record);
    }
  }
  m_typeModCount = static_cast<int16_t>(m_typeMods.size());
  m_typeModsApplied = 1;
  OnAttached();
}

void cMapObjectActiveInstance::ClearModifications() {
  // An object holds records only while their manager lives: its end takes them off every object
  // of the table.
  std::vector<LiveModification*> records;
  // The member list is emptied before the first record is removed, so the loop walks its own copy
  // whatever the removal does to this object.
  records.swap(m_typeMods);
  for (LiveModification* record : records) cModificationManager::GetInstance()->RemoveLiveModification(record);
  m_typeModCount = 0;
  // With the mark cleared, the next ApplyTypeModifications also brings back the records for all
  // sides, which were removed here with the others.
  m_typeModsApplied = 0;
}

// Offers this object the live records of its side and, when asked, those that hold for all sides.
// AddModification refuses the ones it already holds or is no target of, so repeating the call
// counts nothing twice.
void cMapObjectActiveInstance::ApplySideModifications(bool withNeutral) {
  if (m_side == 8 || m_side < 0 || m_side > 8 || !cGameMode::Get().IsGame()) return;
  cModificationManager* manager = cModificationManager::GetInstance();
  const int16_t scopes[2] = {m_side, withNeutral ? int16_t(MOD_SCOPE_ALL) : int16_t(-1)};
  for (int16_t scope : scopes) {
    const int16_t count = manager->GetLiveCount(scope, MOD_ACTIVE);
    for (int16_t i = 0; i < count; ++i) {
      LiveModification* record = manager->GetLiveModification(scope, MOD_ACTIVE, i);
      if (record->local) {
        if (record->targetKind == MOD_TARGET_OBJECT && record->targetId != m_id) break;
        if (!IsModificationTarget(record->targetId)) break;
      }
      AddModification(record);
    }
  }
}

// Has to run while m_side is still the side being left, because the scope is read from it. Records
// that the object does not hold are passed over by RemoveModification. Side 8 is let through here,
// though ApplySideModifications gives it nothing.
void cMapObjectActiveInstance::RemoveSideModifications(bool withNeutral) {
  if (m_side < 0 || m_side > 8) return;
  cModificationManager* manager = cModificationManager::GetInstance();
  const int16_t scopes[2] = {m_side, withNeutral ? int16_t(MOD_SCOPE_ALL) : int16_t(-1)};
  for (int16_t scope : scopes) {
    const int16_t count = manager->GetLiveCount(scope, MOD_ACTIVE);
    for (int16_t i = 0; i < count; ++i) {
      LiveModification* record = manager->GetLiveModification(scope, MOD_ACTIVE, i);
      if (record->local && !IsModificationTarget(record->targetId)) break;
      RemoveModification(record);
    }
  }
}

// Builds the object's modifications anew: its type's records are dropped and added again, then the
// manager applies the live ones to it.
void cMapObjectActiveInstance::RefreshModifications() {
  ClearModifications();
  ApplyTypeModifications();
  cModificationManager::GetInstance()->ApplyToObject(m_id);
  OnAttached();
  if (m_side < 0 || m_side > 8) return;
  cListIterator it;
  // Filter 2 picks the buildings from the side's list, and each of them is told, since a change in
  // this object's modifications can matter to more than the object itself.
  it.Init(cListManager::LIST_SIDE, 2, m_side);
  for (cMapObjectActiveInstance* building = it.First(); building; building = it.Next()) building->OnAttached();
}

// Pays a side for something that happened to this object. The paid side need not be the owner, and
// an entry counts when its trigger, its race and the relation between the two sides all fit.
void cMapObjectActiveInstance::GrantResourceEvent(int32_t eventType, int16_t side) {
  // The game's scenario is made with a game's level (cScenarioLoader::MakeLevel).
  assert(cGameScenarioData::HasInstance());
  if (side == 8 || !m_type) return;
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  cGameSide* payee = scenario->GetGameSide(side);
  if (!payee) return;
  const auto& events = m_type->m_resourceEvents;
  for (int i = 0; i < events.size(); ++i) {
    const cResourceEvent& e = events[i];
    if (e.trigger != eventType || e.race != payee->m_race) continue;
    const bool allied = scenario->AreAllied(side, m_side);
    // An entry may name several relations at once, and one that holds is enough.
    const bool passes = ((e.sides & RESOURCE_SIDE_ME) && side == m_side) ||
                        ((e.sides & RESOURCE_SIDE_ALLY) && allied) || ((e.sides & RESOURCE_SIDE_ENEMY) && !allied);
    if (!passes) continue;
    // Entries per level pay an army by its level; other objects count as one.
    const float n = e.perLevel && m_activeKind == KIND_ARMY ? static_cast<float>(m_stats.m_level) : 1.0f;
    const bool shown = side == cGameMode::Get().GetLocalSide() && IsOnScreen();
    for (int32_t r : {cResourceAmounts::GOLD, cResourceAmounts::REPUTATION, cResourceAmounts::BLOOD,
                      cResourceAmounts::SOULS, cResourceAmounts::STONE}) {
      // The multiplier and the addend belong to the paid side. At level 5, with an amount of 10, a
      // multiplier of 1.5 and an addend of 2, gold pays 5 * 10 * 1.5 + 2 = 77. Reputation for a
      // destroyed object adds instead: 5 + 10 = 15, without multiplier or addend.
      const cGameSide::PerEvent pair = payee->GetPerEvent(r);
      const float amount = e.amounts.m_amount[r];
      const float paid = r == cResourceAmounts::REPUTATION && eventType == RESOURCE_EVENT_DESTROY
                             ? n + amount
                             : n * amount * pair.multiplier + pair.addend;
      payee->m_resources.Add(r, paid);
      // The local player sees what the object paid rise from it.
      const char* plus = r == cResourceAmounts::GOLD    ? "Plus1GoldSmall"
                         : r == cResourceAmounts::BLOOD ? "Plus1BloodSmall"
                         : r == cResourceAmounts::SOULS ? "Plus1SoulsSmall"
                         : r == cResourceAmounts::STONE ? "Plus1StoneSmall"
                                                        : nullptr;
      // The sign is drawn for the player on this machine alone, when the object is on screen and
      // the payment is more than half a unit. Reputation has no sign.
      if (plus && shown && paid > 0.5f) {
        cParticleSpawnInfo info;
        info.m_scriptId = ParticleSystemManager::LookupParticleSystemId(plus);
        info.m_position = {m_position[0], m_position[1], m_position[2]};
        ParticleSystemManager::CreateParticleSystem(info);
      }
    }
  }
}

bool cMapObjectActiveInstance::IsComputerControlled() const { return m_side == 8 || SideManager::IsAIPlayer(m_side); }

// The host answers for the computer's and the neutral objects, and each machine for those of its
// own side. StartAttackOnTarget uses this so that a machine does not announce attacks for objects
// that another one controls.
bool cMapObjectActiveInstance::IsLocallyControlled() const {
  return (IsComputerControlled() && cGameMode::Get().IsHost()) || m_side == cGameMode::Get().GetLocalSide();
}

// --- Side change, damage and death -----------------------------------------------------------

namespace {
// Tests one bit of m_class. The class number itself sits in the low byte, which is why it is
// compared elsewhere after masking with 0xFF.
bool IsStoneDrainer(const cMapObjectActiveInstance* object) {
  return (object->m_stats.m_class & SPECIAL_STONE_DRAINER) != 0;
}
}  // namespace

void cMapObjectActiveInstance::ApplySideColours(int16_t side) {
  if (!m_display) return;
  if (m_actor)
    SetSideTexture(m_actor->plane, m_display->GetSideColourTexture(side), m_display->m_sideColourSlot,
                   m_display->m_sideColourMaterial);
  // The same index is used for the actors and for their descriptions in the display, so the loop
  // stops at the shorter of the two lists.
  const int32_t actors =
      std::min<int32_t>(static_cast<int32_t>(m_extraActors.size()), static_cast<int32_t>(m_display->m_actors.size()));
  for (int32_t i = 0; i < actors; ++i) {
    const DisplayActor& d = m_display->m_actors[static_cast<size_t>(i)];
    if (m_extraActors[i])
      SetSideTexture(m_extraActors[i]->plane, m_display->GetActorSideColourTexture(static_cast<int16_t>(i), side),
                     d.sideColourSlot, d.sideColourMaterial);
  }
}

// Moves the object to another side, or dresses and registers it anew when newSide is the side it
// already has. The order matters: modifications are taken off under the old m_side and put on
// under the new one.
void cMapObjectActiveInstance::ChangeSide(int16_t newSide, int16_t oldSide, int) {
  if (IsStoneDrainer(this)) {
    // Tested before a -1 is replaced below, so the call from AttachActors adds the object to its
    // side's count without first taking it off.
    if (oldSide >= 0 && oldSide <= 7 && SideManager::IsAIPlayer(oldSide))
      cAIPlayer::CountStoneDrainer(oldSide, this, false);
    if (newSide >= 0 && newSide <= 7 && SideManager::IsAIPlayer(newSide))
      cAIPlayer::CountStoneDrainer(newSide, this, true);
  }
  const int16_t before = m_side;
  // -1 stands for the present side, or for neutral when the object has none.
  if (oldSide == -1) oldSide = m_side == -1 ? int16_t(8) : m_side;
  ApplySideColours(newSide);
  // Records for all sides stay on the object, since they hold for the new side as well.
  RemoveSideModifications(false);
  m_side = newSide;
  // An object that was neutral has had no side modifications at all, so it also needs the ones for
  // all sides now.
  ApplySideModifications(oldSide < 0 || oldSide > 7);
  LinkSide(newSide);
  OnAttached();
  // An object off the map has no visibility of its own to update. On the map its view is withdrawn
  // and added again for the new side.
  if (cGameMode::Get().IsGame() && m_gridPos.x >= 0 && m_gridPos.y >= 0) {
    UpdateVisibility(false);
    cVisionMap::RemoveObjectViewer(this);
    cVisionMap::AddObjectViewer(this, newSide);
  }
  if (newSide != before) {
    // Another side's object is neither selected nor hovered by this player.
    if (m_selected) {
      // Unlinks directly because Deselect would keep a living object selected while the selection
      // is locked.
      cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
      m_selected = 0;
      if (cGameMode::Get().IsRunningGame()) cObjectListeners::SelectionChanged();
    }
    HoverOff();
  }
}

namespace {
constexpr int32_t kInvisibleLeashAfterStrike = 60000;  // ms
}  // namespace

// Applies one blow: the attacker is exposed, a computer owner is told, life is taken, and death
// follows when less than 1 is left. Messages, numbers and blood are decided between taking the
// life and testing for death.
void cMapObjectActiveInstance::TakeDamage(int32_t attackerId, int32_t amount) {
  // A dead object takes no more damage, so Die is not called again from here for later blows.
  if (!m_alive) return;
  // The attacker may be gone when its blow arrives. The damage still counts, but there is nobody
  // to expose and no side to charge it to.
  cMapObjectActiveInstance* attacker = cActiveObjectInstanceManager::Find(attackerId);
  if (cArmyInstance* army = dynamic_cast<cArmyInstance*>(attacker)) {
    // m_concealed is read before EndConceal is called, since it tells whether the blow came from
    // hiding.
    if (army->m_concealed) army->m_ambushStrikeLeft = cArmyInstance::kAmbushStrikeTime;
    army->EndConceal();
    // A blow unmasks an invisible striker, a script's as much as a melee hit; the leash on its
    // hiding place runs on for a minute from the blow.
    if (army->m_status.m_invisible) {
      army->m_status.m_invisible = 0;
      army->m_status.m_invisibleTimeLeft = kInvisibleLeashAfterStrike;
      army->m_status.m_concealDelay = 0;
    }
  }
  // A computer side's army that is hurt tells its taskforce; its answer is its own affair.
  if (cAIPlayer* computer = m_activeKind == KIND_ARMY ? SideManager::GetAIPlayer(m_side) : nullptr)
    computer->OnUnitDamaged(dynamic_cast<cArmyInstance*>(this), attackerId, static_cast<float>(amount));
  cObjectStats& s = m_stats;
  const int16_t bossSide = attacker ? attacker->m_side : int16_t(-1);
  // The boss keeps a pool per attacking side; a neutral attacker has none and hits its life.
  const bool boss = (s.m_class & 0xFF) == CLASS_DIABLO && attacker && bossSide >= 0 && bossSide <= 7;
  const float fAmount = static_cast<float>(amount);
  bool showNumber = true;
  if (boss) {
    // The shares below are measured against the full maximum life, which each side's pool is
    // compared with separately.
    const float t = s.m_maxLife[cObjectStats::FINAL];
    const float old = s.m_sideLife[bossSide];
    // A blow larger than the pool empties it and sends the notice with 0. One exactly as large
    // takes the other branch and also leaves 0.
    if (fAmount > old) {
      s.m_sideLife[bossSide] = 0.0f;
      ObjectsMessages::SendBossNotice(337, bossSide, m_id, 0);
    } else {
      const float now = old - fAmount;
      s.m_sideLife[bossSide] = now;
      int32_t percent = 0;
      // The lowest mark is tried first, so a blow that passes several reports one of them: with a
      // maximum of 1000, a fall from 800 to 200 passes 75, 50 and 25 percent and reports 25.
      if (old > 0.25f * t && 0.25f * t >= now)
        percent = 25;
      else if (old > 0.5f * t && 0.5f * t >= now)
        percent = 50;
      else if (old > 0.75f * t && 0.75f * t >= now)
        percent = 75;
      if (percent) ObjectsMessages::SendBossNotice(337, bossSide, m_id, percent);
    }
    const int32_t time = GameNow();
    // One clock per attacking side: the notice goes out at the first blow and then no sooner than
    // 300000 later on the game clock, with 0 meaning not yet sent. The difference is taken in 64
    // bits so that it cannot overflow.
    int32_t& notice = s.m_sideNoticeTime[bossSide];
    // Only the machine that sends the notice keeps its clock.
    if (cHostOutbox::Level().Decides() && (notice == 0 || static_cast<int64_t>(time) - notice >= 300000)) {
      notice = time;
      ObjectsMessages::SendBossNotice(336, bossSide, m_id, 0);
    }
    // Each side wears down its own pool, so the number is shown on the machine of the side that
    // struck.
    showNumber = bossSide == cGameMode::Get().GetLocalSide();
  } else {
    s.m_life = fAmount > s.m_life ? 0.0f : s.m_life - fAmount;
  }
  const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(this);
  const bool demonStone = building && building->m_kind == BK_DEMONSTONE;
  if (amount > 0 && showNumber && m_actor && m_actor->shown && !demonStone)
    cObjectListeners::DamageShown(this, static_cast<int16_t>(amount));
  // Blood is certain once life has run out and otherwise a matter of the type's probability.
  // StartHitEffect reads m_type without a test and relies on the one made here.
  if (cObjectSettings::Get().ShowsBlood() && m_type) {
    cDice* dice = cDice::GetInstance();
    if (s.m_life <= 0.0f || (dice && dice->RandomUnit() < m_type->m_stats.m_bloodProbability)) StartHitEffect();
  }
  if (boss) {
    // Anything below 1 counts as empty. The notice names the attacker, and the object does not die
    // here, since the pools of other sides may still hold life.
    if (s.m_sideLife[bossSide] < 1.0f) {
      s.m_sideLife[bossSide] = 0.0f;
      ObjectsMessages::SendBossNotice(338, bossSide, m_id, attacker->m_id);
    }
  } else if (s.m_life < 1.0f) {
    // Set before Die is called, so that whatever runs on death can already read it. The limit is
    // 25 in this single blow, not over several.
    m_bigHit = amount >= 25 ? 1 : 0;
    s.m_life = 0.0f;
    Die(attacker);
  }
  // Read after Die, which may have changed both m_selected and m_alive.
  if (m_selected && cGameMode::Get().IsRunningGame()) {
    // A hit that kills changes the selection; one that does not, only the bars.
    if (m_alive)
      cObjectListeners::SelectedDamaged();
    else if (m_activeKind == KIND_ARMY)
      cObjectListeners::SelectionChanged();
  }
}

// m_alive goes first because other code asks it: Deselect, for example, lets a dead object go even
// while the selection is locked.
void cMapObjectActiveInstance::Die(cMapObjectActiveInstance*) {
  m_alive = 0;
  m_deathTime = GameNow();
  // Takes back the count made in ChangeSide, so a computer side does not go on reckoning with a
  // dead stone drainer.
  if (m_side >= 0 && m_side <= 7 && SideManager::IsComputerSide(m_side) && IsStoneDrainer(this))
    cAIPlayer::CountStoneDrainer(m_side, this, false);
  const cPortal* portal = dynamic_cast<const cPortal*>(m_type);
  // A portal whose type has a downgrade keeps its modifications through death; everything else
  // gives its type's records back.
  if (!portal || !portal->m_own.downgrade) ClearModifications();
}

// --- Actions ---------------------------------------------------------------------------------

void cMapObjectActiveInstance::SetAction(int32_t action, int16_t x, int16_t y, cMapObjectActiveInstance* target) {
  const int32_t targetId = target ? target->m_id : -1;
  // An order equal to the running one is dropped so that it does not start over: actions 0, 5 and
  // 7 in any case, a move to the same cell, and an attack or action 6 on the same target. A move
  // to another cell passes through and counts as new.
  if (action == m_action.action) {
    if (action == 0 || action == 5 || action == 7) return;
    if (action == ACTION_MOVE && m_action.targetCell == GridPos(x, y)) return;
    if ((action == ACTION_ATTACK || action == 6) && m_action.targetId == targetId) return;
  }
  m_action.action = action;
  // Sends the next ProcessAction to StartAction instead of ContinueAction.
  m_action.changed = 1;
  // Cell and target are written only by the actions that use them, so an idle order leaves the
  // earlier values standing.
  if (action == ACTION_MOVE) m_action.targetCell = GridPos(x, y);
  if (action == ACTION_ATTACK || action == 6) m_action.targetId = targetId;
}

void cMapObjectActiveInstance::ProcessAction() {
  if (m_action.changed)
    StartAction();
  else
    ContinueAction();
}

void cMapObjectActiveInstance::RunAction(int32_t time) {
  // A running animation is allowed to end before the action goes on, unless ShouldInterruptIdle
  // says it may be cut short.
  if (time < m_animEnd && !ShouldInterruptIdle(time)) return;
  ProcessAction();
}

// --- Attacks ---------------------------------------------------------------------------------

const cAttackDefinition* cMapObjectActiveInstance::CurrentAttack() const {
  // Gives a pointer into the type's own list, shared by all objects of that type. Null covers both
  // no attack chosen, index -1, and an index beyond the list.
  if (!m_type || m_currentAttack < 0 || m_currentAttack >= static_cast<int>(m_type->m_attacks.attacks.size()))
    return nullptr;
  return &m_type->m_attacks.attacks[m_currentAttack];
}

bool cMapObjectActiveInstance::CanAttack() const { return m_type && !m_type->m_attacks.attacks.empty(); }

// Copies the attack's moments and effects into the object, where PlayAnimation and PlaySwingUntil
// read them, so it has to run before the swing is started. A bad index clears the choice but
// leaves the copied values.
void cMapObjectActiveInstance::SetCurrentAttack(int16_t index) {
  if (index < 0 || !m_type || index >= static_cast<int>(m_type->m_attacks.attacks.size())) {
    m_currentAttack = -1;
    return;
  }
  m_currentAttack = index;
  const cAttackDefinition& a = m_type->m_attacks.attacks[index];
  m_attackActivation = a.activation;
  m_attackEffectActivation = a.effect_activation;
  m_attackEffect = a.effect;
  m_attackMissile = a.missile;
  m_strikeCallback = a.callback;
  m_attackSecondaryActivation = a.secondary_effect_activation;
  m_attackSecondaryEffect = a.secondary_effect;
  m_secondaryOffset[0] = a.secondary_effect_x;
  m_secondaryOffset[1] = a.secondary_effect_y;
  m_secondaryOffset[2] = a.secondary_effect_z;
  m_cameraShakeMagnitude = a.camera_shaking_magnitude;
  m_cameraShakeDuration = a.camera_shaking_duration;
}

int16_t cMapObjectActiveInstance::GetRangeOf(const cAttackDefinition& attack) const {
  // An attack with checkrange -1 uses the object's own final range. Otherwise its range is scaled:
  // 10 with a multiplier of 1.5 and an addition of 2 gives 17, cut to a whole number.
  if (attack.checkrange == -1) return m_stats.m_range[cObjectStats::FINAL];
  return static_cast<int16_t>(attack.checkrange * m_stats.m_rangeMultiplier[cObjectStats::FINAL] +
                              m_stats.m_rangeAddition[cObjectStats::FINAL]);
}

// The longest range among the attacks open at the present level. Without a type it is 0; when no
// attack is open it is -1.
int16_t cMapObjectActiveInstance::GetAttackRange() {
  if (!m_type) return 0;
  int16_t best = -1;
  for (const cAttackDefinition& a : m_type->m_attacks.attacks)
    if (a.require_level == 0 || a.require_level <= m_stats.m_level) best = std::max(best, GetRangeOf(a));
  return best;
}

// Asked of the target, about an attacker. Distance is the larger of the two axis differences, so a
// range covers a square and a diagonal step counts as one.
bool cMapObjectActiveInstance::IsWithinRange(int32_t attackerId, int16_t range) {
  const cMapObjectActiveInstance* attacker = cActiveObjectInstanceManager::Find(attackerId);
  if (!attacker) return false;
  int32_t t = 0;
  if (m_activeKind == KIND_ARMY) {
    t = GetRadius();
  } else if (m_actor) {
    // The body in the rules: a building under construction reaches as far as when finished.
    t = static_cast<int32_t>(std::ceil(GetBodyRadius() / 60.0f));
  }
  // One cell is added to the range, and the radii of both bodies count. With range 3, an attacking
  // army of radius 1 and a target army of radius 1, a is 5 and the target may be 6 cells away.
  int32_t a = range + 1;
  if (attacker->m_activeKind == KIND_ARMY) a += attacker->GetRadius();
  const GridPos from = attacker->m_gridPos;
  const int32_t dx = std::abs(from.x - m_gridPos.x), dy = std::abs(from.y - m_gridPos.y);
  if (std::max(dx, dy) > a + t) return false;
  // For an army the square around its centre is exact enough. Buildings and chests go on to the
  // test of the cells they really stand on.
  if (m_activeKind == KIND_ARMY) return true;
  cMapSystem* map = cMapSystem::GetInstance();
  const int32_t reach = a + t;
  const int32_t x0 = std::max(0, from.x - reach), x1 = std::min<int32_t>(map->m_width - 1, from.x + reach);
  const int32_t y0 = std::max(0, from.y - reach), y1 = std::min<int32_t>(map->m_height - 1, from.y + reach);
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      // A cell counts within a alone, without the target's own t, because here the real cell of
      // the target is looked for and not its centre.
      if (std::max(std::abs(x - from.x), std::abs(y - from.y)) > a) continue;
      const cMapGrid* cell = map->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (!cell) continue;
      const cMapObjectActiveInstance* occupant =
          m_activeKind == KIND_CHEST ? static_cast<const cMapObjectActiveInstance*>(cell->m_chest) : cell->m_building;
      if (occupant == this) return true;
    }
  return false;
}

// Answers whether this attack may be used on the target at all; range and level are judged
// elsewhere. Two player sides that are allied do not fight, while a neutral on either end skips
// that test.
bool cMapObjectActiveInstance::CanAttackTarget(int32_t targetId, int16_t attackIndex) const {
  const cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(targetId);
  if (!target || !m_type || attackIndex < 0 || attackIndex >= static_cast<int>(m_type->m_attacks.attacks.size()))
    return false;
  if (m_side >= 0 && m_side <= 7 && target->m_side >= 0 && target->m_side <= 7)
    if (const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(m_side))
      if (side->IsAlliedWith(target->m_side)) return false;
  // Comes before the tests for air and land, so a target with this flag can be attacked without
  // either ability.
  if (target->HasFlag(UF_GREATER)) return true;
  const bool melee = m_type->m_attacks.attacks[attackIndex].missile == -1;
  // A melee attack reaches a flyer with UF_ATTACK_AIR alone, whereas one with a missile needs no
  // flag for it. Targets on the ground need UF_ATTACK_LAND in both cases.
  if (target->HasFlag(UF_FLYER) && !HasFlag(UF_ATTACK_AIR) && melee) return false;
  if (target->HasFlag(UF_FLYER)) return true;
  return HasFlag(UF_ATTACK_LAND);
}

// Chooses an attack without starting it. 1 means one was chosen and set by SetCurrentAttack; -1
// that a test script refused, -2 that a chance roll failed, and 0 covers the rest, such as a
// refire wait or a target out of range.
int8_t cMapObjectActiveInstance::Attack(int32_t targetId) {
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(targetId);
  if (!target || !m_type) return 0;
  const int32_t now = GameNow();
  // The wait applies when both values are above 0, so an object with no attack behind it, marked
  // by -1, may strike at once.
  if (m_refireDelay > 0 && m_lastAttackTime > 0 && now < m_lastAttackTime + m_refireDelay) return 0;
  const int16_t previous = m_currentAttack;
  // Cleared first, so a search that finds nothing leaves no old choice behind. The previous index
  // is kept for the repeat rule.
  m_currentAttack = -1;
  // Paired with the Restore call, which has to be made on every way out from here on.
  ScriptingEngine::GetInstance()->CallFunction("BackupDangerousFunctions");
  const auto& attacks = m_type->m_attacks.attacks;
  const bool army = m_activeKind == KIND_ARMY;
  const bool onMap = m_gridPos.x >= 0 && m_gridPos.y >= 0;
  const int16_t level = m_stats.m_level;
  bool meleeAvailable = false, rangedAvailable = false;
  for (int i = static_cast<int>(attacks.size()) - 1; i >= 0; --i) {
    const cAttackDefinition& a = attacks[i];
    const bool melee = a.missile == -1;
    // An army off the map cannot use melee attacks; it fights from its garrison with missiles.
    if (army && (a.require_level > level || (melee && !onMap))) continue;
    (melee ? meleeAvailable : rangedAvailable) = true;
  }
  // The attack mode narrows the choice, 1 to melee and 2 to missiles, but only when both are
  // available, so a mode cannot leave an object without any attack.
  if (meleeAvailable && rangedAvailable) {
    if (m_attackMode == 1) rangedAvailable = false;
    if (m_attackMode == 2) meleeAvailable = false;
  }
  bool outOfRange = false, refused = false, failedRoll = false;
  // Goes from the last attack to the first and takes the first that passes, so later entries in
  // the type's list are preferred.
  for (int i = static_cast<int>(attacks.size()) - 1; i >= 0; --i) {
    const cAttackDefinition& a = attacks[i];
    const bool melee = a.missile == -1;
    // The attack used last time is passed over unless it may be repeated.
    if (i == previous && !a.allow_repeat_attack) continue;
    if (melee ? !meleeAvailable : !rangedAvailable) continue;
    if (army && a.require_level != 0 && level < a.require_level) continue;
    int32_t from = m_id;
    // From inside a garrison the range is measured from the building, because the army has no cell
    // of its own.
    if (!onMap) {
      const cArmyInstance* self = dynamic_cast<const cArmyInstance*>(this);
      const cMapObjectActiveInstance* garrison =
          self ? cActiveObjectInstanceManager::Find(self->m_garrisonBuildingId) : nullptr;
      if (!garrison) {
        ScriptingEngine::GetInstance()->CallFunction("RestoreDangerousFunctions");
        return 0;
      }
      from = garrison->m_id;
    }
    if (!target->IsWithinRange(from, GetRangeOf(a))) {
      outOfRange = true;
      continue;
    }
    cDice* dice = cDice::GetInstance();
    const float roll = dice ? dice->RandomUnit() : 0.0f;
    // With a chance of 0.3, a roll of 0.5 fails and the next attack is tried. Without dice the
    // roll is 0 and passes for any chance that is not negative.
    if (roll > a.chance) {
      failedRoll = true;
      continue;
    }
    failedRoll = false;
    if (!CanAttackTarget(targetId, static_cast<int16_t>(i))) continue;
    // The test script is run while the object appears to be attacking the target. The real action
    // is put back raw, since SetAction would mark it as changed and restart it.
    const ActionState saved = m_action;
    SetAction(ACTION_ATTACK, -1, -1, target);
    // An attack without a test script is always willing.
    double result = 1.0;
    if (!a.invoke.IsEmpty()) {
      const double args[2] = {static_cast<double>(m_id), static_cast<double>(targetId)};
      result = CallScriptNumber(a.invoke.GetText(), 2, args);
    }
    SetActionRaw(saved);
    if (result != 0.0) {
      SetCurrentAttack(static_cast<int16_t>(i));
      ScriptingEngine::GetInstance()->CallFunction("RestoreDangerousFunctions");
      return 1;
    }
    refused = true;
  }
  ScriptingEngine::GetInstance()->CallFunction("RestoreDangerousFunctions");
  // A refusal or a failed roll is reported only when no attack was out of range; otherwise the
  // answer is 0.
  if (!outOfRange && refused) return -1;
  if (!outOfRange && failedRoll) return -2;
  return 0;
}

void cMapObjectActiveInstance::StartAttackAnimation(int32_t angle, int32_t began) {
  int16_t& speed = m_stats.m_attackSpeed[cObjectStats::FINAL];
  // Clamps the stored final value itself, not a copy, so the PlayAnimation call below sees 0 to
  // 20. A negative speed thus gives the slowest swing, where StepIndex alone would pick the last
  // step.
  speed = std::max<int16_t>(0, std::min<int16_t>(20, speed));
  const cAttackDefinition* attack = CurrentAttack();
  if (attack && attack->orient) {
    // The angle comes in degrees and is turned into radians for the actors.
    const float heading = static_cast<float>(angle) * 0.017453292f;
    if (m_actor) m_actor->set_heading(heading);
    for (int i = 0; i < m_extraActors.size(); ++i)
      if (m_extraActors[i]) m_extraActors[i]->set_heading(heading);
  }
  PlayAnimation(ACTION_ATTACK, attack && !attack->anim.IsEmpty() ? attack->anim.GetText() : nullptr);
  // A swing begun on another machine reaches this one early or late by its clock: its strike and
  // effects keep their moments from the swing's start there, so the strike falls in the same frame
  // on every machine (at once when that moment has passed). The animation is drawn from now.
  const int32_t shift = m_animStart - began;
  // With a start at 10000 there and 10100 here, the shift is 100 and a strike set for 10600 moves
  // to 10500. m_swingBegan keeps the original start for SettleSwingAt.
  m_swingBegan = began;
  m_strikeTime -= shift;
  m_effectTime -= shift;
  m_secondaryTime -= shift;
  m_animEnd -= shift;
}

// Starts the swing that Attack has chosen. The result is 1 when it began, 0 when it did not and -1
// when no attack is set.
int32_t cMapObjectActiveInstance::StartAttackOnTarget() {
  if (m_action.targetId == -1) return 0;
  const cAttackDefinition* attack = CurrentAttack();
  if (!attack) return -1;
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_action.targetId);
  if (!target) return 0;
  const bool building = m_activeKind == KIND_BUILDING;
  // Sides may have become allied since the order was given, and a building then goes idle at once.
  if (building && cGameScenarioData::GetInstance()->AreAllied(m_side, target->m_side)) {
    SetAction(ACTION_IDLE, -1, -1, nullptr);
    ProcessAction();
    return 0;
  }
  int32_t from = m_id;
  const float* position = m_position;
  // An army in a garrison aims and measures from the building that holds it.
  if (m_activeKind == KIND_ARMY && (m_gridPos.x < 0 || m_gridPos.y < 0)) {
    const cArmyInstance* self = dynamic_cast<const cArmyInstance*>(this);
    const cMapObjectActiveInstance* garrison =
        self ? cActiveObjectInstanceManager::Find(self->m_garrisonBuildingId) : nullptr;
    if (garrison) {
      from = garrison->m_id;
      position = garrison->m_position;
    }
  }
  // Asked again although Attack has checked it, because the target may have moved in the meantime.
  if (!target->IsWithinRange(from, GetRangeOf(*attack))) {
    SetAction(ACTION_IDLE, -1, -1, nullptr);
    if (building) ProcessAction();
    return 0;
  }
  float angle = std::atan2(target->m_position[1] - position[1], target->m_position[0] - position[0]) * 57.29578f;
  // atan2 gives -180 to 180 degrees, and the negative half is moved up: a target straight along
  // negative y gives -90, which becomes 270.
  if (angle < 0.0f) angle += 360.0f;
  // A machine that does not control this object stops here, before anything is sent or played.
  if (!IsLocallyControlled()) return 0;
  const cBuildingInstance* stone = dynamic_cast<const cBuildingInstance*>(target);
  if (stone && stone->m_kind == BK_DEMONSTONE &&
      static_cast<const cDemonStoneInstance*>(stone)->RefusesAttacker(this)) {
    SetAction(ACTION_IDLE, -1, -1, nullptr);
    return 0;
  }
  const int32_t now = GameNow();
  // The message carries the same start time as the local call below, which lets each machine place
  // the strike by one moment.
  ObjectsMessages::SendAttack(m_id, target->m_id, static_cast<uint8_t>(m_currentAttack),
                              m_activeKind == KIND_CHEST ? 1 : 0,
                              (m_stats.m_class & 0xFF) == CLASS_DIPLOMATIC_UNIT ? 1 : 0, now);
  StartAttackAnimation(ToInt(angle), now);
  return 1;
}

void cMapObjectActiveInstance::PlayIdleAnimation() {
  const cBuildingInstance* building = AsBuilding();
  // A building under construction or dead keeps to its plain idle and skips the roll.
  if (building && (!building->m_complete || !m_alive)) return PlayAnimation(ACTION_IDLE, nullptr);
  cDice* dice = cDice::GetInstance();
  const int32_t r = dice ? dice->RollDie(100) : 100;
  // Rolls 1 to 9 give the C idle, 10 to 29 the B idle and the rest the plain one. Without dice r
  // is 100, which is the plain idle.
  const int32_t action = r <= 9 ? ACTION_IDLE_C : (r <= 29 ? ACTION_IDLE_B : ACTION_IDLE);
  if (m_activeKind == KIND_ARMY) {
    if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get())
      sound->PlayIdleSound(m_id, action == ACTION_IDLE_C ? 2 : (action == ACTION_IDLE_B ? 1 : 0));
    return PlayAnimation(action, nullptr);
  }
  if (building && action != ACTION_IDLE) {
    // A building only plays the idles its display really has.
    const cString& name = m_display ? m_display->m_animationName[action] : cString();
    if (name.IsEmpty() || std::strcmp(name.GetText(), "Undefined_Anim") == 0)
      return PlayAnimation(ACTION_IDLE, nullptr);
  }
  PlayAnimation(action, nullptr);
}

// Sets the object's animation times and plays the clip on its actors. The times are set even when
// there is no model, so actions and strikes run the same with or without one.
void cMapObjectActiveInstance::PlayAnimation(int32_t action, const char* name) {
  if (action == ACTION_NONE) return;
  const int32_t now = GameNow();
  m_animStart = now;
  // Stands when no clip is found, so RunAction does not wait on an animation that does not exist.
  m_animEnd = now + 1;
  float rate = 1.0f, speed = 1.0f;
  const cObjectStats& s = m_stats;
  // Armies play these actions up to 25 percent faster or slower: rolls of 20 and 3 give v = -0.2
  // and a speed of 0.8. Units of one kind thereby drift out of step.
  if ((action == 0 || action == 1 || action == 8 || action == 9) && m_activeKind == KIND_ARMY) {
    cDice* dice = cDice::GetInstance();
    const int32_t r1 = dice ? dice->RollDie(25) : 1;
    const int32_t r2 = dice ? dice->RollDie(10) : 10;
    float v = static_cast<float>(r1) / 100.0f;
    if (r2 < 5) v = -v;
    rate = speed = 1.0f + v;
  } else if (action == ACTION_MOVE) {
    rate = SpeedFactor(s.m_moveSpeed[cObjectStats::FINAL]);
    // rate sets how long the step lasts, speed how fast the clip is drawn; the display's modifier
    // changes the look of a walk without changing its timing.
    speed = rate * (m_display ? m_display->m_moveSpeedModifier : 1.0f);
  } else if (action == ACTION_ATTACK) {
    rate = speed = SpeedFactor(s.m_attackSpeed[cObjectStats::FINAL]);
    // These moments hold when no clip is found. With a clip they are worked out again below from
    // the attack durations.
    m_strikeTime = ToInt(static_cast<double>(now) + m_attackActivation / rate);
    m_effectTime = ToInt(static_cast<double>(now) + m_attackEffectActivation / rate);
    m_secondaryTime = ToInt(static_cast<double>(now) + m_attackSecondaryActivation / rate);
    m_strikeDone = m_effectDone = m_secondaryDone = 0;
  } else if (action == ACTION_KNOCKED_DOWN) {
    // A rate of 0 freezes the pose, and the division below tests for it.
    rate = speed = 0.0f;
  }
  if (!name) name = m_display && action >= 0 && action < ANIM_SLOTS ? m_display->GetAnimationName(action) : "";
  m_animName.Assign(name);
  float d = 0.0f;
  AnimDef* library = m_actor ? m_actor->anim : nullptr;
  const int32_t number =
      library && name[0] && std::strcmp(name, "Undefined_Anim") != 0 ? library->find_action(name) : 0;
  const AnimAction* clip = number > 0 ? library->get_action(number) : nullptr;
  if (clip) {
    const float length = clip->end_time - clip->start_time;
    if (action != ACTION_ATTACK) {
      d = rate != 0.0f ? length / rate : 0.0f;
      m_animEnd = ToInt(static_cast<double>(m_animStart) + d);
    } else {
      // q is the duration at the present attack speed and Q the one at the type's own speed. With
      // steps 9 and 5 these are 2000 and 3500, so the rate is 1.75 and a strike set at 1400 falls
      // at 800.
      const float q = static_cast<float>(AttackDuration(s.m_attackSpeed[cObjectStats::FINAL]));
      const int32_t typeSpeed = m_type ? std::min<int32_t>(22, m_type->m_stats.m_attackspeed) : 22;
      const float Q = static_cast<float>(AttackDuration(typeSpeed));
      const bool allowDelay = m_type && m_type->m_stats.m_allowAttackDelay != 0;
      rate = speed = Q / q;
      // The clip is fitted to the whole duration unless the type allows a delay and the clip is no
      // longer than Q. A clip of 2800 in the case above plays at 1.4 and fills the 2000; with a
      // delay allowed it plays at 1.75, ends at 1600 and the object waits out the rest.
      if (!allowDelay || length > Q) speed = length / q;
      m_animEnd = ToInt(static_cast<double>(m_animStart) + q);
      // An event later than the animation happens at its end.
      auto at = [&](int32_t activation) {
        return activation / rate > q ? m_animEnd : ToInt(static_cast<double>(m_animStart) + activation / rate);
      };
      m_strikeTime = at(m_attackActivation);
      // q * rate is Q again, so this tests whether the effect lies beyond the type's own duration.
      m_effectTime = q * rate < m_attackEffectActivation ? m_animEnd : at(m_attackEffectActivation);
      m_secondaryTime = q * rate < m_attackSecondaryActivation ? m_animEnd : at(m_attackSecondaryActivation);
      d = q;
    }
  }
  const bool loops =
      !(action == 0 || action == 1 || action == 3 || action == 5 || action == 8 || action == 10 || action == 12);
  // Blends from one action into another, but not out of nothing, not within the same action and
  // not into action 5.
  bool blend = action != m_animAction && m_animAction != ACTION_NONE && action != 5;
  if ((action == 0 || action == 1 || action == 8 || action == 9) && m_display &&
      std::strcmp(m_display->m_name, "display_modern_apache") == 0)
    blend = false;
  // At most 125, and no more than half the animation: one of 200 blends over 100.
  const float blendTime = blend ? std::min(d / 2.0f, 125.0f) : 0.0f;
  // A looping clip that is already playing is left to run, as a restart would make it jump. Its
  // times above have been renewed all the same.
  if (clip && (action != m_animAction || !loops)) {
    m_actor->play_action(library, name, static_cast<uint32_t>(m_animStart), loops ? 1 : 0, blend ? 1 : 0, blendTime,
                         1.0f);
    m_actor->set_anim_speed(speed);
    for (int i = 0; i < m_extraActors.size(); ++i) {
      Actor* extra = m_extraActors[i];
      if (!extra || !extra->anim || !m_display) continue;
      const cAttackDefinition* attack = CurrentAttack();
      // For attacks after the first, the extra actors play the clip of the main one; otherwise the
      // display names a clip for each of them.
      const char* extraName = action == ACTION_ATTACK && attack && m_currentAttack != 0
                                  ? name
                                  : m_display->GetActorAnimationName(static_cast<int16_t>(i), action);
      if (!extraName) continue;
      extra->play_action(extra->anim, extraName, static_cast<uint32_t>(m_animStart), loops ? 1 : 0, blend ? 1 : 0,
                         blendTime, 1.0f);
      extra->set_anim_speed(speed);
    }
  }
  // Written last, because the blend and restart tests above compare against the action before this
  // one.
  m_animAction = action;
}

// Runs the swing while the object is attacking. The next action waits until the animation is over
// and strike, effect and secondary effect have each had their moment.
void cMapObjectActiveInstance::AttackUpdate(int32_t time) {
  const cAttackDefinition* attack = m_action.action == ACTION_ATTACK ? CurrentAttack() : nullptr;
  if (!attack) return ProcessAction();
  PlaySwingUntil(*attack, time, true);
  if (time >= m_animEnd && m_strikeDone && m_effectDone && m_secondaryDone) ProcessAction();
}

// Carries out whatever parts of the swing are due by the given time, each one once. With lands
// false the strike's script is not called, but its refire wait still begins.
void cMapObjectActiveInstance::PlaySwingUntil(const cAttackDefinition& attack, int32_t time, bool lands) {
  if (!m_strikeDone && time >= m_strikeTime) {
    // Marked before the script runs, so a script that leads back here does not strike a second
    // time.
    m_strikeDone = 1;
    if (lands && m_action.targetId != -1 && !m_strikeCallback.IsEmpty()) {
      const double self = m_id;
      CallScriptNumber(m_strikeCallback.GetText(), 1, &self);
    }
    // The values from before the strike are kept for SettleSwingAt, which may have to take the
    // strike back.
    m_lastAttackTimeBeforeStrike = m_lastAttackTime;
    m_refireDelayBeforeStrike = m_refireDelay;
    // The strike's time on the attacker's machine, not this frame's: the refire waits from the
    // same moment on every machine.
    m_lastAttackTime = m_strikeTime;
    // A negative refire in the data counts as no wait.
    m_refireDelay = std::max(0, attack.refire);
  }
  if (!m_effectDone && time >= m_effectTime) {
    m_effectDone = 1;
    // Effects off screen would only be paid for and never seen.
    if (m_attackEffect != -1 && m_actor && IsOnScreen()) StartAttackEffect(attack);
  }
  // Visibility is not asked here, unlike for the first effect, because StartSecondaryEffect checks
  // it at the target.
  if (!m_secondaryDone && time >= m_secondaryTime) {
    m_secondaryDone = 1;
    if (m_attackSecondaryEffect != -1) StartSecondaryEffect(attack);
  }
}

// Ends a swing early: what was due by then is carried out without the blow landing. An object that
// is not attacking is left alone.
void cMapObjectActiveInstance::GiveUpSwingAt(int32_t time) {
  if (m_animAction != ACTION_ATTACK) return;
  if (const cAttackDefinition* attack = CurrentAttack()) PlaySwingUntil(*attack, time, false);
}

// Brings the swing to the state it had at the given time. Parts due by then are carried out, and
// parts done later are marked as open again.
void cMapObjectActiveInstance::SettleSwingAt(int32_t time) {
  // A swing begun after `time` is not the one given up then.
  if (m_animAction != ACTION_ATTACK || m_swingBegan > time) return;
  if (const cAttackDefinition* attack = CurrentAttack()) PlaySwingUntil(*attack, time, true);
  // With a strike at 5100 already done and a time of 5000, the strike is opened again and the
  // refire clock goes back to its values from before it.
  if (m_strikeDone && m_strikeTime > time) {
    m_strikeDone = 0;
    m_lastAttackTime = m_lastAttackTimeBeforeStrike;
    m_refireDelay = m_refireDelayBeforeStrike;
  }
  if (m_effectDone && m_effectTime > time) m_effectDone = 0;
  if (m_secondaryDone && m_secondaryTime > time) m_secondaryDone = 0;
}

// Needs m_actor, which PlaySwingUntil has tested before the call.
void cMapObjectActiveInstance::StartAttackEffect(const cAttackDefinition& attack) {
  const D3DVECTOR offset = attack.use_effect_offset
                               ? D3DVECTOR{attack.effect_offset[0], attack.effect_offset[1], attack.effect_offset[2]}
                               : D3DVECTOR{0.0f, 0.0f, 0.0f};
  const float heading = m_actor->get_heading();
  const uint8_t mode = static_cast<uint8_t>(attack.effect_lockflag);
  const int32_t first = StartEffectOnActor(m_attackEffect, m_actor, offset, heading, mode,
                                           AttackBone(m_actor, attack.effect_attach, attack.effect_attach_bone));
  // A second bone carries a second instance, as long as the first one could start.
  const bool second = attack.effect_attach2 != ATTACH_BONE || !attack.effect_attach2_bone.IsEmpty();
  if (first > 0 && second)
    StartEffectOnActor(m_attackEffect, m_actor, offset, heading, mode,
                       AttackBone(m_actor, attack.effect_attach2, attack.effect_attach2_bone));
}

// Plays on the target's actor, not on the attacker's, and so needs a target that still exists and
// is on screen.
void cMapObjectActiveInstance::StartSecondaryEffect(const cAttackDefinition& attack) {
  cMapObjectActiveInstance* target = cActiveObjectInstanceManager::Find(m_action.targetId);
  if (!target || !target->m_actor || !target->IsOnScreen()) return;
  D3DVECTOR offset = {0.0f, 0.0f, 0.0f};
  if (target->m_activeKind == KIND_BUILDING) {
    // The blow lands on the building's near side: the first of its cells on the line from the
    // attacker, in the building's own frame.
    const cMapSystem* map = cMapSystem::GetInstance();
    // Falls back to the attacker's own cell when no cell on the line holds the building.
    GridPos hit = m_gridPos;
    cGridIterator line(m_gridPos, target->m_gridPos, cGridIterator::kLine);
    while (const GridPos* cell = line.Next()) {
      const cMapGrid* grid = map->GetGrid(cell->x, cell->y);
      if (grid && static_cast<const cMapObjectActiveInstance*>(grid->m_building) == target) {
        hit = *cell;
        break;
      }
    }
    D3DVECTOR at = map->GetCellWorldPosition(hit);
    // The height is the attacker's, so the effect sits level with the one who strikes.
    at.z = m_position[2];
    D3DVECTOR base;
    target->m_actor->get_position(&base);
    const float dx = at.x - base.x, dy = at.y - base.y, dz = at.z - base.z;
    // Turning by the negative heading brings the difference into the building's frame. With a
    // heading of 90 degrees and a scale of 2, a difference of (10, 0) becomes (0, -5).
    const float h = -target->m_actor->get_heading();
    // A scale of 0 counts as 1, since it is divided by below.
    const float scale = target->m_scale != 0.0f ? target->m_scale : 1.0f;
    offset.x = (dx * std::cos(h) - dy * std::sin(h)) / scale;
    offset.y = (dx * std::sin(h) + dy * std::cos(h)) / scale;
    offset.z = dz / scale;
  }
  const float* extra = attack.use_effect_offset ? attack.effect_offset : m_secondaryOffset;
  offset.x += extra[0];
  offset.y += extra[1];
  offset.z += extra[2];
  const float heading = m_actor ? m_actor->get_heading() : 0.0f;
  StartEffectOnActor(m_attackSecondaryEffect, target->m_actor, offset, heading, 1, nullptr);
}

// Shows the wound in one of two ways: the type's particle id when it has one, else its named blood
// type, else nothing. The caller has made sure that there is a type.
void cMapObjectActiveInstance::StartHitEffect() {
  const cObjectTypeStats& type = m_type->m_stats;
  D3DVECTOR position = {m_position[0], m_position[1], m_position[2]};
  if (m_actor) m_actor->get_position(&position);
  const D3DVECTOR offset = {type.m_bloodOffset[0], type.m_bloodOffset[1], type.m_bloodOffset[2]};
  if (type.m_bloodParticle >= 0) {
    cParticleSpawnInfo info;
    info.m_scriptId = type.m_bloodParticle;
    info.m_position = position;
    info.m_offset = offset;
    info.m_heading = m_actor ? m_actor->get_heading() : 0.0f;
    ParticleSystemManager::CreateParticleSystem(info);
    return;
  }
  if (type.m_bloodType.IsEmpty()) return;
  const float at[3] = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
  // The spray starts at the offset point and heads for a spot 5 above the object's position.
  const float toward[3] = {position.x, position.y, position.z + 5.0f};
  cParticleSystem* blood = cParticleRenderer::GetInstance()->CreateSystemByName(type.m_bloodType.GetText(), at, 0, -1);
  if (!blood) return;
  // The spray keeps its own speed, turned toward the point.
  const float d[3] = {toward[0] - at[0], toward[1] - at[1], toward[2] - at[2]};
  // Only the direction is replaced: a velocity of (3, 4, 0) has speed 5, and toward (0, 0, 2) it
  // becomes (0, 0, 5). With both points in the same place there is no direction, and the velocity
  // is left alone.
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const float speed =
      std::sqrt(blood->m_velocity[0] * blood->m_velocity[0] + blood->m_velocity[1] * blood->m_velocity[1] +
                blood->m_velocity[2] * blood->m_velocity[2]);
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i) blood->m_velocity[i] = d[i] / length * speed;
}

// The step every kind shares: the tint, the statistics in a game, the extra animations and the
// outline's countdown. Armies, buildings and chests each run it first in their own update and
// then do what their kind does.
void cMapObjectActiveInstance::Update(int32_t gameTime, int32_t) {
  TintStep();
  // Recomputed at each update, without asking the dirty marks, so effects that begin or end show
  // in the final values by the next step.
  if (cGameMode::Get().IsGame()) RecomputeStats();
  ExtraAnimationStep(gameTime);
  // Counts down once per update, which is what gives an outline its life of two updates after the
  // last request.
  OutlineStep();
}
// Rings come from the selection manager's overlay pass and the bars are HUD panels pinned to the
// object, so a plain active object (a chest) has nothing of its own to draw here; armies and
// buildings draw their order and rally lines.
void cMapObjectActiveInstance::Draw(int32_t) {}
bool cMapObjectActiveInstance::Promote(int32_t) { return false; }
