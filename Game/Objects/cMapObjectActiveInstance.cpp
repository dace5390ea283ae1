#include "Game/Objects/cMapObjectActiveInstance.h"

#include "Engine/ar3d/Actor.h"
#include "Framework/Services/cController1D.h"
#include "Framework/Services/cController3D.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Objects/cMapObjectDisplay.h"
#include "Game/Session/cSide.h"
#include "Game/Session/cGameScenarioData.h"

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cListManager.h"

#include <cstring>

#include "Game/GameData/StreamFields.h"
#include "Game/Objects/InstanceNeeds.h"
#include "Game/Session/cGameSettings.h"
#include "Game/Session/cGameTimer.h"
#include "Game/VQRMain/ORVMain.h"

cMapObjectActiveInstance::cMapObjectActiveInstance() : cMapObjectInstance(kNoInstance, 1) {}

cMapObjectActiveInstance::cMapObjectActiveInstance(InstanceId id, int16_t side, int16_t typeId, int32_t kind)
    : cMapObjectInstance(id, 1), m_side(side), m_activeKind(kind), m_typeId(typeId) {
  if (cActiveObjectManager::HasInstance())
    m_type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
  if (m_type) {
    m_display = m_type->m_display;
    m_displayId = m_display ? m_display->m_id : -1;
  }
}

cMapObjectActiveInstance::~cMapObjectActiveInstance() { UnlinkEverywhere(); }

void cMapObjectActiveInstance::AttachActors() {
  LinkAll();
  LinkSide(m_side);
  cMapObjectInstance::AttachActors();
}

void cMapObjectActiveInstance::LinkAll() {
  if (m_inAllList) return;
  cListManager::GetInstance()->Link(cListManager::LIST_ALL, -1, this);
  m_inAllList = 1;
}

void cMapObjectActiveInstance::UnlinkAll() {
  if (!m_inAllList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_ALL, -1, this);
  m_inAllList = 0;
}

void cMapObjectActiveInstance::LinkSide(int16_t side) {
  UnlinkSide();
  if (side < 0 || side >= cListManager::kSideCount) return;
  cListManager::GetInstance()->Link(cListManager::LIST_SIDE, side, this);
  m_inSideList = 1;
  m_sideKey = side;
}

void cMapObjectActiveInstance::UnlinkSide() {
  if (!m_inSideList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_SIDE, m_sideKey, this);
  m_inSideList = 0;
  m_sideKey = -1;
}

void cMapObjectActiveInstance::LinkRow(int16_t row) {
  UnlinkRow();
  cListManager* lists = cListManager::GetInstance();
  lists->Link(cListManager::LIST_ROW, row, this);
  // A row outside the map's rows leaves the object in no row list.
  if (lists->m_rowHeads && row >= 0 && row < lists->m_rowCount) {
    m_inRowList = 1;
    m_rowKey = row;
  }
}

void cMapObjectActiveInstance::UnlinkRow() {
  if (!m_inRowList) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_ROW, m_rowKey, this);
  m_inRowList = 0;
  m_rowKey = -1;
}

void cMapObjectActiveInstance::UnlinkEverywhere() {
  if (!cListManager::HasInstance()) return;
  UnlinkAll();
  UnlinkSide();
  UnlinkRow();
  Deselect();
  HoverOff();
}

bool cMapObjectActiveInstance::Select() {
  if (m_selected) return true;
  cListManager* lists = cListManager::GetInstance();
  if (lists->m_selectionCount >= cListManager::kMaxSelected) return false;
  // A selected object is shown as selected, not as hovered.
  HoverOff();
  lists->Link(cListManager::LIST_SELECTION, -1, this);
  m_selected = 1;
  return true;
}

bool cMapObjectActiveInstance::Deselect() {
  if (!m_selected) return true;
  cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
  m_selected = 0;
  return true;
}

void cMapObjectActiveInstance::HoverOn() {
  if (m_hovered) return;
  cListManager::GetInstance()->Link(cListManager::LIST_HOVER, -1, this);
  m_hovered = 1;
}

void cMapObjectActiveInstance::HoverOff() {
  if (!m_hovered) return;
  cListManager::GetInstance()->Unlink(cListManager::LIST_HOVER, -1, this);
  m_hovered = 0;
}

