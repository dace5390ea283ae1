// The pixel-shader table, the vertex-shader fragment system and its chain, over the null
// device and the demo game folder's shader set.
#include "RenderStateFixture.h"
#include "ShaderKeys.h"
#include "TempFolder.h"

#include "Engine/LightSys.h"
#include "Engine/ar3d/Light.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/Util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Builds the chain for a key and copies its first count names into strings, so that a whole chain
// can be compared by value and printed on a mismatch. The default ChainDevice serves cases where
// the device plays no part.
std::vector<std::string> chain_of(const VertexShaderEntry& key, const ChainDevice& device = ChainDevice()) {
  FragmentChain chain;
  build_fragment_chain(key, device, &chain);
  return std::vector<std::string>(chain.names, chain.names + chain.count);
}

// Adds each comparison as 0 or 1, so an absent name gives 0. For tests that care how often a
// fragment occurs and not where.
size_t count_of(const std::vector<std::string>& chain, const std::string& name) {
  size_t n = 0;
  for (const std::string& s : chain) n += s == name;
  return n;
}

// Names that the covering cases must reach between them. The check runs one way: a fragment used
// but not listed here does not fail, as with the write_custom_texture_coordinate names, which
// carry stage and set numbers.
const char* const kVocabulary[] = {"add_directional_light",
                                   "add_directional_light_no_specular",
                                   "add_material_ambient",
                                   "add_point_light",
                                   "add_point_light_no_specular",
                                   "add_spot_light",
                                   "add_spot_light_no_specular",
                                   "add_vertex_color1_ambient",
                                   "add_vertex_color2_ambient",
                                   "apply_shadow_map_write_depth_value_color_buffer_with_falloff",
                                   "apply_shadow_map_write_depth_value_color_buffer_without_falloff",
                                   "apply_shadow_map_write_depth_value_depth_buffer_with_falloff",
                                   "apply_shadow_map_write_depth_value_depth_buffer_without_falloff",
                                   "brv_terrain_vs",
                                   "brv_terrain_vs_2",
                                   "brv_terrain_vs_pointlight",
                                   "brv_terrain_vs_world_ambient",
                                   "calculate_blend_vertex_apply_shadow_map",
                                   "calculate_blend_vertex_render_shadow_map",
                                   "calculate_cube_mapping_texture_coordinates",
                                   "calculate_dot3_light",
                                   "calculate_height_fog_factor",
                                   "calculate_linear_normal_fog_factor",
                                   "calculate_morph_vertex",
                                   "calculate_morph_vertex_apply_shadow_map",
                                   "calculate_morph_vertex_render_shadow_map",
                                   "calculate_objectspace_normal",
                                   "calculate_objectspace_normal_two_sided_normal_fix",
                                   "calculate_objectspace_position",
                                   "calculate_skin_vertex",
                                   "calculate_skin_vertex_apply_shadow_map",
                                   "calculate_skin_vertex_render_shadow_map",
                                   "calculate_skindot3_light",
                                   "calculate_world_ambient_with_material",
                                   "calculate_world_ambient_with_vertex_color_1",
                                   "calculate_world_ambient_with_vertex_color_2",
                                   "clear_diffuse_color",
                                   "clear_specular_color",
                                   "clear_texture_coordinates",
                                   "clear_world_ambient",
                                   "clip_plane_fragment",
                                   "create_normalized_eye_to_vertex",
                                   "multiply_diffuse_color_with_material_diffuse",
                                   "multiply_diffuse_color_with_vertex_diffuse",
                                   "render_shadow_map_write_depth_value",
                                   "scattering",
                                   "scattering_fog",
                                   "scattering_to_shadow",
                                   "set_default_diffuse_color",
                                   "set_default_specular_color",
                                   "set_particle_diffuse_color",
                                   "transform_and_write_object_normal",
                                   "transform_and_write_particle_position",
                                   "transform_and_write_position",
                                   "transform_and_write_proj_light",
                                   "transform_normal_to_eyespace",
                                   "transform_normalized_eye_to_texture_space",
                                   "transform_to_eyespace",
                                   "write_cel_shade_texture_coordinate",
                                   "write_cube_mapping_texture_coordinates_1",
                                   "write_cube_mapping_texture_coordinates_2",
                                   "write_cube_mapping_texture_coordinates_3",
                                   "write_cube_mapping_texture_coordinates_5",
                                   "write_d3d_fog_factor",
                                   "write_default_texture_coordinate_0",
                                   "write_diffuse_color",
                                   "write_diffuse_color_only",
                                   "write_fog_to_texture_coordinate_1",
                                   "write_fog_to_texture_coordinate_2",
                                   "write_morph_blend_texture_coordinates",
                                   "write_morph_diffuse_color",
                                   "write_proj_light",
                                   "write_specular_color",
                                   "write_specular_color_with_material_specular",
                                   "write_specular_color_with_vertex_specular",
                                   "write_stage_scattering_lightmap_coordinates",
                                   "write_stage_scattering_texture_blend_coordinates",
                                   "write_stage_scattering_texture_blend_lightmap_coordinates",
                                   "write_stage_specular_coordinates",
                                   "write_texture_space_normalized_eye_to_texture_coordinates_2",
                                   "write_transformed_texture_coordinate_0",
                                   "write_untransformed_position",
                                   "write_vertex_diffuse_color",
                                   "write_vertex_psize",
                                   "write_vertex_specular_color"};

