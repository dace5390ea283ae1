// The screen-space view over the null device: where rectangles, frames, lines and triangles
// land in their layer's plane, the texel rectangle each maps, a full layer's refusals, material
// sharing, the coordinate helpers, and rendering, which draws what was appended once.
#include "Engine/ar2d/ScreenView.h"

#include "Engine/ar2d/ImageRegionSet.h"
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/SceneObject.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/RenderStateFixture.h"

#include <map>

#include <set>
#include <utility>

namespace QM_FILE_LOCAL {

#pragma pack(push, 1)
// Packed so that it lies exactly over the raw bytes of a plane of vertex type 4, which
// InitBuildsTenStackedLayers checks each layer has. vertices() casts to it, so field order and
// size must follow that layout: 24 bytes a vertex.
struct Vertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
#pragma pack(pop)

const ColorRGBA kWhite(255, 255, 255, 255);

// Fixes the display at 640 x 480, so pixel (x, y) of the screen has its centre at (x - 320, y -
// 240) in a layer's plane. The expected vertex positions in the tests below rest on those two
// halves.
class ScreenViewTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    // The display mode is a global shared with other tests. It is saved before the assertion
    // below, because TearDown runs, and restores it, even when SetUp fails there.
    saved_mode = current_display_mode;
    current_display_mode.width = 640;
    current_display_mode.height = 480;
    ASSERT_EQ(view.init(), 1);
  }
  void TearDown() override {
    // The view goes first, since its layers' materials may still point at the textures deleted
    // below.
    view.release();
    for (TextureBase* t : textures) {
      t->base_texture->Release();
      t->base_texture = nullptr;
      delete t;
    }
    current_display_mode = saved_mode;
    RenderStateFixture::TearDown();
  }

  // Makes a texture that draws accept: a device texture plus the size by which texel bounds are
  // divided. The fixture keeps it until TearDown. A failed creation is reported with EXPECT,
  // because ASSERT cannot be used in a function that returns a value.
  TextureBase* texture(int w, int h) {
    IDirect3DTexture9* d3d_texture = nullptr;
    EXPECT_EQ(RenderDevice::device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, &d3d_texture, nullptr),
              D3D_OK);
    TextureBase* t = new TextureBase();
    t->base_texture = d3d_texture;
    t->width = w;
    t->height = h;
    textures.push_back(t);
    return t;
  }

  Plane* plane(int layer) { return view.get_layer(layer)->plane; }
  Vertex* vertices(int layer) { return reinterpret_cast<Vertex*>(plane(layer)->vertices); }

  // A white quad in layer 3 without rotation. The four -1 are texel bounds and select the whole
  // texture; callers change single fields afterwards.
  ScreenQuadDesc quad(int16_t x0, int16_t y0, int16_t x1, int16_t y1, TextureBase* t = nullptr) {
    return ScreenQuadDesc{x0, y0, x1, y1, 3, kWhite, t, 6, 0, 0, 0, -1, -1, -1, -1, 0};
  }

  // The pixels whose centres lie inside quad q of the layer (quads appended in order).
  std::set<std::pair<int, int>> pixels_of(int layer, int q) {
    // Each quad has four vertices, of which 0 is the top left corner and 2 the bottom right. Edges
    // lie half a pixel off the centres, so the strict comparisons below never meet a tie: for a
    // quad from 10 to 10, 9.5 < 10 < 10.5.
    const Vertex* v = vertices(layer) + 4 * q;
    std::set<std::pair<int, int>> out;
    // The window reaches beyond the frames under test, so that pixels covered outside them are
    // found too.
    for (int y = -5; y < 40; ++y)
      for (int x = -5; x < 40; ++x) {
        const float px = x - 320.0f, py = y - 240.0f;
        if (px > v[0].x && px < v[2].x && py > v[0].y && py < v[2].y) out.insert({x, y});
      }
    return out;
  }

  // Counts the draw calls logged since the last mark(), indexed or not.
  int draws() {
    int n = 0;
    for (const d3d9null::CallRecord& r : null_device()->log())
      n += r.call == d3d9null::Call::DrawIndexedPrimitive || r.call == d3d9null::Call::DrawPrimitive;
    return n;
  }

  ScreenView view;
  DisplayMode saved_mode{};
  std::vector<TextureBase*> textures;
};

