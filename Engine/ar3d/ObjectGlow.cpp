/*
 * Draws a scene and lays a coloured, blurred glow over it. render draws the scene, draws it again
 * into an alpha mask, shrinks both pictures, combines them, blurs the result in two passes and
 * composites it onto the screen. The static glow_stage names the pass under way, and get_pass lets
 * other code ask for it. set_enabled makes the targets through create when they are first needed;
 * without them render falls back to the plain scene. The mask and blur passes can be spaced out
 * over frames, with the last blurred picture serving in between.
 */
#include "Engine/ar3d/ObjectGlow.h"

#include <cmath>
#include <cstdio>

#include "Engine/ar2d/ModelHolder.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderTargetSurface.h"
#include "Engine/ar3d/ShaderNeeds.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/Util.h"
#include "Platform/d3dx/D3DX9Tex.h"

// The glow is rebuilt on the glowing frame where the counter equals the interval, so starting them
// equal makes the first one a rebuild.
int16_t ObjectGlow::glow_update_interval = 2;
int16_t ObjectGlow::glow_frame_counter = 2;
float ObjectGlow::blur_mean = 0.0f;
float ObjectGlow::blur_sigma = 0.8f;
float ObjectGlow::blur_scale = 0.45f;
float ObjectGlow::glow_h_weights[9];
float ObjectGlow::glow_h_offsets[9];
float ObjectGlow::glow_v_weights[9];
float ObjectGlow::glow_v_offsets[9];
int32_t ObjectGlow::glow_stage = GLOW_STAGE_NONE;

namespace {

constexpr int16_t kGlowSize = 256;
constexpr D3DCOLOR kClearBlack = 0xFF000000u;
constexpr int32_t kKindColour = 1;  // A8R8G8B8
constexpr int32_t kKindAlpha = 9;   // A8

// Written straight into the plane's vertex memory, so the order and size of the fields have to
// match the layout that the plane was set up with.
struct QuadVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

TextureRenderTarget* make_target(int32_t w, int32_t h, int32_t kind) {
  TextureRenderTarget* t = TextureManager::create_render_target();
  if (t && !t->create_with_kind(w, h, 1, kind)) {
    TextureManager::release(t);
    t = nullptr;
  }
  return t;
}

// The quad covers w x h pixels and samples the 256 x 192 corner of a 256 x 256 texture. It is
// listed twice, all four triangles with the one material.
std::unique_ptr<ModelHolder> build_quad(int16_t w, int16_t h) {
  Plane* plane = new Plane();
  plane->init(4, 0);
  plane->setup(4, 4, 1, 1);
  QuadVertex* v = static_cast<QuadVertex*>(plane->get_vertices(nullptr));
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels. For w = 256 the quad runs from -0.5 to 255.5, which is 256 pixels.
  const float r = w - 0.5f, b = h - 0.5f;
  v[0] = QuadVertex{-0.5f, -0.5f, 0, PLANE_DEFAULT_COLOR, 0, 0};
  v[1] = QuadVertex{r, -0.5f, 0, PLANE_DEFAULT_COLOR, 1, 0};
  v[2] = QuadVertex{r, b, 0, PLANE_DEFAULT_COLOR, 1, 0.75f};
  v[3] = QuadVertex{-0.5f, b, 0, PLANE_DEFAULT_COLOR, 0, 0.75f};
  for (int i = 0; i < 4; i += 2) {
    plane->set_triangle(i, 0, 0, 3, 1);
    plane->set_triangle(i + 1, 0, 1, 3, 2);
  }
  PlaneMaterial& m = plane->materials[0];
  m.init();
  m.render_layer = 1;
  m.render_mode = 46;
  m.texture_mode = 58;
  m.sampler_mode = 0;
  m.raster_state = 2;
  plane->mark_dirty(0xFFFFFFFFu);
  plane->group_by_material(true);
  ActorDef* def = new ActorDef();
  const float sphere[4] = {w / 2.0f, h / 2.0f, 0.0f, 1000.0f};
  def->init_from_plane(plane, sphere);
  auto actor = std::make_unique<Actor>();
  actor->def = def;
  actor->init();
  auto holder = std::make_unique<ModelHolder>();
  holder->attach(std::move(actor));
  return holder;
}

Plane* quad_plane(ModelHolder* holder) { return holder && holder->get_actor() ? holder->get_actor()->plane : nullptr; }

// Both texture slots are set on each call, so that a pass with one texture does not keep the
// second one of the pass before.
void set_quad(ModelHolder* holder, int32_t texture_mode, int32_t render_mode, TextureRenderTarget* t0,
              TextureRenderTarget* t1) {
  Plane* p = quad_plane(holder);
  if (!p || p->material_count < 1) return;
  PlaneMaterial& m = p->materials[0];
  m.texture_mode = texture_mode;
  m.render_mode = render_mode;
  m.sampler_mode = 0;
  m.render_layer = 1;
  m.set_texture(0, t0);
  m.set_texture(1, t1);
}

// Leaves the target bound as render target 0, so the caller has to put its own back.
void clear_target(IDirect3DDevice9* device, TextureRenderTarget* t) {
  IDirect3DSurface9* s = render_target_surface(t);
  if (!s) return;
  device->SetRenderTarget(0, s);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearBlack, 1.0f, 0);
  s->Release();
}