// ---------------------------------------------------------------------------
// The chain

TEST(FragmentChain, VertexTypeOneWithFogLightingAndAMaterialGivesTheSeventeenFragments) {
  // The flags make 0xC, the same key that
  // TheDeviceStateOfTheSeventeenFragmentChainSelectsAndLinksIt later derives from device state. A
  // change to this chain therefore has to be followed there too.
  VertexShaderEntry key = plain_key(1, 0x4 | 0x8, 0);
  key.fog_stage = 1;
  key.lighting = 1;
  key.directional_lights = 1;
  // The comparison covers order as well as content. Counting from 0, the light is at index 7 and
  // the fog write at index 16, and the later device test relies on both positions.
  EXPECT_EQ(
      chain_of(key),
      (std::vector<std::string>{
          "transform_and_write_position", "clear_texture_coordinates", "write_default_texture_coordinate_0",
          "clear_diffuse_color", "clear_specular_color", "calculate_objectspace_position",
          "calculate_objectspace_normal", "add_directional_light_no_specular", "calculate_world_ambient_with_material",
          "multiply_diffuse_color_with_material_diffuse", "add_material_ambient", "write_diffuse_color",
          "write_specular_color_with_material_specular", "transform_to_eyespace", "create_normalized_eye_to_vertex",
          "calculate_linear_normal_fog_factor", "write_fog_to_texture_coordinate_1"}));
}

TEST(FragmentChain, TableOfTypesAndOptions) {
  struct Case {
    const char* what;
    VertexShaderEntry key;
    // Copied into ChainDevice::shadow_technique for this row; the other device fields keep their
    // defaults.
    int technique;
    std::vector<std::string> want;
  };
  VertexShaderEntry custom = plain_key(1);
  // Stage 2 reads coordinate set 0, which puts write_custom_texture_coordinate_2_from_0 into the
  // chain: first the stage, then the set.
  custom.texcoord_index[2] = 0;
  VertexShaderEntry custom_transformed = custom;
  // A non-zero transform flag on the same stage swaps in the custom_transformed variant at the
  // same place in the chain.
  custom_transformed.transform_flags[2] = 2;
  VertexShaderEntry generated = plain_key(1);
  // With this bit in the index the stage counts as having generated coordinates, so the chain gets
  // no write_custom fragment for stage 1.
  generated.texcoord_index[1] = 0x10000;
  VertexShaderEntry terrain = plain_key(1, 0x4000, 38);
  // The point light puts brv_terrain_vs_pointlight between brv_terrain_vs and brv_terrain_vs_2, so
  // the terrain fragments depend on their order.
  terrain.point_lights = 1;
  VertexShaderEntry particle = plain_key(9, 0x1000, 0);
  // The first two rows share a key and differ only in technique: with 1 the chain loses
  // render_shadow_map_write_depth_value and keeps the rest. The two stage 2 rows differ in the
  // same way, by the transform flag alone.
  const std::vector<Case> cases = {
      {"blend shadow write",
       plain_key(8, 0x2000),
       0,
       {"calculate_blend_vertex_render_shadow_map", "write_default_texture_coordinate_0",
        "render_shadow_map_write_depth_value", "write_proj_light"}},
      {"blend shadow write, depth-stencil",
       plain_key(8, 0x2000),
       1,
       {"calculate_blend_vertex_render_shadow_map", "write_default_texture_coordinate_0", "write_proj_light"}},
      {"stage 2 from set 0",
       custom,
       0,
       {"transform_and_write_position", "write_custom_texture_coordinate_2_from_0",
        "write_default_texture_coordinate_0", "set_default_diffuse_color", "set_default_specular_color",
        "write_diffuse_color"}},
      {"stage 2 from set 0, transformed",
       custom_transformed,
       0,
       {"transform_and_write_position", "write_custom_transformed_texture_coordinate_2_from_0",
        "write_default_texture_coordinate_0", "set_default_diffuse_color", "set_default_specular_color",
        "write_diffuse_color"}},
      {"generated coordinates add nothing",
       generated,
       0,
       {"transform_and_write_position", "write_default_texture_coordinate_0", "set_default_diffuse_color",
        "set_default_specular_color", "write_diffuse_color"}},
      {"terrain with a point light, receiving shadows",
       terrain,
       2,
       {"brv_terrain_vs", "brv_terrain_vs_pointlight", "brv_terrain_vs_2", "calculate_objectspace_position",
        "create_normalized_eye_to_vertex", "calculate_linear_normal_fog_factor", "write_d3d_fog_factor",
        "transform_and_write_proj_light", "apply_shadow_map_write_depth_value_color_buffer_without_falloff"}},
      {"particles",
       particle,
       0,
       {"transform_and_write_particle_position", "write_default_texture_coordinate_0", "set_particle_diffuse_color",
        "write_diffuse_color_only"}},
  };
  for (const Case& c : cases) {
    // A fresh device for each row keeps one row's technique from reaching the next.
    ChainDevice device;
    device.shadow_technique = c.technique;
    EXPECT_EQ(chain_of(c.key, device), c.want) << c.what;
  }
}

