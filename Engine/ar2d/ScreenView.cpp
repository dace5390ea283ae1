/*
 * Collects points, lines, triangles, textured rectangles and models into numbered layers, then
 * draws and empties them in render. The flat draws turn pixel positions into coordinates centred
 * on the screen, find or add a material and append to the layer's plane; models are attached to
 * the layer's object instead. init must succeed first, since layers_built gates get_layer, clear
 * and can_render. Because render empties the layers, callers submit their content again for each
 * frame. The region draws look a name up and, like the other textured calls, end in draw_quad.
 */
#include "Engine/ar2d/ScreenView.h"

#include "Engine/ar2d/ImageRegionSet.h"
#include "Engine/ar2d/ModelHolder.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"

#include <cmath>
#include <cstring>

ScreenView screen_view;

namespace {

#pragma pack(push, 1)
// Packed because append casts the plane's raw vertex memory to this type: three floats, a colour
// and two floats make 12 + 4 + 8 = 24 bytes, and padding would shift each vertex after the first.
struct ScreenVertex {  // vertex type 4
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
#pragma pack(pop)
static_assert(sizeof(ScreenVertex) == 24, "vertex type 4 is 24 bytes");

// Callers pass small selectors and draw_quad combines the table values into a texture mode:
// selectors 0 and 0 give 2 | 0x10000 | 0x20 = 0x10022, selectors 1 and 2 give 0x10001.
const int32_t kSelectorA[5] = {2, 1, 0, 3, 4};
const int32_t kSelectorB[5] = {0x20, 0x10, 0, 0x30, 0x40};
const int32_t kSampler[5] = {1, 0, 3, 4, 5};

// Half the display size, subtracted from pixel positions so that the origin lies in the middle: on
// a 640 wide display, x 0 becomes -320.
float half_width() { return static_cast<float>(current_display_mode.width) / 2.0f; }
float half_height() { return static_cast<float>(current_display_mode.height) / 2.0f; }

// Selectors outside their tables pick the first entry rather than read past them.
int32_t pick(const int32_t table[5], int16_t i) { return table[i >= 0 && i < 5 ? i : 0]; }

// Room for n more vertices and m more triangle slots.
bool has_room(const Plane* p, int32_t n, int32_t m) {
  // Exactly reaching either limit is still allowed. Points and lines use up triangle slots too.
  return p->vertex_count + n <= SCREEN_LAYER_MAX_VERTICES && p->triangle_count + m <= SCREEN_LAYER_MAX_TRIANGLES;
}

// The same values each time, so a run of points, lines and triangles in one layer shares a single
// material.
void primitive_material(PlaneMaterial* m) {
  m->init();
  m->texture_mode = 0x10000;
  m->render_mode = 6;
  m->sampler_mode = 1;
  m->render_layer = 2;
}

// Appends n vertices and m slots, which has_room has allowed; the first vertex.
ScreenVertex* append(Plane* p, int32_t n, int32_t m, int32_t* first_vertex, int32_t* first_slot) {
  const int32_t v = p->add_vertices(n);
  if (v < 0) return nullptr;
  const int32_t t = p->add_triangles(m);
  if (t < 0) {
    // Takes the new vertices back, so a failure leaves no vertices that no slot refers to.
    p->vertex_count -= n;
    return nullptr;
  }
  *first_vertex = v;
  *first_slot = t;
  p->mark_dirty(PLANE_CHANGED_VERTICES | PLANE_CHANGED_TRIANGLES);
  return reinterpret_cast<ScreenVertex*>(p->vertices) + v;
}

// The layer plane's material equal to m: its last one when equal, else a new one; -1 when full.
int32_t find_material(Plane* plane, const PlaneMaterial& m) {
  // Comparing with the last material alone means that drawing with materials A, B, A creates three
  // entries, while A, A, B creates two.
  if (plane->material_count > 0 && plane->materials[plane->material_count - 1].equals(m))
    return plane->material_count - 1;
  const int32_t i = plane->add_materials(1);
  if (i < 0) return -1;
  plane->materials[i].init();
  plane->materials[i].copy(m);
  plane->mark_dirty(PLANE_CHANGED_MATERIALS);
  return i;
}

// Appends n untextured vertices and m slots under the primitive material: the first vertex,
// with the material's index and the first slot; null when the layer has no room for them.
ScreenVertex* append_primitive(Plane* p, int32_t n, int32_t m, int32_t* material, int32_t* first_vertex,
                               int32_t* first_slot) {
  // Checked before the material is looked up, so a full layer does not gain a material that
  // nothing uses.
  if (!has_room(p, n, m)) return nullptr;
  PlaneMaterial pm;
  primitive_material(&pm);
  *material = find_material(p, pm);
  if (*material < 0) return nullptr;
  return append(p, n, m, first_vertex, first_slot);
}

int16_t round16(double v) {
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return static_cast<int16_t>(r);
}

}  // namespace

ScreenView::ScreenView() : View() {}

ScreenView::~ScreenView() { release(); }

// Sets up the camera and target, lets on_init refuse, then divides the depth range into layers,
// each with one scene object and one plane. May be called again: the scene is reused and its
// objects are made anew.
int ScreenView::init() {
  View::init();
  CameraParams cam;
  cam.init();
  cam.projection = 1;
  cam.target = {0.0f, 0.0f, 0.0f};
  cam.heading = static_cast<float>(M_PI / 2);
  cam.pitch = static_cast<float>(-M_PI / 2);
  cam.roll = 0.0f;
  // The same near_plane + 2 is added to the depth in draw_layers, which keeps the front of layer 1
  // ahead of the camera.
  cam.distance = near_plane + 2.0f;
  cam.ortho_scale = 1.0f;
  set_camera(&cam);
  int32_t w = 0, h = 0;
  // Prefers the real back buffer size and falls back to the display mode while no surface exists.
  if (back_buffer_surface.surface) {
    w = static_cast<int32_t>(back_buffer_surface.width);
    h = static_cast<int32_t>(back_buffer_surface.height);
  } else {
    w = current_display_mode.width;
    h = current_display_mode.height;
  }
  // The last two values are the last column and row, hence the minus one: a width of 640 gives 0
  // to 639.
  set_target(&back_buffer_surface, &depth_surface, 0, 0, w - 1, h - 1);
  set_clear(0, 0, 0xFF000000u);
  invalidate();
  if (!on_init()) return 0;
  if (!own_scene) {
    own_scene = std::make_unique<Scene>();
    own_scene->init();
  }
  set_scene(own_scene.get());
  // The layer pointers must be dropped before the reset below frees the objects they point to.
  destroy_layers();
  const float W = static_cast<float>(current_display_mode.width), H = static_cast<float>(current_display_mode.height);
  BoundingBox block{};
  // Twice the display's extent in each direction, since centred positions on screen reach just W/2
  // and H/2; content partly off the screen still fits.
  block.min = {-W, -H, 0.0f};
  block.max = {W, H, far_orthographic};
  // The scene's objects (the layers of an earlier init among them) go with the reset.
  own_scene->reset(&block);
  // Equal depth slices, with layer 1 starting at 0. With 10 layers and a range of 1000, layer 1
  // covers 0 to 100 and layer 2 covers 100 to 200.
  const float slab = (far_orthographic - near_plane) / SCREEN_LAYERS;
  float bottom = 0.0f, top = slab;
  for (ScreenLayer& l : layers) {
    l.object = own_scene->add_object();
    BoundingBox box{};
    box.min = {-W, -H, bottom};
    box.max = {W, H, top};
    l.object->reset(&box);
    l.plane = new Plane();
    l.plane->init(4, 1);
    l.plane->setup(0, 0, 0, 1);
    l.plane->kind = 7;
    // From here the object owns the plane; l.plane is just a shortcut to it.
    l.object->set_plane(l.plane);
    l.bottom = bottom;
    l.top = top;
    bottom += slab;
    top += slab;
  }
  // Set last, so the layers count as usable once each has its object and plane.
  layers_built = true;
  return 1;
}

// Forgets the pointers without freeing anything; afterwards get_layer returns null and the draw
// calls return 0.
void ScreenView::destroy_layers() {
  // The planes and attachments belong to the layer objects, which the scene frees.
  for (ScreenLayer& l : layers) {
    l.object = nullptr;
    l.plane = nullptr;
  }
  layers_built = false;
}

int ScreenView::release() {
  // Called while the layers and the scene still exist, so the hook can still use them.
  on_release();
  View::release();
  // Must come before the scene is released, or the layers would keep pointers to freed objects.
  destroy_layers();
  if (own_scene) own_scene->release();
  own_scene.reset();
  set_scene(nullptr);
  return 1;
}

bool ScreenView::can_render() const { return layers_built && View::can_render(); }

// Layer numbers start at 1; each draw call relies on the null given here for a number out of
// range.
ScreenLayer* ScreenView::get_layer(int layer) {
  if (!layers_built || layer < 1 || layer > SCREEN_LAYERS) return nullptr;
  return &layers[layer - 1];
}

// Empties the layers but keeps their objects and planes for the next frame. Actors are detached,
// not freed: they still belong to their holders.
int ScreenView::clear() {
  if (!layers_built) return 1;
  for (ScreenLayer& l : layers) {
    l.plane->clear();
    l.object->detach_all_actors();
  }
  return 1;
}

int ScreenView::render() {
  if (can_render()) draw_layers();
  // Runs even when nothing could be drawn, so that content does not pile up over frames that were
  // skipped.
  clear();
  return 1;
}

void ScreenView::draw_layers() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device) return;
  D3DVIEWPORT9 vp{static_cast<DWORD>(left),
                  static_cast<DWORD>(top),
                  static_cast<DWORD>(width),
                  static_cast<DWORD>(height),
                  0.0f,
                  1.0f};
  device->SetViewport(&vp);
  DWORD flags = 0;
  if (clear_colour_flag) flags |= D3DCLEAR_TARGET;
  if (clear_depth_flag) flags |= D3DCLEAR_ZBUFFER;
  // Clear is skipped when neither flag is set, which leaves what the target already shows under
  // the layers.
  if (flags) device->Clear(0, nullptr, flags, clear_colour, 1.0f, 0);
  // Pixels map one to one onto the viewport, y downwards; models' depth runs from the camera
  // in front of layer 1 to the far end of layer 10.
  D3DMATRIX identity{}, projection{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  const float depth = far_orthographic + near_plane + 2.0f;
  // With a width of 640, x -320 maps to -1 and 320 to 1. The height's factor is negative because
  // screen y grows downwards while clip space y grows upwards. The guard against 0 avoids a
  // division by zero.
  projection._11 = 2.0f / static_cast<float>(width > 0 ? width : 1);
  projection._22 = -2.0f / static_cast<float>(height > 0 ? height : 1);
  // Depth becomes (z + near_plane + 2) / depth. With near_plane 1 and far_orthographic 1000, z 0
  // gives 3/1003 and the end of the last layer, z 999, gives 1002/1003, so the whole stack stays
  // between 0 and 1.
  projection._33 = 1.0f / depth;
  projection._43 = (near_plane + 2.0f) / depth;
  projection._44 = 1.0f;
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // Layers go in ascending order, and within a layer the flat content is drawn before the models,
  // whatever order the calls came in.
  for (ScreenLayer& l : layers) {
    if (l.plane->vertex_count > 0) {
      l.plane->draw(this, 1);
      l.plane->draw(this, 2);
    }
    for (Actor* a = l.object->first_actor(); a; a = a->next_attached) {
      a->draw(this, 1);
      a->draw(this, 2);
    }
  }
}

