// Displays of buildings: one static model, or three stage models (standing, being built, being
// destroyed) when the definition names an animation file; with the building's footprint and
// the depth below the ground at which its construction starts.
#pragma once

#include <memory>

#include "Game/Map/cMapBlocker.h"
#include "Game/Displays/cMapObjectDisplay.h"

class cBuildingDisplay : public cMapObjectDisplay {
public:
  enum { STAGE_IDLE = 0, STAGE_CREATE = 1, STAGE_DESTROY = 2, STAGES = 3 };
  // Added to the model name to name a stage's model and animation library.
  static const char* const kStageSuffix[STAGES];

  cBuildingDisplay(int16_t id, const char* name, const char* model, const char* folder, const char* animFile,
                   const char* idle, const char* idle2, const char* idle3);
  ~cBuildingDisplay() override;

  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }
  // With stages the stage's definition (null for a stage outside 0 to 2); without, the single
  // model's, whatever the stage.
  ActorDef* GetActorDef(int stage) override;
  AnimDef* GetAnimDef(int stage) override;
  void ReleaseIfUnused() override;
  void LoadModels() override;

  void AddDamageParticle(int32_t type, const char* name, const char* animation, int32_t xOffset, int32_t yOffset,
                         int32_t zOffset, int32_t damage);
  // The building's radius in cells: the definition's when it gives one, else its footprint's
  // diagonal, scaled, but no more than its model's radius.
  int GetBlockingRadius();
  // Where the computer player puts attachments, in world units in the building's unrotated
  // frame: the game data's "attach_x" and "attach_y" (0 when absent; (0, 0) centres them on the
  // building).
  void GetAttachmentOffset(int32_t* x, int32_t* y) const {
    *x = m_attachX;
    *y = m_attachY;
  }

  cMapBlocker m_footprint;
  uint8_t m_hasStages = 0;
  cString m_model;
  int32_t m_exitX = 0;
  int32_t m_exitY = 0;
  int32_t m_attachX = 0;
  int32_t m_attachY = 0;
  int32_t m_radiusB = -1;  // <= 0: not given
  int16_t m_sinkDepth = 0;
  // Stage 0's definitions are the main ones (m_actorDef, m_animDef); these hold stages 1 and 2.
  std::unique_ptr<AnimDef> m_stageAnimDef[STAGES];
  std::unique_ptr<ActorDef> m_stageActorDef[STAGES];

private:
  void FreeStages();
  // The model as it stands in slot 0's animation at a time (or at rest when it cannot be
  // posed): its mesh and bounding radius; a posed mesh is the actor's that posed holds. False
  // when there is no model.
  bool MeasureModel(int32_t time, std::unique_ptr<Actor>* posed, Plane** mesh, float* radius);
};