namespace {

constexpr int32_t kMaxStoredName = 31;

int32_t GameNow() { return cGameTimer::HasInstance() ? cGameTimer::GetInstance()->m_total : 0; }

void WriteText(cFieldWriter& w, const cString& text, bool wide) {
  const char* chars = text.GetText() ? text.GetText() : "";
  const int32_t length = static_cast<int32_t>(std::strlen(chars));
  const int32_t n = length > 0 ? length + 1 : 0;
  if (wide)
    w.I32(n);
  else
    w.I16(static_cast<int16_t>(n > INT16_MAX ? 0 : n));
  if (n > 0 && n <= (wide ? INT32_MAX : INT16_MAX)) w.Bytes(chars, n);
}

// The stored length counts the terminating zero; only the first 31 characters are kept and the
// rest of the bytes are passed over.
bool ReadText(cFieldReader& r, int32_t n, cString* out) {
  if (n < 0) {
    r.Refuse();
    return false;
  }
  char kept[kMaxStoredName + 1] = {};
  char chunk[256];
  int32_t done = 0;
  while (done < n && r.Ok()) {
    const int32_t step = n - done < static_cast<int32_t>(sizeof chunk) ? n - done : static_cast<int32_t>(sizeof chunk);
    if (!r.Bytes(chunk, step)) break;
    for (int32_t i = 0; i < step; ++i)
      if (done + i < kMaxStoredName) kept[done + i] = chunk[i];
    done += step;
  }
  if (!r.Ok()) return false;
  out->Assign(kept);
  return true;
}

}  // namespace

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
int32_t BuildingVisibilityMode() { return cGameSettings::GetInstance()->m_check_building_visibility; }
}  // namespace

void cMapObjectActiveInstance::SetRenderFlag(uint32_t flag) {
  if (m_actor) actor_set_render_flag(m_actor, flag);
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i)
    actor_set_render_flag(m_extraActors[i], flag);
  for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
    if (m_actorList[i].actor) actor_set_render_flag(m_actorList[i].actor, flag);
}

void cMapObjectActiveInstance::SetOccluded(bool occluded) {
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
  m_outlineTicks = 2;
  if ((m_outlineOn != 0) == on) return;
  m_outlineOn = on ? 1 : 0;
  if (BuildingVisibilityMode() != 2) return;
  SetRenderFlag(on ? static_cast<uint32_t>(m_side) + 0x1000001u : 0u);
  if (m_actor) actor_resort_in_scene(m_actor);
  for (int32_t i = 0; i < static_cast<int32_t>(m_extraActors.size()); ++i) actor_resort_in_scene(m_extraActors[i]);
  for (int32_t i = 0; i < static_cast<int32_t>(m_actorList.size()); ++i)
    if (m_actorList[i].actor) actor_resort_in_scene(m_actorList[i].actor);
}

void cMapObjectActiveInstance::OutlineStep() {
  if (m_outlineTicks < 1 || !m_outlineOn) return;
  if (--m_outlineTicks == 0) SetSideOutline(false, true);
}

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
  if (!display || m_animation < 0 || m_animation >= ANIM_SLOTS) return;
  PlayNamedAnimation(display, display->GetAnimationName(m_animation));
}

void ExtraAnimation::PlayNamedAnimation(cMapObjectDisplay*, const char* name) {
  m_finished = 0;
  if (!m_actor) return;
  if (name) {
    const uint32_t start = m_positionCurve ? static_cast<uint32_t>(m_positionCurve->m_T0) : 0u;
    m_actor->play_action(m_actor->anim, name, start, m_loop, m_blend, m_blend ? 0.2f : 0.0f, m_speed);
  }
  m_actor->set_cast_shadow(0);
}

bool ExtraAnimation::Update(int32_t time) {
  if (m_finished) return false;
  m_finished = 1;
  const float t = static_cast<float>(time);
  int32_t alpha = 255;
  if (m_alphaCurve) {
    const float v = m_alphaCurve->Evaluate(t);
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
    if (t < m_headingCurve->m_T1) m_finished = 0;
  }
  return !m_finished;
}

void cMapObjectActiveInstance::GetAllies(uint8_t out[8]) {
  const cGameScenarioData* scenario = m_side >= 0 && m_side < 8 ? cGameScenarioData::GetInstance() : nullptr;
  for (int16_t i = 0; i < 8; ++i) out[i] = scenario && scenario->AreAllied(m_side, i) ? 1 : 0;
}

int32_t cMapObjectActiveInstance::GetRace() const {
  const int32_t typeRace = m_type ? m_type->m_stats.m_race : 0;
  const int32_t mode = ORVMain::GetInstance()->m_runMode;
  if (m_side == 8 || (mode != ORVMain::MODE_GAME && mode != ORVMain::MODE_LOADING_GAME)) return typeRace;
  const cSide* side = cGameScenarioData::GetInstance()->GetSide(m_side);
  return side ? side->m_race : typeRace;
}

cString cMapObjectActiveInstance::GetName() const {
  if (m_name.GetText() && m_name.GetText()[0]) return m_name;
  return m_type ? m_type->m_name : cString();
}

void cMapObjectActiveInstance::GetDisplayName(char* out, size_t outSize, char* out2, size_t out2Size) {
  if (out2 && out2Size > 0) out2[0] = 0;
  if (!out || outSize == 0) return;
  cString name = GetName();
  const char* tag = name.GetText() ? name.GetText() : "";
  const char* text = tag;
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
    if (particle_effect_system(e.liveEffectId) != e.particleSystemId) continue;
    m_scriptEffects[kept++] = e;
  }
  m_scriptEffectCount = kept;
  for (int32_t i = 0; i < m_scriptEffectCount; ++i)
    if (m_scriptEffects[i].particleSystemId == particleSystemId) return false;
  return true;
}