TEST(FragmentChain, MarksKeepThePositionAndEyeOnce) {
  // Skinning computes the position itself: never the object-space fragment.
  VertexShaderEntry skinned = plain_key(7, 0x2 | 0x4000, 0);
  // The chained assignment sets all three fields to 1: lighting on, specular on and one
  // directional light.
  skinned.lighting = skinned.specular = skinned.directional_lights = 1;
  EXPECT_EQ(count_of(chain_of(skinned), "calculate_objectspace_position"), 0u);
  EXPECT_EQ(count_of(chain_of(skinned), "create_normalized_eye_to_vertex"), 1u);
  // The cube-map step adds the eye directly; fog adds it again through the mark.
  VertexShaderEntry cube = plain_key(1, 0x2, 13);
  EXPECT_EQ(count_of(chain_of(cube), "create_normalized_eye_to_vertex"), 2u);
  // The position, unlike the eye vector, stays at one here although this chain has several steps
  // after the transform.
  EXPECT_EQ(count_of(chain_of(cube), "calculate_objectspace_position"), 1u);
  // Clip planes in the vertex shader only without user clip planes and with pixel shaders.
  ChainDevice device;
  device.pixel_shader_version = D3DPS_VERSION(2, 0);
  EXPECT_EQ(count_of(chain_of(plain_key(7), device), "clip_plane_fragment"), 1u);
  // Only this field changes between the two expectations, so the drop from one clip fragment to
  // none comes from the device's own clip planes.
  device.max_user_clip_planes = 6;
  EXPECT_EQ(count_of(chain_of(plain_key(7), device), "clip_plane_fragment"), 0u);
}

TEST(FragmentChain, EveryFragmentOfTheVocabularyIsReachable) {
  std::set<std::string> used;
  // Only the set of used names matters here, so the returned cases are dropped. The link test
  // below uses both.
  covering_shader_cases(&used);
  // EXPECT instead of ASSERT, so one run reports every name that is out of reach.
  for (const char* name : kVocabulary) EXPECT_TRUE(used.count(name)) << name;
}

TEST(VertexShaderNeed, TableOfTypesModesAndFlags) {
  // The last row shows the precedence: type 7 needs a shader by itself and so does mode 13, yet
  // flag 0x40000 turns both down. Flags 0x2 and 0x20 alone do not call for a shader on type 1.
  struct Case {
    int type;
    int32_t mode;
    uint32_t flags;
    bool want;
  } cases[] = {{1, 0, 0, false},     {1, 13, 0, true},      {1, 38, 0, true},    {1, 41, 0, true},
               {1, 42, 0, false},    {7, 0, 0, true},       {10, 0, 0, true},    {11, 0, 0, true},
               {8, 0, 0, false},     {1, 0, 0x1, true},     {1, 0, 0x2, false},  {1, 0, 0x4, true},
               {1, 0, 0x2000, true}, {1, 0, 0x10000, true}, {1, 0, 0x20, false}, {7, 13, 0x40000, false}};
  for (const Case& c : cases)
    EXPECT_EQ(vertex_shader_needed(c.type, c.mode, c.flags), c.want)
        << "type " << c.type << " mode " << c.mode << " flags " << std::hex << c.flags;
}

TEST(VertexShaderDeclaration, OwnLayoutsMatchTheStridesAndOthersComeFromTheFvf) {
  // These types bring their own vertex layout. Type 1, checked after the loop, gets its
  // declaration from its FVF code.
  for (int type : {5, 7, 9, 10, 11}) {
    D3DVERTEXELEMENT9 e[MAX_FVF_DECL_SIZE];
    ASSERT_TRUE(vertex_declaration_of(*vertex_type_info(type), e));
    // Counts the elements up to the D3DDECL_END terminator, whose stream is 0xFF. The layout must
    // have at least one element, because e[n - 1] is read next.
    int n = 0;
    while (e[n].Stream != 0xFF) ++n;
    // The last element ends within the stride.
    const D3DVERTEXELEMENT9& last = e[n - 1];
    // Indexed by the D3DDECLTYPE value, which runs from 0 for FLOAT1 to 7 for SHORT4. A layout
    // that ends in a later type needs more entries here first.
    const int sizes[] = {4, 8, 12, 16, 4, 4, 4, 8};  // FLOAT1..4, D3DCOLOR, UBYTE4, SHORT2, SHORT4
    // For example, a closing FLOAT2 at offset 24 ends at 24 + 8 = 32, so the stride must be at
    // least 32. Only the last element is tested, which relies on the elements being in offset
    // order; a larger stride passes.
    EXPECT_LE(last.Offset + sizes[last.Type], static_cast<int>(vertex_type_info(type)->stride)) << type;
  }
  D3DVERTEXELEMENT9 e[MAX_FVF_DECL_SIZE];
  EXPECT_TRUE(vertex_declaration_of(*vertex_type_info(1), e));
  // Direct3D fixes the order of FVF components, with the position before the normal, so the
  // indices 0 and 1 can be relied on.
  EXPECT_EQ(e[0].Usage, D3DDECLUSAGE_POSITION);
  EXPECT_EQ(e[1].Usage, D3DDECLUSAGE_NORMAL);
}

