// Mesh sections and the chunk format over a null device with a texture folder: what each
// version's reader makes of a section, the writer's round trip, and refusals of short and
// malformed input without leaks.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"
#include "MeshSectionFixture.h"
#include "MeshSectionBytes.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

using mesh_bytes::Bytes;

using texture_test::MeshSectionFixture;
using texture_test::solid_tga;

// Mirrors vertex layout 1 as it lies in the plane's vertex memory, 36 bytes without padding. The
// field order must follow that layout, because the tests read and write vertices through it.
struct V1 {
  D3DVECTOR pos, normal;
  uint32_t diffuse;
  float u, v;
};

// One material block of a version-500/501 section: vertex i lies at (i, 0, 0) with normal
// (0, 0, 1) and coordinates (i / 10, 0).
struct Block {
  // Indices count from the block's own first vertex. The reader has to add the number of vertices
  // in earlier blocks.
  std::vector<uint16_t> strip;  // s + 2 indices, or none
  int vertices = 4;
  // Written only for version 501. A list shorter than the vertex count leaves the remaining
  // vertices white, so {{1, 0, 0}} colours vertex 0 alone.
  std::vector<std::array<float, 3>> colours = {};  // per vertex; white when missing
  int32_t texture = -1;
  float ambient_red = 0.2f;
};

// Eight floats, 32 bytes, in the order normal, position, coordinates. The normal comes first here,
// unlike in the plane's own vertex.
void vertex32(Bytes& b, int i) { b.fs({0, 0, 1, static_cast<float>(i), 0, 0, i / 10.0f, 0}); }

// Writes a static section: header, one block per material, texture table, level-of-detail blocks,
// extension blocks, end tag. The counts go out as given, so a test can store a level count such as
// -1 or 5 and expect the reader to refuse it.
std::string section_50x(int version, const std::vector<Block>& blocks, const std::vector<std::string>& textures,
                        int lods = 0, const std::string& extensions = "") {
  Bytes b;
  b.i32(version).i32(static_cast<int32_t>(blocks.size())).i32(static_cast<int32_t>(textures.size())).i32(lods);
  b.fs({0, 0, 0, 8});
  for (const Block& k : blocks) {
    // The count is that of triangle steps, two fewer than the indices. A block without a strip
    // stores 0 and no indices.
    b.i32(k.strip.empty() ? 0 : static_cast<int32_t>(k.strip.size()) - 2).i32(k.vertices);
    b.fs({1, k.ambient_red, 0.2f, 0.2f}).fs({1, 0.5f, 0.5f, 0.5f}).fs({1, 0, 0, 0}).fs({1, 0, 0, 0});
    b.fs({0, 0, 0, 0}).i32(k.texture);
    for (uint16_t i : k.strip) b.u16(i);
    for (int i = 0; i < k.vertices; ++i) {
      vertex32(b, i);
      if (version == 501) {
        const std::array<float, 3> c =
            i < static_cast<int>(k.colours.size()) ? k.colours[i] : std::array<float, 3>{1, 1, 1};
        b.fs({c[0], c[1], c[2]});
      }
    }
  }
  for (const std::string& t : textures) b.name20(t).i32(0);
  // Levels are the outer loop and materials the inner one, so all blocks of the first level come
  // before the second. A negative count writes no blocks but still stands in the header.
  for (int l = 0; l < lods; ++l)
    for (size_t m = 0; m < blocks.size(); ++m) {
      // One step over three vertices of its own. The main mesh usually has four, so a level filled
      // from the wrong vertices would show in its count.
      b.i32(1).i32(3).u16(0).u16(1).u16(2);
      for (int i = 0; i < 3; ++i) vertex32(b, i);
    }
  b.s += extensions;
  b.i32(0);  // the tag that ends the extension blocks
  return b.s;
}

// A version-0 section: one material of two triangles over four vertices and ten coordinates;
// vertex 3 is named with coordinate 7, then with coordinate 9.
std::string section_0(int32_t texture = 0, const std::vector<std::string>& textures = {"rock.tga"}) {
  Bytes b;
  // After the version come the counts of materials, textures, coordinates, vertices and frame
  // blocks: 1, 1, 10, 4 and 1 by default.
  b.i32(0).i32(1).i32(static_cast<int32_t>(textures.size())).i32(10).i32(4).i32(1);
  b.i32(2).fs({0.1f, 0.1f, 0.1f}).fs({0.5f, 0.25f, 1}).fs({0, 0, 0}).i32(texture);
  // Pairs of vertex and coordinate index, three to a triangle: (0, 0), (1, 1), (3, 7), and on the
  // next line (2, 2), (3, 9), (1, 1).
  b.u16(0).u16(0).u16(1).u16(1).u16(3).u16(7);
  b.u16(2).u16(2).u16(3).u16(9).u16(1).u16(1);
  for (const std::string& t : textures) b.name20(t).i32(0);
  for (int i = 0; i < 10; ++i) b.fs({static_cast<float>(i), 1});
  // Version 0 stores the position before the normal, the other way round from versions 500 and
  // 501, and keeps the coordinates in their own table above.
  for (int i = 0; i < 4; ++i) b.fs({static_cast<float>(i), 0, 0, 0, 1, 0});
  b.i32(1).i32(0).fs({0, 0}).i32(0);  // one frame block, skipped
  return b.s;
}

