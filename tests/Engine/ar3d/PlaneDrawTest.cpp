// Planes drawn through the null device: material runs and their draws, the material state and
// what the device's records spare, bone palettes, animated texture frames, projected
// reflections, the stencil reference, the group variants, the shared buffers' limits, and the
// device buffers around a lost device.
#include "Engine/ar3d/Plane.h"

#include "Engine/TextureEffect.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/View.h"
#include "RenderStateFixture.h"
#include "TestPlane.h"

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace QM_FILE_LOCAL {

using Planes = TestPlanes;

// Keeps a device scene open around every test, since the null device refuses draws outside one,
// and turns the device's call log into short strings that can be compared.
class PlaneDrawTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
    reflection_setting_hook = nullptr;
  }
  void TearDown() override {
    reflection_setting_hook = nullptr;
    // A test may have closed the scene itself, as the one about the lost device does on its way.
    if (null_device()->in_scene()) RenderDevice::device->EndScene();
    RenderStateFixture::TearDown();
  }

  // The draws since the mark: "<type>:<first index>,<primitives>,<min index>,<vertices>" for
  // indexed ones, "P<start>,<count>" for points.
  std::vector<std::string> draws() {
    // For an indexed draw a, b, c and d are the primitive type, first index, primitive count and
    // vertex count. "4:6,2,5" is thus a triangle list (4) of two triangles from index 6 over five
    // vertices.
    std::vector<std::string> out;
    for (const d3d9null::CallRecord& r : null_device()->log()) {
      if (r.call == d3d9null::Call::DrawIndexedPrimitive)
        out.push_back(std::to_string(r.a) + ":" + std::to_string(r.b) + "," + std::to_string(r.c) + "," +
                      std::to_string(r.d));
      else if (r.call == d3d9null::Call::DrawPrimitive)
        out.push_back("P" + std::to_string(r.b) + "," + std::to_string(r.c));
    }
    return out;
  }
  // Counts one kind of call in the same log, so it too starts from the last mark.
  int calls(d3d9null::Call c) {
    int n = 0;
    for (const d3d9null::CallRecord& r : null_device()->log()) n += r.call == c;
    return n;
  }

  View view;
};

TEST_F(PlaneDrawTest, RunsFollowTheMaterialsOfTheListWhenNoGroupEndsExist) {
  // Buffer mode 0 draws from the plane's buffers, mode 1 from the shared ones at their cursor;
  // both cut the same runs.
  for (uint8_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Planes planes;
    // Five triangles with materials 0 0 1 1 0 make three runs, not two: neighbours are joined but
    // the list is not sorted. At three indices a triangle the runs start at 0, 6 and 12.
    Plane* p = planes.add(make_test_plane(5, {0, 0, 1, 1, 0}, 2, mode));
    // Mode 1 writes at the shared cursor; from 0 its first indices equal those of mode 0 and one
    // expected list serves both.
    RenderDevice::ib_cursor = 0;
    mark();
    p->draw(&view, 1);
    EXPECT_EQ(draws(), (std::vector<std::string>{"4:0,2,5", "4:6,2,5", "4:12,1,5"}));
    if (mode == 0) {
      ASSERT_NE(p->vertex_buffer, nullptr);
      ASSERT_NE(p->index_buffer, nullptr);
      // 30 bytes are 5 triangles of three 16-bit indices.
      EXPECT_EQ(std::memcmp(static_cast<d3d9null::NullIndexBuffer*>(p->index_buffer)->data(), p->triangles, 30), 0);
    }
  }
}

TEST_F(PlaneDrawTest, AMaterialIndexPastTheCountDrawsWithTheDefaultMaterial) {
  Planes planes;
  // Triangle 1 names material 7 of a plane that has two. It must still be drawn, without reading
  // past the material array.
  Plane* p = planes.add(make_test_plane(3, {0, 7}, 2));
  p->draw(&view, 1);
  EXPECT_EQ(null_device()->counters().draw_calls, 2u);
  const D3DMATERIAL9& m = device_state().material;
  EXPECT_FLOAT_EQ(m.Diffuse.r, 240.0f / 255.0f);
  EXPECT_FLOAT_EQ(m.Ambient.g, 240.0f / 255.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f);
}

