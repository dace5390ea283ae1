/*
 * Checks the vector and matrix helpers on small hand-worked cases, with no device and no state
 * shared between tests. Points are row vectors multiplied from the left, so the expected values
 * rest on rows as axes and on the translation in row 3. The affine helper builds the turned,
 * scaled and moved matrices for the transform, inverse and transpose tests. Several tests pass one
 * object as both input and output, because the helpers must also work in place.
 */
#include "Engine/ar3d/VectorLib.h"

#include "Engine/ar3d/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QM_FILE_LOCAL {

void expect_vector_near(const D3DVECTOR& a, const D3DVECTOR& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The scale covers only the upper 3x3 block and is applied before the translation is set, so t
// reaches row 3 unscaled.
D3DMATRIX affine(float a, float b, float c, D3DVECTOR t, float scale) {
  D3DMATRIX m;
  matrix_from_euler(m, a, b, c);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i][j] *= scale;
  }
  return matrix_set_translation(m, t);
}

TEST(VectorLib, NormalizingGivesAUnitVectorOrZero) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    D3DVECTOR in, want;
  } cases[] = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
      {{0, 0, 0}, {0, 0, 0}},
      {{tiny, 0, 0}, {0, 0, 0}},  // its square underflows: no direction to keep
      {{-2, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starts at 9 so that a zero result has to be written, not just left over.
    D3DVECTOR out{9, 9, 9};
    vector_normalize(out, c.in);
    expect_vector_near(out, c.want, 1e-6f);
    D3DVECTOR in_place = c.in;
    vector_normalize(in_place);
    expect_vector_near(in_place, c.want, 1e-6f);
  }
}

TEST(VectorLib, TransformsTakeRowsAsAxesAndRow3AsTranslation) {
  // The quarter turn carries +x to +y and the scale doubles it, giving (0, 2, 0). Only the point
  // form then adds row 3, giving (10, 22, 30).
  const D3DMATRIX m = affine(3.14159265f / 2, 0, 0, D3DVECTOR{10, 20, 30}, 2.0f);
  D3DVECTOR p{1, 0, 0}, out;
  expect_vector_near(point_transform(out, p, m), D3DVECTOR{10, 22, 30}, 1e-5f);
  expect_vector_near(vector_transform(out, p, m), D3DVECTOR{0, 2, 0}, 1e-5f);
  point_transform(p, m);  // in place
  expect_vector_near(p, D3DVECTOR{10, 22, 30}, 1e-5f);

  D3DVECTOR x;
  cross_product(x, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 1, 0});
  expect_vector_near(x, D3DVECTOR{0, 0, 1}, 0.0f);
  // x comes in as (0, 0, 1). Storing y = 1 before z is computed would make z come out as -1.
  cross_product(x, x, D3DVECTOR{1, 0, 0});  // aliasing an input
  expect_vector_near(x, D3DVECTOR{0, 1, 0}, 0.0f);
}

TEST(VectorLib, ProductsApplyTheLeftMatrixFirst) {
  D3DMATRIX rotate, move, both;
  matrix_rotation_z(rotate, 3.14159265f / 2);
  matrix_translation(move, D3DVECTOR{5, 0, 0});
  // The point turns to (0, 1, 0), then moves to (5, 1, 0). The other order would give (0, 6, 0).
  matrix_multiply(both, rotate, move);
  D3DVECTOR p;
  expect_vector_near(point_transform(p, D3DVECTOR{1, 0, 0}, both), D3DVECTOR{5, 1, 0}, 1e-6f);
  matrix_multiply(rotate, move);  // two-argument form: rotate = rotate x move
  expect_vector_near(point_transform(p, D3DVECTOR{1, 0, 0}, rotate), D3DVECTOR{5, 1, 0}, 1e-6f);
  matrix_multiply(move, move, move);  // fully aliased
  EXPECT_EQ(move._41, 10.0f);
  matrix_multiply_translation(move, D3DVECTOR{1, 2, 3});
  expect_vector_near(D3DVECTOR{move._41, move._42, move._43}, D3DVECTOR{11, 2, 3}, 0.0f);
}

TEST(VectorLib, AffineInverseUndoesTheTransform) {
  const D3DMATRIX cases[] = {
      affine(0.4f, -0.3f, 1.1f, D3DVECTOR{5, -7, 2}, 1.0f),
      affine(-2.0f, 0.9f, 0.2f, D3DVECTOR{-100, 3, 50}, 3.5f),
      identity_matrix,
  };
  for (const D3DMATRIX& m : cases) {
    D3DMATRIX inv, product;
    matrix_inverse(inv, m);
    matrix_multiply(product, m, inv);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], identity_matrix.m[i][j], 1e-4f);
    }
    D3DMATRIX in_place = m;
    matrix_inverse(in_place);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) EXPECT_EQ(in_place.m[i][j], inv.m[i][j]);
    }
  }
  // A flattened matrix has no inverse; the result stays finite.
  D3DMATRIX flat = identity_matrix;
  // Zeroing _33 makes the determinant zero. The translation of 4 shows that the fallback is the
  // plain identity, not a copy of the input.
  flat._33 = 0;
  flat._41 = 4;
  D3DMATRIX inv;
  matrix_inverse(inv, flat);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(inv.m[i][j], identity_matrix.m[i][j]);
  }
}

TEST(VectorLib, TransposeSwapsRowsAndColumns) {
  D3DMATRIX m = affine(0.4f, 0.2f, 0.1f, D3DVECTOR{1, 2, 3}, 1.0f);
  const D3DMATRIX before = m;
  matrix_transpose(m);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], before.m[j][i]);
  }
}

}  // namespace QM_FILE_LOCAL