TEST_F(ScreenViewTest, InitBuildsTenStackedLayersAndCanRenderOnTheBackBuffer) {
  // Starting at 0 and comparing each bottom with the top before it proves that the slabs touch
  // without gap or overlap: layer 1 spans 0 to 1638.4, layer 2 goes on to 3276.8, and layer 10
  // ends at 16384.
  float previous_top = 0.0f;
  for (int n = 1; n <= 10; ++n) {
    ScreenLayer* l = view.get_layer(n);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->plane->vertex_type, 4);
    EXPECT_EQ(l->plane->buffer_mode, 1);
    EXPECT_EQ(l->plane->kind, 7);
    // Layer n is the n-th object of the view's own scene, placed over its slab.
    ASSERT_EQ(l->object, view.scene->get_object(n));
    EXPECT_EQ(l->object->get_plane(), l->plane);
    EXPECT_FLOAT_EQ(l->object->placement.min.z, l->bottom);
    EXPECT_FLOAT_EQ(l->object->placement.max.z, l->top);
    EXPECT_FLOAT_EQ(l->bottom, previous_top);
    EXPECT_NEAR(l->top - l->bottom, 1638.4f, 0.01f);
    previous_top = l->top;
  }
  // Layers count from 1 to 10, and a number outside that range gives null.
  EXPECT_EQ(view.get_layer(0), nullptr);
  EXPECT_EQ(view.get_layer(11), nullptr);
  EXPECT_TRUE(view.can_render());
  EXPECT_EQ(view.clear_colour_flag, 0);
  EXPECT_EQ(view.clear_depth_flag, 0);
  // A second init rebuilds the layers empty.
  ASSERT_EQ(view.draw_point(1, 1, 1, kWhite), 1);
  ASSERT_EQ(view.init(), 1);
  EXPECT_EQ(plane(1)->vertex_count, 0);
  // Ten, not twenty: the second init replaces the scene's objects instead of adding to them.
  EXPECT_EQ(view.scene->object_count(), 10);
}

TEST_F(ScreenViewTest, ARectangleCoversWholePixelsAndMapsItsTexelRectangle) {
  // One pixel: corners half a pixel outside its centre.
  ASSERT_EQ(view.draw_quad(quad(10, 10, 10, 10)), 1);
  const Vertex* v = vertices(3);
  // Direct3D 9 puts pixel centres at whole coordinates, so the edges stand half a pixel outside to
  // hold the centre clearly inside.
  EXPECT_FLOAT_EQ(v[0].x, 9.5f - 320);
  EXPECT_FLOAT_EQ(v[0].y, 9.5f - 240);
  EXPECT_FLOAT_EQ(v[2].x, 10.5f - 320);
  EXPECT_FLOAT_EQ(v[2].y, 10.5f - 240);
  EXPECT_FLOAT_EQ(v[0].u, 0.0f);  // no texture: all texture coordinates 0
  EXPECT_FLOAT_EQ(v[2].v, 0.0f);

  struct Case {
    int16_t s0, t0, s1, t1;
    float left, top, right, bottom;
  };
  // Texel bounds are inclusive, so the far edge is (last + 1) / size: 63 gives 64 / 128 = 0.5
  // across, 31 gives 32 / 64 = 0.5 down. A pair of -1 takes the full extent of its own axis, as
  // the second case does for the height alone.
  const Case cases[] = {
      {-1, -1, -1, -1, 0.0f, 0.0f, 1.0f, 1.0f},        // the whole texture
      {0, -1, 63, -1, 0.0f, 0.0f, 64 / 128.0f, 1.0f},  // exactly the left half
      {64, 16, 127, 31, 0.5f, 0.25f, 1.0f, 0.5f},      // an inner rectangle
  };
  TextureBase* t = texture(128, 64);
  for (const Case& c : cases) {
    // Emptied for each case, so that the new quad starts at vertex 0 and its material is number 0.
    view.clear();
    ScreenQuadDesc q = quad(0, 0, 9, 9, t);
    q.s0 = c.s0, q.t0 = c.t0, q.s1 = c.s1, q.t1 = c.t1;
    ASSERT_EQ(view.draw_quad(q), 1);
    const Vertex* w = vertices(3);
    EXPECT_FLOAT_EQ(w[0].u, c.left);
    EXPECT_FLOAT_EQ(w[0].v, c.top);
    EXPECT_FLOAT_EQ(w[2].u, c.right);
    EXPECT_FLOAT_EQ(w[2].v, c.bottom);
    EXPECT_EQ(plane(3)->materials[0].textures[0], t);
  }
}