// ---------------------------------------------------------------------------
// The pixel-shader table's rules

TEST(PixelShaderKinds, TableOfModesFlagsAndQuality) {
  PixelShaderInputs in;
  // Pixel shader 2.0 and six user clip planes hold for all rows. The clip plane enable is left
  // alone until after the loop, so that kind 1 does not cut into the mode rules.
  in.pixel_shader_version = D3DPS_VERSION(2, 0);
  in.max_user_clip_planes = 6;
  // Flags come before the mode: mode 13 gives kind 7 with 0x4000 but 22 without. Quality picks
  // within a mode: mode 10 with 0x4000 gives 13, 15 and 17 for quality -1, 0 and 2. Flag 0x4000
  // does not always decide, as mode 0x10005 still gives 0.
  struct Case {
    int32_t mode;
    uint32_t flags;
    int quality;
    int want;
  } cases[] = {
      {0x3000001, 0, 0, 2},    {26, 0x2000, 0, 4},   {1, 0x2000, 0, 6},   {10, 0x4000, 0, 15}, {10, 0x4000, 2, 17},
      {57, 0x4000, 4, 21},     {10, 0x4000, -1, 13}, {55, 0x4000, 3, 17}, {56, 0x4000, 1, 15}, {13, 0x4000, 0, 7},
      {0x10005, 0x4000, 0, 0}, {12, 0x4000, 0, 7},   {1, 0, 0, 11},       {7, 0, 0, 8},        {8, 0, 0, 9},
      {10, 0, 3, 18},          {10, 0, 7, 12},       {13, 0, 0, 22},      {25, 0, 0, 3},       {40, 0, 0, 10},
      {54, 0, 4, 14},          {56, 0, 2, 18},       {60, 0, 0, 24},      {2, 0, 0, 0},        {2, 0x20000, 0, 23}};
  for (const Case& c : cases) {
    in.quality = c.quality;
    EXPECT_EQ(pixel_shader_kind(1, c.mode, c.flags, in), c.want) << "mode " << c.mode << " q " << c.quality;
  }
  // The clip-plane kind: with the clip planes of the device or for skinned vertices.
  in.clip_plane_enable = 1;
  // With a plane enabled and six planes on the device, type 1 stays at kind 0 while type 7 gets
  // the clipping kind 1. Once the device offers no planes, type 1 gets kind 1 too.
  EXPECT_EQ(pixel_shader_kind(1, 2, 0, in), 0);
  EXPECT_EQ(pixel_shader_kind(7, 2, 0, in), 1);
  in.max_user_clip_planes = 0;
  EXPECT_EQ(pixel_shader_kind(1, 2, 0, in), 1);
  // No pixel shaders at all.
  EXPECT_EQ(pixel_shader_kind(1, 1, 0x40000, in), -1);
  // The clip plane is still enabled here, so this also shows that a missing pixel shader version
  // outranks the clip kind. The result -1 means no shader and differs from kind 0, which is a real
  // kind that has files for some modes.
  in.pixel_shader_version = 0;
  EXPECT_EQ(pixel_shader_kind(1, 1, 0, in), -1);
}

TEST(PixelShaderFiles, TableOfKindsAndTechniques) {
  struct Case {
    int kind;
    int32_t mode;
    // Decides the folder as well as the file: for kind 7 with mode 1, technique 1 leads to
    // shadowmf\depthstencil and -1 to shadowmf itself.
    int technique;  // -1: no shadow view
    // Varies only in the rows of kind 23, where pass 3 names the first bright-pass file, pass 10
    // the tone mapping, and pass 6 has no file.
    int hdr_pass;
    const char* want;  // "" for none
  } cases[] = {
      {0, 0x2000003, -1, 0, "SHADER\\project_s3.pso"},
      {0, 0x2000005, -1, 0, ""},
      {0, 30, -1, 0, "SHADER\\tex_blend_cm.pso"},
      {0, 5, -1, 0, ""},
      {1, 0x20020, -1, 0, "SHADER\\clip_at.pso"},
      {1, 0x20000, -1, 0, "SHADER\\clip_am.pso"},
      {6, 33, -1, 0, ""},
      {6, 34, 3, 0, "SHADER\\shadowmf\\colormap\\shmfr3.pso"},
      {7, 12, 2, 0, ""},
      {7, 47, 2, 0, "SHADER\\shadowmf\\floating\\none.pso"},
      {7, 1, 1, 0, "SHADER\\shadowmf\\depthstencil\\shmf2.pso"},
      {7, 1, -1, 0, "SHADER\\shadowmf\\shmf2.pso"},
      {15, 10, 2, 0, "SHADER\\shadowmf\\floating\\shmf11-1.pso"},
      {16, 55, -1, 0, "SHADER\\dot3-v2.pso"},
      {22, 13, -1, 0, "SHADER\\cubemap.pso"},
      {23, 0, -1, 3, "SHADER\\hdr-brightpass-1.pso"},
      {23, 0, -1, 6, ""},
      {23, 0, -1, 10, "SHADER\\hdr-tonemapping.pso"},
      {24, 61, -1, 0, "SHADER\\objglow-vblur.pso"},
  };
  for (const Case& c : cases) {
    char name[PIXEL_SHADER_NAME_MAX];
    // The folder is worked out first, from whether there is a shadow view and its technique, and
    // then handed over together with the technique, as the file choice needs both.
    const bool some = pixel_shader_file(c.kind, c.mode, pixel_shader_shadow_folder(c.technique >= 0, c.technique),
                                        c.technique, c.hdr_pass, name, sizeof(name));
    // The return value must agree with the name: true exactly when a file is expected.
    EXPECT_EQ(some, c.want[0] != 0) << c.kind << " " << c.mode;
    // Runs for the rows without a file as well, so the function has to leave an empty string in
    // the buffer when it returns false.
    EXPECT_STREQ(name, c.want) << c.kind << " " << c.mode;
  }
  // Technique 2 with mode 1 names the floating folder whatever folder it was given.
  char name[PIXEL_SHADER_NAME_MAX];
  // The empty folder would otherwise give shadowmf\shmf2.pso, as in the row for kind 7, mode 1 and
  // technique -1.
  ASSERT_TRUE(pixel_shader_file(7, 1, "", 2, 0, name, sizeof(name)));
  EXPECT_STREQ(name, "SHADER\\shadowmf\\floating\\shmf2.pso");
}