// Uses one vertex and one slot. Returns 0 when the layer number is invalid or the layer is full.
int ScreenView::draw_point(int16_t x, int16_t y, int16_t layer, ColorRGBA colour) {
  ScreenLayer* l = get_layer(layer);
  if (!l) return 0;
  int32_t mi, v0, t0;
  ScreenVertex* v = append_primitive(l->plane, 1, 1, &mi, &v0, &t0);
  if (!v) return 0;
  *v = ScreenVertex{x - half_width(), y - half_height(), 0.0f, colour.to_color(), 0.0f, 0.0f};
  l->plane->set_point(t0, static_cast<uint16_t>(mi), static_cast<uint16_t>(v0));
  return 1;
}

// Takes three vertices and two slots in all: one of each for the end pixel, then two vertices and
// one slot for the line. The result speaks for the line alone.
int ScreenView::draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t layer, ColorRGBA c0, ColorRGBA c1) {
  // The end pixel, which the line itself leaves out.
  draw_point(x1, y1, layer, c1);
  ScreenLayer* l = get_layer(layer);
  if (!l) return 0;
  int32_t mi, v0, t0;
  ScreenVertex* v = append_primitive(l->plane, 2, 1, &mi, &v0, &t0);
  if (!v) return 0;
  v[0] = ScreenVertex{x0 - half_width(), y0 - half_height(), 0.0f, c0.to_color(), 0.0f, 0.0f};
  v[1] = ScreenVertex{x1 - half_width(), y1 - half_height(), 0.0f, c1.to_color(), 1.0f, 0.0f};
  l->plane->set_line(t0, static_cast<uint16_t>(mi), static_cast<uint16_t>(v0), static_cast<uint16_t>(v0 + 1));
  return 1;
}