TEST_F(ScreenViewTest, RotationTurnsTheTextureCornersAndQuarterTurnsRepeat) {
  TextureBase* t = texture(16, 16);
  // Corners c0 (0,0), c1 (1,0), c2 (1,1), c3 (0,1); vertex i takes corner (rotation + i) mod 4.
  const float corner_u[4] = {0, 1, 1, 0}, corner_v[4] = {0, 0, 1, 1};
  // The corners' positions stay put and their texture coordinates move round. With rotation 1,
  // vertex 0 takes (1,0) and vertex 3 takes (0,0); 4 and 5 must match 0 and 1.
  for (int16_t rotation : {0, 1, 2, 3, 4, 5}) {
    view.clear();
    ScreenQuadDesc q = quad(0, 0, 3, 3, t);
    q.rotation = rotation;
    ASSERT_EQ(view.draw_quad(q), 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(vertices(3)[i].u, corner_u[(rotation + i) % 4]) << rotation;
      EXPECT_FLOAT_EQ(vertices(3)[i].v, corner_v[(rotation + i) % 4]) << rotation;
    }
  }
}

TEST_F(ScreenViewTest, FrameStripsCoverEachBorderPixelExactlyOnce) {
  for (int16_t thickness : {1, 2, 3}) {
    view.clear();
    ASSERT_EQ(view.draw_frame(0, 0, 9, 9, 3, kWhite, thickness, nullptr, 0, 0, 0, -1, -1, -1, -1, 0), 1);
    ASSERT_EQ(plane(3)->vertex_count, 16);
    std::map<std::pair<int, int>, int> covered;
    size_t distinct = 0;
    // distinct grows when a pixel is met for the first time. It also counts pixels outside the
    // frame, which the loop over 0 to 9 below would not notice.
    for (int q = 0; q < 4; ++q)
      for (const auto& p : pixels_of(3, q)) distinct += ++covered[p] == 1;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool border = x < thickness || y < thickness || x > 9 - thickness || y > 9 - thickness;
        // The extra parentheses keep the comma in {x, y} from splitting the macro's arguments.
        EXPECT_EQ((covered[{x, y}]), border ? 1 : 0) << "thickness " << thickness << " pixel " << x << "," << y;
      }
    // The whole square less its inside: 100 - 64 = 36 pixels for thickness 1, 64 for 2 and 84 for
    // 3.
    EXPECT_EQ(distinct, static_cast<size_t>(100 - (10 - 2 * thickness) * (10 - 2 * thickness)));
  }
  // The strips of thickness 1, in order.
  view.clear();
  ASSERT_EQ(view.draw_frame(0, 0, 9, 9, 3, kWhite, 1, nullptr, 0, 0, 0, -1, -1, -1, -1, 0), 1);
  // Top, left, bottom and right, as inclusive pixel bounds. Each strip takes one corner and stops
  // short of the next, so no corner is covered twice: the top has (0,0), the left (0,9), the
  // bottom (9,9) and the right (9,0).
  const float expected[4][4] = {{0, 0, 8, 0}, {0, 1, 0, 9}, {1, 9, 9, 9}, {9, 0, 9, 8}};
  for (int q = 0; q < 4; ++q) {
    const Vertex* v = vertices(3) + 4 * q;
    // Turns plane coordinates back into pixels. A near edge was moved out by -0.5 and a far edge
    // by +0.5, hence 320.5 here and 319.5 below: far pixel 8 is stored as -311.5, and -311.5 +
    // 319.5 = 8.
    EXPECT_FLOAT_EQ(v[0].x + 320.5f, expected[q][0]);
    EXPECT_FLOAT_EQ(v[0].y + 240.5f, expected[q][1]);
    EXPECT_FLOAT_EQ(v[2].x + 319.5f, expected[q][2]);
    EXPECT_FLOAT_EQ(v[2].y + 239.5f, expected[q][3]);
  }
}