TEST_F(PlaneDrawTest, DrawingTheSameMaterialAgainSendsNoMaterialOrTexture) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  IDirect3DTexture9* d3d_texture = nullptr;
  ASSERT_EQ(RenderDevice::device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &d3d_texture, nullptr),
            D3D_OK);
  TextureBase texture;
  // The image is lent to a texture object on the stack. Before the test ends the plane's slot, the
  // device stage and the texture all drop it, leaving the Release at the end to give back the
  // reference from CreateTexture.
  texture.base_texture = d3d_texture;
  p->materials[0].textures[0] = &texture;
  p->draw(&view, 1);
  EXPECT_EQ(calls(d3d9null::Call::SetMaterial), 1);
  EXPECT_EQ(calls(d3d9null::Call::SetTexture), 1);
  // The first draw left material and texture on the device. The second has to compare with what
  // was sent and pass on only the draw itself.
  mark();
  p->draw(&view, 1);
  EXPECT_EQ(calls(d3d9null::Call::SetMaterial), 0);
  EXPECT_EQ(calls(d3d9null::Call::SetTexture), 0);
  EXPECT_EQ(calls(d3d9null::Call::DrawIndexedPrimitive), 1);
  p->materials[0].textures[0] = nullptr;
  RenderDevice::set_stage_texture(RenderDevice::device, 0, nullptr);
  texture.base_texture = nullptr;
  d3d_texture->Release();
}

TEST_F(PlaneDrawTest, PassesShadowViewsAndFiltersChooseWhatIsDrawn) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(4, {0, 1, 2}, 3));
  p->materials[0].texture_mode = 5;
  p->materials[1].texture_mode = 0x20020;
  p->materials[2].render_layer = 2;
  // Each material has one triangle, so the number of draws is the number of materials chosen.
  // Filter 5 equals the texture_mode of material 0 and leaves one draw, while 6 matches none.
  struct Case {
    int32_t pass, filter;
    size_t expected;
  } cases[] = {{1, 0, 2}, {2, 0, 1}, {3, 0, 0}, {1, 5, 1}, {1, 0x10000, 1}, {1, 6, 0}, {1, 0x3000001, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pass << " " << c.filter);
    mark();
    if (c.filter)
      p->draw_filtered(&view, c.pass, c.filter);
    else
      p->draw(&view, c.pass);
    EXPECT_EQ(draws().size(), c.expected);
  }

  // A plane without blended materials skips pass 2 at once; a glowing material joins pass 3.
  p->materials[2].render_layer = 1;
  // The layer was written straight into the material, so the plane has to be told of a change
  // before the next draw can take it into account.
  p->mark_dirty(PLANE_CHANGED_VERTICES);
  p->draw(&view, 1);
  // No mark_dirty is needed for this field: pass 3 picks the material up at once, and its single
  // triangle gives one draw.
  p->materials[1].glow_pass = 1;
  mark();
  p->draw(&view, 2);
  EXPECT_TRUE(draws().empty());
  p->draw(&view, 3);
  EXPECT_EQ(draws().size(), 1u);

  // A shadow-map view draws only casters at the current shadow mode.
  view.shadow_depth_pass = 1;
  game_values.shadows = 1;
  // With shadow mode 1 only cast level 1 is drawn, with all three materials as three runs. Levels
  // 0 and 3 leave the shadow map untouched.
  for (int32_t level : {0, 1, 3}) {
    p->shadow_cast_level = level;
    mark();
    p->draw(&view, 1);
    EXPECT_EQ(draws().size(), level == 1 ? 3u : 0u) << level;
  }
  view.shadow_depth_pass = 0;
}