// The glow's own passes come after the view has closed its scene, and a device draws only
// inside one: each pass opens a scene of its own, or draws in the caller's when one is open.
void render_in_scene(IDirect3DDevice9* device, ScreenView* v) {
  if (!v->can_render()) return;
  const bool opened = SUCCEEDED(device->BeginScene());
  v->render();
  if (opened) device->EndScene();
}

}  // namespace

// Density of the normal distribution at x. sigma is a divisor and must not be 0. With mean 0 and
// sigma 0.8 the centre gives about 0.499 and x = 1 about 0.228.
float gaussian_weight(float x, float mean, float sigma) {
  const float d = x - mean;
  return std::exp(-(d * d) / (2.0f * sigma * sigma)) / std::sqrt(2.0f * 3.14159265f * sigma * sigma);
}

bool glow_capable() {
  const D3DCAPS9& caps = RenderDevice::caps;
  // The mask drops the upper half of the version word and leaves major and minor, so 0x0200 is
  // pixel shader 2.0.
  return (caps.PixelShaderVersion & 0xFFFF) >= 0x0200 && caps.MaxSimultaneousTextures >= 4;
}

// The pixel shader table asks for the blur taps of the pass it sets up.
bool object_glow_tables(bool vertical, float* weights, float* offsets) {
  for (int i = 0; i < 9; ++i) {
    weights[i] = vertical ? ObjectGlow::glow_v_weights[i] : ObjectGlow::glow_h_weights[i];
    offsets[i] = vertical ? ObjectGlow::glow_v_offsets[i] : ObjectGlow::glow_h_offsets[i];
  }
  return true;
}

ObjectGlow::ObjectGlow() { init(); }
ObjectGlow::~ObjectGlow() { release(); }

// The interval, counter and stage are static, so a new ObjectGlow resets them for existing ones
// too.
void ObjectGlow::init() {
  enabled = 0;
  glow_color = ColorRGBA(250, 250, 250, 100);
  dump_request = 0;
  glow_stage = GLOW_STAGE_NONE;
  glow_update_interval = 2;
  glow_frame_counter = 2;
}

// Asking for the state it already has succeeds at once. Switching off keeps the targets, so
// switching on again need not create them. False means that the device lacks the features or that
// create did not finish.
bool ObjectGlow::set_enabled(bool on) {
  if ((enabled != 0) == on) return true;
  if (on) {
    if (!glow_capable()) return false;
    if (!created) create();
    if (!created) return false;
    // Makes the next glowing frame a rebuild, so that an old blurred picture is not shown.
    glow_frame_counter = glow_update_interval;
  }
  enabled = on ? 1 : 0;
  return true;
}

int32_t ObjectGlow::get_pass() { return glow_stage; }

void ObjectGlow::set_update_interval(int16_t frames) { glow_update_interval = glow_frame_counter = frames; }

