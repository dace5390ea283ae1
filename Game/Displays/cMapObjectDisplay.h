// How one kind of map object looks: its models, asset folder, animation library and named
// animations, the models and actors that hang on it, its particle effects and lights, scale,
// height and tilt, its side colours and the size of its footprint. Displays are definitions
// shared by every instance of the types that use them; they load their models on first use and
// release them again when a new level no longer asks for them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Framework/Base/cString.h"

enum { DISPLAY_KIND_ARMY = 0, DISPLAY_KIND_BUILDING = 1, DISPLAY_KIND_FEATURE = 2, DISPLAY_KIND_FLAG = 3 };

// Animation slots by the game data's animation attribute.
enum {
  ANIM_SLOT_IDLE = 0,
  ANIM_SLOT_IDLE2 = 1,
  ANIM_SLOT_WALK = 2,
  ANIM_SLOT_ATTACK = 3,
  ANIM_SLOT_CONVERT = 4,
  ANIM_SLOT_DEATH = 5,
  ANIM_SLOT_IDLE3 = 8,
  ANIM_SLOT_SECOND_IDLE = 9,  // no attribute: a copy of slot 0 when empty
  ANIM_SLOT_KNOCKDOWN = 10,
  ANIM_SLOT_GETUP = 11,
  ANIM_SLOT_ACTIVATE = 12,
  ANIM_SLOT_CUSTOM = 15,
  ANIM_SLOTS = 16,
};

// Side colours 0 to 7 of the sides, 8 neutral.
enum { SIDE_COLOURS = 9, NEUTRAL_SIDE_COLOUR = 8 };
// The side-colour material of an attachment whose model has no side colour.
enum : uint8_t { NO_SIDE_COLOUR_MATERIAL = 255 };

// The name a requested animation takes when the definition lacks it.
extern const char* const kUndefinedAnim;
// Where models without a side-colour texture are noted, in the working folder.
extern const char* const kMissingSideColourFile;

struct MoveDust {
  float phase = -1.0f;  // -1: slot unused
  int32_t particleId = -1;
  float xOffset = 0, yOffset = 0, zOffset = 0;
};

// A model fixed to a bone of the main model.
struct DisplayAttachment {
  int32_t type = 0;  // 1 animated model, 2 plain model
  int32_t bone = 0;  // 1 right hand, 2 left hand, 3 head
  cString model;
  cString folder;
  std::unique_ptr<ActorDef> actorDef;
  std::unique_ptr<AnimDef> animDef;
  cString animFile;  // empty: static model
  cString idleAnim;
  cString attackAnim;
  int32_t defaultShow = 1;
  cString sideColourTexture[SIDE_COLOURS];
  uint8_t sideColourSlot = 0;
  uint8_t sideColourMaterial = NO_SIDE_COLOUR_MATERIAL;
};

struct DisplayParticle {
  int32_t type = 0;  // 1: belongs to the named animation
  cString name;
  cString animation;
  int32_t xOffset = 0, yOffset = 0, zOffset = 0;
  int32_t particleId = -1;
};

// An animated actor that stands with the object.
struct DisplayActor {
  cString model;
  cString animFile;  // empty: static model
  cString folder;
  cString animationName[ANIM_SLOTS];
  std::unique_ptr<ActorDef> actorDef;
  std::unique_ptr<AnimDef> animDef;
  int32_t xOffset = 0, yOffset = 0, zOffset = 0;
  cString sideColourTexture[SIDE_COLOURS];
  uint8_t sideColourSlot = 0;
  uint8_t sideColourMaterial = 0;
};

struct DisplayLight {
  int32_t type = 0;  // 1 directional, 2 spot, 3 point
  float xOffset = 0, yOffset = 0, zOffset = 0;
  uint8_t colour[4] = {0, 0, 0, 255};
  float brightness = 0, hDir = 0, vDir = 0, radius = 0;
  float attenuation[3] = {};
};

struct SpellEffectParticle {
  int32_t bone = 0;
  float offsetX = 0, offsetY = 0, offsetZ = 0;
  uint8_t lockFlag = 1;
};

// Where a side colour was found in a model: the nine texture names, the stage and the material.
struct SideColourSet {
  cString texture[SIDE_COLOURS];
  uint8_t slot = 0;
  uint8_t material = 0;
};

// The side-colour texture names of a texture whose name carries the side-colour marker ("-C",
// else "-c"): the name up to the marker followed by "-C0" to "-C8". False, changing nothing,
// when the name has no marker.
bool SideColourNamesOf(const char* textureName, cString (&names)[SIDE_COLOURS]);
// The first texture of the model's main mesh, by material and then by texture stage, that
// carries the marker; false when none does.
bool FindSideColour(const ActorDef* def, SideColourSet& out);
// The colour index a side's objects are drawn in: a side 0 to 7 with a record uses its colour,
// any other side (8, neutral) its own index. Always within 0 to 8.
int SideColourIndex(int16_t side);

// The render modes that "keeping" normalisation leaves alone; every other mode becomes 1.
enum RenderModeNormalisation { NORMALISE_KEEPING, NORMALISE_FULL };
void NormaliseRenderModes(ActorDef* def, RenderModeNormalisation meshMaterials, RenderModeNormalisation furtherPlanes);