TEST_F(ScreenViewTest, AFullLayerRefusesWhatDoesNotFitAndNeverWritesPastItsPlane) {
  Plane* p = plane(2);
  // Leaves three of the 32768 vertices free, one too few for a quad. The refusal must come before
  // anything is reserved, so the triangle and material counts stay 0 as well.
  ASSERT_EQ(p->add_vertices(32765), 0);
  EXPECT_EQ(view.draw_quad(ScreenQuadDesc{0, 0, 1, 1, 2, kWhite, nullptr, 6, 0, 0, 0, -1, -1, -1, -1, 0}), 0);
  EXPECT_EQ(p->vertex_count, 32765);
  EXPECT_EQ(p->triangle_count, 0);
  EXPECT_EQ(p->material_count, 0);
  // A line fits: its end point, then its two vertices.
  EXPECT_EQ(view.draw_line(0, 0, 5, 5, 2, kWhite, kWhite), 1);
  EXPECT_EQ(p->vertex_count, 32768);
  // The end point and the line each use one triangle slot.
  EXPECT_EQ(p->triangle_count, 2);
  EXPECT_EQ(view.draw_point(0, 0, 2, kWhite), 0);
  EXPECT_EQ(view.draw_triangle(0, 0, 4, 0, 0, 4, 2, kWhite, kWhite, kWhite), 0);
  EXPECT_EQ(p->vertex_count, 32768);

  // Triangle slots run out on their own.
  view.clear();
  // Leaves one of the 21845 triangle slots, too few for a quad but enough for a point.
  ASSERT_EQ(p->add_triangles(21844), 0);
  EXPECT_EQ(view.draw_quad(ScreenQuadDesc{0, 0, 1, 1, 2, kWhite, nullptr, 6, 0, 0, 0, -1, -1, -1, -1, 0}), 0);
  EXPECT_EQ(view.draw_point(0, 0, 2, kWhite), 1);
  EXPECT_EQ(p->triangle_count, 21845);
  EXPECT_EQ(view.draw_point(0, 0, 2, kWhite), 0);

  // A line whose own vertices do not fit keeps its end point.
  view.clear();
  ASSERT_EQ(p->add_vertices(32766), 0);
  // One vertex goes to the end point, and the single one left cannot hold the line's two. A result
  // of 0 from draw_line therefore does not mean that the layer is unchanged.
  EXPECT_EQ(view.draw_line(0, 0, 5, 5, 2, kWhite, kWhite), 0);
  EXPECT_EQ(p->vertex_count, 32767);
}

TEST_F(ScreenViewTest, RefusedDrawsAppendNothing) {
  TextureBase not_ready;  // no device texture
  ScreenQuadDesc q = quad(0, 0, 5, 5, &not_ready);
  EXPECT_EQ(view.draw_quad(q), 0);
  EXPECT_EQ(view.draw_texture(0, 0, 3, &not_ready, kWhite, 0, 0, 0, -1, -1, -1, -1, 0, -1, -1), 0);
  q = quad(0, 0, 5, 5);
  q.layer = 11;
  EXPECT_EQ(view.draw_quad(q), 0);
  EXPECT_EQ(view.draw_point(0, 0, 0, kWhite), 0);
  ImageRegionSet regions;
  // The set has not been loaded yet. The two calls after the load fail for other reasons: a region
  // that is found but whose texture cannot be drawn, and a null name.
  EXPECT_EQ(view.draw_region(0, 0, 3, "flare", &regions, kWhite, 8, 3, 3, 1, -1, -1, -1, -1, 0, 10, 10), 0);
  regions.load(nullptr);
  regions.add("flare", "nowhere.tga", 0, 0, 15, 15, 0);
  EXPECT_EQ(view.draw_region(0, 0, 3, "FLARE", &regions, kWhite, 8, 3, 3, 1, -1, -1, -1, -1, 0, 10, 10), 0);
  EXPECT_EQ(view.draw_region(0, 0, 3, nullptr, &regions, kWhite, 8, 3, 3, 1, -1, -1, -1, -1, 0, 10, 10), 0);
  EXPECT_EQ(view.draw_model(0, 0, 3, nullptr, 0, 0, 0, 1), 0);
  // Looks through every layer, so a refused draw that strayed into another layer would show as
  // well.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(plane(n)->vertex_count, 0) << n;
}

