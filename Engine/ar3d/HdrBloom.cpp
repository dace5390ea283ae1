/*
 * Renders the main view into a scene texture and puts it on the entry target through a chain of
 * full-screen passes: bright pass, down sample and two blurs for the bloom, a reduction of the
 * scene to one luminance texel, its adaptation over time, and tone mapping. init picks the texture
 * formats before create makes the targets, and render then drives each frame. run_pass stores the
 * pass in `phase`, and hdr_post_constants reads it to choose the shader constants, so the phase
 * must be set before a quad is drawn.
 */
#include "Engine/ar3d/HdrBloom.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderTargetSurface.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/Win32Time.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// kFixed is about 0.5 in each colour channel (128 of 255); it fills the texture that replaces the
// adapted luminance while the luminance passes are off.
const D3DCOLOR kBlack = 0xFF000000u, kAdapted = 0xFF000080u, kFixed = 0xFF808080u;
// Powers of three, so that each reduction shrinks a side to a third and nine samples cover the
// source texels of one result.
const int32_t kLevelSizes[HDR_LUMINANCE_LEVELS] = {1, 3, 9, 27, 81, 243};

// The list is in order of preference: the first format the adapter accepts for this usage wins,
// and D3DFMT_UNKNOWN means that none did.
D3DFORMAT first_passing(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format, DWORD usage,
                        const D3DFORMAT* list, int n) {
  if (!d3d || !caps) return D3DFMT_UNKNOWN;
  for (int i = 0; i < n; ++i)
    if (SUCCEEDED(d3d->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapter_format, usage,
                                         D3DRTYPE_TEXTURE, list[i])))
      return list[i];
  return D3DFMT_UNKNOWN;
}

const D3DFORMAT kColourFormats[3] = {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F, D3DFMT_A8R8G8B8};
const D3DFORMAT kLuminanceFormats[3] = {D3DFMT_G32R32F, D3DFMT_G16R16F, D3DFMT_A8R8G8B8};

// Gives null when the texture cannot be made; the half-made object is released here, so the caller
// has nothing to clean up.
TextureRenderTarget* make_target(int32_t w, int32_t h, D3DFORMAT format) {
  TextureRenderTarget* t = new TextureRenderTarget();
  if (!t->create_with_kind(w, h, 1, HdrBloom::format_kind(format))) {
    TextureManager::release(t);
    return nullptr;
  }
  return t;
}

bool back_buffer_size(int32_t* w, int32_t* h) {
  D3DSURFACE_DESC desc{};
  if (!RenderDevice::back_buffer || FAILED(RenderDevice::back_buffer->GetDesc(&desc))) return false;
  *w = static_cast<int32_t>(desc.Width);
  *h = static_cast<int32_t>(desc.Height);
  return true;
}

}  // namespace

// The render device's one effect, and whether its device can run it.
void create_hdr_bloom() {
  static HdrBloom effect;
  RenderDevice::hdr_bloom = &effect;
  // Starts zeroed: without a Direct3D object the format stays unknown, first_passing finds nothing
  // and the effect counts as unsupported.
  D3DDISPLAYMODE mode{};
  if (RenderDevice::d3d) RenderDevice::d3d->GetAdapterDisplayMode(RenderDevice::caps.AdapterOrdinal, &mode);
  RenderDevice::hdr_supported = effect.init(RenderDevice::d3d, &RenderDevice::caps, mode.Format) ? 1 : 0;
}

void clear_hdr_targets() {
  if (RenderDevice::hdr_bloom) RenderDevice::hdr_bloom->clear_targets();
}

int hdr_post_pass() { return RenderDevice::hdr_bloom ? RenderDevice::hdr_bloom->phase : -1; }

// Keeps a shader entry index for each pass. -1 means none recorded yet, and create puts all of
// them back to -1.
void hdr_post_record(int pass, int entry_index) {
  if (RenderDevice::hdr_bloom && pass >= 0 && pass < HDR_PHASES)
    RenderDevice::hdr_bloom->shader_ids[pass] = entry_index;
}

int hdr_post_entry(int pass) {
  if (!RenderDevice::hdr_bloom || pass < 0 || pass >= HDR_PHASES) return -1;
  return RenderDevice::hdr_bloom->shader_ids[pass];
}