TEST_F(PlaneDrawTest, TheTextureFactorFollowsTheTintOrTheMaterialOrStays) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  // Traced per channel with factor FF808080: alpha 80 x FF / FF = 80, red FF x 80 / FF = 80, green
  // 40 x 80 / FF = 20, blue 20 x 80 / FF = 10, all in hex.
  p->set_color(0x80FF4020u);
  p->materials[0].texture_factor = 0xFF808080u;
  struct Case {
    uint8_t tint;
    int32_t texture_mode;
    int64_t expected;  // what the device was sent, -1 nothing
  } cases[] = {
      {1, 1, 0x80802010},   // each channel tint x factor / 255
      {0, 31, 0xFF808080},  // the material's own
      {0, 1, -1},           // left as it was
  };
  for (const Case& c : cases) {
    p->set_texture_factor_tint(c.tint);
    p->materials[0].texture_mode = c.texture_mode;
    mark();
    p->draw(&view, 1);
    // 64 bits hold every 32-bit colour and still leave -1 free for "nothing sent". If the state
    // was set more than once, the last value counts.
    int64_t sent = -1;
    for (const d3d9null::CallRecord& r : null_device()->log())
      if (r.call == d3d9null::Call::SetRenderState && r.a == D3DRS_TEXTUREFACTOR) sent = r.b;
    EXPECT_EQ(sent, c.expected) << int(c.tint) << " " << c.texture_mode;
  }
}

// 85 bones, as a device has 256 constant registers: batches of 40, 40 and 5 bones.
TEST_F(PlaneDrawTest, BonePalettesGoUpInBatchesOfFortyBones) {
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  ASSERT_NE(vss, nullptr);
  VertexShaderEntry entry;
  // A register of -1 means the shader does not use that constant, so number 13 is the only one
  // this entry asks for.
  for (int32_t& r : entry.registers) r = -1;
  entry.registers[13] = 0;
  VertexShaderEntry* before = vss->current;
  const int registers = vs_constants[13].registers;
  // 85 bones need 85 x 3 = 255 registers, so the limit of this constant is raised for the test.
  // The table is shared and gets its old value back at the end.
  vs_constants[13].registers = 300;
  vss->current = &entry;

  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1, 0, 7, 85));
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  m._41 = 42;  // bone 84's translation
  p->frames[84].local = m;
  // After a change to local the frame must be invalidated, so that matrices derived from it are
  // worked out again.
  p->frames[84].invalidate();
  mark();
  p->draw(&view, 1);
  std::vector<std::string> uploads;
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::SetVertexShaderConstant)
      uploads.push_back(std::to_string(r.a) + "+" + std::to_string(r.b));
  // A bone takes three registers: 40 bones are 120, so the batches start at 0, 120 and 240, and
  // the last 5 bones take 15. Bone 84 begins at 84 x 3 = 252.
  EXPECT_EQ(uploads, (std::vector<std::string>{"0+120", "120+120", "240+15"}));
  // Transposed to three rows: bone 84's x translation ends its first row.
  EXPECT_FLOAT_EQ(device_state().vs_float[252][3], 42.0f);

  // The entry lives on the stack, so the shared system must not keep pointing at it.
  vss->current = before;
  vs_constants[13].registers = registers;
}

// The shader current before a skinned plane (an unskinned draw's) has no bone palette: the
// shader its run binds must still get the bones, in its own registers.
TEST_F(PlaneDrawTest, TheShaderARunBindsGetsTheBonesTheShaderBeforeItLacked) {
  // The shader fragments are read from the game folder.
  char previous[PATH_MAX] = {};
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(QM_GAME_DIR), 0);
  // The destructor restores the folder, so an ASSERT that leaves the test early does not strand
  // later tests in the game folder.
  struct Back {
    const char* to;
    ~Back() { EXPECT_EQ(chdir(to), 0); }
  } back{previous};
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  ASSERT_NE(vss, nullptr);
  VertexShaderEntry unskinned;
  // With every register at -1 this shader can take no bones. An upload made before the run binds
  // its own shader would be lost.
  for (int32_t& r : unskinned.registers) r = -1;
  VertexShaderEntry* before = vss->current;
  vss->current = &unskinned;

  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1, 0, 7, 2));
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  m._42 = 17;  // bone 1's y translation
  p->frames[1].local = m;
  p->frames[1].invalidate();
  p->draw(&view, 1);
  ASSERT_NE(vss->current, &unskinned) << "the skinned run binds a shader of its own";
  // The palette's place is read from the shader that was bound, since it is that shader's choice
  // and not a fixed number.
  const int32_t reg = vss->current->registers[VSC_HARDWARE_BONE_MATRIX];
  ASSERT_GE(reg, 0);
  // Bone 1 starts three registers in; its y translation ends its second row.
  EXPECT_FLOAT_EQ(device_state().vs_float[reg + 4][3], 17.0f);
  // Bone 0 was not changed, so its first row starts with the 1 of an identity matrix. This shows
  // that the palette begins at reg.
  EXPECT_FLOAT_EQ(device_state().vs_float[reg][0], 1.0f);

  vss->current = before;
}