int ScreenView::draw_triangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t layer,
                              ColorRGBA c0, ColorRGBA c1, ColorRGBA c2) {
  ScreenLayer* l = get_layer(layer);
  if (!l) return 0;
  float px[3] = {x0 - half_width(), x1 - half_width(), x2 - half_width()};
  float py[3] = {y0 - half_height(), y1 - half_height(), y2 - half_height()};
  // The extremes are taken before any corner moves, so the comparisons below use the original
  // positions.
  const float min_x = std::fmin(px[0], std::fmin(px[1], px[2])), max_x = std::fmax(px[0], std::fmax(px[1], px[2]));
  const float min_y = std::fmin(py[0], std::fmin(py[1], py[2])), max_y = std::fmax(py[0], std::fmax(py[1], py[2]));
  // Pushes the outermost corners out by half a pixel so that the edge pixels are covered: corners
  // at x 0 and 10 end up at -0.5 and 10.5, before centring.
  for (int i = 0; i < 3; ++i) {
    if (px[i] == min_x) px[i] -= 0.5f;
    if (px[i] == max_x) px[i] += 0.5f;
    if (py[i] == min_y) py[i] -= 0.5f;
    if (py[i] == max_y) py[i] += 0.5f;
  }
  int32_t mi, v0, t0;
  ScreenVertex* v = append_primitive(l->plane, 3, 1, &mi, &v0, &t0);
  if (!v) return 0;
  v[0] = ScreenVertex{px[0], py[0], 0.0f, c0.to_color(), 0.0f, 0.0f};
  v[1] = ScreenVertex{px[1], py[1], 0.0f, c1.to_color(), 1.0f, 0.0f};
  v[2] = ScreenVertex{px[2], py[2], 0.0f, c2.to_color(), 1.0f, 1.0f};
  // The last two corners are swapped, so a triangle given clockwise on the screen gets the same
  // winding as the halves of a rectangle in draw_quad.
  l->plane->set_triangle(t0, static_cast<uint16_t>(mi), static_cast<uint16_t>(v0), static_cast<uint16_t>(v0 + 2),
                         static_cast<uint16_t>(v0 + 1));
  return 1;
}