// Without recompute the new values wait until compute_weights next runs, so several can be changed
// for one computation.
void ObjectGlow::set_blur(float mean, float sigma, float scale, bool recompute) {
  blur_mean = mean;
  blur_sigma = sigma;
  blur_scale = scale;
  if (recompute) compute_weights();
}
void ObjectGlow::set_blur_mean(float v, bool recompute) { set_blur(v, blur_sigma, blur_scale, recompute); }
void ObjectGlow::set_blur_sigma(float v, bool recompute) { set_blur(blur_mean, v, blur_scale, recompute); }
void ObjectGlow::set_blur_scale(float v, bool recompute) { set_blur(blur_mean, blur_sigma, v, recompute); }

// Places nine taps one texel apart, from 4 before the centre to 4 after, while the curve is
// sampled from -1 to 1. At a width of 256 the first offset is -4 / 256 = -0.015625. With the
// default settings its weight is about 0.228 * 0.45 = 0.103, and the nine add up to about 1.52,
// not to 1.
void ObjectGlow::compute_weights() {
  const float w = scale_mask && scale_mask->width > 0 ? static_cast<float>(scale_mask->width) : kGlowSize;
  const float h = h_blur && h_blur->height > 0 ? static_cast<float>(h_blur->height) : kGlowSize;
  for (int i = 0; i < 9; ++i) {
    const float x = (i - 4) / 4.0f;
    const float g = gaussian_weight(x, blur_mean, blur_sigma) * blur_scale;
    glow_h_offsets[i] = (i - 4) / w;
    glow_h_weights[i] = g;
    glow_v_offsets[i] = (i - 4) / h;
    glow_v_weights[i] = g;
  }
}

// Must run with the screen's surface bound as render target 0, because the mask and the screen
// quad take their size from it.
void ObjectGlow::create() {
  if (created) return;
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return;
  glow_width = kGlowSize;
  glow_height = kGlowSize * 3 / 4;
  scale_mask = make_target(kGlowSize, kGlowSize, kKindColour);
  source = make_target(kGlowSize, kGlowSize, kKindColour);
  h_blur = make_target(kGlowSize, kGlowSize, kKindColour);
  v_blur = make_target(kGlowSize, kGlowSize, kKindColour);
  normal = make_target(kGlowSize, kGlowSize, kKindColour);

  IDirect3DSurface9* back = nullptr;
  D3DSURFACE_DESC desc{};
  if (FAILED(device->GetRenderTarget(0, &back)) || !back || FAILED(back->GetDesc(&desc))) {
    if (back) back->Release();
    // release does nothing unless created is set, so it is raised here to let release free the
    // targets made above and set it back to 0.
    created = 1;
    release();
    return;
  }
  // The mask is drawn with the scene's depth surface still bound, so it takes the screen's size
  // and not the reduced one.
  mask = make_target(static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height), kKindAlpha);
  screen_width = static_cast<int16_t>(desc.Width);
  screen_height = static_cast<int16_t>(desc.Height);

  view = std::make_unique<ScreenView>();
  view->init();
  view->set_target(&back_buffer_surface, &depth_surface, 0, 0, glow_width - 1, glow_height - 1);
  view->set_clear(1, 0, kClearBlack);
  view->invalidate();

  small_quad = build_quad(glow_width, glow_height);
  screen_quad = build_quad(screen_width, screen_height);
  if (Plane* p = quad_plane(screen_quad.get())) {
    p->set_texture_factor_tint(1);
    p->tint = glow_color.to_color();
  }

  IDirect3DSurface9* depth = nullptr;
  device->GetDepthStencilSurface(&depth);
  device->SetDepthStencilSurface(nullptr);
  for (TextureRenderTarget* t : {scale_mask, source, h_blur, v_blur, mask, normal}) clear_target(device, t);
  // The old target and depth surface are bound again before the references from the Get calls are
  // released.
  device->SetRenderTarget(0, back);
  device->SetDepthStencilSurface(depth);
  if (depth) depth->Release();
  back->Release();

  for (int i = 0; i < 9; ++i) glow_h_weights[i] = glow_h_offsets[i] = glow_v_weights[i] = glow_v_offsets[i] = 0.0f;
  // Blur values set before creation are replaced by these defaults, so set_blur has to come after
  // create.
  blur_mean = 0.0f;
  blur_sigma = 0.8f;
  blur_scale = 0.45f;
  compute_weights();
  created = 1;
}