TEST_F(ScreenViewTest, TextureSizeFollowsTheRotation) {
  TextureBase* t = texture(64, 32);
  // The last two -1 ask for the texture's own size. One quarter turn swaps it, so 64 x 32 is drawn
  // 32 wide and 64 high.
  ASSERT_EQ(view.draw_texture(100, 50, 3, t, kWhite, 0, 0, 0, -1, -1, -1, -1, 1, -1, -1), 1);
  const Vertex* v = vertices(3);
  EXPECT_FLOAT_EQ(v[2].x - v[0].x, 32.0f);
  EXPECT_FLOAT_EQ(v[2].y - v[0].y, 64.0f);
  ASSERT_EQ(view.draw_texture(100, 50, 3, t, kWhite, 0, 0, 0, 0, 0, 15, 7, 0, -1, -1), 1);
  // Vertices 4 to 7 are the second quad. Its size comes from the inclusive texel rectangle: 0 to
  // 15 is 16 wide, 0 to 7 is 8 high. Reading through v again relies on the vertex buffer not
  // moving between draws.
  EXPECT_FLOAT_EQ(v[6].x - v[4].x, 16.0f);
  EXPECT_FLOAT_EQ(v[6].y - v[4].y, 8.0f);
}

TEST_F(ScreenViewTest, PrimitivesSitOnPixelsAndTrianglesWidenByHalfAPixel) {
  ASSERT_EQ(view.draw_point(10, 20, 1, kWhite), 1);
  EXPECT_FLOAT_EQ(vertices(1)[0].x, -310.0f);
  EXPECT_FLOAT_EQ(vertices(1)[0].y, -220.0f);
  ASSERT_EQ(view.draw_triangle(0, 0, 4, 0, 0, 4, 1, kWhite, kWhite, kWhite), 1);
  // Skips the point's single vertex. The smallest coordinate moves by -0.5 and the largest by
  // +0.5, so x = 4 ends at 4.5 - 320 = -315.5.
  const Vertex* t = vertices(1) + 1;
  EXPECT_FLOAT_EQ(t[0].x, -320.5f);
  EXPECT_FLOAT_EQ(t[0].y, -240.5f);
  EXPECT_FLOAT_EQ(t[1].x, -315.5f);
  EXPECT_FLOAT_EQ(t[1].y, -240.5f);
  EXPECT_FLOAT_EQ(t[2].x, -320.5f);
  EXPECT_FLOAT_EQ(t[2].y, -235.5f);
  // Three equal x move by -0.5 only.
  ASSERT_EQ(view.draw_triangle(5, 0, 5, 3, 5, 6, 1, kWhite, kWhite, kWhite), 1);
  for (int i = 4; i < 7; ++i) EXPECT_FLOAT_EQ(vertices(1)[i].x, -315.5f);
  // Points, triangles and lines share the one primitive material.
  EXPECT_EQ(view.draw_line(0, 0, 3, 3, 1, kWhite, kWhite), 1);
  EXPECT_EQ(plane(1)->material_count, 1);
  EXPECT_EQ(plane(1)->materials[0].render_mode, 6);
  EXPECT_EQ(plane(1)->materials[0].texture_mode, 0x10000);
  EXPECT_EQ(plane(1)->materials[0].render_layer, 2);
}

TEST_F(ScreenViewTest, OnlyAChangeOfMaterialAddsOne) {
  ScreenQuadDesc a = quad(0, 0, 1, 1), b = quad(0, 0, 1, 1);
  b.render_mode = 8;
  b.selector_a = 3, b.selector_b = 3, b.sampler_selector = 1;
  for (const ScreenQuadDesc& q : {a, a, b, b, a}) ASSERT_EQ(view.draw_quad(q), 1);
  // A draw is compared with the latest material alone, so the final a does not find the first one
  // again: a, b, a make three.
  ASSERT_EQ(plane(3)->material_count, 3);
  EXPECT_EQ(plane(3)->materials[0].texture_mode, 2 | 0x10000 | 0x20);
  // The sampler selector comes out inverted: 0 gives mode 1, and 1 gives mode 0.
  EXPECT_EQ(plane(3)->materials[0].sampler_mode, 1);
  EXPECT_EQ(plane(3)->materials[1].texture_mode, 3 | 0x10000 | 0x30);
  EXPECT_EQ(plane(3)->materials[1].sampler_mode, 0);
  EXPECT_EQ(plane(3)->materials[1].render_mode, 8);
}