// Draws a rectangle whose x1 and y1 are its last pixels. A null texture gives a plain coloured
// rectangle; a texture that is not ready refuses the draw.
int ScreenView::draw_quad(ScreenQuadDesc q) {
  if (q.texture && !q.texture->is_ready()) return 0;
  ScreenLayer* l = get_layer(q.layer);
  if (!l) return 0;
  // Half a pixel is added on each side because Direct3D 9 puts pixel centres on whole coordinates:
  // x 10 to 19 becomes 9.5 to 19.5, ten pixels wide, and texels line up with pixels.
  const float X0 = q.x0 - 0.5f - half_width(), X1 = q.x1 + 0.5f - half_width();
  const float Y0 = q.y0 - 0.5f - half_height(), Y1 = q.y1 + 0.5f - half_height();
  float lft = 0, tp = 0, rt = 0, bt = 0;
  if (q.texture) {
    const float tw = static_cast<float>(q.texture->width), th = static_cast<float>(q.texture->height);
    // Texel bounds are inclusive and -1 stands for the texture's edge. On a texture 64 wide, 0 to
    // 31 gives 0.0 to 0.5; the + 1 takes in the whole last texel.
    lft = q.s0 == -1 ? 0.0f : q.s0 / tw;
    tp = q.t0 == -1 ? 0.0f : q.t0 / th;
    rt = q.s1 == -1 ? 1.0f : (q.s1 + 1) / tw;
    bt = q.t1 == -1 ? 1.0f : (q.t1 + 1) / th;
  }
  // Clockwise from the top left, the same order as the positions in pos, so that a rotation is
  // just a shift of the index.
  const float corners[4][2] = {{lft, tp}, {rt, tp}, {rt, bt}, {lft, bt}};
  // Refused before anything is appended: a full layer takes no part of a rectangle.
  if (!has_room(l->plane, 4, 2)) return 0;
  PlaneMaterial m;
  m.init();
  m.render_layer = 2;
  m.render_mode = q.render_mode;
  m.texture_mode = pick(kSelectorA, q.selector_a) | 0x10000 | pick(kSelectorB, q.selector_b);
  m.sampler_mode = pick(kSampler, q.sampler_selector);
  m.set_texture(0, q.texture);
  const int32_t mi = find_material(l->plane, m);
  // Drops the local material's texture once the layer has its copy, and before the check below so
  // that a refusal releases it too.
  m.release_textures();
  if (mi < 0) return 0;
  int32_t v0, t0;
  ScreenVertex* v = append(l->plane, 4, 2, &v0, &t0);
  if (!v) return 0;
  const float pos[4][2] = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}};
  const D3DCOLOR colour = q.colour.to_color();
  // A negative rotation turns the other way rather than picking no corner.
  const int rot = ((q.rotation % 4) + 4) % 4;
  // With rotation 1 the top left vertex takes the top right texel corner, the top right takes the
  // bottom right and so on: the image turns a quarter counterclockwise.
  for (int i = 0; i < 4; ++i) {
    const float* c = corners[(rot + i) % 4];
    v[i] = ScreenVertex{pos[i][0], pos[i][1], 0.0f, colour, c[0], c[1]};
  }
  const uint16_t b = static_cast<uint16_t>(v0), mat = static_cast<uint16_t>(mi);
  // The two halves share the diagonal from top right to bottom left, and both run in the same
  // winding.
  l->plane->set_triangle(t0, mat, b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 1));
  l->plane->set_triangle(t0 + 1, mat, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                         static_cast<uint16_t>(b + 2));
  return 1;
}

