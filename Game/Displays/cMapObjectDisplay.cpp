/*
 * Holds what the kinds of map object display have in common: the lists of attachments, actors,
 * particles and lights, the loading and release of their models, and the choice of side-colour
 * textures. Models load on the first request for a definition, through the virtual LoadModels that
 * derived displays extend with their main model. Texture names containing a "-C" marker yield one
 * name per side colour, which the getters later pick from by side. Release is a sweep in two
 * steps: MarkUnused, then ReleaseIfUnused, which frees the models unless a definition was
 * requested in between.
 */
#include "Game/Displays/cMapObjectDisplay.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/TextureBase.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Game/GameData/BoundedText.h"
#include "Game/GameData/ParticleScriptIds.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"

// An animation slot holding this name counts as empty, and the idle animation is used in its
// place.
const char* const kUndefinedAnim = "Undefined_Anim";
const char* const kMissingSideColourFile = "missingSideColor.txt";

namespace {

// Army displays keep their footprint small whatever their model: armies pass between each other.
const float kArmyRadiusCap = 2.5f;
// World units per map cell.
const float kWorldUnitsPerCell = 60.0f;

// The render modes that survive NORMALISE_KEEPING; any other mode is set to 1.
bool IsKeptRenderMode(int32_t mode) {
  switch (mode) {
    case 10:
    case 13:
    case 15:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58: return true;
    default: return false;
  }
}

void Normalise(Plane* plane, RenderModeNormalisation how) {
  if (!plane || !plane->materials) return;
  for (int32_t i = 0; i < plane->material_count; ++i) {
    PlaneMaterial& m = plane->materials[i];
    // Mode 13 stays under NORMALISE_KEEPING and becomes 1 under NORMALISE_FULL; mode 2 becomes 1
    // under both. Mode 1 is also what AllMaterialsPlain requires of each material before an actor
    // may take the stencil mark.
    if (how == NORMALISE_FULL || !IsKeptRenderMode(m.render_mode)) m.render_mode = 1;
  }
}

// The name at a side's colour index; the index is always within the table.
const char* SideName(const cString (&names)[SIDE_COLOURS], int16_t side) {
  return TextOf(names[SideColourIndex(side)]);
}

// The library is loaded before the model, which is loaded against it. An empty animation file name
// gives a static model and leaves anim null.
void LoadDefinitions(const cString& folder, const cString& model, const cString& animFile,
                     std::unique_ptr<ActorDef>& def, std::unique_ptr<AnimDef>& anim) {
  def.reset(new ActorDef);
  if (!animFile.IsEmpty()) {
    anim.reset(new AnimDef);
    anim->load(TextOf(folder), TextOf(animFile));
    def->load_from_files(TextOf(folder), TextOf(model), 1, 1, anim.get());
  } else {
    anim.reset();
    def->load_from_files(TextOf(folder), TextOf(model), 1, 0, nullptr);
  }
}

}  // namespace

// Cuts the name at the marker and builds the whole set: "tank-C3.dds" gives "tank-C0", "tank-C1"
// and so on, without the extension. The names are left untouched when there is no marker.
bool SideColourNamesOf(const char* textureName, cString (&names)[SIDE_COLOURS]) {
  if (!textureName) return false;
  const char* marker = std::strstr(textureName, "-C");
  // The lower-case marker is tried only when there is no upper-case one; the names built below use
  // the capital either way.
  if (!marker) marker = std::strstr(textureName, "-c");
  if (!marker) return false;
  const std::string base(textureName, static_cast<size_t>(marker - textureName));
  for (int i = 0; i < SIDE_COLOURS; ++i) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-C%d", i);
    names[i].Assign(base.c_str());
    names[i].Append(suffix);
  }
  return true;
}

// The first marked texture wins, searching material by material and, within each, texture slots 0
// to 3.
bool FindSideColour(const ActorDef* def, SideColourSet& out) {
  const Plane* plane = def && def->model ? def->model->plane : nullptr;
  if (!plane || !plane->materials) return false;
  for (int32_t m = 0; m < plane->material_count; ++m) {
    for (int stage = 0; stage < 4; ++stage) {
      const TextureBase* texture = plane->materials[m].textures[stage];
      // The test also fills out.texture, so on a match only the slot and material remain to be
      // stored.
      if (!texture || !SideColourNamesOf(texture->name, out.texture)) continue;
      out.slot = static_cast<uint8_t>(stage);
      out.material = static_cast<uint8_t>(m);
      return true;
    }
  }
  return false;
}

