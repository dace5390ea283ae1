/*
 * Builds the sky in a temporary SkyBox by one of three routes and hands it over as a Plane. The
 * lighting set's scattering mesh is preferred, then a cube map if the device supports one, then
 * six flat faces. A mesh, material or texture that fails to load does not stop the build, so the
 * caller still gets a plane, perhaps without its faces or textures.
 */
#include "Game/Map/SkyPlane.h"

#include <cstdio>

#include "Engine/LightSys.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/SkyBox.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/FileMem.h"

namespace {

constexpr float kSkyHalfSize = 2000.0f;
constexpr int32_t kSkyRenderMode = 5;
constexpr int32_t kScatteringTextureMode = 17;
constexpr uint32_t kAllFaces = 63;

// The material takes its own reference; the loader's goes back at once.
void SetSkyTexture(PlaneMaterial& material, const char* name, int32_t type) {
  // Set before the load, so a material whose texture is missing still has the sky's render mode.
  material.render_mode = kSkyRenderMode;
  TextureBase* texture = TextureManager::load(name, type, 0);
  if (!texture) return;
  material.set_texture(0, texture);
  TextureManager::release(texture);
}

void BuildScatteringSky(SkyBox& box, const char* mesh) {
  char path[128];
  std::snprintf(path, sizeof path, "Assets\\Ardune\\%s", mesh);
  FileMem file;
  if (file.open(path, 0) && box.read_mesh(&file, 0)) {
    for (int32_t i = 0; i < box.material_count; ++i) {
      box.materials[i].texture_mode = kScatteringTextureMode;
      box.materials[i].render_mode = kSkyRenderMode;
    }
  }
  box.set_scattering(1);
}

}  // namespace

Plane* BuildSkyPlane(const char* name) {
  SkyBox box;
  if (const char* mesh = LightSys::scattering_sky_mesh()) {
    BuildScatteringSky(box, mesh);
  } else if (RenderDevice::caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) {
    box.setup(1);
    // A negative index means no materials were added, and the box is then left unbuilt.
    const int32_t first = box.add_materials(1);
    if (first >= 0) {
      SetSkyTexture(box.materials[first], name, TEXTURE_LOAD_CUBE);
      box.build(kSkyHalfSize, first, kAllFaces);
    }
  } else {
    char simple[80];
    std::snprintf(simple, sizeof simple, "%s_simple", name);
    box.setup(0);
    const int32_t first = box.add_materials(6);
    if (first >= 0) {
      for (int k = 0; k < 6; ++k) SetSkyTexture(box.materials[first + k], simple, TEXTURE_LOAD_2D);
      box.build(kSkyHalfSize, first, kAllFaces);
    }
  }
  Plane* plane = new Plane;
  // The clone has to be taken while the box still holds its contents, before destroy.
  plane->clone(&box, false);
  box.destroy();
  plane->mark_dirty(0xFFFFFFFFu);
  plane->group_by_material(true);
  return plane;
}