// ---------------------------------------------------------------------------
// Over the device and the demo game folder

std::vector<std::string>& logged() {
  // The log hook is a plain function pointer with no user data, so the lines need static storage.
  // They outlive each test, which is why SetUp empties them.
  static std::vector<std::string> lines;
  return lines;
}
// Copies the text into a string, so the caller's buffer need not live beyond the call.
void capture_log(const char* text) { logged().push_back(text); }

// Runs each test from the game folder, because shader names such as SHADER\clip_at.pso are
// relative and resolve against the working directory. The starting folder is recorded in SetUp and
// restored in TearDown, and log lines are captured for the tests to inspect.
class ShaderSystemTest : public RenderStateFixture {
protected:
  void SetUp() override {
    RenderStateFixture::SetUp();
    ASSERT_NE(getcwd(previous_, sizeof(previous_)), nullptr);
    ASSERT_EQ(chdir(QM_GAME_DIR), 0);
    // Drops what an earlier test logged before the hook goes in, so that the tests expecting an
    // empty log see only their own lines.
    logged().clear();
    game_hooks.startup_log = &capture_log;
  }
  void TearDown() override {
    // TearDown runs even when a fatal assertion ended SetUp early. An empty path means no folder
    // was recorded, so there is nothing to return to.
    if (previous_[0]) {
      // EXPECT and not ASSERT: a fatal failure would return here and skip the base class's
      // TearDown.
      EXPECT_EQ(chdir(previous_), 0);
    }
    RenderStateFixture::TearDown();
  }
  char previous_[PATH_MAX] = {};
};