TEST_F(ScreenViewTest, RenderingDrawsTheContentOnceThenTheLayersAreEmpty) {
  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  ASSERT_EQ(view.draw_quad(quad(0, 0, 9, 9)), 1);
  ASSERT_EQ(view.draw_quad(ScreenQuadDesc{0, 0, 9, 9, 7, kWhite, nullptr, 8, 0, 0, 0, -1, -1, -1, -1, 0}), 1);
  // Marked after the appends, so the count covers what render() itself sends to the device.
  mark();
  EXPECT_EQ(view.render(), 1);
  EXPECT_EQ(draws(), 2);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(plane(n)->vertex_count, 0);
  mark();
  EXPECT_EQ(view.render(), 1);
  EXPECT_EQ(draws(), 0);
  RenderDevice::device->EndScene();
}

TEST(ScreenViewCoordinates, RectanglesScaleAboutTheirCentresAndRoundHalfAway) {
  struct Case {
    int16_t in[4];
    double fx, fy;
    int16_t out[4];
  };
  // Sizes are inclusive pixel counts: 10 to 19 is 10 pixels, times 1.6 is 16, hence 16 to 31.
  // Scaling the right edge by itself would give 30.4.
  const Case cases[] = {
      {{0, 0, 9, 9}, 2.0, 2.0, {0, 0, 19, 19}},
      {{10, 20, 19, 29}, 1.6, 1.6, {16, 32, 31, 47}},
      {{1, 1, 2, 2}, 1.25, 1.25, {1, 1, 3, 3}},  // 1.25 and 2.5 round away from zero
      {{-4, -4, -1, -1}, 0.5, 0.5, {-2, -2, -1, -1}},
  };
  for (const Case& c : cases) {
    int16_t o[4];
    EXPECT_EQ(ScreenView::scale_rect(c.in[0], c.in[1], c.in[2], c.in[3], c.fx, c.fy, &o[0], &o[1], &o[2], &o[3]), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[i], c.out[i]) << c.in[0] << " " << i;
  }
}

TEST(ScreenViewCoordinates, DisplayScalingFollowsTheDisplayMode) {
  // This test has no fixture, so it saves and restores the global mode itself. It uses EXPECT
  // throughout, so a failed check cannot skip the restoring line at the end.
  const DisplayMode saved = current_display_mode;
  current_display_mode.width = 1280;
  current_display_mode.height = 960;
  double fx = 0, fy = 0;
  int16_t o[4];
  // 1280 / 640 = 2: the left edge goes from 10 to 20, and 10 pixels become 20, ending at 39.
  ScreenView::scale_rect_to_display(10, 10, 19, 19, &fx, &fy, &o[0], &o[1], &o[2], &o[3], 640, 480);
  EXPECT_DOUBLE_EQ(fx, 2.0);
  EXPECT_DOUBLE_EQ(fy, 2.0);
  EXPECT_EQ(o[0], 20);
  EXPECT_EQ(o[2], 39);
  // A zero reference size leaves the rectangle as given.
  ScreenView::scale_rect_to_display(10, 10, 19, 19, &fx, &fy, &o[0], &o[1], &o[2], &o[3], 0, 480);
  EXPECT_DOUBLE_EQ(fx, 1.0);
  EXPECT_EQ(o[2], 19);
  // Placed at the scaled place, keeping its own size.
  ScreenView::place_rect_640(10, 10, 20, 30, &fx, &fy, &o[0], &o[1], &o[2], &o[3]);
  // Here the width is the plain difference 20 - 10 = 10, so the last pixel is 9 after the first.
  // The scaled rectangle runs from 20 to 41, and centring moves the start on by (21 - 10) / 2 = 5,
  // to 25.
  EXPECT_EQ(o[2] - o[0], 9);
  EXPECT_EQ(o[3] - o[1], 19);
  EXPECT_EQ(o[0], 20 + (21 - 10) / 2);
  int16_t t[6];
  ScreenView::scale_triangle_640(0, 0, 10, 5, 0, 10, &fx, &fy, t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 0);
  // The triangle's largest x and y go to the last pixel of the scaled area, 11 * 2 - 1 = 21, while
  // the y of 5 between the extremes simply doubles to 10.
  EXPECT_EQ(t[2], 21);  // on the right edge
  EXPECT_EQ(t[3], 10);
  EXPECT_EQ(t[4], 0);
  EXPECT_EQ(t[5], 21);
  current_display_mode = saved;
}

}  // namespace QM_FILE_LOCAL
