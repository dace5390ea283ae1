// A particle script file as the script library reads it (whole, from its folder), compiled into
// the library's template and then played by the effect list for a few frames with its quads
// written for a view: whatever a script holds, the runtime stays inside its pools and the plane
// inside one fill of the shared buffers.
#include "FuzzSupport.h"

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ar3d/View.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  fuzz::quiet_textures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  if (FILE* f = std::fopen("fuzz.txt", "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ParticleScriptLibrary::release();
  if (!ParticleScriptLibrary::add_file("fuzz.txt", "fuzz.txt")) return 0;
  ParticleEmitter* source = ParticleScriptLibrary::emitter(1);
  if (!source) std::abort();

  View view;
  view.init();
  view.set_target(nullptr, nullptr, 0, 0, 63, 63);
  CameraParams cam;
  cam.init();
  view.set_camera(&cam);
  view.update_matrices();
  sys.game_time = 1000;
  for (uint8_t mode = 0; mode <= 6; mode += 3) {
    const int16_t id =
        ParticleEffectList::add(nullptr, source, D3DVECTOR{1, 2, 3}, D3DVECTOR{4, 5, 6}, mode, 0.5f, 0, 300);
    ParticleEffect* e = ParticleEffectList::get(id);
    if (!e) std::abort();
    for (int f = 0; f < 8; ++f) {
      if (e->emitter.proxy) e->emitter.proxy->visible = 1;
      sys.game_time += 50;
      sys.game_frame_time = 50;
      ParticleEffectList::update(&view);
      const Plane* p = e->emitter.plane;
      if (p && (static_cast<uint32_t>(p->vertex_count) > DYNAMIC_VB_VERTICES ||
                3u * static_cast<uint32_t>(p->triangle_count) > DYNAMIC_IB_INDICES))
        std::abort();
      for (int32_t i = 1; i <= e->emitter.sequence_count(); ++i)
        if (static_cast<size_t>(i) <= e->emitter.particle_lists.size() &&
            e->emitter.particle_lists[static_cast<size_t>(i - 1)].slot_count() > e->emitter.sequence(i)->max_particles)
          std::abort();
    }
  }
  ParticleEffectList::clear();
  ParticleEffectList::reset();
  ParticleScriptLibrary::release();
  sys.game_time = sys.game_frame_time = 0;
  return 0;
}