void cMapObjectActiveInstance::AddScriptEffect(int32_t particleSystemId, int32_t liveEffectId) {
  if (m_scriptEffectCount >= kMaxScriptEffects || liveEffectId <= 0) return;
  if (!particle_system_known(particleSystemId)) return;
  m_scriptEffects[m_scriptEffectCount++] = {particleSystemId, liveEffectId};
}

void cMapObjectActiveInstance::Save(cFile& stream, int32_t version) {
  cMapObjectInstance::Save(stream, version);
  cFieldWriter w(stream);
  w.I16(m_typeId);
  m_stats.Save(stream, version);
  w.I32(m_activeKind);
  w.I16(m_side);
  // The fields are gated as the reader gates them, so a record of any version reads back whole.
  if (version >= 12) WriteText(w, m_name, true);
  if (version >= 31) w.I32(m_attackMode);
  if (version >= 45) {
    // Scenes only play on objects in the editor's scenarios; a game's save drops the animation.
    if (ORVMain::GetInstance()->m_runMode == ORVMain::MODE_EDITOR)
      WriteText(w, m_sceneAnimation, false);
    else
      w.I16(0);
  }
  if (version >= 57) {
    for (float v : m_knockVector) w.F32(v);
    for (float v : m_savedVector) w.F32(v);
  }
  if (version >= 60) w.U8(m_selectable);
  if (version >= 66) {
    w.I32(m_lastAttackTime);
    w.I32(m_refireDelay);
  }
  if (version >= 82) w.U8(m_alive);
  if (version >= 84) w.U8(m_invincible);
  if (version >= 88) w.U8(m_destructibleByOwner);
  // The game clock starts again from 0 on loading, so the time of death travels relative to it.
  if (version >= 91) w.I32(m_deathTime - GameNow());
}

bool cMapObjectActiveInstance::Load(cFile& stream, int32_t version) {
  const InstanceId slot = m_id;
  const bool known = cMapObjectInstance::Load(stream, version);
  cFieldReader r(stream);
  const int16_t typeId = r.I16();
  if (!r.Ok() || !m_stats.Load(stream, version)) return false;
  const int32_t kind = r.I32();
  const int16_t side = r.I16();
  if (!r.Ok()) return false;
  // A record under another id than its slot, of no side or of no kind is damaged.
  if ((slot != kNoInstance && m_id != slot) || side < 0 || side > 8 || kind < KIND_ARMY || kind > KIND_CHEST)
    return false;
  cString name, sceneAnimation;
  if (version >= 12 && !ReadText(r, r.I32(), &name)) return false;
  const int32_t attackMode = version >= 31 ? r.I32() : 0;
  if (version >= 45) {
    const int16_t n = r.I16();
    if (!r.Ok() || !ReadText(r, n, &sceneAnimation)) return false;
  }
  float knock[3] = {0.0f, 0.0f, 0.0f}, saved[3] = {0.0f, 0.0f, 0.0f};
  if (version >= 57) {
    for (float& v : knock) v = r.F32();
    for (float& v : saved) v = r.F32();
  }
  const uint8_t selectable = version >= 60 ? r.U8() : 1;
  if (version >= 66) {
    // No refire wait survives a load.
    r.I32();
    r.I32();
  }
  const uint8_t alive = version >= 82 ? r.U8() : 1;
  const uint8_t invincible = version >= 84 ? r.U8() : 0;
  const uint8_t destructible = version >= 88 ? r.U8() : 1;
  const int32_t deathTime = version >= 91 ? r.I32() + GameNow() : m_deathTime;
  if (!r.Ok()) return false;

  m_typeId = typeId;
  m_type = cActiveObjectManager::HasInstance()
               ? dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId))
               : nullptr;
  if (version < 17 && m_type) m_stats.m_flags = m_type->m_stats.m_flags;
  m_activeKind = kind;
  m_side = side;
  m_name = name;
  m_attackMode = attackMode;
  m_sceneAnimation = sceneAnimation;
  for (int i = 0; i < 3; ++i) {
    m_knockVector[i] = knock[i];
    m_savedVector[i] = saved[i];
  }
  m_selectable = selectable;
  if (version >= 66) m_lastAttackTime = m_refireDelay = 0;
  m_alive = alive;
  m_invincible = invincible;
  m_destructibleByOwner = destructible;
  m_deathTime = deathTime;
  m_scale = 1.0f;
  m_markerFlags[0] = m_markerFlags[1] = 0;
  m_typeModsApplied = 0;
  // An unknown display leaves the object without a look but its record whole; the table keeps
  // it (it refuses the section only for a damaged stream).
  (void)known;
  return true;
}