// Puts a table of one texture effect, "water" with 4 frames of 20 ms, in place of the game's
// table. The record is a member of the fixture, so TearDown must restore the old pointer and count
// before the object goes.
class AnimatedFrameTest : public PlaneDrawTest {
protected:
  void SetUp() override {
    PlaneDrawTest::SetUp();
    std::memset(&effect, 0, sizeof effect);
    effect.number = 1;
    effect.valid = 1;
    effect.pass_count = 1;
    effect.stage_count[0] = 1;
    std::strcpy(effect.stages[0][0].frame_base, "water");
    effect.stages[0][0].frame_count = 4;
    effect.stages[0][0].frame_interval = 20.0f;
    saved_records = TextureEffectTable::records;
    saved_count = TextureEffectTable::count;
    TextureEffectTable::records = &effect;
    TextureEffectTable::count = 1;
  }
  void TearDown() override {
    TextureEffectTable::records = saved_records;
    TextureEffectTable::count = saved_count;
    PlaneDrawTest::TearDown();
  }
  // The plane looks for the next frame by name, so a texture counts as loaded once it carries one.
  // The caller keeps a reference and has to release it.
  TextureBase* frame(const char* name) {
    TextureBase* t = TextureManager::create_2d();
    t->set_name(name);
    return t;
  }

  TextureEffect effect;
  TextureEffect* saved_records = nullptr;
  int16_t saved_count = 0;
};

TEST_F(AnimatedFrameTest, WaterFramesStepAroundAndAnUnloadedFrameWaits) {
  // Index and frame number agree: place 0 is unused, and frame 3 is left out on purpose.
  TextureBase* water[5] = {nullptr, frame("water1"), frame("water2"), nullptr, frame("water4")};
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  PlaneMaterial& m = p->materials[0];
  m.texture_mode = 0x1000001;
  m.set_texture(0, water[4]);

  sys.game_time = 10;  // less than one interval since the last change (0)
  p->draw(&view, 1);
  EXPECT_EQ(m.textures[0], water[4]);
  sys.game_time = 1000;
  p->draw(&view, 1);
  EXPECT_EQ(m.textures[0], water[1]) << "water4 -> water1";
  // reserved[0] holds the game time of the slot's last change, from which the next interval is
  // measured.
  EXPECT_EQ(m.reserved[0], 1000u);
  // 30 ms have passed, more than the 20 of one interval, so the slot moves on by one frame.
  sys.game_time = 1030;
  p->draw(&view, 1);
  EXPECT_EQ(m.textures[0], water[2]);

  // water3 is not loaded: the slot waits min(10 x 20, 500) = 200 ms before it tries.
  sys.game_time = 1100;
  // 70 ms would be enough for a loaded frame but not for the 200 ms of a missing one. Nothing
  // changes, not even the stored time.
  p->draw(&view, 1);
  EXPECT_EQ(m.textures[0], water[2]);
  EXPECT_EQ(m.reserved[0], 1030u);
  // Exactly 200 ms after 1030 the wait is over. The failed attempt moves the stored time on, so
  // the file is not looked for again at every draw.
  sys.game_time = 1230;
  p->draw(&view, 1);
  EXPECT_EQ(m.reserved[0], 1230u) << "the load was tried (no file: the change is delayed)";
  water[3] = frame("water3");
  sys.game_time = 1260;
  p->draw(&view, 1);
  EXPECT_EQ(m.textures[0], water[3]) << "water2 -> water3";
  // One reference is the test's own, the other belongs to the material slot.
  EXPECT_EQ(water[3]->ref_count, 2);

  // The slot gives up its reference first; the loop then releases the ones made by frame().
  m.set_texture(0, nullptr);
  for (TextureBase* t : water)
    if (t) TextureManager::release(t);
  sys.game_time = 0;
}