int ScreenView::draw_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t layer, ColorRGBA colour, int16_t t,
                           TextureBase* texture, int16_t sel_a, int16_t sel_b, int16_t sampler, int16_t s0, int16_t t0,
                           int16_t s1, int16_t t1, int16_t rotation) {
  // Four strips of thickness t that meet without overlapping, so a translucent colour is not
  // blended twice at the corners. For 0,0 to 99,49 and t 5: top 0-94 by 0-4, left 0-4 by 5-49,
  // bottom 5-99 by 45-49, right 95-99 by 0-44.
  const int16_t strips[4][4] = {
      {x0, y0, static_cast<int16_t>(x1 - t), static_cast<int16_t>(y0 + t - 1)},
      {x0, static_cast<int16_t>(y0 + t), static_cast<int16_t>(x0 + t - 1), y1},
      {static_cast<int16_t>(x0 + t), static_cast<int16_t>(y1 - t + 1), x1, y1},
      {static_cast<int16_t>(x1 - t + 1), y0, x1, static_cast<int16_t>(y1 - t)},
  };
  for (const auto& s : strips) {
    ScreenQuadDesc q{s[0],  s[1],  s[2],    s[3], layer, colour, texture, 6,
                     sel_a, sel_b, sampler, s0,   t0,    s1,     t1,      rotation};
    // Stops at the first refused strip; the strips already added stay in the layer.
    if (!draw_quad(q)) return 0;
  }
  return 1;
}

