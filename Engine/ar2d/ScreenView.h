// A view that draws in screen space: points, lines, triangles, textured rectangles and models
// given in display pixels, appended to one of ten layers and drawn, layer 1 first, by the next
// render, which then empties the layers, so callers append their content every frame.
//
// Pixel (x, y) lies at (x - W/2, y - H/2, 0) for the display mode's W x H; a rectangle's
// corners lie half a pixel outside its edge pixels' centres, so it covers exactly its pixels.
#pragma once

#include "Engine/ar3d/ColorRGBA.h"
#include "Engine/ar3d/View.h"

#include <cstdint>
#include <memory>
#include <vector>

class Actor;
class ImageRegionSet;
class ModelHolder;
class TextureBase;
class SceneObject;
struct Plane;

constexpr int SCREEN_LAYERS = 10;
// What one layer's plane holds.
constexpr int32_t SCREEN_LAYER_MAX_VERTICES = 0x8000;
constexpr int32_t SCREEN_LAYER_MAX_TRIANGLES = 0x5555;

// One layer: an object of the view's own scene, whose plane holds the layer's primitives and
// to which the models placed in it are attached until the next clear, and its slab of depth,
// in which models lie.
struct ScreenLayer {
  SceneObject* object = nullptr;  // owned by the view's scene
  Plane* plane = nullptr;         // the object's
  float bottom = 0.0f, top = 0.0f;
};

// The sixteen values of one rectangle.
struct ScreenQuadDesc {
  int16_t x0, y0, x1, y1;  // inclusive pixels
  int32_t layer;           // 1..10
  ColorRGBA colour;
  TextureBase* texture;  // stage 0, or none
  int16_t render_mode;
  int16_t selector_a, selector_b, sampler_selector;  // 0..4
  int16_t s0, t0, s1, t1;                            // inclusive texels; -1: the texture's edge
  int16_t rotation;                                  // quarter turns of the texture corners
};

class ScreenView : public View {
public:
  ScreenView();
  virtual ~ScreenView();

  // Camera, target (the back buffer), no clearing, and ten empty layers for the current
  // display size; a second init rebuilds the layers. 1, or 0 when on_init refuses.
  int init();
  int release();
  virtual int on_init() { return 1; }
  virtual int on_release() { return 1; }
  bool can_render() const;
  // Draws everything appended since the last render, then empties the layers; 1.
  int render();
  int clear();

  // Each gives 1 when the primitive was appended, 0 (appending nothing) when the layer is
  // full, the layer is not 1..10, or a texture is not ready.
  int draw_point(int16_t x, int16_t y, int16_t layer, ColorRGBA colour);
  int draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t layer, ColorRGBA c0, ColorRGBA c1);
  int draw_triangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t layer, ColorRGBA c0,
                    ColorRGBA c1, ColorRGBA c2);
  int draw_quad(ScreenQuadDesc q);
  // Four strips, each covering one corner, stopping at the first refused; 1 when all four went.
  int draw_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t layer, ColorRGBA colour, int16_t thickness,
                 TextureBase* texture, int16_t sel_a, int16_t sel_b, int16_t sampler, int16_t s0, int16_t t0,
                 int16_t s1, int16_t t1, int16_t rotation);
  int draw_texture(int16_t x, int16_t y, int16_t layer, TextureBase* texture, ColorRGBA colour, int16_t sel_a,
                   int16_t sel_b, int16_t sampler, int16_t s0, int16_t t0, int16_t s1, int16_t t1, int16_t rotation,
                   int16_t x1, int16_t y1);
  int draw_region(int16_t x, int16_t y, int16_t layer, const char* name, const ImageRegionSet* set, ColorRGBA colour,
                  int16_t render_mode, int16_t sel_a, int16_t sel_b, int16_t sampler, int16_t ss0, int16_t st0,
                  int16_t ss1, int16_t st1, int16_t rotation, int16_t x1, int16_t y1);
  int draw_region_scaled(int16_t x, int16_t y, int16_t layer, const char* name, const ImageRegionSet* set,
                         ColorRGBA colour, int16_t sel_a, int16_t sel_b, int16_t sampler, int16_t ss0, int16_t st0,
                         int16_t ss1, int16_t st1, int16_t rotation, int16_t x1, int16_t y1, int16_t ref_width,
                         int16_t ref_height);
  // Places the holder's actor at the pixel, in the middle of the layer's slab, until the next
  // clear; 0 without an actor.
  int draw_model(int16_t x, int16_t y, int16_t layer, ModelHolder* holder, float heading, float pitch, float roll,
                 float scale);

  // Rectangles scaled about their centres, rounded half away from zero; each gives 1.
  static int scale_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, double fx, double fy, int16_t* ox0,
                        int16_t* oy0, int16_t* ox1, int16_t* oy1);
  static int scale_rect_to_display(int16_t x0, int16_t y0, int16_t x1, int16_t y1, double* fx, double* fy, int16_t* ox0,
                                   int16_t* oy0, int16_t* ox1, int16_t* oy1, int16_t ref_width, int16_t ref_height);
  static int place_rect_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, double* fx, double* fy, int16_t* ox0,
                            int16_t* oy0, int16_t* ox1, int16_t* oy1);
  static int scale_triangle_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double* fx,
                                double* fy, int16_t out[6]);

  ScreenLayer* get_layer(int layer);
  bool has_layers() const { return layers_built; }

private:
  int add_region(int16_t x, int16_t y, int16_t layer, const char* name, const ImageRegionSet* set, int16_t ss0,
                 int16_t st0, int16_t ss1, int16_t st1, int16_t rotation, int16_t x1, int16_t y1, int16_t* s,
                 TextureBase** texture, int16_t* rect);
  void draw_layers();
  void destroy_layers();

  std::unique_ptr<Scene> own_scene;
  ScreenLayer layers[SCREEN_LAYERS];
  bool layers_built = false;
};

// The engine's global screen view.
extern ScreenView screen_view;