TEST_F(ShaderSystemTest, EveryFragmentExistsAndEveryCoveringChainLinks) {
  VertexShaderSystem vss;
  // Fatal on failure, since everything below goes through the linker.
  ASSERT_TRUE(vss.load_fragments());
  EXPECT_EQ(vss.group_reads, 13u);
  // front() on an empty log is never evaluated, because the macro builds its message only when the
  // check fails.
  EXPECT_TRUE(logged().empty()) << logged().front();
  std::set<std::string> used;
  const std::vector<ShaderCase> cases = covering_shader_cases(&used);
  // Looks up each name by itself first, so a missing fragment is reported by name and not just as
  // a failed link.
  for (const std::string& name : used) EXPECT_NE(vss.linker->GetFragmentHandleByName(name.c_str()), nullptr) << name;
  for (const ShaderCase& c : cases) {
    FragmentChain chain;
    build_fragment_chain(c.key, c.device, &chain);
    D3DXHANDLE handles[VS_CHAIN_MAX];
    // The handles keep the order of the chain, which is the order in which the linker joins the
    // fragments.
    for (int i = 0; i < chain.count; ++i) handles[i] = vss.linker->GetFragmentHandleByName(chain.names[i]);
    IDirect3DVertexShader9* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    // Links straight through the linker and not through select, so that the cache cannot answer
    // for any case and each chain is linked.
    EXPECT_EQ(vss.linker->LinkVertexShader("vs_2_0", 0, handles, static_cast<UINT>(chain.count), &shader, &errors),
              D3D_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    // Released only now, because the failure message above reads the buffer. Both pointers may
    // still be null, depending on how the link went.
    if (errors) errors->Release();
    if (shader) shader->Release();
  }
}

TEST_F(ShaderSystemTest, TheCacheLinksEachCombinationOnceAndRelinksInPlaceForMissingLights) {
  VertexShaderSystem vss;
  // A pointer to the device's own stage rows, not a copy.
  const int32_t(*stages)[10] = RenderDevice::stage_cache;
  VertexShaderEntry* first = vss.select(7, 0, 0, 0, -1, stages, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(vss.links, 1u);
  // The same arguments return the same pointer, and the link counter stays at 1, so this call was
  // served from the cache.
  EXPECT_EQ(vss.select(7, 0, 0, 0, -1, stages, 0), first);
  EXPECT_EQ(vss.links, 1u);
  // Another texture mode shares the entry, except for cube maps.
  EXPECT_EQ(vss.select(7, 0, 1, 0, -1, stages, 0), first);
  EXPECT_NE(vss.select(7, 0, 13, 0, -1, stages, 0), first);
  // Three texture modes were asked for and two entries exist: modes 0 and 1 share one, and mode 13
  // has its own.
  EXPECT_EQ(vss.count, 2);
  // The skinned shader keeps its bones and transform where the constant table says.
  EXPECT_GE(first->registers[vs_constant_id("worldviewproj")], 0);
  EXPECT_GE(first->registers[vs_constant_id("hardware_bone_matrix")], 0);
  // -1 marks a constant the linked shader does not use. Code that writes constants has to test for
  // it before using it as a register.
  EXPECT_EQ(first->registers[vs_constant_id("sun_direction")], -1);

  // A point light the entry was linked without replaces it in place.
  RenderDevice::device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, 0, 1};
  RenderDevice::device->SetLight(0, &light);
  RenderDevice::light_slots[0] = &light;
  RenderDevice::light_slot_count = 1;
  VertexShaderEntry* lit = vss.select(7, 0, 0, 0, -1, stages, 0);
  ASSERT_NE(lit, nullptr);
  // The directional light is a new key, so a third entry joins the two above.
  EXPECT_EQ(vss.count, 3);
  light.Type = D3DLIGHT_POINT;
  RenderDevice::device->SetLight(1, &light);
  RenderDevice::light_slots[1] = &light;
  RenderDevice::light_slot_count = 2;
  VertexShaderEntry* both = vss.select(7, 0, 0, 0, -1, stages, 0);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(vss.count, 3);
  // The count stays at 3 and the result sits at index 2, the place lit was given, so the extra
  // light did not add a fourth entry. Callers should go on with the returned pointer.
  EXPECT_EQ(vss.entries[2], both);
  EXPECT_TRUE(both->point_lights);
  // The slots hold the address of the local light, so they must be emptied before it goes out of
  // scope.
  RenderDevice::light_slots[0] = RenderDevice::light_slots[1] = nullptr;
  RenderDevice::light_slot_count = 0;

  // A ninth entry grows the array from 8 to 16 slots.
  EXPECT_EQ(vss.capacity, 8);
  // Six flag values make six new keys: 3 + 6 = 9 entries, one more than the 8 slots, so the array
  // doubles to 16.
  for (uint32_t f : {0x2000u, 0x4000u, 0x2u, 0x4u, 0x8u, 0x200u}) vss.select(7, 0, 0, f, 1, stages, 0);
  EXPECT_EQ(vss.count, 9);
  EXPECT_EQ(vss.capacity, 16);

  // After a reset the first apply links again but reads no fragment file.
  const uint64_t reads = vss.group_reads;
  // Drops the linked shaders but keeps the loaded fragments. That is why the next select has to
  // link while group_reads stays the same.
  vss.release_shaders();
  EXPECT_EQ(vss.count, 0);
  EXPECT_NE(vss.select(7, 0, 0, 0, -1, stages, 0), nullptr);
  EXPECT_EQ(vss.group_reads, reads);
}

TEST_F(ShaderSystemTest, TheDeviceStateOfTheSeventeenFragmentChainSelectsAndLinksIt) {
  IDirect3DDevice9* d = RenderDevice::device;
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  // With specular off, the chain takes the _no_specular form of the light fragment.
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  // Direct3D's defaults take diffuse and specular from the vertex colours, which would lead to
  // other fragments than the material ones expected here.
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, 0, 1};
  d->SetLight(0, &light);
  RenderDevice::light_slots[0] = &light;
  RenderDevice::light_slot_count = 1;
  int32_t stages[8][10] = {};
  // Each stage reads the set with its own number. Left at zero, stages 1 to 7 would point at set
  // 0, like the stage 2 case in the chain table, and the chain would not have its 17 fragments.
  for (int s = 0; s < 8; ++s) stages[s][STAGE_TEXCOORD] = s;
  VertexShaderSystem vss;
  // Asks with 0x8C, and the entry keeps 0xC. The 1 before the stages is what ends up as the fog
  // write to texture coordinate 1.
  VertexShaderEntry* e = vss.select(1, 0, 0, 0x4 | 0x8 | 0x80, 1, stages, 0);
  // Cleared before the assertion below, which could return early and leave the slot pointing at a
  // dead local.
  RenderDevice::light_slots[0] = nullptr;
  RenderDevice::light_slot_count = 0;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags, 0xCu);  // the tint bit is not part of the key
  // Rebuilds the chain from the key stored in the entry, so this checks what select read from the
  // device and not the shader itself.
  EXPECT_EQ(chain_of(*e).size(), 17u);
  EXPECT_EQ(chain_of(*e)[7], "add_directional_light_no_specular");
  EXPECT_EQ(chain_of(*e)[16], "write_fog_to_texture_coordinate_1");
  // Vertex type 1 without flags in texture mode 0 needs no shader: the FVF path.
  EXPECT_EQ(vss.select(1, 0, 0, 0, 1, stages, 0), nullptr);
}