int ScreenView::draw_texture(int16_t x, int16_t y, int16_t layer, TextureBase* texture, ColorRGBA colour, int16_t sel_a,
                             int16_t sel_b, int16_t sampler, int16_t s0, int16_t t0, int16_t s1, int16_t t1,
                             int16_t rotation, int16_t x1, int16_t y1) {
  if (!texture || !texture->is_ready()) return 0;
  // The -1 bounds are resolved here just to measure the size; draw_quad gets the original values
  // and resolves them itself.
  const int32_t a0 = s0 == -1 ? 0 : s0, b0 = t0 == -1 ? 0 : t0;
  const int32_t a1 = s1 == -1 ? texture->width - 1 : s1, b1 = t1 == -1 ? texture->height - 1 : t1;
  int32_t w = a1 - a0 + 1, h = b1 - b0 + 1;
  // An odd number of quarter turns exchanges width and height, so a 64 by 32 image is placed as 32
  // by 64.
  if (rotation & 1) std::swap(w, h);
  // Without a given right edge the image keeps its own size: a width of 64 at x 10 ends at 73.
  if (x1 == -1) x1 = static_cast<int16_t>(x + w - 1);
  if (y1 == -1) y1 = static_cast<int16_t>(y + h - 1);
  return draw_quad(
      ScreenQuadDesc{x, y, x1, y1, layer, colour, texture, 6, sel_a, sel_b, sampler, s0, t0, s1, t1, rotation});
}

// Steps shared by both region draws: the texture, the texel rectangle s (4) and the
// destination rectangle rect (4), and the summed rotation in rect's fifth entry.
int ScreenView::add_region(int16_t x, int16_t y, int16_t, const char* name, const ImageRegionSet* set, int16_t ss0,
                           int16_t st0, int16_t ss1, int16_t st1, int16_t rotation, int16_t x1, int16_t y1, int16_t* s,
                           TextureBase** texture, int16_t* rect) {
  if (!name || !set || !set->is_loaded()) return 0;
  const ImageRegion* r = set->find(name);
  if (!r) return 0;
  TextureBase* tex = TextureManager::find(r->texture);
  if (!tex || !tex->is_ready()) return 0;
  const int32_t rl = r->left == -1 ? 0 : r->left, rtop = r->top == -1 ? 0 : r->top;
  const int32_t rr = r->right == -1 ? tex->width - 1 : r->right, rb = r->bottom == -1 ? tex->height - 1 : r->bottom;
  // The caller's texel bounds count from the region's left and top, not from the texture's. In a
  // region from 10 to 41, bounds 2 and 5 select texels 12 to 15.
  s[0] = static_cast<int16_t>(ss0 == -1 ? rl : rl + ss0);
  s[1] = static_cast<int16_t>(st0 == -1 ? rtop : rtop + st0);
  s[2] = static_cast<int16_t>(ss1 == -1 ? rr : rl + ss1);
  s[3] = static_cast<int16_t>(st1 == -1 ? rb : rtop + st1);
  // Swapping below depends on this sum, since a region stored with one quarter turn and drawn with
  // another ends up upside down with its proportions unchanged.
  const int16_t rot = static_cast<int16_t>(r->rotation + rotation);
  int32_t w = s[2] - s[0] + 1, h = s[3] - s[1] + 1;
  if (rot & 1) std::swap(w, h);
  rect[0] = x;
  rect[1] = y;
  rect[2] = x1 == -1 ? static_cast<int16_t>(x + w - 1) : x1;
  rect[3] = y1 == -1 ? static_cast<int16_t>(y + h - 1) : y1;
  rect[4] = rot;
  *texture = tex;
  return 1;
}