class PlaneMeshTest : public MeshSectionFixture {
protected:
  // Adds a cube texture file to the folder for the tests that look up a name with the cube mark in
  // it.
  void SetUp() override { SetUpWith({"sky#3D#.tga"}); }
  int read(Plane& p, const std::string& bytes) {
    return read_section("model.sec", bytes, [&](FileMem* f) { return p.read_mesh(f, 0); });
  }
  // Valid only for a plane in layout 1 and for i below its vertex count; neither is checked here.
  V1* vertex(Plane& p, int i) {
    int stride = 0;
    return reinterpret_cast<V1*>(static_cast<uint8_t*>(p.get_vertices(&stride)) + i * stride);
  }
  // Whatever a refused read leaves names only vertices that were filled.
  static bool indices_in_range(const Plane& p) {
    // Three indices per triangle. With no triangles the index array is not touched at all, so a
    // plane refused early also passes.
    for (int t = 0; t < 3 * p.triangle_count; ++t)
      if (p.triangles[t] >= p.vertex_count) return false;
    return true;
  }
};

TEST_F(PlaneMeshTest, AnUnknownVersionGivesAnEmptyOneFramePlane) {
  // None of these is a version the reader handles. The same plane is used for all three, so each
  // refusal must leave it fit for another read.
  for (int32_t version : {100, 1, -1}) {
    EXPECT_EQ(read(plane, Bytes().i32(version).i32(1).s), 0) << version;
    EXPECT_EQ(plane.frame_count, 1);
    EXPECT_EQ(plane.vertex_type, 1);
    EXPECT_EQ(plane.vertex_count, 0);
    EXPECT_EQ(plane.triangle_count, 0);
    EXPECT_TRUE(logged("version"));
  }
}

TEST_F(PlaneMeshTest, VersionZeroCopiesCornerCoordinatesAndTexturesByCutName) {
  ASSERT_EQ(read(plane, section_0()), 1);
  // The frame block at the end is skipped, not left unread: the position must stand after it,
  // where a following section would start.
  EXPECT_EQ(last_end, static_cast<int>(section_0().size())) << "left after the section's last byte";
  ASSERT_EQ(plane.vertex_count, 4);
  EXPECT_EQ(triangles(plane), (std::vector<std::array<uint16_t, 3>>{{0, 1, 3}, {2, 3, 1}}));
  // Vertices are not split when corners disagree. Vertex 3 takes coordinate 7 in the first
  // triangle and 9 in the second, and the later one overwrites the earlier.
  EXPECT_FLOAT_EQ(vertex(plane, 3)->u, 9.0f) << "the last corner read wins";
  EXPECT_FLOAT_EQ(vertex(plane, 0)->u, 0.0f);
  // 0.5, 0.25 and 1 times 255 are 127.5, 63.75 and 255, cut to 0x7F, 0x3F and 0xFF.
  EXPECT_EQ(plane.materials[0].diffuse, 0xFF7F3FFFu);
  EXPECT_EQ(plane.materials[0].ambient, PLANE_DEFAULT_COLOR) << "the static form ignores the ambient";
  EXPECT_FLOAT_EQ(plane.materials[0].power, 16.0f);
  ASSERT_NE(plane.materials[0].textures[0], nullptr);
  EXPECT_STREQ(plane.materials[0].textures[0]->name, "rock") << "rock.tga is looked up as rock";
  EXPECT_EQ(users("rock"), 1) << "only the material's reference is left";
  plane.destroy();
  EXPECT_EQ(users("rock"), 0);
  plane.init(1, 0);
}