TEST_F(PlaneDrawTest, AProjectedReflectionSetsItsStageForTheRunAndClearsItAfter) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  p->materials[0].reflectivity = 0.5f;
  // The plane names texture stage 1 for the projection, which is why the log below watches
  // D3DTS_TEXTURE1 and the flags of stage 1.
  p->texture_stages[0] = 1;
  p->texture_matrices[0]._31 = 7.0f;
  for (int setting : {0, 2}) {
    // The plus turns the lambda into a plain function pointer, which gives both arms of the
    // conditional one type.
    reflection_setting_hook = setting == 2 ? +[]() { return 2; } : nullptr;
    mark();
    p->draw(&view, 1);
    std::vector<std::string> log;
    for (const d3d9null::CallRecord& r : null_device()->log()) {
      if (r.call == d3d9null::Call::SetTransform && r.a == D3DTS_TEXTURE1) log.push_back("X");
      if (r.call == d3d9null::Call::DrawIndexedPrimitive) log.push_back("D");
      if (r.call == d3d9null::Call::SetTextureStageState && r.a == 1 && r.b == D3DTSS_TEXTURETRANSFORMFLAGS)
        log.push_back("F" + std::to_string(r.c));
    }
    if (setting == 2) {
      // Matrix and flags must come before the draw and be cleared after it. Stage state stays on
      // the device, so a later plane would otherwise be drawn with projected coordinates.
      EXPECT_EQ(log, (std::vector<std::string>{"X", "F" + std::to_string(D3DTTFF_COUNT4 | D3DTTFF_PROJECTED), "D", "X",
                                               "F0"}));
      EXPECT_EQ(device_state().stage[1][D3DTSS_TEXCOORDINDEX], 1u);
    } else {
      EXPECT_EQ(log, std::vector<std::string>{"D"});
    }
  }
}

TEST_F(PlaneDrawTest, TheStencilReferenceMarksPlanesWhileTheSceneDrawsShadowVolumes) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  Scene scene;
  view.scene = &scene;
  RenderDevice::stencil_bits = 8;
  for (bool volumes : {false, true})
    for (int32_t mark_value : {0, 1}) {
      scene.set_shadow_volumes(volumes);
      p->set_stencil_mark(mark_value);
      mark();
      p->draw(&view, 1);
      int reference = -1;
      for (const d3d9null::CallRecord& r : null_device()->log())
        if (r.call == d3d9null::Call::SetRenderState && r.a == D3DRS_STENCILREF) reference = static_cast<int>(r.b);
      // Without shadow volumes no reference is sent at all and the -1 stays. With them a marked
      // plane sends 128 and an unmarked one 0, so that a mark from the plane before does not carry
      // over.
      EXPECT_EQ(reference, volumes ? (mark_value ? 128 : 0) : -1) << volumes << mark_value;
    }
  // The scene is a local and the view a member that outlives it.
  view.scene = nullptr;
}

