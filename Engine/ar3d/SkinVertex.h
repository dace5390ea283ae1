// Skinning records and the linear-blend deformation that poses a skinned mesh every frame.
// The record layout is read directly by the mesh code: a 32-bit influence count and four
// 32-byte influences, 132 bytes in all, kept in arrays with that stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

struct SkinInfluence {
  int32_t bone;        // index of the bone whose matrix moves this influence
  D3DVECTOR position;  // the vertex in the bone's space
  D3DVECTOR normal;    // the vertex normal in the bone's space
  float weight;
};

struct SkinVertex {
  enum { MAX_INFLUENCES = 4 };

  int32_t count;
  SkinInfluence influence[MAX_INFLUENCES];

  void init();
  void deinit();
  // Appends an influence. With four already present, the smallest weight of the five is the
  // one dropped, so the record always holds the four largest. Returns the slot used, or -1
  // when the new influence is the one dropped.
  int add_bone(int32_t bone, const D3DVECTOR& position, const D3DVECTOR& normal, float weight);
  // Scales the weights to sum to 1; a vertex whose weights sum to nothing gets equal weights
  // rather than collapsing to the origin.
  void normalize();
};

static_assert(sizeof(SkinInfluence) == 32, "the mesh code reads influences 32 bytes apart");
static_assert(sizeof(SkinVertex) == 132, "the mesh code reads skin records 132 bytes apart");
static_assert(offsetof(SkinVertex, influence) == 4, "the count comes first");

// For each of count vertices, poses record i (at vertices + i x vertex_stride bytes) with the
// bone matrices (bone b at matrices + b x matrix_stride bytes) and writes the position at
// positions + i x position_stride and the normal at normals + i x normal_stride. A stride of
// 0 (or a null target) drops that output: nothing is computed or written for it. Allocates
// nothing. Bone indices are trusted: the readers that fill records check them against the
// bone count.
void skin_deform(int count, D3DVECTOR* positions, int position_stride, D3DVECTOR* normals, int normal_stride,
                 const SkinVertex* vertices, int vertex_stride, const D3DMATRIX* matrices, int matrix_stride);