// Depends on the phase run_pass has just set; passes without constants of their own fall to the
// default. The names must match those in the shaders.
void hdr_post_constants(ID3DXConstantTable* t, IDirect3DDevice9* device) {
  const HdrBloom* h = RenderDevice::hdr_bloom;
  if (!h || !t || !device) return;
  switch (h->phase) {
    case HDR_BRIGHT_PASS:
      t->SetFloat(device, "fBrightPassThreshold", h->threshold);
      t->SetVectorArray(device, "tcDownSampleOffsets", h->half_texel_offsets, 4);
      break;
    case HDR_DOWN_SAMPLE: t->SetVectorArray(device, "tcDownSampleOffsets2", h->down_sample_offsets, 16); break;
    case HDR_H_BLUR:
      t->SetFloatArray(device, "HBloomWeights", h->h_weights, 9);
      t->SetFloatArray(device, "HBloomOffsets", h->h_offsets, 9);
      break;
    case HDR_V_BLUR:
      t->SetFloatArray(device, "VBloomWeights", h->v_weights, 9);
      t->SetFloatArray(device, "VBloomOffsets", h->v_offsets, 9);
      break;
    // The first luminance pass reads the scene, as the bright pass does, so both use the offsets
    // measured in scene texels.
    case HDR_FIRST_LUMINANCE: t->SetVectorArray(device, "tcLumOffsets", h->half_texel_offsets, 4); break;
    case HDR_LUMINANCE_REDUCTION:
      // level is the index of the texture being read, not the one being written; render sets it
      // before each reduction.
      if (h->level >= 0 && h->level < HDR_LUMINANCE_LEVELS)
        t->SetVectorArray(device, "tcDSOffsets", h->level_offsets[h->level], 9);
      break;
    case HDR_ADAPTATION: t->SetFloat(device, "g_fElapsedTime", h->elapsed_time); break;
    case HDR_TONE_MAPPING:
      t->SetFloat(device, "fExposure", h->exposure);
      t->SetFloat(device, "fGaussianScalar", h->gaussian_multiplier);
      t->SetBool(device, "bEnableBloom", h->bloom_on ? TRUE : FALSE);
      break;
    default: break;
  }
}

// The result is in tenths of a second: 16 ms gives 0.16. A time of 0 gives 5.0, the same as half a
// second.
float hdr_elapsed_time(uint32_t ms) { return ms == 0 ? 5.0f : static_cast<float>(ms) / 100.0f; }

HdrBloom::HdrBloom() { construct(); }

HdrBloom::~HdrBloom() { destruct(); }

// Sets the target pointers to null without releasing them, so it suits a fresh object; release()
// is what gives the targets up.
void HdrBloom::construct() {
  phase = HDR_IDLE;
  for (int i = 0; i < HDR_PHASES; ++i) {
    shader_ids[i] = -1;
    pass_enabled[i] = 0;
  }
  created = 0;
  dump_request = 0;
  luminance_on = bloom_on = 0;
  debug_view = 0;
  exposure = threshold = gaussian_multiplier = 0.0f;
  std::memset(h_weights, 0, sizeof h_weights);
  std::memset(h_offsets, 0, sizeof h_offsets);
  std::memset(v_weights, 0, sizeof v_weights);
  std::memset(v_offsets, 0, sizeof v_offsets);
  view.reset();
  quad_count = 0;
  target_format = filter_format = luminance_format = D3DFMT_UNKNOWN;
  scene = bright_pass = down_sample = h_blur = v_blur = nullptr;
  for (TextureRenderTarget*& t : luminance) t = nullptr;
  adapted_current = adapted_previous = fixed_luminance = nullptr;
  std::memset(half_texel_offsets, 0, sizeof half_texel_offsets);
  std::memset(down_sample_offsets, 0, sizeof down_sample_offsets);
  std::memset(level_offsets, 0, sizeof level_offsets);
  level = 0;
  bloom_marker = 0;
  elapsed_time = 0.0f;
}

int32_t HdrBloom::format_kind(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return 1;
    case D3DFMT_A16B16G16R16F: return 5;
    case D3DFMT_A32B32G32R32F: return 6;
    case D3DFMT_G16R16F: return 7;
    case D3DFMT_G32R32F: return 8;
    default: return 0;
  }
}

D3DFORMAT HdrBloom::choose_target_format(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format) {
  return first_passing(d3d, caps, adapter_format, D3DUSAGE_RENDERTARGET, kColourFormats, 3);
}