TEST_F(PlaneMeshTest, TextureTableNamesCubesAndSharesEmbeddedImages) {
  // The section asks for a .dds while the folder holds a .tga. It works because the extension is
  // cut off before the lookup.
  ASSERT_EQ(read(plane, section_50x(500, {Block{{}, 1, {}, 0}}, {"sky#3D#.dds"})), 1);
  ASSERT_NE(plane.materials[0].textures[0], nullptr);
  EXPECT_EQ(plane.materials[0].textures[0]->kind, TEXTURE_KIND_CUBE);

  // An embedded image is made under its cut name; a later section finds it and skips its bytes.
  const std::string image = solid_tga(4, 4);
  // Built by hand because section_50x() writes an image size of 0 for each texture. The image
  // bytes follow their size directly, and the end tag comes after them.
  Bytes embedded;
  embedded.i32(500).i32(1).i32(1).i32(0).fs({0, 0, 0, 1});
  embedded.i32(0).i32(1).fs({1, 0, 0, 0}).fs({1, 1, 1, 1}).fs({1, 0, 0, 0}).fs({1, 0, 0, 0}).fs({0, 0, 0, 0}).i32(0);
  vertex32(embedded, 0);
  embedded.name20("painted.tga").i32(static_cast<int32_t>(image.size()));
  embedded.s += image;
  embedded.i32(0);
  Plane second;
  second.init(1, 0);
  ASSERT_EQ(read(second, embedded.s), 1);
  ASSERT_NE(second.materials[0].textures[0], nullptr);
  EXPECT_STREQ(second.materials[0].textures[0]->name, "painted");
  Plane third;
  third.init(1, 0);
  // The texture already exists, so the image is not made again, but its bytes must still be passed
  // over. Otherwise the reader would take image data for an extension tag and miss the end of the
  // section.
  ASSERT_EQ(read(third, embedded.s), 1);
  EXPECT_EQ(third.materials[0].textures[0], second.materials[0].textures[0]);
  // One reference for each plane's material. Both planes hold the same texture, which goes only
  // when the second of them is destroyed.
  EXPECT_EQ(users("painted"), 2);
  second.destroy();
  third.destroy();
  EXPECT_EQ(users("painted"), 0);
}

TEST_F(PlaneMeshTest, StripsBecomeTrianglesWithAlternatingWindingAndDegenerateStepsDropped) {
  // Step k takes the indices k to k + 2, and odd steps swap the first two. In the last case steps
  // 1 and 2, (1, 2, 2) and (2, 2, 3), are dropped for repeating an index, but they are still
  // counted. Step 3 is therefore odd, and its (2, 3, 1) becomes (3, 2, 1).
  struct Case {
    std::vector<uint16_t> strip;
    std::vector<std::array<uint16_t, 3>> expected;
  } cases[] = {
      {{0, 1, 2, 3}, {{0, 1, 2}, {2, 1, 3}}},
      {{0, 1, 1, 2}, {}},
      {{0, 1, 2, 2, 3, 1}, {{0, 1, 2}, {3, 2, 1}}},  // the degenerate steps still flip the winding
  };
  for (const Case& c : cases) {
    Plane p;
    p.init(1, 0);
    ASSERT_EQ(read(p, section_50x(500, {Block{c.strip}}, {})), 1);
    EXPECT_EQ(triangles(p), c.expected);
    EXPECT_EQ(p.has_strips, 0) << "the static form keeps no strips";
    p.destroy();
  }
  // The second material's indices are relative to its own first vertex.
  ASSERT_EQ(read(plane, section_50x(500, {Block{{0, 1, 2}}, Block{{0, 1, 2}}}, {})), 1);
  // The first block has the default four vertices although its strip uses only three, so the
  // second block starts at vertex 4 and its 0, 1, 2 become 4, 5, 6.
  EXPECT_EQ(triangles(plane), (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}, {4, 5, 6}}));
  EXPECT_EQ(plane.triangle_materials[1], 1);
}

TEST_F(PlaneMeshTest, VertexColoursThatVarySwitchTheMaterialToThem) {
  const std::array<float, 3> white{1, 1, 1}, red{1, 0, 0};
  // The flag is bit 0x1000 of the raster state. Besides colours that differ, a block of several
  // vertices in one colour other than white sets it too; one vertex alone does not, whatever its
  // colour.
  struct Case {
    std::vector<std::array<float, 3>> colours;
    bool flag;
  } cases[] = {
      {{white, white, white, white}, false},
      {{white, red, white, white}, true},
      {{red}, false},                // a single vertex cannot vary
      {{red, red, red, red}, true},  // equal, but not white
  };
  for (const Case& c : cases) {
    Plane p;
    p.init(1, 0);
    Block b;
    // The vertex count follows the list, so that no vertex falls back to white and changes the
    // case.
    b.vertices = static_cast<int>(c.colours.size());
    b.colours = c.colours;
    ASSERT_EQ(read(p, section_50x(501, {b}, {})), 1);
    EXPECT_EQ((p.materials[0].raster_state & 0x1000) != 0, c.flag);
    // The stored ambient of 0.2 gives 0.2 * 255 = 51, or 0x33, per channel.
    EXPECT_EQ(p.materials[0].ambient, c.flag ? 0xFF333333u : PLANE_DEFAULT_COLOR)
        << "the file's ambient kept only with the flag";
    // The colour reaches the vertex even where the flag stays off: the single red vertex is stored
    // red.
    EXPECT_EQ(vertex(p, 0)->diffuse, c.colours[0] == red ? 0xFFFF0000u : 0xFFFFFFFFu);
    p.destroy();
  }
}