// enabled stays as it is; render tests created as well and then draws the plain scene.
void ObjectGlow::release() {
  if (!created) return;
  for (TextureRenderTarget** t : {&mask, &normal, &scale_mask, &source, &h_blur, &v_blur}) drop_render_target(*t);
  small_quad.reset();
  screen_quad.reset();
  if (view) view->release();
  view.reset();
  release_depth_surface();
  created = 0;
}

bool ObjectGlow::create_depth_surface(int32_t width, int32_t height) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || width <= 0 || height <= 0) return false;
  // A second call replaces the surface rather than losing the first.
  release_depth_surface();
  const HRESULT hr =
      device->CreateDepthStencilSurface(static_cast<UINT>(width), static_cast<UINT>(height), RenderDevice::depth_format,
                                        D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr);
  if (FAILED(hr) || !depth) {
    depth = nullptr;
    ErrorHandler::message_box("CreateDepthStencilSurface fails (%s)", RenderDevice::error_string(hr));
    return false;
  }
  depth_width = width;
  depth_height = height;
  return true;
}

void ObjectGlow::release_depth_surface() {
  if (depth) depth->Release();
  depth = nullptr;
  depth_width = depth_height = 0;
}

// Writes the targets as DDS and BMP files once per request, provided that the marker file exists.
// Without the marker the request stays pending.
void ObjectGlow::dump_targets() {
  if (!created || !enabled || !dump_request || !Util::file_exists("objglowtex.sys")) return;
  struct Dump {
    TextureRenderTarget* target;
    const char* name;
  };
  const Dump dumps[] = {{mask, "objglowmask"},     {normal, "objglownormal"}, {scale_mask, "objglowscalemask"},
                        {source, "objglowsource"}, {h_blur, "objglowHblur"},  {v_blur, "objglowVblur"}};
  for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_DDS, D3DXIFF_BMP})
    for (const Dump& d : dumps) {
      if (!d.target || !d.target->texture) continue;
      char file[64];
      std::snprintf(file, sizeof(file), "%s.%s", d.name, format == D3DXIFF_DDS ? "dds" : "bmp");
      D3DXSaveTextureToFileA(file, format, d.target->texture, nullptr);
    }
  dump_request = 0;
}

// Returns 0 for no glow, 1 for a rebuild and 2 for reusing the last blurred picture. With an
// interval of 3 the counter goes 3, 1, 2, 3, which gives rebuild, reuse, reuse, rebuild. Frames
// without glowing planes do not advance it. The interval has to be at least 1 for the two to meet
// again.
int ObjectGlow::frame_step(int32_t glowing) {
  if (glowing <= 0) return 0;
  if (glow_frame_counter == glow_update_interval) {
    glow_frame_counter = 1;
    return 1;
  }
  ++glow_frame_counter;
  return 2;
}

