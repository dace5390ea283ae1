#include "Engine/ar3d/StillBackdrop.h"

#include <cstring>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TransformFrame.h"
#include "Engine/ar3d/View.h"

namespace {

struct Kept {
  View* view = nullptr;
  // The copies of the targets' colour and depth, and what they were taken with.
  IDirect3DSurface9* colour = nullptr;
  IDirect3DSurface9* depth = nullptr;
  bool valid = false;
  const IDirect3DSurface9* colour_target = nullptr;  // compared only, never used
  const IDirect3DSurface9* depth_target = nullptr;
  D3DMATRIX view_matrix{};
  D3DMATRIX projection{};
  D3DVIEWPORT9 viewport{};
  ResetListener listener;
  int keeps = 0, put_backs = 0;
};

Kept g_kept;
ScenePart g_part = SCENE_PART_ALL;

void release_surfaces() {
  if (g_kept.colour) g_kept.colour->Release();
  if (g_kept.depth) g_kept.depth->Release();
  g_kept.colour = g_kept.depth = nullptr;
  g_kept.valid = false;
}

// The copies live in the device's default pool, which a reset empties.
void on_device_reset(uintptr_t, int mode, int32_t) {
  if (mode == 0) release_surfaces();
}

// The device's current colour and depth targets; the references are released at once, as the
// targets are only compared and copied while they stay set.
bool current_targets(IDirect3DSurface9** colour, IDirect3DSurface9** depth) {
  IDirect3DDevice9* device = RenderDevice::device;
  *colour = *depth = nullptr;
  if (!device || FAILED(device->GetRenderTarget(0, colour)) || !*colour) return false;
  (*colour)->Release();
  if (FAILED(device->GetDepthStencilSurface(depth)) || !*depth) return false;
  (*depth)->Release();
  return true;
}

bool same_bytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Whether the view draws as it did when its setup was last remembered: the same targets,
// camera and viewport.
bool same_setup(View* view, const IDirect3DSurface9* colour, const IDirect3DSurface9* depth) {
  return colour == g_kept.colour_target && depth == g_kept.depth_target &&
         same_bytes(view->get_device_view_matrix(), &g_kept.view_matrix, sizeof(D3DMATRIX)) &&
         same_bytes(view->get_device_projection_matrix(), &g_kept.projection, sizeof(D3DMATRIX)) &&
         same_bytes(&view->viewport, &g_kept.viewport, sizeof(D3DVIEWPORT9));
}

void remember_setup(View* view, const IDirect3DSurface9* colour, const IDirect3DSurface9* depth) {
  g_kept.colour_target = colour;
  g_kept.depth_target = depth;
  g_kept.view_matrix = *view->get_device_view_matrix();
  g_kept.projection = *view->get_device_projection_matrix();
  g_kept.viewport = view->viewport;
}

// Whether a picture may be kept or put back for the view at all.
bool usable_for(const View* view) {
  if (!view || view != g_kept.view || g_part != SCENE_PART_ALL) return false;
  if (view->scene && view->scene->shadow_volumes_on()) return false;
  if (TextureManager::pending.count == 0) return true;
  // A texture coming in changes how the still part looks: the picture is taken again after it.
  g_kept.valid = false;
  return false;
}

bool make_copy(IDirect3DSurface9* target, IDirect3DSurface9** copy, bool depth) {
  D3DSURFACE_DESC want{};
  if (FAILED(target->GetDesc(&want)) || want.MultiSampleType != D3DMULTISAMPLE_NONE) return false;
  if (*copy) {
    D3DSURFACE_DESC have{};
    if (SUCCEEDED((*copy)->GetDesc(&have)) && have.Width == want.Width && have.Height == want.Height &&
        have.Format == want.Format)
      return true;
    (*copy)->Release();
    *copy = nullptr;
  }
  IDirect3DDevice9* device = RenderDevice::device;
  const HRESULT made = depth ? device->CreateDepthStencilSurface(want.Width, want.Height, want.Format,
                                                                 D3DMULTISAMPLE_NONE, 0, FALSE, copy, nullptr)
                             : device->CreateRenderTarget(want.Width, want.Height, want.Format, D3DMULTISAMPLE_NONE, 0,
                                                          FALSE, copy, nullptr);
  if (FAILED(made)) *copy = nullptr;
  return *copy != nullptr;
}

}  // namespace