int ScreenView::draw_region(int16_t x, int16_t y, int16_t layer, const char* name, const ImageRegionSet* set,
                            ColorRGBA colour, int16_t render_mode, int16_t sel_a, int16_t sel_b, int16_t sampler,
                            int16_t ss0, int16_t st0, int16_t ss1, int16_t st1, int16_t rotation, int16_t x1,
                            int16_t y1) {
  int16_t s[4], rect[5];
  TextureBase* tex = nullptr;
  if (!add_region(x, y, layer, name, set, ss0, st0, ss1, st1, rotation, x1, y1, s, &tex, rect)) return 0;
  // The texel bounds and rotation worked out by add_region replace the caller's, which were
  // relative to the region.
  return draw_quad(ScreenQuadDesc{rect[0], rect[1], rect[2], rect[3], layer, colour, tex, render_mode, sel_a, sel_b,
                                  sampler, s[0], s[1], s[2], s[3], rect[4]});
}

// Like draw_region, but the destination is given for a screen of ref_width by ref_height and
// stretched to the display; the texel rectangle is not scaled. The render mode is fixed at 6.
int ScreenView::draw_region_scaled(int16_t x, int16_t y, int16_t layer, const char* name, const ImageRegionSet* set,
                                   ColorRGBA colour, int16_t sel_a, int16_t sel_b, int16_t sampler, int16_t ss0,
                                   int16_t st0, int16_t ss1, int16_t st1, int16_t rotation, int16_t x1, int16_t y1,
                                   int16_t ref_width, int16_t ref_height) {
  int16_t s[4], rect[5];
  TextureBase* tex = nullptr;
  if (!add_region(x, y, layer, name, set, ss0, st0, ss1, st1, rotation, x1, y1, s, &tex, rect)) return 0;
  double fx, fy;
  int16_t d[4];
  scale_rect_to_display(rect[0], rect[1], rect[2], rect[3], &fx, &fy, &d[0], &d[1], &d[2], &d[3], ref_width,
                        ref_height);
  return draw_quad(ScreenQuadDesc{d[0], d[1], d[2], d[3], layer, colour, tex, 6, sel_a, sel_b, sampler, s[0], s[1],
                                  s[2], s[3], rect[4]});
}

// Places the holder's actor and attaches it to the layer until the next clear, so it has to be
// called again for each frame. The actor remains the holder's.
int ScreenView::draw_model(int16_t x, int16_t y, int16_t layer, ModelHolder* holder, float heading, float pitch,
                           float roll, float scale) {
  ScreenLayer* l = get_layer(layer);
  if (!l || !holder || !holder->get_actor()) return 0;
  Actor* a = holder->get_actor();
  // Centred by the view's own size, the one the projection in draw_layers divides by.
  const float X = x - static_cast<float>(width) / 2.0f, Y = y - static_cast<float>(height) / 2.0f;
  // The middle of the layer's depth slice leaves the model equal room in front and behind.
  const float Z = (l->bottom + l->top) / 2.0f;
  a->scale = scale;
  a->set_position(X, Y, Z);
  a->set_heading_pitch_roll(heading, pitch, roll);
  // Attaching takes the actor off whichever layer held it.
  l->object->attach_actor(a);
  return 1;
}

int ScreenView::scale_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1, double fx, double fy, int16_t* ox0,
                           int16_t* oy0, int16_t* ox1, int16_t* oy1) {
  // Inclusive edges make the size x1 - x0 + 1. Start and size are rounded separately: x 10 to 19
  // at factor 2 starts at 20, is 20 wide and ends at 39.
  const double w = x1 - x0 + 1, h = y1 - y0 + 1;
  *ox0 = round16(fx * (x0 + w / 2) - fx * w / 2);
  *oy0 = round16(fy * (y0 + h / 2) - fy * h / 2);
  *ox1 = static_cast<int16_t>(*ox0 + round16(fx * w) - 1);
  *oy1 = static_cast<int16_t>(*oy0 + round16(fy * h) - 1);
  return 1;
}

