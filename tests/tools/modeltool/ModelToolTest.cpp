// The model tool's sections read back through the engine's mesh reader: strips give back the
// triangle lists, colours and levels survive.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ilib/FileMem.h"
#include "tools/modeltool/ModelTool.h"
#include "tools/modeltool/SkyDome.h"
#include "ReaderReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Gives each test a plane to read sections into. A read replaces what the plane held, so pointers
// into it, such as its triangles and materials, must not be kept across reads.
class ModelToolTest : public ::testing::Test {
protected:
  void SetUp() override { plane.init(1, 0); }
  void TearDown() override { plane.destroy(); }
  // Destroys and sets up the plane again first, so that one test can read many sections without
  // anything left from the one before. The reader's result goes back to the caller, which expects
  // 1. The position check catches a section whose written length and read length differ even when
  // the reader itself is content.
  int read(const std::vector<uint8_t>& bytes) {
    plane.destroy();
    plane.init(1, 0);
    FileMem f;
    f.open_memory(bytes.data(), static_cast<int>(bytes.size()));
    const int r = plane.read_mesh(&f, 0);
    EXPECT_EQ(f.tell(), static_cast<int>(bytes.size())) << "the whole section is read";
    return r;
  }
  ReaderReports reports;
  Plane plane;
};

TEST_F(ModelToolTest, StripsGiveBackEveryTriangleWithItsWinding) {
  // The lists cover a lone triangle, two sharing an edge, three that share no vertex, and two
  // separate pairs. In a pair the shared edge runs in opposite directions, as 1 to 2 and then 2 to
  // 1, which is what keeps both triangles wound the same way.
  const std::vector<std::vector<uint16_t>> lists = {
      {0, 1, 2}, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {5, 3, 1, 1, 3, 4, 0, 2, 4, 4, 2, 5}};
  for (const std::vector<uint16_t>& list : lists) {
    modeltool::Mesh mesh;
    modeltool::Material& m = mesh.materials[mesh.material({1, 1, 1})];
    // The vertices lie on one line, so the triangles have no area: only the indices matter here.
    // Nine are enough for the highest index, 8, and the shorter lists leave some of them unused.
    for (int i = 0; i < 9; ++i) m.vertices.push_back({{static_cast<float>(i), 0, 0}, {0, 0, 1}, 0, 0, {1, 1, 1}});
    m.triangles = list;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(modeltool::write_section_501(mesh, &bytes, nullptr));
    ASSERT_EQ(read(bytes), 1);
    ASSERT_EQ(plane.triangle_count * 3, static_cast<int>(list.size()));
    // The comparison is exact: the triangles must return in their old order, each starting at the
    // same corner. A triangle rotated from 0, 1, 2 to 1, 2, 0 would fail although its winding is
    // the same.
    EXPECT_EQ(std::vector<uint16_t>(plane.triangles, plane.triangles + list.size()), list);
  }
}

TEST_F(ModelToolTest, EveryKindAndDetailReadsBackWhole) {
  using modeltool::Kind;
  // The loop counts through the enum's values from zero, so it relies on them being consecutive
  // and on Altar being the last. A kind added after Altar would not be tested until this bound is
  // moved.
  for (int k = 0; k <= static_cast<int>(Kind::Altar); ++k) {
    const Kind kind = static_cast<Kind>(k);
    // The largest value lets the first detail pass whatever its count. After that each detail is
    // held to the count of the one before, and equal counts are allowed.
    size_t previous = SIZE_MAX;
    for (int detail = 0; detail < 3; ++detail) {
      modeltool::Mesh mesh = modeltool::build(kind, detail, 7);
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(modeltool::write_section_501(mesh, &bytes, nullptr));
      ASSERT_EQ(read(bytes), 1) << static_cast<int>(kind);
      EXPECT_EQ(static_cast<size_t>(plane.triangle_count), mesh.triangle_count());
      EXPECT_EQ(plane.material_count, static_cast<int>(mesh.materials.size()));
      EXPECT_NE(plane.materials[0].raster_state & 0x1000, 0u) << "the shading varies the vertex colours";
      EXPECT_LE(mesh.triangle_count(), previous) << "lower levels are no finer";
      previous = mesh.triangle_count();
    }
    modeltool::Mesh shadow = modeltool::shadow_volume(kind, 7);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(modeltool::write_section_501(shadow, &bytes, nullptr));
    ASSERT_EQ(read(bytes), 1);
    EXPECT_EQ(plane.material_count, 1);
  }
  // Checked once after the loops, so it covers all the reads above. The message after << is
  // evaluated only when the expectation fails, which is why front() is not called on an empty
  // list.
  EXPECT_TRUE(ReaderReports::Lines().empty()) << ReaderReports::Lines().front();
}