TEST_F(ShaderSystemTest, BoneLimitFollowsTheVertexShaderModel) {
  const D3DCAPS9 saved = RenderDevice::caps;
  // Set before a system is constructed, because construction works out the bone limit and register
  // counts from the caps.
  RenderDevice::caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  RenderDevice::caps.MaxVertexShaderConst = 96;
  {
    VertexShaderSystem vss;
    EXPECT_EQ(VertexShaderSystem::max_bone_count, 26);
    // 26 bones at three registers each make 78 of the 96 constants, leaving 18 for everything
    // else.
    EXPECT_EQ(vs_constants[vs_constant_id("hardware_bone_matrix")].registers, 78);
    EXPECT_EQ(vs_constants[vs_constant_id("point_light_position")].registers, 1);
    EXPECT_STREQ(vss.profile(), "vs_1_1");
    // The 1.1 fragments link with the macro's bone count and one light register each.
    VertexShaderEntry* e = vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0);
    ASSERT_NE(e, nullptr);
  }
  // Still shader model 1.1: only the number of constants changes, and the limit rises from 26 to
  // 40.
  RenderDevice::caps.MaxVertexShaderConst = 256;
  {
    VertexShaderSystem vss;
    EXPECT_EQ(VertexShaderSystem::max_bone_count, 40);
  }
  RenderDevice::caps = saved;
  // The limits are static and still hold the values for the changed caps. Building another system
  // after restoring the caps sets them again, including four registers for the point light
  // positions instead of one.
  VertexShaderSystem vss;
  EXPECT_EQ(VertexShaderSystem::max_bone_count, 40);
  EXPECT_EQ(vs_constants[vs_constant_id("point_light_position")].registers, 4);
}

TEST_F(ShaderSystemTest, SetConstantWritesWithinTheConstantOnly) {
  VertexShaderSystem vss;
  VertexShaderEntry* e = vss.select(7, 0, 0, 0, -1, RenderDevice::stage_cache, 0);
  ASSERT_NE(e, nullptr);
  const int id = vs_constant_id("worldviewproj");
  const int reg = e->registers[id];
  float values[16];
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
  // Eight registers of four floats: the four of the matrix and the four behind it, so that a write
  // past its end would show.
  float before[4 * 8];
  null_device()->GetVertexShaderConstantF(static_cast<UINT>(reg), before, 8);
  // Starting at register 3 of 4 with a count of 4 leaves room for one, so only the values 1 to 4
  // arrive.
  vss.set_constant(e, id, 3, 4, values);                               // cut to one register
  vss.set_constant(e, id, 4, 1, values);                               // past the end: nothing
  vss.set_constant(e, vs_constant_id("sun_direction"), 0, 1, values);  // absent: nothing
  float after[4 * 8];
  null_device()->GetVertexShaderConstantF(static_cast<UINT>(reg), after, 8);
  // Floats 0 to 11 are registers 0 to 2, before the write; floats 12 to 15 are register 3, the one
  // written; floats 16 to 31 lie behind the matrix and must be unchanged.
  EXPECT_EQ(std::memcmp(after, before, 12 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(after + 12, values, 4 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(after + 16, before + 16, 16 * sizeof(float)), 0);
}

TEST_F(ShaderSystemTest, PixelShadersLoadOncePerModeAndKindAndAgainAfterAReset) {
  PixelShaderTable table;
  table.clear();
  const void* single = table.select(1, 0, 1, 0);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(table.select(1, 0, 1, 0), single);
  EXPECT_EQ(table.loads, 1u);
  // Another mode of the same kind is a second entry from the same file.
  const void* water = table.select(1, 0, 7, 0);
  ASSERT_NE(water, nullptr);
  // In the kinds table above, mode 1 maps to kind 11 and mode 7 to kind 8 at quality 0, so this
  // request cannot reuse the first entry.
  EXPECT_EQ(table.loads, 2u);
  // The dot3 shader sets its named constants through its table.
  const PixelShaderEntry* dot3 = static_cast<const PixelShaderEntry*>(table.select(5, 0, 10, 0));
  ASSERT_NE(dot3, nullptr);
  EXPECT_NE(dot3->constants, nullptr);
  table.set_constants(dot3, true);
  EXPECT_EQ(table.count, 3);
  EXPECT_EQ(table.capacity, 4);
  table.release_all();
  EXPECT_EQ(table.count, 0);
  EXPECT_NE(table.select(1, 0, 1, 0), nullptr);
  // loads runs on across release_all while count starts again from zero: three loads before the
  // release and one after it make 4.
  EXPECT_EQ(table.loads, 4u);
  // No pixel shader at all for the flag that forbids them.
  EXPECT_EQ(table.select(1, 0, 1, 0x40000), nullptr);
  table.release_all();
  // The request refused by flag 0x40000 returned null without a log line, so null alone does not
  // mean that a file was missing.
  EXPECT_TRUE(logged().empty());
}

// The water shaders take the sun's colour and intensity from the sky's current light set and
// the main scene's first light, as packed (blue byte first).
TEST_F(ShaderSystemTest, TheWaterShadersTakeTheSkysSunAndTheScenesFirstLight) {
  PixelShaderTable table;
  table.clear();
  const void* water = table.select(1, 0, 7, 0);
  ASSERT_NE(water, nullptr);
  // light_sys is global, so the set count and scattering values are saved here and put back at the
  // end. The fatal check comes before any change to them.
  const int16_t sets = light_sys.set_count;
  const ScatteringParameters before = light_sys.current.scattering;
  light_sys.set_count = 1;
  // These values are exact in binary floating point, so they pass through the constants without
  // rounding.
  const float sun[4] = {0.5f, 0.25f, 0.125f, 2.0f};
  std::memcpy(light_sys.current.scattering.values + SCATTER_SUN_COLOUR, sun, sizeof sun);
  // This light is the scene's first only if the scene has no light yet. It has to be removed again
  // below, because main_scene outlives the test.
  Light* light = main_scene.add_light();
  light->colour[0] = 51;
  light->colour[1] = 102;
  light->colour[2] = 204;
  light->colour[3] = 255;
  table.set_constants(water, false);
  // Two registers from number 1 on: floats 0 to 3 hold the sun, floats 4 to 6 the light's colour.
  float got[8] = {};
  null_device()->GetPixelShaderConstantF(1, got, 2);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], sun[i]) << i;
  // The bytes are stored blue first and the shader wants red first, so byte 2 arrives here: 204 /
  // 255 = 0.8. Green follows with 0.4 and blue with 0.2.
  EXPECT_FLOAT_EQ(got[4], 204 / 255.0f);
  EXPECT_FLOAT_EQ(got[5], 102 / 255.0f);
  EXPECT_FLOAT_EQ(got[6], 51 / 255.0f);
  main_scene.remove_light(light);
  light_sys.set_count = sets;
  light_sys.current.scattering = before;
  table.release_all();
}