TEST_F(PlaneMeshTest, LevelsOfDetailAreFilledFromTheirBlocks) {
  ASSERT_EQ(read(plane, section_50x(500, {Block{{0, 1, 2, 3}}}, {}, 2)), 1);
  EXPECT_EQ(plane.lod_count, 2);
  EXPECT_FLOAT_EQ(plane.lod_distance, 16.0f);
  for (int l = 0; l < 2; ++l) {
    Plane* level = plane.lods[l];
    ASSERT_NE(level, nullptr);
    // The main mesh has four vertices and two triangles, so three vertices and one triangle show
    // that each level was filled from its own block.
    EXPECT_EQ(level->vertex_count, 3);
    EXPECT_EQ(triangles(*level), (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}}));
    // A level uses the main plane's frames, the very same array and not a copy of it.
    EXPECT_EQ(level->frames, plane.frames);
    EXPECT_EQ(level->has_strips, 1);
    EXPECT_EQ(level->strips_in_use, 0);
    EXPECT_EQ(level->material_count, 1);
  }
  Plane five;
  five.init(1, 0);
  EXPECT_EQ(read(five, section_50x(500, {Block{}}, {}, 5)), 0) << "more than four levels";
  EXPECT_TRUE(logged("level-of-detail count"));
  five.destroy();
}

TEST_F(PlaneMeshTest, ExtensionTagsSetTheMaterialModes) {
  // The tags are not in rising order, and tag 5 stands before tag 4, so the reader must take them
  // as they come and pass over the exact payload of the one it ignores.
  Bytes ext;
  ext.i32(1).i32(0).i32(0);            // alpha: blended (the texture has no 1-bit alpha)
  // The single byte at the end selects two-sided drawing. It leaves the rest of the data
  // unaligned, so later fields cannot be read in place as aligned words.
  ext.i32(2).i32(0).i32(0).s += '\1';  // specular, two-sided; no rock_spcu exists
  ext.i32(7).i32(1).u16(1);            // glow
  ext.i32(5).u16(0);                   // read and ignored
  // The first value is one more than the table entry: 1 stands for entry 0. The 0 after it says
  // that no texture name follows.
  ext.i32(4).u16(1).u16(0);            // detail map: table entry 0
  ASSERT_EQ(read(plane, section_50x(500, {Block{{0, 1, 2}, 4, {}, 0}}, {"rock"}, 0, ext.s)), 1);
  const PlaneMaterial& m = plane.materials[0];
  EXPECT_EQ(m.render_layer, 3);
  EXPECT_EQ(m.render_mode, 46);
  EXPECT_EQ(m.texture_mode, 15);
  EXPECT_EQ(m.glow_pass, 1);
  EXPECT_EQ(m.raster_state & 0xF, 2u);
  // The static form gives specular materials a power of 32, where the skinned form gives 50.
  EXPECT_FLOAT_EQ(m.power, 32.0f);
  EXPECT_EQ(m.textures[1], m.textures[0]) << "the detail map";
  EXPECT_EQ(m.textures[2], m.textures[0]) << "no specular map: slots 1 and 2 take the base texture";
  EXPECT_EQ(plane.glow, 1);
  EXPECT_EQ(plane.two_sided, 1);
  EXPECT_EQ(m.detail_flag, 1);

  // A normal-map record asking for a specular colour texture of its own is refused with a line.
  RenderDevice::bump_mapping = 1;
  Bytes bad;
  bad.i32(6).i32(0).i32(0).i32(1).i32(-1).i32(3).i32(0).i32(-1).i32(-1);
  Plane p;
  p.init(1, 0);
  // The refusal concerns only this record. The section as a whole still reads successfully, and
  // the log line is the sign of what was left out.
  EXPECT_EQ(read(p, section_50x(500, {Block{{0, 1, 2}, 4, {}, 0}}, {"rock"}, 0, bad.s)), 1);
  EXPECT_TRUE(logged("specular colour texture"));
  EXPECT_EQ(p.materials[0].texture_mode, 1) << "the material is left as it was";
  p.destroy();
  // Bump mapping is a static setting that PlaneMeshTest does not save, so the test switches it off
  // again itself.
  RenderDevice::bump_mapping = 0;
  // By now p is destroyed, so the count covers only the base, detail and specular slots of the
  // first plane, which all hold the same texture and each own a reference.
  EXPECT_EQ(users("rock"), 3) << "the plane's three slots; the table's references are released";
}