D3DFORMAT HdrBloom::choose_filter_format(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format) {
  return first_passing(d3d, caps, adapter_format, D3DUSAGE_QUERY_FILTER, kColourFormats, 3);
}

D3DFORMAT HdrBloom::choose_luminance_format(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format) {
  return first_passing(d3d, caps, adapter_format, D3DUSAGE_RENDERTARGET, kLuminanceFormats, 3);
}

bool HdrBloom::init(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format) {
  // Below pixel shader 2.0 the formats are left as they were and the effect is reported as
  // unsupported.
  if (!caps || caps->PixelShaderVersion < D3DPS_VERSION(2, 0)) return false;
  filter_format = choose_filter_format(d3d, caps, adapter_format);
  target_format = choose_target_format(d3d, caps, adapter_format);
  // The scene is sampled with filtering, so a target the device cannot filter is not used.
  if (target_format != filter_format) target_format = filter_format;
  luminance_format = choose_luminance_format(d3d, caps, adapter_format);
  return filter_format != D3DFMT_UNKNOWN && target_format != D3DFMT_UNKNOWN && luminance_format != D3DFMT_UNKNOWN;
}

// Accepts only the two-channel float formats, without the 8-bit fallback of
// choose_luminance_format. If neither can be rendered to, the luminance passes go off and the
// format stays. A new format reaches only targets made afterwards.
void HdrBloom::set_luminance(bool on) {
  luminance_on = on ? 1 : 0;
  if (!on) return;
  const D3DFORMAT wanted[2] = {D3DFMT_G32R32F, D3DFMT_G16R16F};
  D3DDISPLAYMODE mode{};
  if (RenderDevice::d3d) RenderDevice::d3d->GetAdapterDisplayMode(RenderDevice::caps.AdapterOrdinal, &mode);
  const D3DFORMAT found =
      first_passing(RenderDevice::d3d, &RenderDevice::caps, mode.Format, D3DUSAGE_RENDERTARGET, wanted, 2);
  if (found == D3DFMT_UNKNOWN)
    luminance_on = 0;
  else
    luminance_format = found;
}

void HdrBloom::create() {
  if (created) return;
  // The targets come first because compute_bloom_weights and compute_offsets read their sizes. The
  // game's settings must also be in before the weights, which gaussian_multiplier scales.
  create_targets();
  create_view();
  dump_request = 0;
  luminance_on = 1;
  debug_view = 0;
  level = 0;
  HDRSettings settings;
  game_hdr_settings(&settings);
  exposure = settings.exposure;
  threshold = settings.threshold;
  gaussian_multiplier = settings.gaussian_multiplier;
  for (int i = 0; i < HDR_PHASES; ++i) {
    shader_ids[i] = -1;
    pass_enabled[i] = 1;
  }
  std::memset(h_weights, 0, sizeof h_weights);
  std::memset(h_offsets, 0, sizeof h_offsets);
  std::memset(v_weights, 0, sizeof v_weights);
  std::memset(v_offsets, 0, sizeof v_offsets);
  compute_bloom_weights();
  compute_offsets();
  bloom_marker = Util::file_exists("hdrbloom.sys") ? 1 : 0;
  created = 1;
}

void HdrBloom::create_targets() {
  int32_t w = 0, h = 0;
  if (!back_buffer_size(&w, &h)) return;
  // Rounded down to a multiple of 8 so that the half and eighth sizes come out whole: 1366 x 768
  // gives a scene of 1360 x 768, a bright pass of 680 x 384 and blur targets of 170 x 96.
  const int32_t w8 = w / 8 * 8, h8 = h / 8 * 8;
  struct Spec {
    TextureRenderTarget** slot;
    int32_t w, h;
    D3DFORMAT format;
  };
  const Spec specs[] = {
      {&scene, w8, h8, target_format},
      {&bright_pass, w8 / 2, h8 / 2, target_format},
      {&down_sample, w8 / 8, h8 / 8, target_format},
      {&h_blur, w8 / 8, h8 / 8, target_format},
      {&v_blur, w8 / 8, h8 / 8, target_format},
      {&luminance[0], 1, 1, luminance_format},
      {&luminance[1], 3, 3, luminance_format},
      {&luminance[2], 9, 9, luminance_format},
      {&luminance[3], 27, 27, luminance_format},
      {&luminance[4], 81, 81, luminance_format},
      {&luminance[5], 243, 243, luminance_format},
      {&adapted_current, 1, 1, luminance_format},
      {&adapted_previous, 1, 1, luminance_format},
      {&fixed_luminance, 1, 1, luminance_format},
  };
  for (const Spec& s : specs) {
    *s.slot = make_target(s.w, s.h, s.format);
    // The first failure ends the list, and the later slots keep what they held, which is null in a
    // fresh object.
    if (!*s.slot) break;
  }
  // New render targets hold undefined texels, and the first adaptation reads adapted_previous
  // before any pass has written it.
  clear_targets();
}