TEST_F(PlaneDrawTest, GroupVariantsDrawOneGroupAndRefuseAGroupThatDoesNotExist) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(6, {0, 0, 1, 1, 1}, 2));
  // Fills group_ends, which the group calls use to find their part of the list. Group 0 has 2
  // triangles from index 0 and group 1 has 3 from index 6.
  p->group_by_material(false);
  ASSERT_NE(p->group_ends, nullptr);
  mark();
  EXPECT_EQ(p->draw_group(&view, 1, 1, nullptr), 1);
  EXPECT_EQ(p->draw_group(&view, 2, 1, nullptr), 0) << "not a material of pass 2";
  EXPECT_EQ(p->draw_group(&view, 1, 2, nullptr), 0);
  EXPECT_EQ(p->draw_group(&view, 1, -1, nullptr), 0);
  PlaneMaterial blended;
  blended.init();
  blended.render_layer = 3;
  // The group's own material is not in pass 3; the one passed in is, and it replaces it for the
  // pass test as well.
  EXPECT_EQ(p->draw_group(&view, 3, 0, &blended), 1) << "the given material decides the pass";
  // Five calls but two draws: the three refused ones returned 0 and left nothing in the log.
  ASSERT_EQ(draws().size(), 2u);
  EXPECT_EQ(draws()[0].substr(0, 6), "4:6,3,");
  EXPECT_EQ(draws()[1].substr(0, 6), "4:0,2,");

  // The redraws send no material state, only the draw.
  mark();
  p->redraw_group(&view, 1, 0);
  // Group 5 does not exist and is passed over in silence, so the four calls here give three draws.
  p->redraw_group(&view, 1, 5);
  p->redraw(&view, 1);
  p->draw_group_textures(&view, 1, 1, false, false);
  // Each group within its own vertex range, the whole list over every vertex.
  EXPECT_EQ(draws(), (std::vector<std::string>{"4:0,2,4", "4:0,5,6", "4:6,3,6"}));
  EXPECT_EQ(calls(d3d9null::Call::SetMaterial), 0);
}

TEST_F(PlaneDrawTest, PointsAndLinesOfASharedBufferPlaneDrawAsTheirOwnPrimitives) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(6, {0, 0, 0, 0, 0, 0}, 1, 1));
  // Slots 0 to 2 become points on vertices 0, 1 and 3, slot 3 a line, and slots 4 and 5 stay
  // triangles. Every slot keeps its three indices, so the line starts at index 9 and the triangles
  // at 12.
  p->set_point(0, 0, 0);
  p->set_point(1, 0, 1);
  p->set_point(2, 0, 3);
  p->set_line(3, 0, 4, 5);
  RenderDevice::ib_cursor = 0;
  mark();
  p->draw(&view, 1);
  // Points are drawn without indices, straight from where the vertices landed in the shared
  // buffer. Vertices 0 and 1 are neighbours and share one draw, while the gap before 3 starts
  // another.
  const uint32_t base = RenderDevice::locked_first_vertex;
  EXPECT_EQ(draws(), (std::vector<std::string>{"P" + std::to_string(base) + ",2", "P" + std::to_string(base + 3) + ",1",
                                               "2:9,1,6", "4:12,2,6"}));
}

TEST_F(PlaneDrawTest, ASharedBufferPlaneLargerThanTheSharedBuffersIsSplitOrRefused) {
  Planes planes;
  // 30,000 triangles need 90,000 indices: the list goes up in parts, every triangle drawn.
  std::vector<uint16_t> materials(30000, 0);
  Plane* wide = planes.add(make_test_plane(100, materials, 1, 1));
  mark();
  wide->draw(&view, 1);
  // Adding up the primitives proves that no triangle is lost at the cut, wherever the list is
  // divided.
  uint64_t primitives = 0;
  for (const d3d9null::CallRecord& r : null_device()->log())
    if (r.call == d3d9null::Call::DrawIndexedPrimitive) primitives += r.c;
  EXPECT_EQ(primitives, 30000u);
  EXPECT_EQ(calls(d3d9null::Call::DrawIndexedPrimitive), 2);

  // 40,000 vertices do not fit the shared vertex buffer: nothing is drawn, nothing ends.
  Plane* big = planes.add(make_test_plane(40000, {0}, 1, 1));
  mark();
  // A vertex list cannot be cut like the index list, because any triangle may use any vertex. The
  // draw is therefore given up as a whole.
  big->draw(&view, 1);
  EXPECT_TRUE(draws().empty());
}