TEST_F(PlaneMeshTest, MalformedCountsAndIndicesAreRefused) {
  // Each section has one fault, and the field is the text the log must name. The version 50 case
  // supplies all 96 bytes of its three vertices, so only the corner index 3 is wrong. The version
  // 0 case turns coordinate 7 into 11, past a table of ten. A count of 70000 vertices is more than
  // 16-bit indices can name.
  struct Case {
    std::string bytes, field;
  } cases[] = {
      {section_50x(500, {Block{{0, 1, 9}}}, {}), "strip index"},
      {section_50x(500, {Block{}}, {}, -1), "level-of-detail count"},
      {Bytes().i32(500).i32(-1).i32(0).i32(0).fs({0, 0, 0, 0}).s, "material count"},
      {Bytes().i32(500).i32(1000000).i32(0).i32(0).fs({0, 0, 0, 0}).s, "material count"},
      {Bytes().i32(50)
               .i32(1)
               .i32(0)
               .i32(0)
               .i32(1)
               .i32(3)
               .fs({0, 0, 0, 0, 0, 0, 0, 0, 0})
               .i32(-1)
               .u16(0)
               .u16(1)
               .u16(3)
               .s +
           std::string(96, '\0'),
       "triangle vertex"},
      {section_0(0).replace(section_0(0).find(std::string("\x07\0", 2)), 2, std::string("\x0b\0", 2)),
       "triangle coordinate"},
      {Bytes().i32(0).i32(0).i32(0).i32(0).i32(70000).i32(0).s, "vertex count"},
  };
  for (const Case& c : cases) {
    // Without this, a line left by an earlier case could satisfy the check.
    texture_test::log_lines().clear();
    Plane p;
    p.init(1, 0);
    EXPECT_EQ(read(p, c.bytes), 0) << c.field;
    EXPECT_TRUE(logged("model.sec") && logged(c.field)) << c.field;
    p.destroy();
  }
}

// Every prefix of a valid section is refused with a line naming the file and a field; nothing
// is read past the end (the block is exactly the prefix) and no reference is left behind.
TEST_F(PlaneMeshTest, EveryTruncationIsAnErrorThatLeaksNothing) {
  Bytes ext;
  // One record per material follows each tag. The first material's record is the active one and
  // the second's switches the feature off, so cuts fall inside both kinds.
  ext.i32(1).i32(0).i32(0).i32(-1).i32(0);  // per material of two
  // The first record's second value is 1, so a 20-byte texture name follows it. The second record
  // has 0 there and ends at once, which makes the two records differ in length.
  ext.i32(4).u16(1).u16(1).name20("sky#3D#").u16(0xFFFF).u16(0);
  ext.i32(7).i32(1).u16(1).i32(0).u16(0);
  // Between them the sections have corner pairs with a frame block, vertex colours with two
  // materials, levels of detail and extensions, and a translucent texture. A new optional part of
  // the format needs a section here, or its cuts go untested.
  const std::string kinds[] = {
      section_0(),
      section_50x(501, {Block{{0, 1, 2, 3}, 4, {{1, 0, 0}}, 0}, Block{{0, 1, 2}, 3, {}, 1}}, {"rock", "bark"}, 2,
                  ext.s),
      section_50x(500, {Block{{0, 1, 2}, 3, {}, 0}}, {"glass.tga"}, 1),
  };
  for (const std::string& full : kinds) {
    Plane whole;
    whole.init(1, 0);
    // The whole section has to be accepted first, or the refusals that follow would say nothing
    // about the cuts.
    ASSERT_EQ(read(whole, full), 1);
    whole.destroy();
    // Runs from the empty block up to the section short of its last byte.
    for (size_t cut = 0; cut < full.size(); ++cut) {
      texture_test::log_lines().clear();
      Plane p;
      p.init(1, 0);
      EXPECT_EQ(read(p, full.substr(0, cut)), 0) << "cut at " << cut;
      EXPECT_TRUE(logged("model.sec") && logged(" at offset ")) << "cut at " << cut;
      EXPECT_TRUE(indices_in_range(p)) << "cut at " << cut;
      // Destroying the plane comes before counting users: a refused read may leave textures in its
      // materials, and only what remains after this is a leak.
      p.destroy();
      for (const char* name : {"rock", "bark", "glass", "sky#3D#"})
        ASSERT_EQ(users(name), 0) << name << " cut at " << cut;
    }
  }
}

