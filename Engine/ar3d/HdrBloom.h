// The HDR post effect: the main view is rendered into a scene texture of the widest format the
// device offers and brought to the screen through full-screen passes: luminance measurement,
// eye adaptation and tone mapping, with a bloom stage (bright pass, down sample, two blurs) that
// has its own switch. Every pass draws one screen-filling quad through the effect's own screen
// view, whose draws carry the HDR flag, so that the pixel-shader table picks each pass's shader
// by the effect's phase.
#pragma once

#include "Engine/ar2d/ModelHolder.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Shader.h"

#include <cstdint>
#include <memory>

class ScreenView;
class TextureRenderTarget;
class View;

enum HdrPhase : int32_t {
  HDR_IDLE = 0,
  HDR_SCENE = 1,
  HDR_BRIGHT_PASS = 2,
  HDR_DOWN_SAMPLE = 3,
  HDR_H_BLUR = 4,
  HDR_V_BLUR = 5,
  HDR_FIRST_LUMINANCE = 7,
  HDR_LUMINANCE_REDUCTION = 8,
  HDR_ADAPTATION = 9,
  HDR_TONE_MAPPING = 10,
};

constexpr int HDR_PHASES = 11;
constexpr int HDR_LUMINANCE_LEVELS = 6;
constexpr int HDR_QUAD_CACHE = 10;

struct ScreenQuad {
  std::unique_ptr<ModelHolder> holder;
  int32_t width = 0, height = 0;
};

class HdrBloom {
public:
  HdrBloom();
  ~HdrBloom();
  HdrBloom(const HdrBloom&) = delete;
  HdrBloom& operator=(const HdrBloom&) = delete;

  void construct();
  void destruct() { release(); }
  // Whether the device can run the effect: pixel shaders 2.0 and a format for every target.
  bool init(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format);
  void create();
  void release();
  void check_resize();
  void clear_targets();
  // Renders the view through the chain onto the render target bound on entry.
  void render(View* view);
  void set_bloom(bool on) { bloom_on = on ? 1 : 0; }
  void set_luminance(bool on);
  void set_view_size(int32_t w, int32_t h);
  ScreenQuad* get_quad(int32_t w, int32_t h);
  void compute_offsets();
  void compute_bloom_weights();
  void set_dump(uint8_t flag) { dump_request = flag; }
  void cycle_debug_view() { debug_view = (debug_view + 1) % 3; }
  bool busy() const { return phase != HDR_IDLE; }

  static float gaussian(float x, float mean, float sigma);
  static int32_t format_kind(D3DFORMAT format);
  static D3DFORMAT choose_target_format(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format);
  static D3DFORMAT choose_filter_format(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format);
  static D3DFORMAT choose_luminance_format(IDirect3D9* d3d, const D3DCAPS9* caps, D3DFORMAT adapter_format);

  int32_t phase;
  int32_t shader_ids[HDR_PHASES];
  uint8_t pass_enabled[HDR_PHASES];
  int32_t created;
  uint8_t dump_request;
  uint8_t luminance_on, bloom_on;
  int32_t debug_view;
  float exposure, threshold, gaussian_multiplier;
  float h_weights[9], h_offsets[9], v_weights[9], v_offsets[9];
  std::unique_ptr<ScreenView> view;
  ScreenQuad quads[HDR_QUAD_CACHE];
  int32_t quad_count;
  D3DFORMAT target_format, filter_format, luminance_format;
  TextureRenderTarget* scene;
  TextureRenderTarget* bright_pass;
  TextureRenderTarget* down_sample;
  TextureRenderTarget* h_blur;
  TextureRenderTarget* v_blur;
  D3DXVECTOR4 half_texel_offsets[4];
  D3DXVECTOR4 down_sample_offsets[16];
  TextureRenderTarget* luminance[HDR_LUMINANCE_LEVELS];
  TextureRenderTarget* adapted_current;
  TextureRenderTarget* adapted_previous;
  TextureRenderTarget* fixed_luminance;
  int32_t level;
  D3DXVECTOR4 level_offsets[HDR_LUMINANCE_LEVELS][9];
  uint8_t bloom_marker;  // "hdrbloom.sys" was present at creation
  // What the last render passed as the elapsed time of the adaptation.
  float elapsed_time;

private:
  void create_targets();
  void create_view();
  void build_quad(ScreenQuad* q, int32_t w, int32_t h);
  void draw_game_scene(IDirect3DDevice9* device);
  // One full-screen pass into target (null: the surface bound on entry).
  void run_pass(int32_t pass_phase, TextureRenderTarget* target, int32_t w, int32_t h, int32_t render_mode,
                int32_t texture_mode, int32_t sampler_mode, TextureRenderTarget* t0, TextureRenderTarget* t1,
                TextureRenderTarget* t2);
  IDirect3DSurface9* entry_target = nullptr;
};

// The effect's current phase for the pixel-shader table, -1 when the device has no effect; and
// the slot in which the table records the entry of a phase's shader.
int hdr_post_pass();
void hdr_post_record(int pass, int entry_index);
// The table's entry recorded for a phase, -1 when none.
int hdr_post_entry(int pass);
// Writes the constants the current phase's shader reads.
void hdr_post_constants(ID3DXConstantTable* table, IDirect3DDevice9* device);

// The elapsed-time constant of the adaptation pass for the engine's last tick in milliseconds.
float hdr_elapsed_time(uint32_t ms);