// Turns a side into an index that is valid for the colour tables, whatever the input: a side out
// of range becomes the neutral colour.
int SideColourIndex(int16_t side) {
  if (side < 0 || side >= SIDE_COLOURS) return NEUTRAL_SIDE_COLOUR;
  // The neutral side keeps its own index without a look at any scenario record.
  if (side == NEUTRAL_SIDE_COLOUR) return side;
  // A game's sides are its scenario's; the editor's are the edited scenario's.
  const cGameMode& mode = cGameMode::Get();
  // Outside both the game and the editor there is no record, and the side number itself serves as
  // the colour.
  const cSide* record = mode.IsGame()     ? cGameScenarioData::SideInGame(side)
                        : mode.IsEditor() ? cEditorScenarioData::GetInstance()->GetSide(side)
                                          : nullptr;
  const int16_t colour = record ? record->m_colour : -1;
  if (colour < 0) return side;  // no record
  // A colour read from a scenario may be anything: one outside the table draws as the side.
  return colour < SIDE_COLOURS ? colour : side;
}

void NormaliseRenderModes(ActorDef* def, RenderModeNormalisation meshMaterials, RenderModeNormalisation furtherPlanes) {
  Plane* plane = def && def->model ? def->model->plane : nullptr;
  if (!plane) return;
  Normalise(plane, meshMaterials);
  // Bounded by the array size as well as by lod_count, so a larger count cannot read past the lods
  // array.
  for (int i = 0; i < plane->lod_count && i < PLANE_MAX_LODS; ++i) Normalise(plane->lods[i], furtherPlanes);
}