// Sets up planes by hand, writes them through a file and reads them back, reusing the section
// reader and checks of PlaneMeshTest.
class PlaneWriteTest : public PlaneMeshTest {
protected:
  // A layout-1 plane of `materials` materials with one triangle each over its own vertices.
  void fill(Plane& p, const std::vector<uint16_t>& triangle_materials, int materials) {
    // Three vertices per triangle, none shared: triangle t uses 3t to 3t + 2. The material numbers
    // are not checked against the material count, which one test relies on to name a material that
    // is not there.
    p.setup(static_cast<int32_t>(triangle_materials.size()) * 3, static_cast<int32_t>(triangle_materials.size()),
            materials, 1);
    for (int i = 0; i < p.vertex_count; ++i) {
      V1* v = vertex(p, i);
      // The position differs for every vertex, so a test can find a vertex again by position after
      // the reader has reordered them.
      v->pos = {static_cast<float>(i), static_cast<float>(i * 2), 1.0f};
      v->normal = {0, 1, 0};
      v->diffuse = PLANE_DEFAULT_COLOR;
      v->u = i * 0.25f;
      v->v = 1.0f - i * 0.25f;
    }
    for (size_t t = 0; t < triangle_materials.size(); ++t)
      p.set_triangle(static_cast<int32_t>(t), triangle_materials[t], static_cast<uint16_t>(3 * t),
                     static_cast<uint16_t>(3 * t + 1), static_cast<uint16_t>(3 * t + 2));
  }
  // Takes the writer as a member pointer, so write_mesh() and write_chunks() share this path. The
  // file is closed before it is opened for reading, and the bytes are copied out while the reading
  // object still owns its buffer.
  std::string written(Plane& p, int (Plane::*write)(File*)) {
    File f;
    EXPECT_EQ(f.create("out.bin", 0), 1);
    EXPECT_EQ((p.*write)(&f), 1);
    f.close();
    FileMem m;
    m.open("out.bin", 0);
    return std::string(reinterpret_cast<const char*>(m.buffer), static_cast<size_t>(m.size));
  }
  int read_chunks(Plane& p, const std::string& bytes) {
    // A writable copy that must outlive the reading, since the file object works on this block of
    // memory.
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    FileMem f;
    f.open_memory(image.data(), static_cast<int>(image.size()));
    // A block opened from memory has no path of its own, so the name is set by hand for the log
    // lines that must mention it.
    std::strcpy(f.name, "model.chk");
    return p.read_chunks(&f, 0);
  }
};

TEST_F(PlaneWriteTest, WriteThenReadReproducesEveryCornerOfTheUsedMaterials) {
  Plane src;
  src.init(1, 0);
  fill(src, {3, 1, 3}, 4);
  TextureBase* rock = TextureManager::load("rock", TEXTURE_LOAD_2D, 0);
  src.materials[3].set_texture(0, rock);
  src.materials[1].set_texture(0, rock);
  src.materials[1].render_layer = 2;
  // Each material keeps its own reference, so the one from load() is given back here. Kept, it
  // would show up as a leaked user.
  TextureManager::release(rock);
  const std::string bytes = written(src, &Plane::write_mesh);
  ASSERT_EQ(read(plane, bytes), 1);
  EXPECT_EQ(plane.material_count, 2) << "materials 0 and 2 are not used";
  // The section header takes 16 bytes, so these four are the triangle count of the first material
  // block. Materials are written in the order in which triangles first use them, here 3 and then
  // 1.
  EXPECT_EQ(bytes.substr(16, 4), std::string("\2\0\0\0", 4)) << "material 3 first, with two triangles";
  ASSERT_EQ(plane.triangle_count, 3);
  // The reader groups by material; compare corner by corner through the positions.
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) {
      const V1* got = vertex(plane, plane.triangles[3 * t + k]);
      bool found = false;
      for (int i = 0; i < src.vertex_count; ++i) {
        const V1* want = vertex(src, i);
        // Compares the 12 bytes of the position exactly, which works because the floats are copied
        // and not recomputed.
        if (std::memcmp(&want->pos, &got->pos, 12) == 0) {
          found = true;
          EXPECT_EQ(std::memcmp(&want->normal, &got->normal, 12), 0);
          EXPECT_EQ(want->u, got->u);
          EXPECT_EQ(want->v, got->v);
        }
      }
      EXPECT_TRUE(found);
    }
  EXPECT_EQ(plane.materials[0].textures[0], plane.materials[1].textures[0]) << "one texture entry shared";
  // A 16-byte header, two material blocks of 48, three triangles of 6, nine vertices of 32 and one
  // texture entry of 24, together 442 bytes. A second entry for the shared texture would add
  // another 24.
  EXPECT_EQ(bytes.size(), 16 + 2 * (4 + 4 + 36 + 4) + 3 * 6 + 9 * 32 + 24u);
  src.destroy();

  // A name longer than 20 characters is written as its first 20; a layout-5 plane is refused.
  Plane named;
  named.init(1, 0);
  fill(named, {0}, 1);
  TextureBase* t = TextureManager::load("rock", TEXTURE_LOAD_2D, 0);
  named.materials[0].set_texture(0, t);
  t->set_name("abcdefghijklmnopqrstuvwxy");
  const std::string out = written(named, &Plane::write_mesh);
  // The last 24 bytes are the only texture entry: 20 characters with no terminating zero, then an
  // image size of 0.
  EXPECT_EQ(out.substr(out.size() - 24), std::string("abcdefghijklmnopqrst") + std::string(4, '\0'));
  TextureManager::release(t);
  named.destroy();
  Plane five;
  five.init(5, 0);
  five.setup(3, 1, 1, 1);
  File f;
  f.create("five.bin", 0);
  EXPECT_EQ(five.write_mesh(&f), 0);
  five.destroy();
}