TEST_F(PlaneDrawTest, StripsInUseAreGivenUpOnceAndTheIndexBufferKept) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  p->draw(&view, 1);
  IDirect3DIndexBuffer9* first = p->index_buffer;
  // Set by hand on a plane whose index buffer already exists. The next draw must clear the flag,
  // or the buffer would be made anew every time.
  p->strips_in_use = 1;
  p->draw(&view, 1);
  EXPECT_EQ(p->strips_in_use, 0);
  IDirect3DIndexBuffer9* rebuilt = p->index_buffer;
  ASSERT_NE(rebuilt, nullptr);
  (void)first;
  // The pointer is compared between the second and third draw. The second may have made a new
  // buffer, which is why the first pointer is not compared.
  p->draw(&view, 1);
  EXPECT_EQ(p->index_buffer, rebuilt) << "not released at every draw";
}

TEST_F(PlaneDrawTest, ADeviceResetMakesBothBuffersAgainAndALostDeviceSkipsTheDraw) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(4, {0, 1}, 2));
  p->group_by_material(false);
  p->draw(&view, 1);
  ASSERT_NE(p->vertex_buffer, nullptr);
  ASSERT_NE(p->index_buffer, nullptr);
  // The listener is how the plane hears of a device reset; its owner is set once the plane has
  // buffers to look after.
  ASSERT_NE(p->reset_listener.owner, nullptr);

  // A failed reset while lost: the buffers are let go; a draw cannot make them and ends nothing.
  RenderDevice::device->EndScene();
  null_device()->lose_device();
  // The reset fails while the device is lost, but the plane has already let go of both buffers.
  RenderDevice::reset();
  EXPECT_EQ(p->vertex_buffer, nullptr);
  EXPECT_EQ(p->index_buffer, nullptr);
  // Clears the count of the earlier draws, so that 0 speaks for the draw below alone.
  null_device()->reset_counters();
  p->draw(&view, 1);
  EXPECT_EQ(null_device()->counters().draw_calls, 0u);

  null_device()->allow_reset();
  // The reset now succeeds and the plane makes its buffers again by itself, with no draw in
  // between.
  sys.check_device();
  ASSERT_EQ(RenderDevice::check_lost(), 0);
  EXPECT_NE(p->vertex_buffer, nullptr) << "made again by the reset";
  EXPECT_NE(p->index_buffer, nullptr);
  EXPECT_NE(p->group_ends, nullptr) << "the groups survive a reset";

  // A listener-driven release, then a draw: both buffers come back.
  Plane::on_device_reset(reinterpret_cast<uintptr_t>(p), 0, 0);
  // The scene was ended before the device was lost and has to be opened again for this draw.
  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  mark();
  p->draw(&view, 1);
  EXPECT_NE(p->vertex_buffer, nullptr);
  EXPECT_NE(p->index_buffer, nullptr);
  EXPECT_EQ(draws().size(), 2u);
}

TEST_F(PlaneDrawTest, UpdateBuffersWorksOnlyWhenDueAndNeverForAShallowClone) {
  Planes planes;
  Plane* p = planes.add(make_test_plane(3, {0}, 1));
  // The plane's only material is in layer 2, so the update finds nothing opaque and leaves
  // opaque_state at 0.
  p->materials[0].render_layer = 2;
  EXPECT_EQ(p->update_buffers(), 1);
  EXPECT_EQ(p->opaque_state, 0);
  EXPECT_EQ(p->change_flags, 0u);
  // The first call cleared change_flags, so nothing is due and 0 is returned until mark_dirty sets
  // a flag again.
  EXPECT_EQ(p->update_buffers(), 0);
  p->mark_dirty(PLANE_CHANGED_VERTICES);
  EXPECT_EQ(p->update_buffers(), 1);

  Plane* clone = planes.add(new Plane());
  // A shallow clone has no buffers of its own to update. Its draw borrows the source's arrays and
  // buffers and returns them afterwards, so the source has to outlive the clone's draws.
  clone->clone(p, true);
  EXPECT_EQ(clone->update_buffers(), 0);
  mark();
  // Pass 2, because the material shared with the source was moved to layer 2 above.
  clone->draw(&view, 2);
  EXPECT_EQ(draws().size(), 1u) << "the clone draws from its source's buffers";
  EXPECT_EQ(clone->vertex_count, 0) << "and gives the borrowed arrays back";
}

}  // namespace QM_FILE_LOCAL
