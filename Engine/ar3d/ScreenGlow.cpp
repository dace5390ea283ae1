/*
 * Lays a blurred, reduced copy of the finished frame back over the screen as a glow. create makes
 * the square targets, a view limited to the used rows and one quad. run shrinks the back buffer
 * into target_b, draws the quad back and forth between target_b and target_a, then stretches
 * target_a over the screen. One plane serves every pass, so its materials are rewritten before
 * each. Until create has finished, created is 0 and both run and release return at once.
 */
#include "Engine/ar3d/ScreenGlow.h"

#include "Engine/LightSys.h"
#include "Engine/ar2d/ModelHolder.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderTargetSurface.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"

ScreenGlow screen_glow;

namespace {

constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr int32_t kSmall = 256;
// The frame is held at 256 x 192 inside a square target. build_quad_plane repeats the limit as
// 191.5 and 0.75 (192 / 256), so all three change together.
constexpr int32_t kUsedRows = 192;
// The glow's rectangle over the frame: render mode 28 blends it as a screen (the frame plus the
// glow times what the frame leaves short of white), so it brightens without washing out;
// selector A 2 modulates the texture by the white vertex colour; sampler selector 1 filters
// the quarter-size target linearly as it is stretched.
constexpr int16_t kScreenBlend = 28;
constexpr int16_t kModulate = 2;
constexpr int16_t kLinear = 1;

TextureRenderTarget* make_target(int32_t size) {
  TextureRenderTarget* t = TextureManager::create_render_target();
  if (t && !t->create(size, size, 1, D3DFMT_UNKNOWN)) {
    TextureManager::release(t);
    t = nullptr;
  }
  return t;
}

// Leaves s bound as render target 0, so a caller that needs the old target saves it first.
// Direct3D 9 resets the viewport to the whole surface in SetRenderTarget, so the clear reaches the
// unused rows too.
void clear_to_black(IDirect3DDevice9* device, IDirect3DSurface9* s) {
  if (!device || !s) return;
  device->SetRenderTarget(0, s);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
}

// Laid straight over the plane's vertex memory, so the field order and the 24-byte size must match
// the layout Plane uses.
struct QuadVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

// The texels of a 256-row target map to pixels through the half-pixel offsets; 0.75 covers the
// 192 rows in use.
Plane* build_quad_plane(TextureRenderTarget* texture) {
  Plane* plane = new Plane();
  plane->init(4, 0);
  plane->setup(4, 2, 2, 1);
  QuadVertex* v = static_cast<QuadVertex*>(plane->get_vertices(nullptr));
  v[0] = QuadVertex{-0.5f, -0.5f, 0, PLANE_DEFAULT_COLOR, 0, 0};
  v[1] = QuadVertex{255.5f, -0.5f, 0, PLANE_DEFAULT_COLOR, 1, 0};
  v[2] = QuadVertex{255.5f, 191.5f, 0, PLANE_DEFAULT_COLOR, 1, 0.75f};
  v[3] = QuadVertex{-0.5f, 191.5f, 0, PLANE_DEFAULT_COLOR, 0, 0.75f};
  plane->set_triangle(0, 0, 0, 3, 1);
  plane->set_triangle(1, 0, 1, 3, 2);
  for (int i = 0; i < 2; ++i) {
    PlaneMaterial& m = plane->materials[i];
    m.init();
    m.render_layer = 1;
    m.render_mode = 27;
    m.sampler_mode = 0;
    for (int k = 0; k < 4; ++k) m.set_texture(k, texture);
  }
  plane->materials[0].texture_mode = 0x3000001;
  plane->materials[0].raster_state = 2;  // no culling
  plane->materials[1].texture_mode = 0x3000002;
  plane->mark_dirty(0xFFFFFFFFu);
  return plane;
}

// Sets up both materials for the next pass. The texture goes into all four slots and must not be
// the target that pass draws into.
void set_materials(Plane* p, int32_t mode0, int32_t mode1, int32_t layer1, TextureRenderTarget* t) {
  if (!p || p->material_count < 2) return;
  p->materials[0].texture_mode = mode0;
  p->materials[1].texture_mode = mode1;
  p->materials[1].render_layer = layer1;
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; ++k) p->materials[i].set_texture(k, t);
}

}  // namespace

ScreenGlow::ScreenGlow() = default;

ScreenGlow::~ScreenGlow() { release(); }