// What the writer writes reads back into a plane that writes the same bytes again: blended
// materials over translucent and opaque textures, and sections without materials.
TEST_F(PlaneWriteTest, AWrittenSectionReadBackWritesTheSameBytes) {
  const struct {
    const char* what;
    const char* texture;  // null: no texture
    int32_t layer;
    // Of these cases, layer 2 comes back only for a translucent texture under a material that was
    // not opaque. Layer 3 comes back as 2, and an opaque or missing texture gives 1.
    int32_t layerBack;  // the layer the material reads back in
  } cases[] = {
      {"blended over a translucent texture", "glass", 2, 2}, {"opaque over a translucent texture", "glass", 1, 1},
      {"glowing over a translucent texture", "glass", 3, 2}, {"blended over an opaque texture", "rock", 2, 1},
      {"blended without a texture", nullptr, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Plane src;
    src.init(1, 0);
    fill(src, {0, 1}, 2);
    if (c.texture) {
      TextureBase* t = TextureManager::load(c.texture, TEXTURE_LOAD_2D, 0);
      src.materials[1].set_texture(0, t);
      TextureManager::release(t);
    }
    src.materials[1].render_layer = c.layer;
    const std::string first = written(src, &Plane::write_mesh);
    Plane back;
    back.init(1, 0);
    ASSERT_EQ(read(back, first), 1);
    ASSERT_EQ(back.material_count, 2);
    EXPECT_EQ(back.materials[0].render_layer, 1);
    EXPECT_EQ(back.materials[1].render_layer, c.layerBack);
    // The bytes must match even where the layer changed on the way, as when 3 comes back as 2. The
    // written form must therefore depend only on what survives a read.
    EXPECT_EQ(written(back, &Plane::write_mesh), first);
    back.destroy();
    src.destroy();
  }
  // A plane without triangles, with or without vertices, and one whose triangles name a material
  // it lacks (written with the default material).
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    Plane src;
    src.init(1, 0);
    // Variant 0 has vertices that no triangle uses and variant 1 has nothing at all. Variant 2 has
    // one triangle naming material 0 of a plane with none, and that material exists after reading
    // back.
    if (variant == 0) src.setup(3, 0, 0, 1);
    if (variant == 1) src.setup(0, 0, 0, 1);
    if (variant == 2) fill(src, {0}, 0);
    const std::string first = written(src, &Plane::write_mesh);
    Plane back;
    back.init(1, 0);
    ASSERT_EQ(read(back, first), 1);
    EXPECT_EQ(back.material_count, variant == 2 ? 1 : 0);
    EXPECT_EQ(written(back, &Plane::write_mesh), first);
    back.destroy();
    src.destroy();
  }
}