void HdrBloom::create_view() {
  int32_t w = 0, h = 0;
  if (!back_buffer_size(&w, &h)) return;
  view = std::make_unique<ScreenView>();
  view->init();
  // The corners are inclusive: a width of 800 spans 0 to 799.
  view->set_target(&back_buffer_surface, &depth_surface, 0, 0, w - 1, h - 1);
  view->set_clear(1, 0, kBlack);
  view->invalidate();
  view->set_hdr_flag(1);
}

void HdrBloom::release() {
  if (!created) return;
  // The view and the quads go before the targets, because the quads' materials still name those
  // textures from the last passes.
  if (view) view->release();
  view.reset();
  for (int i = 0; i < quad_count; ++i) {
    quads[i].holder.reset();
    quads[i].width = quads[i].height = 0;
  }
  quad_count = 0;
  drop_render_target(scene);
  drop_render_target(bright_pass);
  drop_render_target(down_sample);
  drop_render_target(h_blur);
  drop_render_target(v_blur);
  for (TextureRenderTarget*& t : luminance) drop_render_target(t);
  drop_render_target(adapted_current);
  drop_render_target(adapted_previous);
  drop_render_target(fixed_luminance);
  created = 0;
}

void HdrBloom::check_resize() {
  int32_t w = 0, h = 0;
  if (!view || !back_buffer_size(&w, &h)) return;
  if (w != view->width || h != view->height) {
    release();
    create();
  }
}

void HdrBloom::clear_targets() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || !h_blur || !h_blur->texture) return;
  IDirect3DSurface9 *old_target = nullptr, *old_depth = nullptr;
  // Both Get calls add a reference, which is given back at the end once the old surfaces are bound
  // again.
  device->GetRenderTarget(0, &old_target);
  device->GetDepthStencilSurface(&old_depth);
  // With no depth buffer bound, its size and multisampling need not agree with those of the
  // targets cleared below.
  device->SetDepthStencilSurface(nullptr);
  const std::pair<TextureRenderTarget*, D3DCOLOR> targets[] = {
      {scene, kBlack},
      {bright_pass, kBlack},
      {down_sample, kBlack},
      {h_blur, kBlack},
      {v_blur, kBlack},
      {luminance[0], kBlack},
      {luminance[1], kBlack},
      {luminance[2], kBlack},
      {luminance[3], kBlack},
      {luminance[4], kBlack},
      {luminance[5], kBlack},
      {adapted_current, kAdapted},
      {adapted_previous, kAdapted},
      {fixed_luminance, kFixed},
  };
  for (const auto& t : targets) {
    IDirect3DSurface9* s = render_target_surface(t.first);
    if (!s) continue;
    device->SetRenderTarget(0, s);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, t.second, 1.0f, 0);
    // render_target_surface hands over a reference that the caller must release; the device holds
    // its own while the surface is bound.
    s->Release();
  }
  device->SetRenderTarget(0, old_target);
  device->SetDepthStencilSurface(old_depth);
  if (old_target) old_target->Release();
  if (old_depth) old_depth->Release();
}

// The normal distribution's density. With sigma 0.8 it gives about 0.499 at the mean and 0.228 at
// a distance of 1.
float HdrBloom::gaussian(float x, float mean, float sigma) {
  const double s2 = 2.0 * sigma * sigma;
  return static_cast<float>(std::exp(-(x - mean) * (x - mean) / s2) / std::sqrt(M_PI * s2));
}