void ObjectGlow::render(View* scene_view, int, int with_shadow_maps) {
  if (!scene_view) return;
  IDirect3DDevice9* device = RenderDevice::device;
  if (!enabled || !created || !device) {
    if (with_shadow_maps)
      scene_view->render_with_shadow_maps();
    else
      scene_view->render();
    return;
  }
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* depth = nullptr;
  device->GetRenderTarget(0, &back);
  device->GetDepthStencilSurface(&depth);

  glow_stage = GLOW_STAGE_SCENE;
  // frame_step reads this after the scene has rendered, so a count from an earlier frame must not
  // remain.
  scene_view->glowing_planes = 0;
  if (with_shadow_maps)
    scene_view->render_with_shadow_maps();
  else
    scene_view->render();

  const int step = frame_step(scene_view->glowing_planes);
  if (step == 1) {
    // Mask: the glowing planes once more, into the mask's alpha only, unlit and unfogged.
    if (IDirect3DSurface9* s = render_target_surface(mask)) {
      device->SetRenderTarget(0, s);
      s->Release();
    }
    // The view's fog, rectangle and depth clearing belong to the caller, so they are saved here
    // and put back after the mask pass.
    const int32_t fog = scene_view->fog_enabled;
    const int32_t l = scene_view->left, t = scene_view->top, r = scene_view->right, b = scene_view->bottom;
    const uint8_t clear_depth = scene_view->clear_depth_flag;
    DWORD lighting = 0, blend = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    scene_view->fog_enabled = 0;
    // Keeps the depth of the scene pass, so that the mask can be tested against it and hidden
    // parts stay out.
    scene_view->clear_depth_flag = 0;
    // Just the rectangle is given, as the mask is already bound on the device.
    scene_view->set_target(nullptr, nullptr, 0, 0, screen_width - 1, screen_height - 1);
    glow_stage = GLOW_STAGE_MASK;
    scene_view->render();
    scene_view->clear_depth_flag = clear_depth;
    scene_view->set_target(nullptr, nullptr, l, t, r, b);
    scene_view->fog_enabled = fog;
    device->SetRenderState(D3DRS_LIGHTING, lighting);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    device->SetDepthStencilSurface(nullptr);
    view->set_target(nullptr, nullptr, 0, 0, glow_width - 1, glow_height - 1);
    view->set_clear(1, 0, kClearBlack);
    glow_stage = GLOW_STAGE_COMBINE;
    const RECT reduced{0, 0, glow_width, glow_height};
    IDirect3DSurface9* normal_s = render_target_surface(normal);
    IDirect3DSurface9* mask_s = render_target_surface(mask);
    IDirect3DSurface9* scale_s = render_target_surface(scale_mask);
    // Copied before the composite, so this frame's glow does not feed into its own source. normal
    // receives the reduced scene.
    if (back && normal_s) device->StretchRect(back, nullptr, normal_s, &reduced, D3DTEXF_LINEAR);
    if (mask_s && scale_s) device->StretchRect(mask_s, nullptr, scale_s, &reduced, D3DTEXF_LINEAR);
    for (IDirect3DSurface9* s : {normal_s, mask_s, scale_s})
      if (s) s->Release();

    auto pass = [&](TextureRenderTarget* into) {
      if (IDirect3DSurface9* s = render_target_surface(into)) {
        device->SetRenderTarget(0, s);
        s->Release();
      }
      view->draw_model(0, 0, 1, small_quad.get(), 0, 0, 0, 1.0f);
      render_in_scene(device, view.get());
    };
    if (Plane* p = quad_plane(small_quad.get())) {
      p->set_texture_factor_tint(1);
      p->tint = 0;
    }
    // Each pass reads what an earlier step wrote: scale_mask and normal go into source, source
    // into h_blur, h_blur into v_blur. No target is read while it is being drawn to.
    set_quad(small_quad.get(), 59, 47, scale_mask, normal);
    pass(source);
    glow_stage = GLOW_STAGE_H_BLUR;
    set_quad(small_quad.get(), 60, 48, source, nullptr);
    pass(h_blur);
    glow_stage = GLOW_STAGE_V_BLUR;
    set_quad(small_quad.get(), 61, 49, h_blur, nullptr);
    pass(v_blur);
  }
  // A reuse frame comes straight here, with v_blur still holding the last rebuild.
  if (step != 0) {
    glow_stage = GLOW_STAGE_COMPOSITE;
    set_quad(screen_quad.get(), 62, 50, v_blur, nullptr);
    // Set on each composite, so a change of glow_color shows without a new quad.
    if (Plane* p = quad_plane(screen_quad.get())) p->tint = glow_color.to_color();
    if (back) device->SetRenderTarget(0, back);
    // Clearing is switched off because the target now holds the finished scene.
    view->set_clear(0, 0, kClearBlack);
    view->set_target(nullptr, nullptr, 0, 0, screen_width - 1, screen_height - 1);
    view->draw_model(0, 0, 1, screen_quad.get(), 0, 0, 0, 1.0f);
    render_in_scene(device, view.get());
    dump_targets();
  }
  if (back) device->SetRenderTarget(0, back);
  device->SetDepthStencilSurface(depth);
  for (IDirect3DSurface9* s : {back, depth})
    if (s) s->Release();
  // Drawing after this point must not be taken for a glow pass.
  glow_stage = GLOW_STAGE_NONE;
}
