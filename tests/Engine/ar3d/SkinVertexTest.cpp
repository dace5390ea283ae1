/*
 * Checks how a skinned vertex gathers weighted bone influences and how skin_deform turns them into
 * positions and normals. The layout case pins record size and field offsets, because skin_deform
 * walks raw memory by the strides it is given. The weight cases run in the order the type needs:
 * init, then add_bone, then normalize. The deform cases share SkinFixture, which brings the bones'
 * world matrices up to date and normalises the weights before anything reads them.
 */
#include "Engine/ar3d/SkinVertex.h"

#include "Engine/ar3d/Math3D.h"
#include "Engine/ar3d/TransformFrame.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace QM_FILE_LOCAL {

void expect_vector_near(const D3DVECTOR& a, const D3DVECTOR& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(SkinVertex, RecordLayoutIsTheOneTheMeshCodeReads) {
  EXPECT_EQ(sizeof(SkinVertex), 132u);
  EXPECT_EQ(offsetof(SkinVertex, count), 0u);
  EXPECT_EQ(offsetof(SkinVertex, influence), 4u);
  EXPECT_EQ(offsetof(SkinInfluence, bone), 0u);
  EXPECT_EQ(offsetof(SkinInfluence, position), 4u);
  EXPECT_EQ(offsetof(SkinInfluence, normal), 16u);
  EXPECT_EQ(offsetof(SkinInfluence, weight), 28u);
}

TEST(SkinVertex, AFifthInfluenceKeepsTheFourLargestRenormalised) {
  // In the first row weights 0.1 to 0.4 fill slots 0 to 3, then bone 4 with 0.5 takes slot 0 from
  // the smallest. The kept weights add up to 1.4, so slot 0 ends as 0.5 / 1.4, about 0.357. The
  // other slots keep their places; nothing is sorted.
  struct Case {
    const char* what;
    float weights[5];
    int kept_bones[4];  // bones left, in slot order
  } cases[] = {
      {"the new one is largest", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {4, 1, 2, 3}},
      {"the new one is smallest", {0.4f, 0.3f, 0.2f, 0.15f, 0.1f}, {0, 1, 2, 3}},
      {"the smallest sits in the middle", {0.4f, 0.05f, 0.3f, 0.2f, 0.1f}, {0, 4, 2, 3}},
      {"a tie keeps the earlier", {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}},
  };
  const D3DVECTOR zero{0, 0, 0};
  for (const Case& c : cases) {
    SkinVertex v;
    v.init();
    // The bone number equals the weight's place in the row, so kept_bones can later index
    // c.weights as well.
    for (int k = 0; k < 5; ++k) v.add_bone(k, zero, zero, c.weights[k]);
    v.normalize();
    ASSERT_EQ(v.count, 4) << c.what;
    float sum = 0;
    float kept = 0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(v.influence[k].bone, c.kept_bones[k]) << c.what;
      sum += v.influence[k].weight;
      kept += c.weights[c.kept_bones[k]];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f) << c.what;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(v.influence[k].weight, c.weights[c.kept_bones[k]] / kept, 1e-6f) << c.what;
    }
  }
}

TEST(SkinVertex, WeightsThatSumToNothingAreShared) {
  SkinVertex v;
  v.init();
  // A sum of 0 cannot be divided by, so normalize gives each of the two influences 1/2.
  v.add_bone(3, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 0, 1}, 0.0f);
  v.add_bone(5, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 0, 1}, 0.0f);
  v.normalize();
  EXPECT_EQ(v.influence[0].weight, 0.5f);
  EXPECT_EQ(v.influence[1].weight, 0.5f);
  v.deinit();
  EXPECT_EQ(v.count, 0);
}

// Bones as a mesh keeps them: an array of frames, the matrices read from their cached world
// matrices one frame record apart.
struct SkinFixture {
  std::vector<TransformFrame> bones = std::vector<TransformFrame>(3);
  std::vector<SkinVertex> skin = std::vector<SkinVertex>(2);
  SkinFixture() {
    // For the point (1, 0, 0) bone 0 gives (11, 0, 0), bone 1, a quarter turn about z, gives (0,
    // 1, 0), and bone 2 gives (1, 0, 5).
    matrix_translation(bones[0].local, D3DVECTOR{10, 0, 0});
    matrix_rotation_z(bones[1].local, 3.14159265f / 2);
    matrix_translation(bones[2].local, D3DVECTOR{0, 0, 5});
    for (TransformFrame& b : bones) {
      // The local matrices were written directly, so the cached world matrices that matrices()
      // hands out must be recomputed.
      b.invalidate();
      b.update();
    }
    for (SkinVertex& v : skin) v.init();
    skin[0].add_bone(0, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 0, 1}, 1.0f);
    skin[0].normalize();
    // Weights 3 and 1 become 0.75 and 0.25.
    skin[1].add_bone(1, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 0, 0}, 3.0f);
    skin[1].add_bone(2, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 0, 0}, 1.0f);
    skin[1].normalize();
  }
  const D3DMATRIX* matrices() const { return &bones[0].world; }
};

TEST(SkinVertex, DeformBlendsTheBoneTransforms) {
  SkinFixture f;
  D3DVECTOR positions[2], normals[2];
  skin_deform(2, positions, sizeof(D3DVECTOR), normals, sizeof(D3DVECTOR), f.skin.data(), sizeof(SkinVertex),
              f.matrices(), sizeof(TransformFrame));
  expect_vector_near(positions[0], D3DVECTOR{11, 0, 0}, 1e-6f);
  expect_vector_near(normals[0], D3DVECTOR{0, 0, 1}, 1e-6f);
  // 3/4 of (0, 1, 0) and 1/4 of (1, 0, 5); normals take no translation.
  expect_vector_near(positions[1], D3DVECTOR{0.25f, 0.75f, 1.25f}, 1e-6f);
  // The blended normal is about 0.79 long: skin_deform does not bring it back to unit length.
  expect_vector_near(normals[1], D3DVECTOR{0.25f, 0.75f, 0}, 1e-6f);
}

TEST(SkinVertex, DeformWritesThroughStridesAndDropsANormalStrideOfZero) {
  SkinFixture f;
  // Interleaved vertices of 24 bytes: position at 0, normal at 12.
  struct Vertex {
    D3DVECTOR position, normal;
  };
  const D3DVECTOR untouched{-7, -7, -7};
  Vertex out[2] = {{untouched, untouched}, {untouched, untouched}};
  D3DVECTOR scratch = untouched;
  skin_deform(2, &out[0].position, sizeof(Vertex), &scratch, 0, f.skin.data(), sizeof(SkinVertex), f.matrices(),
              sizeof(TransformFrame));
  expect_vector_near(out[0].position, D3DVECTOR{11, 0, 0}, 1e-6f);
  expect_vector_near(out[1].position, D3DVECTOR{0.25f, 0.75f, 1.25f}, 1e-6f);
  // A tolerance of 0 asks for exact equality, so even a tiny write into the normals would show.
  expect_vector_near(out[0].normal, untouched, 0.0f);
  expect_vector_near(out[1].normal, untouched, 0.0f);
  expect_vector_near(scratch, untouched, 0.0f);

  // Normals only, into the interleaved slots.
  skin_deform(2, &scratch, 0, &out[0].normal, sizeof(Vertex), f.skin.data(), sizeof(SkinVertex), f.matrices(),
              sizeof(TransformFrame));
  expect_vector_near(out[1].normal, D3DVECTOR{0.25f, 0.75f, 0}, 1e-6f);
  expect_vector_near(scratch, untouched, 0.0f);
}

}  // namespace QM_FILE_LOCAL