void StillBackdrop::keep_for(View* view) {
  drop();
  g_kept.view = view;
  g_kept.colour_target = g_kept.depth_target = nullptr;  // no frame of it drawn yet
  if (view && !g_kept.listener.owner) {
    g_kept.listener.init(&on_device_reset, 0, 0);
    RenderDevice::add_reset_listener(&g_kept.listener);
  }
  if (!view && g_kept.listener.owner) RenderDevice::remove_reset_listener(&g_kept.listener);
}

const View* StillBackdrop::kept_view() { return g_kept.view; }

void StillBackdrop::drop() { release_surfaces(); }

ScenePart StillBackdrop::part() { return g_part; }

bool StillBackdrop::moves(const Actor& actor) {
  if (actor.kind == ACTOR_KIND_PARTICLE || actor.anim || actor.fade_speed != 0.0f) return true;
  if (actor.plane && actor.plane->texture_animation > 0) return true;
  return actor.frame && actor.frame->get_parent();
}

bool StillBackdrop::draws(const Actor& actor) {
  switch (g_part) {
    case SCENE_PART_STILL: return !moves(actor);
    case SCENE_PART_MOVING: return moves(actor);
    default: return true;
  }
}

bool StillBackdrop::draws_still() { return g_part != SCENE_PART_MOVING; }

bool StillBackdrop::keeping(View* view) {
  if (!usable_for(view)) return false;
  // Kept from the second frame drawn alike: the first picture of a screen is shown without
  // waiting for the copies to be made (the kept picture serves only frames after it), and a
  // camera that moves every frame keeps nothing.
  IDirect3DSurface9 *colour = nullptr, *depth = nullptr;
  if (!current_targets(&colour, &depth)) return false;
  if (same_setup(view, colour, depth)) return true;
  g_kept.valid = false;
  remember_setup(view, colour, depth);
  return false;
}

bool StillBackdrop::put_back(View* view) {
  if (!g_kept.valid || !usable_for(view)) return false;
  IDirect3DSurface9 *colour = nullptr, *depth = nullptr;
  if (!current_targets(&colour, &depth) || !same_setup(view, colour, depth)) return false;
  IDirect3DDevice9* device = RenderDevice::device;
  if (FAILED(device->StretchRect(g_kept.colour, nullptr, colour, nullptr, D3DTEXF_NONE)) ||
      FAILED(device->StretchRect(g_kept.depth, nullptr, depth, nullptr, D3DTEXF_NONE))) {
    release_surfaces();
    return false;
  }
  // The still part's draws re-applied the device's states each frame after the screens had
  // drawn with their own. The moving part alone may begin with the draw that ended the last
  // frame, whose states the engine would take for still set: they are applied afresh.
  RenderDevice::rerequest_render_states();
  for (int s = 0; s < 8; ++s) {
    RenderDevice::bound_textures[s] = nullptr;
    for (int32_t& e : RenderDevice::stage_cache[s]) e = -1;
  }
  for (int32_t& v : RenderDevice::state_value_cache) v = -1;
  ++g_kept.put_backs;
  return true;
}

void StillBackdrop::keep(View* view) {
  g_kept.valid = false;
  if (!usable_for(view)) return;
  IDirect3DSurface9 *colour = nullptr, *depth = nullptr;
  if (!current_targets(&colour, &depth) || !make_copy(colour, &g_kept.colour, false) ||
      !make_copy(depth, &g_kept.depth, true))
    return;
  IDirect3DDevice9* device = RenderDevice::device;
  if (FAILED(device->StretchRect(colour, nullptr, g_kept.colour, nullptr, D3DTEXF_NONE)) ||
      FAILED(device->StretchRect(depth, nullptr, g_kept.depth, nullptr, D3DTEXF_NONE))) {
    release_surfaces();
    return;
  }
  remember_setup(view, colour, depth);
  g_kept.valid = true;
  ++g_kept.keeps;
}

StillBackdrop::Drawing::Drawing(ScenePart part) : previous_(g_part) { g_part = part; }
StillBackdrop::Drawing::~Drawing() { g_part = previous_; }

int StillBackdrop::keeps() { return g_kept.keeps; }
int StillBackdrop::put_backs() { return g_kept.put_backs; }