// Nine samples from 4 texels before to 4 texels after the centre, mapped to x from -1 to 1.
// Offsets are in texture coordinates of what each blur reads: the down sample's width for the
// horizontal one, the horizontal result's height for the vertical one. The weights are not scaled
// to a sum of 1; they add up to about 3.4 times gaussian_multiplier, which therefore sets the
// strength of the bloom.
void HdrBloom::compute_bloom_weights() {
  if (!down_sample || !h_blur) return;
  for (int i = 0; i < 9; ++i) {
    const float x = (i - 4) / 4.0f;
    const float g = gaussian(x, 0.0f, 0.8f) * gaussian_multiplier;
    h_offsets[i] = (i - 4) / static_cast<float>(down_sample->width);
    h_weights[i] = g;
    v_offsets[i] = (i - 4) / static_cast<float>(h_blur->height);
    v_weights[i] = g;
  }
}

void HdrBloom::compute_offsets() {
  if (!scene || !bright_pass) return;
  const float tw = 1.0f / scene->width, th = 1.0f / scene->height;
  // Four points half a scene texel from the centre, one in each diagonal direction, so that
  // together they take in a 2 x 2 block.
  half_texel_offsets[0] = D3DXVECTOR4(-0.5f * tw, 0.5f * th, 0, 0);
  half_texel_offsets[1] = D3DXVECTOR4(0.5f * tw, 0.5f * th, 0, 0);
  half_texel_offsets[2] = D3DXVECTOR4(-0.5f * tw, -0.5f * th, 0, 0);
  half_texel_offsets[3] = D3DXVECTOR4(0.5f * tw, -0.5f * th, 0, 0);
  const float wb = static_cast<float>(bright_pass->width), hb = static_cast<float>(bright_pass->height);
  // The bright pass is four times as wide and high as the down sample, so a 4 x 4 grid covers one
  // result texel. The offsets run from -1.5 to 1.5 texels; a = -2, b = -2 fills entry 0 and a = 1,
  // b = 1 fills entry 15.
  for (int a = -2; a <= 1; ++a)
    for (int b = -2; b <= 1; ++b)
      down_sample_offsets[4 * (a + 2) + (b + 2)] = D3DXVECTOR4((a + 0.5f) / wb, (b + 0.5f) / hb, 0, 0);
  for (int i = 0; i < HDR_LUMINANCE_LEVELS; ++i) {
    // Steps are one texel of the level being read: at level 3 the texture is 27 wide and the
    // offsets are -1/27, 0 and 1/27.
    const float s = static_cast<float>(kLevelSizes[i]);
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b) level_offsets[i][3 * (a + 1) + (b + 1)] = D3DXVECTOR4(a / s, b / s, 0, 0);
  }
}

void HdrBloom::set_view_size(int32_t w, int32_t h) {
  if (!view) return;
  view->set_target(&back_buffer_surface, &depth_surface, 0, 0, w - 1, h - 1);
  view->invalidate();
}

// Quads are built once for each size and kept until release(). When the cache is full a new size
// gets null, and run_pass then returns without drawing.
ScreenQuad* HdrBloom::get_quad(int32_t w, int32_t h) {
  for (int i = 0; i < quad_count; ++i)
    if (quads[i].width == w && quads[i].height == h) return &quads[i];
  if (quad_count >= HDR_QUAD_CACHE) return nullptr;
  ScreenQuad* q = &quads[quad_count++];
  build_quad(q, w, h);
  return q;
}

void HdrBloom::build_quad(ScreenQuad* q, int32_t w, int32_t h) {
  Plane* plane = new Plane();
  plane->init(4, 0);
  plane->setup(4, 4, 1, 1);
  // Must match the plane's vertex layout byte for byte, since the vertex buffer is written through
  // it: position, colour, one pair of texture coordinates.
  struct V {
    float x, y, z;
    D3DCOLOR c;
    float u, v;
  };
  V* v = static_cast<V*>(plane->get_vertices(nullptr));
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Direct3D 9 puts pixel centres at whole coordinates, so the quad is moved by half a pixel to
  // line texels up with pixels. Without it the image would be sampled between texels and blur
  // slightly.
  v[0] = V{-0.5f, -0.5f, 0, PLANE_DEFAULT_COLOR, 0, 0};
  v[1] = V{fw - 0.5f, -0.5f, 0, PLANE_DEFAULT_COLOR, 1, 0};
  v[2] = V{fw - 0.5f, fh - 0.5f, 0, PLANE_DEFAULT_COLOR, 1, 1};
  v[3] = V{-0.5f, fh - 0.5f, 0, PLANE_DEFAULT_COLOR, 0, 1};
  PlaneMaterial& m = plane->materials[0];
  m.render_layer = 1;
  m.render_mode = 38;
  m.texture_mode = 47;
  m.sampler_mode = 1;
  for (int k = 0; k < 4; ++k) {
    // k = 0 gives corners 0, 3, 1 and k = 1 gives 1, 3, 2, which together cover the quad; k = 2
    // and 3 repeat the same two triangles.
    const uint16_t a = k % 2 ? 1 : 0, b = 3, c = k % 2 ? 2 : 1;
    plane->set_triangle(k, 0, a, b, c);
  }
  plane->mark_dirty(0xFFFFFFFF);
  plane->group_by_material(false);
  ActorDef* def = new ActorDef();
  const float sphere[4] = {fw / 2, fh / 2, 0, 1000.0f};
  def->init_from_plane(plane, sphere);
  q->holder = std::make_unique<ModelHolder>();
  auto actor = std::make_unique<Actor>();
  actor->def = def;
  actor->init();
  q->holder->attach(std::move(actor));
  q->width = w;
  q->height = h;
}