TEST_F(ShaderSystemTest, EveryFileTheTableNamesExistsAndLoads) {
  PixelShaderTable table;
  table.clear();
  const std::set<std::string> names = all_pixel_shader_files();
  // 90 distinct names. In a set, a file named by several kinds or modes counts once.
  EXPECT_EQ(names.size(), 32u + 13u + 3u * 15u);
  for (const std::string& name : names) {
    ASSERT_TRUE(Util::file_exists(name.c_str())) << name;
    File file;
    ASSERT_TRUE(file.open(name.c_str(), 0));
    // Rounds the byte size up to whole DWORDs, since CreatePixelShader takes a DWORD stream: 10
    // bytes would give (10 + 3) / 4 = 3.
    std::vector<DWORD> function((static_cast<size_t>(file.size()) + 3) / 4);
    ASSERT_TRUE(file.read(function.data(), file.size()));
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(RenderDevice::device->CreatePixelShader(function.data(), &shader), D3D_OK) << name;
    if (shader) shader->Release();
  }
}

TEST_F(ShaderSystemTest, AMissingShaderIsLoggedOnceAndTheFrameStillDraws) {
  TempFolder empty;
  // In an empty folder none of the relative shader names can be found. The fixture's TearDown
  // returns to the starting folder.
  ASSERT_EQ(chdir(empty.Path().c_str()), 0);
  PixelShaderTable* table = PixelShaderTable::instance();
  // Drops anything already loaded into the shared table, since a cached shader would be found
  // without touching the disk.
  table->release_all();
  RenderDevice::set_vertex_type(1);
  RenderDevice::set_texture_mode(1);
  size_t after_first = 0;
  ASSERT_EQ(RenderDevice::device->BeginScene(), D3D_OK);
  for (int frame = 0; frame < 3; ++frame) {
    // With vertex type 1 this flag calls for a vertex shader, so each frame asks for both kinds of
    // shader and finds neither.
    RenderDevice::set_render_flags(0x4);
    RenderDevice::apply_render_modes(0);
    EXPECT_EQ(RenderDevice::applied_states.pixel_shader, nullptr);
    EXPECT_EQ(RenderDevice::applied_states.vertex_shader, nullptr);
    // Three vertices of nine floats: 27 floats in all, with a stride of 9 * 4 = 36 bytes.
    const float triangle[27] = {};
    EXPECT_EQ(RenderDevice::device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 36), D3D_OK);
    if (frame == 0) after_first = logged().size();
    // Makes the next apply go through the selection again. Without the dirty flag and the spoiled
    // mode, later frames could be skipped as unchanged and the test would not show that failures
    // are remembered.
    RenderDevice::states_dirty = true;
    RenderDevice::applied_states.texture_mode = TEXTURE_MODE_SPOILED;
  }
  RenderDevice::device->EndScene();
  // Once each: the pixel shader, the include archive, the fragment groups and the first
  // fragment the chain asked for; later frames add nothing.
  EXPECT_EQ(logged().size(), after_first);
  size_t single = 0;
  // Searches within each line, since the message may hold more than the file name.
  for (const std::string& line : logged()) single += line.find("single.pso") != std::string::npos;
  EXPECT_EQ(single, 1u);
  // Empties the shared table again, so that the failed lookups made in this folder do not carry
  // over to later users of it.
  table->release_all();
}

}  // namespace QM_FILE_LOCAL