void NoteMissingSideColour(const char* modelName) {
  cFile log;
  if (!log.Open(GetDebugLogPath(kMissingSideColourFile), kFileAppend)) return;
  char line[320];
  const int n = std::snprintf(line, sizeof line, "%.256s is missing side color\n", modelName ? modelName : "");
  // The name is cut at 256 characters and the rest of the line adds 23, so at most 279 of the 320
  // bytes are used. The clamp matters if the text grows, because snprintf returns the length it
  // wanted, not the length it wrote.
  if (n > 0) log.Write(line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
  log.Close();
}

namespace {
// An attachment's or extra actor's model and animations loaded and its side colour taken; false
// when the model wears none.
template <class Part>
bool LoadPartModels(Part& a) {
  LoadDefinitions(a.folder, a.model, a.animFile, a.actorDef, a.animDef);
  // Searched into a local set, so a part whose model has no marked texture keeps its old colour
  // fields and the caller decides what they become.
  SideColourSet found;
  if (!FindSideColour(a.actorDef.get(), found)) return false;
  for (int i = 0; i < SIDE_COLOURS; ++i) a.sideColourTexture[i] = found.texture[i];
  a.sideColourSlot = found.slot;
  a.sideColourMaterial = found.material;
  return true;
}
}  // namespace

cMapObjectDisplay::cMapObjectDisplay() = default;

cMapObjectDisplay::cMapObjectDisplay(int16_t id, const char* name) { Init(id, name); }

cMapObjectDisplay::~cMapObjectDisplay() { FreeModels(); }

// Puts the shared fields back to their defaults and empties the lists. Derived constructors call
// it before storing their own values, since it would wipe an animation file or animation names set
// earlier.
void cMapObjectDisplay::Init(int16_t id, const char* name) {
  m_modelsLoaded = 0;
  m_sweepMarked = 0;
  m_actorDef.reset();
  m_animDef.reset();
  m_animFile.Clear();
  for (cString& anim : m_animationName) anim.Clear();
  m_id = id;
  CopyBounded(m_name, name);
  m_sideColourSlot = 0;
  m_sideColourMaterial = 0;
  m_attachments.clear();
  m_particles.clear();
  m_actors.clear();
  m_lights.clear();
  m_height = 0;
  m_scale = 1.0f;
  m_drawScale = 1.0f;
  m_bodyRadius = 0.0f;
  m_tilt = 0;
  m_moveSpeedModifier = 1.0f;
  for (MoveDust& dust : m_moveDust) dust = MoveDust();
  m_hasFixedRadius = 0;
  m_fixedRadius = 0.0f;
}

void cMapObjectDisplay::AddAttachment(int32_t type, int32_t bone, const char* model, const char* folder,
                                      const char* animFile, const char* idleAnim, const char* attackAnim,
                                      int32_t defaultShow) {
  DisplayAttachment a;
  a.type = type;
  a.bone = bone;
  a.model.Assign(model);
  a.folder.Assign(folder);
  // Animation names are stored only along with an animation file; without one the attachment loads
  // as a static model and has no library to play them from.
  if (animFile && *animFile) {
    a.animFile.Assign(animFile);
    a.idleAnim.Assign(idleAnim);
    a.attackAnim.Assign(attackAnim);
  }
  a.defaultShow = defaultShow;
  m_attachments.push_back(std::move(a));
}

// Builds the entry for both AddParticle and the buildings' damage particles, which keep theirs in
// a separate map keyed by damage.
DisplayParticle cMapObjectDisplay::MakeParticle(int32_t type, const char* name, const char* animation, int32_t xOffset,
                                                int32_t yOffset, int32_t zOffset) {
  DisplayParticle p;
  p.type = type;
  p.name.Assign(name);
  p.animation.Assign(animation);
  p.xOffset = xOffset;
  p.yOffset = yOffset;
  p.zOffset = zOffset;
  // The id is resolved once, when the entry is made, and stored beside the name.
  p.particleId = cParticleScriptIds::Lookup(TextOf(p.name));
  return p;
}

void cMapObjectDisplay::AddParticle(int32_t type, const char* name, const char* animation, int32_t xOffset,
                                    int32_t yOffset, int32_t zOffset) {
  m_particles.push_back(MakeParticle(type, name, animation, xOffset, yOffset, zOffset));
}

void cMapObjectDisplay::AddActor(const char* model, const char* animFile, const char* folder,
                                 const cString (&names)[ANIM_SLOTS], int32_t xOffset, int32_t yOffset,
                                 int32_t zOffset) {
  DisplayActor a;
  a.model.Assign(model);
  a.animFile.Assign(animFile);
  a.folder.Assign(folder);
  for (int i = 0; i < ANIM_SLOTS; ++i) a.animationName[i] = names[i];
  // An actor without a second idle animation repeats its first, as the army display does for its
  // main model.
  if (a.animationName[ANIM_SLOT_SECOND_IDLE].IsEmpty()) a.animationName[ANIM_SLOT_SECOND_IDLE] = names[ANIM_SLOT_IDLE];
  a.xOffset = xOffset;
  a.yOffset = yOffset;
  a.zOffset = zOffset;
  m_actors.push_back(std::move(a));
}

void cMapObjectDisplay::AddLight(int32_t type, float x, float y, float z, const uint8_t (&colour)[4], float brightness,
                                 float hDir, float vDir, float radius, float a0, float a1, float a2) {
  DisplayLight l;
  l.type = type;
  l.xOffset = x;
  l.yOffset = y;
  l.zOffset = z;
  std::memcpy(l.colour, colour, sizeof l.colour);
  l.brightness = brightness;
  l.hDir = hDir;
  l.vDir = vDir;
  l.radius = radius;
  l.attenuation[0] = a0;
  l.attenuation[1] = a1;
  l.attenuation[2] = a2;
  m_lights.push_back(l);
}

void cMapObjectDisplay::SetMoveDustParticle(int slot, const char* name) {
  if (slot < 0 || slot > 1) return;
  // A null name stores -1 instead of looking anything up.
  m_moveDust[slot].particleId = name ? cParticleScriptIds::Lookup(name) : -1;
}

// The slot indexes the array unchecked, so it has to be within 0 to ANIM_SLOTS - 1. The idle name
// is returned as it stands, even when it is empty itself.
const char* cMapObjectDisplay::GetAnimationName(int slot) const {
  const cString& name = m_animationName[slot];
  if (!name.IsEmpty() && std::strcmp(TextOf(name), kUndefinedAnim) != 0) return TextOf(name);
  return TextOf(m_animationName[ANIM_SLOT_IDLE]);
}

const char* cMapObjectDisplay::GetActorAnimationName(int16_t actor, int32_t action) const {
  // Unlike GetAnimationName, this checks its indices and answers null for an unknown actor or
  // action.
  if (actor < 0 || actor >= static_cast<int>(m_actors.size()) || action < 0 || action >= ANIM_SLOTS) return nullptr;
  const cString& name = m_actors[actor].animationName[action];
  if (!name.IsEmpty() && std::strcmp(TextOf(name), kUndefinedAnim) != 0) return TextOf(name);
  return TextOf(m_actors[actor].animationName[ANIM_SLOT_IDLE]);
}

ActorDef* cMapObjectDisplay::GetActorDef(int index) {
  (void)index;
  // A virtual call, so a derived display loads its main model here too. Setting m_inUse afterwards
  // keeps the models through a sweep that is under way.
  LoadModels();
  m_inUse = 1;
  return m_actorDef.get();
}

AnimDef* cMapObjectDisplay::GetAnimDef(int index) {
  (void)index;
  LoadModels();
  m_inUse = 1;
  return m_animDef.get();
}

// The display still owns the definitions the actor points to, so the actor must not outlive them.
// The actor is returned before init() has been called on it.
std::unique_ptr<Actor> cMapObjectDisplay::MakeMainActor(bool animated) {
  ActorDef* def = GetActorDef(0);
  if (!def) return nullptr;
  std::unique_ptr<Actor> actor(new (std::nothrow) Actor());
  if (!actor) return nullptr;
  actor->def = def;
  if (animated) actor->anim = GetAnimDef(0);
  return actor;
}

// In world units. A radius given by the definition spares loading the models; otherwise the
// model's own is used, or 0 without a model.
float cMapObjectDisplay::GetBodyRadius() {
  if (m_bodyRadius > 0.0f) return m_bodyRadius;
  const ActorDef* def = GetActorDef(0);
  return def && def->model ? def->model->radius : 0.0f;
}

// In map cells. A model radius of 180 is 3 cells, and 3.6 at scale 1.2; an army is then held to
// 2.5. A fixed radius is returned as given, neither scaled nor capped.
float cMapObjectDisplay::GetRadius() {
  if (m_hasFixedRadius) return m_fixedRadius;
  const float r = GetBodyRadius() / kWorldUnitsPerCell;
  const float scaled = r * m_scale;
  if (m_kind == DISPLAY_KIND_ARMY) return scaled < kArmyRadiusCap ? scaled : kArmyRadiusCap;
  return scaled;
}

const char* cMapObjectDisplay::GetSideColourTexture(int16_t side) const { return SideName(m_sideColourTexture, side); }

const char* cMapObjectDisplay::GetActorSideColourTexture(int16_t actor, int16_t side) const {
  if (actor < 0 || actor >= static_cast<int>(m_actors.size())) return nullptr;
  return SideName(m_actors[actor].sideColourTexture, side);
}

const char* cMapObjectDisplay::GetAttachmentSideColourTexture(int16_t attachment, int16_t side) const {
  if (attachment < 0 || attachment >= static_cast<int>(m_attachments.size())) return nullptr;
  const DisplayAttachment& a = m_attachments[attachment];
  // The name table of such an attachment holds its model's name in every entry, not textures, so
  // it must not be handed out.
  if (a.sideColourMaterial == NO_SIDE_COLOUR_MATERIAL) return nullptr;
  return SideName(a.sideColourTexture, side);
}

void cMapObjectDisplay::MarkUnused() {
  // A second call within the same sweep changes nothing, so it cannot wipe an in-use mark set
  // since the first.
  if (m_sweepMarked) return;
  m_sweepMarked = 1;
  m_inUse = 0;
}

void cMapObjectDisplay::ReleaseIfUnused() {
  if (m_sweepMarked && !m_inUse && m_modelsLoaded) {
    FreeModels();
    // Lets the next request for a definition load the models again.
    m_modelsLoaded = 0;
  }
  // Cleared whether or not anything was freed, so that the next MarkUnused starts a new sweep.
  m_sweepMarked = 0;
}

// The list entries stay with their names and offsets, which is what LoadModels needs to load them
// again. In each entry the model goes before its library.
void cMapObjectDisplay::FreeModels() {
  for (DisplayAttachment& a : m_attachments) {
    a.actorDef.reset();
    a.animDef.reset();
  }
  for (DisplayActor& a : m_actors) {
    a.actorDef.reset();
    a.animDef.reset();
  }
  // The model first: it is bound to the animation library.
  m_actorDef.reset();
  m_animDef.reset();
}

// Loads the parts but not the main model, which is left to the overrides. An override has to test
// m_modelsLoaded before calling this, because the flag is already set when it returns.
void cMapObjectDisplay::LoadModels() {
  if (m_modelsLoaded) return;
  m_modelsLoaded = 1;
  for (DisplayAttachment& a : m_attachments) {
    if (!LoadPartModels(a)) {
      // An attachment without side colours is an accepted case, marked by NO_SIDE_COLOUR_MATERIAL;
      // for an extra actor the lack is written to the log instead.
      for (cString& name : a.sideColourTexture) name = a.model;
      a.sideColourSlot = 0;
      a.sideColourMaterial = NO_SIDE_COLOUR_MATERIAL;
    }
  }
  for (DisplayActor& a : m_actors)
    if (!LoadPartModels(a)) NoteMissingSideColour(TextOf(a.model));
}

// Reads m_actorDef, so the main model has to be loaded first. When no marked texture is found, the
// stored names, slot and material stay as they were.
void cMapObjectDisplay::DetectMainSideColour(const char* modelName) {
  SideColourSet found;
  if (!FindSideColour(m_actorDef.get(), found)) {
    NoteMissingSideColour(modelName);
    return;
  }
  for (int i = 0; i < SIDE_COLOURS; ++i) m_sideColourTexture[i] = found.texture[i];
  m_sideColourSlot = found.slot;
  m_sideColourMaterial = found.material;
}