void HdrBloom::run_pass(int32_t pass_phase, TextureRenderTarget* target, int32_t w, int32_t h, int32_t render_mode,
                        int32_t texture_mode, int32_t sampler_mode, TextureRenderTarget* t0, TextureRenderTarget* t1,
                        TextureRenderTarget* t2) {
  IDirect3DDevice9* device = RenderDevice::device;
  // Set before the draw, because the shader constants and the shader entry are looked up by it.
  phase = pass_phase;
  if (target) {
    IDirect3DSurface9* s = render_target_surface(target);
    if (device && s) device->SetRenderTarget(0, s);
    if (s) s->Release();
  } else if (device) {
    // A null target means the surface that was bound when render began. entry_target is held only
    // during render, so such a pass cannot run outside it.
    device->SetRenderTarget(0, entry_target);
  }
  // The down sample covers its target only where the bright pass lands; the rest must not
  // keep the last frame's bloom.
  if (pass_phase == HDR_DOWN_SAMPLE && device) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    RenderDevice::states_dirty = true;
  }
  set_view_size(w, h);
  ScreenQuad* q = get_quad(w, h);
  if (!q || !q->holder) return;
  Plane* plane = q->holder->get_actor() ? q->holder->get_actor()->plane : nullptr;
  if (plane && plane->material_count > 0) {
    // Passes of equal size share one quad (the down sample and both blurs do), so the modes and
    // all four texture slots are rewritten each time. A slot left over from the pass before could
    // name the texture now being drawn into.
    PlaneMaterial& m = plane->materials[0];
    m.render_mode = render_mode;
    m.texture_mode = texture_mode;
    m.sampler_mode = sampler_mode;
    m.render_layer = 1;
    m.set_texture(0, t0);
    m.set_texture(1, t1);
    m.set_texture(2, t2);
    m.set_texture(3, nullptr);
  }
  view->draw_model(0, 0, 1, q->holder.get(), 0, 0, 0, 1.0f);
  if (view->can_render() && pass_enabled[pass_phase])
    view->render();
  else
    view->clear();
}

// The game's own drawing into the scene target, from neutral states: the engine's requests
// back to their plain values and applied, no shaders, no fog.
void HdrBloom::draw_game_scene(IDirect3DDevice9* device) {
  // These calls only record requests; apply_render_modes below sends them to the device.
  RenderDevice::set_render_mode(0);
  RenderDevice::set_texture_mode(1);
  RenderDevice::set_render_flags(0);
  RenderDevice::set_cull_mode(0);
  RenderDevice::set_sampler_mode(0);
  RenderDevice::set_stencil_mode(0, RenderDevice::get_stencil_priority());
  RenderDevice::apply_render_modes(0);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  // The shaders were unbound directly on the device, so the cached state has to follow; otherwise
  // RenderDevice would still believe the old ones are bound. Fog::apply reads vertex_shader_bound
  // as well.
  RenderDevice::applied_states.vertex_shader = nullptr;
  RenderDevice::applied_states.pixel_shader = nullptr;
  RenderDevice::vertex_shader_bound = 0;
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  hdr_draw_game_scene(timeGetTime());
}