// The game recolours one material by its index in the model and in each of its levels: every
// building has its side-colour part first, at every detail and in every stage.
TEST_F(ModelToolTest, EveryBuildingShowsItsSideColourOnItsFirstMaterialInEveryLevelAndStage) {
  using modeltool::Kind;
  using modeltool::Stage;
  // The kinds from Hamlet to Altar are taken to be the buildings, so a new building has to be
  // placed between them to be covered.
  for (int k = static_cast<int>(Kind::Hamlet); k <= static_cast<int>(Kind::Altar); ++k)
    for (int detail = 0; detail < 3; ++detail)
      for (Stage stage : {Stage::Whole, Stage::Rising, Stage::Ruined}) {
        const modeltool::Mesh mesh = modeltool::build(static_cast<Kind>(k), detail, 7, "house-C0", stage);
        EXPECT_EQ(modeltool::side_material(mesh), 0) << k << " " << detail;
        // A first material without triangles would have the right index, yet recolouring it would
        // change nothing on screen.
        EXPECT_FALSE(mesh.materials[0].triangles.empty()) << k << " " << detail;
        EXPECT_GE(mesh.materials.size(), 3u) << k << ": a building of several materials";
      }
  EXPECT_EQ(modeltool::side_material(modeltool::build(Kind::Tree, 0, 7)), -1) << "scenery belongs to no one";
}

TEST_F(ModelToolTest, LevelBlocksAndExtensionsAreWrittenForTheReader) {
  modeltool::Mesh mesh = modeltool::build(modeltool::Kind::Chest, 0, 1);
  // The finest detail stays in the mesh's own materials and the coarser ones go into its levels,
  // so levels[0] is detail 1 and levels[1] is detail 2. The plane's lods are numbered in the same
  // way, which is why lods[1] is compared with levels[1] below.
  for (int l = 1; l <= 2; ++l) mesh.levels.push_back(modeltool::build(modeltool::Kind::Chest, l, 1).materials);
  mesh.extensions.push_back({7, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}});  // the first material glows
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(modeltool::write_section_501(mesh, &bytes, nullptr));
  ASSERT_EQ(read(bytes), 1);
  EXPECT_EQ(plane.lod_count, 2);
  ASSERT_NE(plane.lods[1], nullptr);
  // Sums the indices of the level's two materials and divides by three, since each triangle takes
  // three indices.
  EXPECT_EQ(plane.lods[1]->triangle_count,
            static_cast<int>(mesh.levels[1][0].triangles.size() + mesh.levels[1][1].triangles.size()) / 3);
  EXPECT_EQ(plane.materials[0].glow_pass, 1);
  EXPECT_EQ(plane.materials[1].glow_pass, 0);

  // Grows the list from two levels to five with copies of a level that was just written without
  // trouble, so only the number of levels can be the reason to refuse.
  mesh.levels.resize(5, mesh.levels[0]);
  std::string error;
  EXPECT_FALSE(modeltool::write_section_501(mesh, &bytes, &error));
  EXPECT_NE(error.find("four"), std::string::npos);
}

// The sky domes read back as one untextured material whose every triangle faces the camera at
// the centre, from a little below the horizon up to the zenith, inside the main view's far
// distance (10001).
TEST_F(ModelToolTest, SkyDomesFaceTheirCentreAndStayInsideTheFarDistance) {
  for (const modeltool::SkyDomeShape& shape : modeltool::sky_domes()) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(modeltool::write_section_501(modeltool::build_sky_dome(shape), &bytes, nullptr));
    ASSERT_EQ(read(bytes), 1) << shape.name;
    ASSERT_EQ(plane.material_count, 1);
    EXPECT_EQ(plane.materials[0].textures[0], nullptr);
    ASSERT_GT(plane.triangle_count, shape.rings * shape.segments) << shape.name;
    // Positions lead every vertex of the layout the reader makes.
    auto at = [&](int32_t i) {
      int stride = 0;
      const uint8_t* base = static_cast<const uint8_t*>(plane.get_vertices(&stride));
      D3DVECTOR p;
      std::memcpy(&p, base + static_cast<int64_t>(i) * stride, sizeof p);
      return p;
    };
    // The starting values lie beyond the sizes expected of a dome, so the first vertex replaces
    // low and high. far can start at zero because a distance is never negative.
    float low = 1e9f, high = -1e9f, far = 0.0f;
    for (int32_t i = 0; i < plane.vertex_count; ++i) {
      const D3DVECTOR p = at(i);
      low = std::min(low, p.z);
      high = std::max(high, p.z);
      far = std::max(far, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
    EXPECT_LT(low, 0.0f) << shape.name << ": the skirt";
    EXPECT_FLOAT_EQ(high, shape.height) << shape.name;
    EXPECT_LT(far, 10001.0f) << shape.name;
    int away = 0;
    for (int32_t t = 0; t < plane.triangle_count; ++t) {
      const D3DVECTOR a = at(plane.triangles[3 * t]), b = at(plane.triangles[3 * t + 1]),
                      c = at(plane.triangles[3 * t + 2]);
      // The normal is the cross product of the two edges leaving a. Its dot product with the sum
      // of the corners, which points from the centre at the origin towards the triangle, is
      // positive when the face looks outwards. For corners (1,0,0), (0,1,0), (0,0,1) the normal is
      // (1,1,1) and the product 3, so that triangle counts as facing away. Zero counts as well,
      // which also catches triangles without area.
      const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
      const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      // The face's front side is the one its normal points to, as the model tool winds them.
      away += nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z) >= 0.0f;
    }
    // Counting first gives one failure for each dome with the number of wrong triangles, instead
    // of one for every triangle.
    EXPECT_EQ(away, 0) << shape.name << ": triangles facing away from the centre";
  }
}

}  // namespace QM_FILE_LOCAL