void ScreenGlow::create() {
  release();
  // Its targets live on the device: without one there is no pass (a device that refuses them
  // ends the program in the texture layer, as every render target does).
  if (!RenderDevice::device) return;
  target_a = make_target(kSmall);
  target_b = make_target(kSmall);
  target_c = make_target(512);

  view = std::make_unique<ScreenView>();
  view->init();
  view->set_target(&back_buffer_surface, &depth_surface, 0, 0, kSmall - 1, kUsedRows - 1);
  view->set_clear(1, 0, kBlack);
  view->invalidate();

  Plane* plane = build_quad_plane(target_b);
  ActorDef* def = new ActorDef();
  const float sphere[4] = {128.0f, 128.0f, 0.0f, 1000.0f};
  def->init_from_plane(plane, sphere);
  auto actor = std::make_unique<Actor>();
  actor->def = def;
  actor->init();
  quad = std::make_unique<ModelHolder>();
  quad->attach(std::move(actor));

  if (IDirect3DDevice9* device = RenderDevice::device) {
    // Clearing the new targets moves the device's target 0, so the old one is saved, bound again
    // afterwards, and its reference from GetRenderTarget given back.
    IDirect3DSurface9* previous = nullptr;
    device->GetRenderTarget(0, &previous);
    for (TextureRenderTarget* t : {target_a, target_b, target_c}) {
      IDirect3DSurface9* s = render_target_surface(t);
      clear_to_black(device, s);
      if (s) s->Release();
    }
    if (previous) {
      device->SetRenderTarget(0, previous);
      previous->Release();
    }
  }
  created = 1;
}

void ScreenGlow::release() {
  if (!created) return;
  drop_render_target(target_a);
  drop_render_target(target_b);
  drop_render_target(target_c);
  quad.reset();
  if (view) view->release();
  view.reset();
  created = 0;
}

void ScreenGlow::run(int32_t game_mode) {
  if (!created || (game_mode != SCREEN_GLOW_MODE_GAME && game_mode != SCREEN_GLOW_MODE_EDITOR)) return;
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || !view || !quad || !quad->get_actor() || !target_a || !target_b) return;
  Plane* plane = quad->get_actor()->plane;

  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* depth = nullptr;
  device->GetRenderTarget(0, &back);
  device->GetDepthStencilSurface(&depth);
  IDirect3DSurface9* sa = render_target_surface(target_a);
  IDirect3DSurface9* sb = render_target_surface(target_b);

  // A null source rectangle takes the whole back buffer: a 1024 x 768 frame shrinks by 4 both
  // ways. A frame of another shape is squeezed here and widened again by the final quad.
  const RECT reduced{0, 0, kSmall, kUsedRows};
  if (back && sb) device->StretchRect(back, nullptr, sb, &reduced, D3DTEXF_LINEAR);

  auto pass = [&](IDirect3DSurface9* into, bool clear) {
    if (clear) clear_to_black(device, into);
    if (into) device->SetRenderTarget(0, into);
    view->draw_model(0, 0, 1, quad.get(), 0, 0, 0, 1.0f);
    if (view->can_render())
      view->render();
    else
      view->clear();
  };
  // With no depth surface bound, depth left by the frame cannot reject the quad's pixels.
  device->SetDepthStencilSurface(nullptr);
  // The reduced frame goes from target_b into target_a first. Two rounds of a to b, then b to a
  // follow, so the fifth draw ends in target_a, the one the screen quad samples.
  set_materials(plane, 26, 0x3000002, 0, target_b);
  pass(sa, false);
  for (int i = 0; i < 2; ++i) {
    set_materials(plane, 0x3010001, 0x3010002, 1, target_a);
    pass(sb, true);
    set_materials(plane, 0x3010003, 0x3010004, 1, target_b);
    pass(sa, true);
  }
  if (back) device->SetRenderTarget(0, back);
  device->SetDepthStencilSurface(depth);

  // Corners are inclusive: a 1024 x 768 mode gives 1023 and 767, just as the source corners stop
  // at 255 and 191.
  const int16_t w = static_cast<int16_t>(current_display_mode.width - 1);
  const int16_t h = static_cast<int16_t>(current_display_mode.height - 1);
  screen_view.draw_quad(ScreenQuadDesc{0, 0, w, h, 10, ColorRGBA(255, 255, 255, 255), target_a, kScreenBlend, kModulate,
                                       0, kLinear, 0, 0, kSmall - 1, kUsedRows - 1, 0});

  // The device's Get calls add references; one kept here would make a later device reset fail.
  for (IDirect3DSurface9* s : {sa, sb, back, depth})
    if (s) s->Release();
  light_sys.draw_sky_objects(&main_view);
  if (screen_view.can_render()) screen_view.render();
}
