// The glow of a view's glowing objects: the view is drawn, its glowing planes drawn again into
// the alpha of a screen-size mask; mask and frame are reduced into 256 x 192 of small targets,
// combined, blurred across and down with nine Gaussian taps, and drawn over the frame in the
// glow colour. The blur chain is refreshed every `glow_update_interval` frames; the composite
// is drawn every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/ar3d/ColorRGBA.h"
#include "Platform/d3d9/D3D9Types.h"

class IDirect3DSurface9;
class ModelHolder;
class ScreenView;
class TextureRenderTarget;
class View;

// Passes of the glow, as the drawing code reads them.
enum {
  GLOW_STAGE_NONE = 0,
  GLOW_STAGE_SCENE = 1,
  GLOW_STAGE_MASK = 2,
  GLOW_STAGE_COMBINE = 3,
  GLOW_STAGE_H_BLUR = 4,
  GLOW_STAGE_V_BLUR = 5,
  GLOW_STAGE_COMPOSITE = 6
};

class ObjectGlow {
public:
  ObjectGlow();
  ~ObjectGlow();
  ObjectGlow(const ObjectGlow&) = delete;
  ObjectGlow& operator=(const ObjectGlow&) = delete;

  void init();
  void release();
  // False, staying off, on a device without the glow's capability.
  bool set_enabled(bool on);
  void create();
  static int32_t get_pass();
  // Renders the view through the glow passes; while off, only the view as the flag chooses.
  void render(View* view, int unused, int with_shadow_maps);
  void set_blur(float mean, float sigma, float scale, bool recompute);
  void set_blur_mean(float v, bool recompute);
  void set_blur_sigma(float v, bool recompute);
  void set_blur_scale(float v, bool recompute);
  void set_alpha(uint8_t alpha) { glow_color.alpha = alpha; }
  static void set_update_interval(int16_t frames);
  void compute_weights();
  // What a frame whose view drew `glowing` glowing planes does: 0 nothing (the counter
  // stays), 1 refresh the blur chain and composite, 2 composite only.
  static int frame_step(int32_t glowing);
  // A depth-stencil surface of that size in the device's depth format; on failure the error box
  // names the device's error and the glow keeps none.
  bool create_depth_surface(int32_t width, int32_t height);
  void release_depth_surface();
  // Saves the six targets once per request, and only where "objglowtex.sys" marks the game
  // folder for it: first as DDS, then as BMP images.
  void dump_targets();

  uint8_t enabled = 0;
  uint8_t created = 0;
  std::unique_ptr<ScreenView> view;
  std::unique_ptr<ModelHolder> small_quad;
  int16_t glow_width = 0, glow_height = 0;
  std::unique_ptr<ModelHolder> screen_quad;
  int16_t screen_width = 0, screen_height = 0;
  TextureRenderTarget* mask = nullptr;
  IDirect3DSurface9* depth = nullptr;
  int32_t depth_width = 0, depth_height = 0;
  TextureRenderTarget* scale_mask = nullptr;
  TextureRenderTarget* normal = nullptr;
  TextureRenderTarget* source = nullptr;
  TextureRenderTarget* h_blur = nullptr;
  TextureRenderTarget* v_blur = nullptr;
  ColorRGBA glow_color{250, 250, 250, 100};
  uint8_t dump_request = 0;

  // Shared by every glow object.
  static int16_t glow_update_interval;
  static int16_t glow_frame_counter;
  static float blur_mean, blur_sigma, blur_scale;
  static float glow_h_weights[9], glow_h_offsets[9], glow_v_weights[9], glow_v_offsets[9];
  static int32_t glow_stage;
};

float gaussian_weight(float x, float mean, float sigma);
// The device can run the glow: pixel shaders 2.0 and four textures at once.
bool glow_capable();
