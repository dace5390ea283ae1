// Grass planted around the point the camera looks at, in patches of 5 x 5 cells: each patch
// merges its grass models, taken from the grass set of its dominant terrain, into one mesh held
// by one actor on its map sector. Every frame the manager builds the patches that came into
// range, drops those that left it, sways the grass tops in a simulated wind, fades the patches
// out toward the edge of its radius, and dims or hides them under the fog of war.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Framework/Base/Singleton.h"
#include "Platform/d3d9/D3D9Types.h"

class SceneObject;
class cMapSector;

struct GrassPatch {
  int16_t x = 0, y = 0;  // the first cell, multiples of 5
  std::unique_ptr<Actor> actor;
  cMapSector* sector = nullptr;
  SceneObject* sceneObject = nullptr;
};

class cDynGrassManager : public SingletonBase<cDynGrassManager> {
public:
  enum {
    kPatchSize = 5,
    kMaxModels = 100,
    kModelNameSize = 32,
    // A patch mesh indexes its vertices with 16 bits.
    kMaxPatchVertices = 65536,
    kRotations = 32,
    kGrassActorKind = 3,
  };
  static constexpr const char* kModelFolder = "Assets\\Ardune\\DynGrass\\";

  static void DestroyInstance();

  cDynGrassManager();
  ~cDynGrassManager();
  cDynGrassManager(const cDynGrassManager&) = delete;
  cDynGrassManager& operator=(const cDynGrassManager&) = delete;

  void Init(int radius, bool enabled);
  void SetEnabled(bool on);
  bool IsEnabled() const { return m_enabled; }
  void Clear();
  // Once per frame; nothing while off. Allocates nothing unless a patch is built.
  void Update();
  void RemoveSectorPatches(cMapSector* sector, bool erase);
  void RemovePatchAt(int16_t x, int16_t y, bool erase);

  int16_t FindModel(const char* name) const;
  // The new slot, or 0 when the table is full (the definition is then deleted).
  int16_t AddModel(const char* name, std::unique_ptr<ActorDef> definition);
  ActorDef* GetModel(int16_t slot) const;

  // Building a patch whose first cell is (x, y); public for the update and the tests.
  void BuildPatch(GrassPatch& patch);
  // One grass model into the patch mesh. False, and nothing added, when the mesh would pass
  // 65536 vertices or the model is not of a layout grass can take.
  bool AddInstance(ActorDef* definition, GrassPatch& patch, const D3DMATRIX& placement, const float* bounds,
                   float maxBlend, D3DCOLOR shade);

  float m_radius = 0.0f;
  bool m_enabled = false;
  std::vector<GrassPatch> m_patches;
  std::vector<GrassPatch> m_wanted;
  struct Model {
    char name[kModelNameSize + 1];
    std::unique_ptr<ActorDef> definition;
  };
  Model m_models[kMaxModels];
  int16_t m_modelCount = 0;
  float m_displacement[3] = {};
  float m_velocity[3] = {};
  float m_gust[3] = {};
  float m_gustTimer = 0.0f;
  // The focus point and radius of the last update, kept for the tests.
  D3DVECTOR m_focus = {0.0f, 0.0f, 0.0f};
  float m_focusRadius = 0.0f;

private:
  void DropActor(GrassPatch& patch);
  void StepWind(float dt);
  void ShadePatch(GrassPatch& patch, const D3DVECTOR& focus, float radius, float fadeStart, bool fog, uint32_t mask);
};
