/*
 * Loads a building's models and derives its footprint, sink depth and blocking radius from them.
 * The animation file given at construction decides between one static model and three stage
 * models; the idle stage lives in the base class's definitions and the other two in the stage
 * arrays. Asking for a definition loads the models if needed and marks the display in use, which
 * the release sweep checks before freeing them. Loading ends by measuring the idle model, so the
 * footprint and sink depth are there once LoadModels has returned.
 */
#include "Game/Displays/cBuildingDisplay.h"

#include <cmath>
#include <cstdint>

#include "Engine/ar3d/Actor.h"
#include "Game/Displays/ActorMaterials.h"
#include "Game/Scenario/cGameTimer.h"

const char* const cBuildingDisplay::kStageSuffix[STAGES] = {"_idle", "_create", "_destroy"};

cBuildingDisplay::cBuildingDisplay(int16_t id, const char* name, const char* model, const char* folder,
                                   const char* animFile, const char* idle, const char* idle2, const char* idle3) {
  Init(id, name);
  m_kind = DISPLAY_KIND_BUILDING;
  m_model.Assign(model);
  m_folder.Assign(folder);
  m_animFile.Assign(animFile);
  m_exitX = m_exitY = 0;
  // Only the presence of the animation file's name counts here: with stages, LoadModels builds
  // each library's name from the model name and a stage suffix.
  m_hasStages = m_animFile.IsEmpty() ? 0 : 1;
  m_animationName[ANIM_SLOT_IDLE].Assign(idle);
  m_animationName[ANIM_SLOT_IDLE2].Assign(idle2);
  m_animationName[ANIM_SLOT_IDLE3].Assign(idle3);
}

cBuildingDisplay::~cBuildingDisplay() { FreeStages(); }

void cBuildingDisplay::FreeStages() {
  for (int stage = 0; stage < STAGES; ++stage) {
    // Each stage's model goes before the animation library it was loaded with.
    m_stageActorDef[stage].reset();
    m_stageAnimDef[stage].reset();
  }
}

ActorDef* cBuildingDisplay::GetActorDef(int stage) {
  LoadModels();
  m_inUse = 1;
  if (!m_hasStages || stage == STAGE_IDLE) return m_actorDef.get();
  return stage > 0 && stage < STAGES ? m_stageActorDef[stage].get() : nullptr;
}

AnimDef* cBuildingDisplay::GetAnimDef(int stage) {
  LoadModels();
  m_inUse = 1;
  if (!m_hasStages || stage == STAGE_IDLE) return m_animDef.get();
  return stage > 0 && stage < STAGES ? m_stageAnimDef[stage].get() : nullptr;
}

void cBuildingDisplay::ReleaseIfUnused() {
  // This has to come before the base call, which clears both the sweep mark and m_modelsLoaded
  // that the condition reads.
  if (m_sweepMarked && !m_inUse && m_modelsLoaded && m_hasStages) {
    FreeStages();
    m_actorDef.reset();
    m_animDef.reset();
  }
  cMapObjectDisplay::ReleaseIfUnused();
}

void cBuildingDisplay::AddDamageParticle(int32_t type, const char* name, const char* animation, int32_t xOffset,
                                         int32_t yOffset, int32_t zOffset, int32_t damage) {
  // A multimap keeps entries of equal keys in the order they were inserted.
  m_damageParticles.emplace(damage, MakeParticle(type, name, animation, xOffset, yOffset, zOffset));
}

// A posed mesh stays valid only while the caller keeps the actor in posed; a mesh at rest belongs
// to the model definition.
bool cBuildingDisplay::MeasureModel(int32_t time, std::unique_ptr<Actor>* posed, Plane** mesh, float* radius) {
  ActorDef* def = m_actorDef.get();
  if (!def || !def->model) return false;
  AnimDef* anim = m_animDef.get();
  if (anim && PoseActor(def, anim, GetAnimationName(ANIM_SLOT_IDLE), time, posed, mesh, radius)) return true;
  // Unposed (a static model, or while no actor can pose one) the model stands at rest.
  *mesh = def->model->plane;
  *radius = def->model->radius;
  return true;
}

void cBuildingDisplay::LoadModels() {
  if (m_modelsLoaded) return;
  cMapObjectDisplay::LoadModels();
  const char* folder = TextOf(m_folder);
  if (m_hasStages) {
    for (int stage = 0; stage < STAGES; ++stage) {
      // A model named "barracks" loads "barracks_idle", "barracks_create" and "barracks_destroy",
      // each name serving for both the model and its library.
      cString name(TextOf(m_model));
      name.Append(kStageSuffix[stage]);
      std::unique_ptr<AnimDef> anim(new AnimDef);
      std::unique_ptr<ActorDef> def(new ActorDef);
      anim->load(folder, TextOf(name));
      def->load_from_files(folder, TextOf(name), 1, 1, anim.get());
      NormaliseRenderModes(def.get(), NORMALISE_KEEPING, NORMALISE_FULL);
      if (stage == STAGE_IDLE) {
        m_actorDef = std::move(def);
        m_animDef = std::move(anim);
        // The side colour is read from m_actorDef, so it is looked up once the idle stage is in
        // place.
        DetectMainSideColour(TextOf(m_model));
      } else {
        m_stageActorDef[stage] = std::move(def);
        m_stageAnimDef[stage] = std::move(anim);
      }
    }
  } else {
    m_animDef.reset();
    m_actorDef.reset(new ActorDef);
    m_actorDef->load_from_files(folder, TextOf(m_model), 1, 0, nullptr);
    NormaliseRenderModes(m_actorDef.get(), NORMALISE_FULL, NORMALISE_FULL);
    DetectMainSideColour(TextOf(m_model));
  }

  Plane* mesh = nullptr;
  float radius = 0.0f;
  std::unique_ptr<Actor> posed;
  const int32_t now = cGameTimer::GetInstance()->m_total;
  // The footprint is taken from the pose at the current game time and finished before the next
  // measurement replaces the actor that owns the mesh.
  if (MeasureModel(now, &posed, &mesh, &radius)) m_footprint.BuildFromModel(mesh, radius);
  m_sinkDepth = 0;
  // Measured at time 0, so the depth does not depend on when the models happen to be loaded.
  if (MeasureModel(0, &posed, &mesh, &radius)) {
    const float depth = 2.0f * radius;
    // A radius of 70 gives a depth of 140. A depth above 32767, a negative one or NaN fails the
    // range test and becomes INT16_MAX, so the cast never sees a value it cannot hold.
    m_sinkDepth = depth >= 0.0f && depth <= INT16_MAX ? static_cast<int16_t>(depth) : INT16_MAX;
  }
}

int cBuildingDisplay::GetBlockingRadius() {
  // The models are loaded (and the display marked in use) even when the definition gives the
  // radius, and before the footprint they make is measured.
  GetActorDef(STAGE_IDLE);
  const float r = GetRadius();
  const int32_t w = m_footprint.m_width, h = m_footprint.m_height;
  const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h));
  const int32_t n = static_cast<int32_t>(std::ceil(d * m_scale));
  // A 3 by 4 footprint has a diagonal of 5; at scale 1.5 that is 7.5, rounded up to 8. With a
  // model radius of 6.2 cells the smaller value, 6.2, is kept and the return below cuts it to 6.
  const float e = n <= r ? static_cast<float>(n) : r;
  if (m_radiusB > 0) return m_radiusB;
  return e < static_cast<float>(INT32_MAX) ? static_cast<int>(e) : INT32_MAX;
}