class cMapObjectDisplay {
public:
  enum { NAME_SIZE = 40 };

  // Empty: a subclass initialiser fills it.
  cMapObjectDisplay();
  cMapObjectDisplay(int16_t id, const char* name);
  virtual ~cMapObjectDisplay();
  cMapObjectDisplay(const cMapObjectDisplay&) = delete;
  cMapObjectDisplay& operator=(const cMapObjectDisplay&) = delete;

  virtual const char* GetModelName() const { return nullptr; }
  // Loads the models when needed and marks the display in use.
  virtual ActorDef* GetActorDef(int index);
  virtual AnimDef* GetAnimDef(int index);
  // A new main actor of the first model, given the first animation when animated; null when the
  // display has no model. The object that asks owns it.
  std::unique_ptr<Actor> MakeMainActor(bool animated);
  // A sweep over the displays between levels: displays the next level does not use release
  // their models.
  virtual void MarkUnused();
  virtual void ReleaseIfUnused();
  virtual void LoadModels();

  void Init(int16_t id, const char* name);
  void AddAttachment(int32_t type, int32_t bone, const char* model, const char* folder, const char* animFile,
                     const char* idleAnim, const char* attackAnim, int32_t defaultShow);
  void AddParticle(int32_t type, const char* name, const char* animation, int32_t xOffset, int32_t yOffset,
                   int32_t zOffset);
  void AddActor(const char* model, const char* animFile, const char* folder, const cString (&names)[ANIM_SLOTS],
                int32_t xOffset, int32_t yOffset, int32_t zOffset);
  void AddLight(int32_t type, float x, float y, float z, const uint8_t (&colour)[4], float brightness, float hDir,
                float vDir, float radius, float a0, float a1, float a2);
  void SetMoveDustParticle(int slot, const char* name);

  // Slot 0's name when the slot is empty or undefined; slot within 0 to 15.
  const char* GetAnimationName(int slot) const;
  // The display actor's name for the action, its slot 0's when that is empty or undefined; null
  // for an actor or action outside the display's.
  const char* GetActorAnimationName(int16_t actor, int32_t action) const;
  // Footprint radius in cells: the definition's fixed radius, else its body's at its scale.
  float GetRadius();
  // The radius in world units, at scale 1, of the body the rules give the display's objects:
  // m_bodyRadius when the definition gives one, else the main model's. An object's body is this
  // at its scale (cMapObjectInstance::GetBodyRadius). Never the radius of what is drawn, which
  // may be larger (m_drawScale) or another model (a building's construction stage).
  float GetBodyRadius();
  const char* GetSideColourTexture(int16_t side) const;
  // Null for an actor or attachment index out of range; the attachment's also when its model
  // has no side colour.
  const char* GetActorSideColourTexture(int16_t actor, int16_t side) const;
  const char* GetAttachmentSideColourTexture(int16_t attachment, int16_t side) const;

  int16_t m_id = 0;
  char m_name[NAME_SIZE] = {};
  cString m_sideColourTexture[SIDE_COLOURS];
  int32_t m_kind = DISPLAY_KIND_ARMY;
  int32_t m_height = 0;
  float m_scale = 1.0f;
  // How much larger than its scale the object is drawn, and only drawn: a figure enlarged to
  // read from the strategic camera keeps its body, reach and footprint in the rules.
  float m_drawScale = 1.0f;
  // The radius in world units, at scale 1, of the body the rules give the display's objects; 0:
  // the main model's. Given, the model may be drawn anew without changing what it meets.
  float m_bodyRadius = 0.0f;
  uint8_t m_tilt = 0;
  float m_moveSpeedModifier = 1.0f;
  MoveDust m_moveDust[2];
  uint8_t m_hasFixedRadius = 0;
  float m_fixedRadius = 0.0f;
  std::unique_ptr<AnimDef> m_animDef;
  cString m_animationName[ANIM_SLOTS];
  cString m_folder;
  cString m_animFile;  // empty: static model
  std::unique_ptr<ActorDef> m_actorDef;
  uint8_t m_sideColourSlot = 0;
  uint8_t m_sideColourMaterial = 0;
  uint8_t m_sweepMarked = 0;
  uint8_t m_inUse = 0;
  std::vector<DisplayAttachment> m_attachments;
  std::vector<DisplayParticle> m_particles;
  std::vector<DisplayActor> m_actors;
  std::vector<DisplayLight> m_lights;
  std::vector<SpellEffectParticle> m_spellEffectParticles;
  std::multimap<int32_t, DisplayParticle> m_damageParticles;  // by damage level, in the order added
  uint8_t m_modelsLoaded = 0;

protected:
  // A particle of the display's list, its script looked up by name.
  static DisplayParticle MakeParticle(int32_t type, const char* name, const char* animation, int32_t xOffset,
                                      int32_t yOffset, int32_t zOffset);
  // Finds the main model's side colour, noting a miss under the model's name.
  void DetectMainSideColour(const char* modelName);
  // Frees every definition the display holds.
  void FreeModels();
};

// Notes a model without a side-colour texture in kMissingSideColourFile.
void NoteMissingSideColour(const char* modelName);