TEST_F(PlaneWriteTest, AChunkRoundTripRestoresStripsAndMaterials) {
  Plane src;
  src.init(1, 0);
  fill(src, {0, 1}, 2);
  src.materials[1].diffuse = 0xFF102030;
  TextureBase* rock = TextureManager::load("rock", TEXTURE_LOAD_2D, 0);
  src.materials[1].set_texture(0, rock);
  TextureManager::release(rock);
  // Asks for two triangle steps for material 1, which reserves 4 indices and returns where they
  // start. The caller fills them in.
  const int32_t at = src.add_strip_indices(1, 2);
  ASSERT_EQ(at, 0);
  for (uint16_t i = 0; i < 4; ++i) src.strip_indices[at + i] = i;
  // Strips lie in material order, so material 0's 3 indices go in at 0 and push material 1's from
  // 0 to 3, giving 7 in all. An offset returned earlier is out of date after such a call.
  ASSERT_EQ(src.add_strip_indices(0, 1), 0) << "material 0's strip lies before material 1's";
  for (uint16_t i = 0; i < 3; ++i) src.strip_indices[i] = static_cast<uint16_t>(3 + i);
  EXPECT_EQ(src.strip_index_count, 7);
  EXPECT_EQ(src.strip_indices[3], 0) << "material 1's strip moved up";
  // Strips are switched on before writing, because the strips_in_use state is checked after the
  // round trip.
  src.use_strips(1);
  const std::string bytes = written(src, &Plane::write_chunks);
  ASSERT_EQ(read_chunks(plane, bytes), 1);
  EXPECT_EQ(plane.vertex_count, src.vertex_count);
  // 36 is the vertex size of layout 1; a plane of another layout would need its own size here.
  EXPECT_EQ(std::memcmp(plane.vertices, src.vertices, static_cast<size_t>(src.vertex_count) * 36), 0);
  EXPECT_EQ(triangles(plane), triangles(src));
  EXPECT_EQ(plane.materials[1].diffuse, 0xFF102030u);
  EXPECT_EQ(plane.materials[1].textures[0], TextureManager::find("rock"));
  EXPECT_EQ(plane.strips_in_use, 1);
  // The counts are triangle steps, not indices: 1 and 2 steps take 3 and 4 indices.
  EXPECT_EQ(plane.strip_counts[0], 1);
  EXPECT_EQ(plane.strip_counts[1], 2);
  EXPECT_EQ(std::vector<uint16_t>(plane.strip_indices, plane.strip_indices + 7),
            std::vector<uint16_t>(src.strip_indices, src.strip_indices + 7));

  // A wrong fifth tag, a strip index count that does not match the counts, and every
  // truncation are refused.
  std::string wrong_tag = bytes;
  wrong_tag.replace(wrong_tag.find("PEX1"), 4, "PEX9");
  std::string wrong_count = bytes;
  // The strip data begins 12 bytes after the start of its tag. Two 16-bit strip counts take 4
  // bytes, so the low byte of the index count is at offset 4. It changes from 7 to 9, which no
  // longer fits steps of 1 and 2.
  const size_t counts = wrong_count.find("PSTP") + 12;
  wrong_count[counts + 4] = 9;  // the index count that follows two u16 strip counts
  for (const std::string& bad : {wrong_tag, wrong_count}) {
    Plane p;
    p.init(1, 0);
    EXPECT_EQ(read_chunks(p, bad), 0);
    p.destroy();
  }
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    texture_test::log_lines().clear();
    Plane p;
    p.init(1, 0);
    EXPECT_EQ(read_chunks(p, bytes.substr(0, cut)), 0) << cut;
    EXPECT_TRUE(logged("model.chk")) << cut;
    // Chunks before the cut may already have filled the plane, so the triangles it holds must
    // still name existing vertices.
    EXPECT_TRUE(indices_in_range(p)) << cut;
    p.destroy();
  }
  src.destroy();
  // Both planes must be gone before the count, as each holds a reference to the texture. The
  // fixture's plane is then made ready again.
  plane.destroy();
  plane.init(1, 0);
  EXPECT_EQ(users("rock"), 0);
}

// The chunk arrays are stored field by field: four-byte fields, and the skinned layout's bone
// pair as two 16-bit values, each little-endian.
TEST_F(PlaneWriteTest, ChunkArraysAreStoredFieldByField) {
  Plane src;
  // Layout 7 has 72-byte vertices whose bone pair lies at offset 48, after two positions and two
  // normals of 12 bytes each. It is the mixed case: 16-bit values among four-byte fields.
  src.init(7, 0);
  src.setup(3, 1, 1, 1);
  ASSERT_EQ(src.vertex_count, 3);
  for (int i = 0; i < 3; ++i) {
    uint8_t* v = src.vertices + 72 * i;
    std::memset(v, 0, 72);
    const float x = 1.5f + i;
    std::memcpy(v, &x, 4);
    // The second bone has two different bytes, so a swapped order would show: 0x0102 must be
    // stored as 02 01.
    const uint16_t bones[2] = {static_cast<uint16_t>(3 * i), 0x0102};
    std::memcpy(v + 48, bones, 4);
  }
  src.set_triangle(0, 0, 0, 1, 2);
  const std::string bytes = written(src, &Plane::write_chunks);
  const size_t at = bytes.find("PVTX") + 12;
  // Also keeps the substr() calls below inside the string when the chunk is shorter than expected.
  ASSERT_LT(at + 3 * 72, bytes.size());
  EXPECT_EQ(bytes.substr(at, 4), std::string("\0\0\xC0\x3F", 4)) << "1.5";
  // Vertex 1 starts 72 bytes in, and its first bone is 3 * 1 = 3.
  EXPECT_EQ(bytes.substr(at + 72 + 48, 4), std::string("\3\0\2\1", 4)) << "bones 3 and 0x0102";
  const size_t tri = bytes.find("PTRI") + 12;
  // A triangle takes eight bytes: three 16-bit corners and the 16-bit material.
  EXPECT_EQ(bytes.substr(tri, 8), std::string("\0\0\1\0\2\0\0\0", 8)) << "corners 0, 1, 2, then material 0";
  ASSERT_EQ(read_chunks(plane, bytes), 1);
  // Reading must undo the field-by-field storage exactly, so the vertex memory is compared byte
  // for byte, including the fields left at zero.
  EXPECT_EQ(std::memcmp(plane.vertices, src.vertices, 3 * 72), 0);
  EXPECT_EQ(triangles(plane), triangles(src));
  src.destroy();
}

}  // namespace QM_FILE_LOCAL