void HdrBloom::render(View* main) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!view || !RenderDevice::hdr_supported || !device) return;
  // The bloom switch stays as the frame set it: clearing it here would leave the bloom passes
  // and the tone mapping's bloom input unused whatever the settings say.
  // Where the luminance passes are known to misbehave, a fixed luminance stands in for them.
  const int32_t mode = current_display_mode.index;
  if (RenderDevice::is_vista() || RenderDevice::has_d3d10() || mode == 2 || mode == 4 || mode == 5) luminance_on = 0;
  check_resize();
  // Checked again because check_resize may have rebuilt everything, and a rebuild can fail to make
  // the scene target.
  if (!view || !scene) return;

  IDirect3DSurface9* old_depth = nullptr;
  // Held for the whole frame: the tone mapping draws into it, and the end of render binds it again
  // and releases it.
  device->GetRenderTarget(0, &entry_target);
  device->GetDepthStencilSurface(&old_depth);
  IDirect3DSurface9* s = render_target_surface(scene);
  if (s) {
    device->SetRenderTarget(0, s);
    s->Release();
  }
  device->SetDepthStencilSurface(old_depth);
  phase = HDR_SCENE;
  if (main) {
    const int32_t shadows = game_shadow_quality();
    // Qualities 1 to 3 use shadow maps; any other value draws the view without them. Glow has its
    // own path, which takes the same choice as an argument.
    const bool shadow_maps = shadows >= 1 && shadows <= 3;
    if (main->is_glow_enabled())
      main->render_with_glow(shadow_maps ? 1 : 0);
    else if (shadow_maps)
      main->render_with_shadow_maps();
    else
      main->render();
  }
  const int32_t run_mode = hdr_game_run_mode();
  if (run_mode == HDR_RUN_MODE_GAME || run_mode == HDR_RUN_MODE_EDITOR) draw_game_scene(device);

  // The passes below are flat quads that need no depth test, and their targets differ in size from
  // the depth buffer.
  device->SetDepthStencilSurface(nullptr);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Each pass reads the target the one before it wrote, so their order is fixed. The last two
  // arguments before the textures' sampler mode pick the render and texture mode of that pass.
  if (bloom_on) {
    run_pass(HDR_BRIGHT_PASS, bright_pass, bright_pass->width, bright_pass->height, 38, 47, 1, scene, nullptr, nullptr);
    run_pass(HDR_DOWN_SAMPLE, down_sample, down_sample->width, down_sample->height, 39, 48, 1, bright_pass, nullptr,
             nullptr);
    run_pass(HDR_H_BLUR, h_blur, h_blur->width, h_blur->height, 40, 49, 1, down_sample, nullptr, nullptr);
    run_pass(HDR_V_BLUR, v_blur, v_blur->width, v_blur->height, 41, 50, 1, h_blur, nullptr, nullptr);
  }
  if (luminance_on) {
    run_pass(HDR_FIRST_LUMINANCE, luminance[5], 243, 243, 42, 51, 1, scene, nullptr, nullptr);
    // Goes 243, 81, 27, 9, 3, 1: five reductions, after which luminance[0] holds the scene's
    // luminance in one texel.
    for (int i = 5; i >= 1; --i) {
      level = i;
      run_pass(HDR_LUMINANCE_REDUCTION, luminance[i - 1], kLevelSizes[i - 1], kLevelSizes[i - 1], 42, 51, 1,
               luminance[i], nullptr, nullptr);
    }
    // The previous frame's result is this frame's input.
    std::swap(adapted_current, adapted_previous);
    elapsed_time = hdr_elapsed_time(sys.game_frame_time);
    // Blends last frame's adapted value with the new luminance into the other of the two textures,
    // since a texture cannot be read while it is the render target.
    run_pass(HDR_ADAPTATION, adapted_current, 1, 1, 42, 51, 1, adapted_previous, luminance[0], nullptr);
  }
  // Joins the results on the entry target. The fixed texture stands in when the luminance is off,
  // and without bloom the third slot stays empty while hdr_post_constants sends bEnableBloom as
  // false.
  run_pass(HDR_TONE_MAPPING, nullptr, scene->width, scene->height, 43, 52, 0, scene,
           luminance_on ? adapted_current : fixed_luminance, bloom_on ? v_blur : nullptr);

  device->SetRenderTarget(0, entry_target);
  device->SetDepthStencilSurface(old_depth);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  if (entry_target) entry_target->Release();
  if (old_depth) old_depth->Release();
  entry_target = nullptr;
  // Back to idle, so that draws outside the effect are not taken for one of its passes.
  phase = HDR_IDLE;
}