// Scales from the reference size to the display and reports the factors: on a 1280 by 960 display,
// a reference of 640 by 480 gives 2 and 2. The outputs are filled with the input first, so they
// hold valid values on the early return.
int ScreenView::scale_rect_to_display(int16_t x0, int16_t y0, int16_t x1, int16_t y1, double* fx, double* fy,
                                      int16_t* ox0, int16_t* oy0, int16_t* ox1, int16_t* oy1, int16_t ref_width,
                                      int16_t ref_height) {
  *ox0 = x0;
  *oy0 = y0;
  *ox1 = x1;
  *oy1 = y1;
  *fx = *fy = 1.0;
  // A reference size of 0 would scale by infinity: the rectangle stays as given.
  if (ref_width <= 0 || ref_height <= 0) return 1;
  *fx = static_cast<double>(current_display_mode.width) / ref_width;
  *fy = static_cast<double>(current_display_mode.height) / ref_height;
  return scale_rect(x0, y0, x1, y1, *fx, *fy, ox0, oy0, ox1, oy1);
}

int ScreenView::place_rect_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, double* fx, double* fy, int16_t* ox0,
                               int16_t* oy0, int16_t* ox1, int16_t* oy1) {
  *fx = current_display_mode.width / 640.0;
  *fy = current_display_mode.height / 480.0;
  int16_t a0, b0, a1, b1;
  // The scaled rectangle just settles the place; the result is centred in it without being
  // enlarged.
  scale_rect(x0, y0, x1, y1, *fx, *fy, &a0, &b0, &a1, &b1);
  const int32_t dx = x1 - x0, dy = y1 - y0;
  *ox0 = static_cast<int16_t>(a0 + ((a1 - a0) - dx) / 2);
  *oy0 = static_cast<int16_t>(b0 + ((b1 - b0) - dy) / 2);
  *ox1 = static_cast<int16_t>(*ox0 + dx - 1);
  *oy1 = static_cast<int16_t>(*oy0 + dy - 1);
  return 1;
}

int ScreenView::scale_triangle_640(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double* fx,
                                   double* fy, int16_t out[6]) {
  const int16_t in[6] = {x0, y0, x1, y1, x2, y2};
  // Finds the triangle's bounding box, which is then scaled as a rectangle from 640 by 480, so the
  // corners on its edges land where a rectangle with the same bounds would.
  int16_t lx = x0, hx = x0, ly = y0, hy = y0;
  for (int i = 1; i < 3; ++i) {
    lx = std::min(lx, in[2 * i]);
    hx = std::max(hx, in[2 * i]);
    ly = std::min(ly, in[2 * i + 1]);
    hy = std::max(hy, in[2 * i + 1]);
  }
  int16_t sx0, sy0, sx1, sy1;
  scale_rect_to_display(lx, ly, hx, hy, fx, fy, &sx0, &sy0, &sx1, &sy1, 640, 480);
  const double bw = hx - lx, bh = hy - ly;
  for (int i = 0; i < 3; ++i) {
    const int16_t px = in[2 * i], py = in[2 * i + 1];
    out[2 * i] = px;
    out[2 * i + 1] = py;
    // A flat box has no relative position across it: its first edge stands for it.
    const double ry = bh != 0 ? (py - ly) / bh : 0.0, rx = bw != 0 ? (px - lx) / bw : 0.0;
    // A corner on a side edge takes the scaled edge exactly and its y in proportion; one on the
    // top or bottom does the reverse. At factor 2, the triangle 0,0 100,0 50,80 has a scaled box
    // of 0 to 201 by 0 to 161, and its third corner becomes 100,161, the fraction of 100.5 being
    // cut off.
    if (px == lx || px == hx) {
      out[2 * i] = px == lx ? sx0 : sx1;
      out[2 * i + 1] = static_cast<int16_t>(sy0 + (sy1 - sy0) * ry);
    } else if (py == ly || py == hy) {
      out[2 * i + 1] = py == ly ? sy0 : sy1;
      out[2 * i] = static_cast<int16_t>(sx0 + (sx1 - sx0) * rx);
    }
  }
  return 1;
}
