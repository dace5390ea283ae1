// Stored meshes: the mesh sections of the model files and sky meshes, read into a plane and
// written from one, and the tagged chunk format that keeps a plane almost as it lies in
// memory. The readers take a FileMem positioned at the section's first byte and leave it after
// the last one. Every count is bounded by the bytes that remain before anything is allocated,
// and a short or malformed section is refused with one line naming the file, the field and the
// offset; the plane then holds what was read so far and every texture reference the reader
// took itself is released.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

namespace plane_mesh {

// Where the readers' and writers' one-line reports go; the debug output unless set.
extern void (*log_output)(const char* line);
// One report line, formatted, to log_output.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A vertex of layout 1 as the sections store it and the plane holds it.
struct Vertex1 {
  D3DVECTOR pos, normal;
  D3DCOLOR diffuse;
  float u, v;
};
static_assert(sizeof(Vertex1) == 36, "layout 1");

// Version words of the static sections.
constexpr int32_t STATIC_VERSION_0 = 0;
constexpr int32_t STATIC_VERSION_50 = 50;
constexpr int32_t STATIC_VERSION_500 = 500;
constexpr int32_t STATIC_VERSION_501 = 501;

// Chunk tags of the tagged chunk format ("PMAT" and so on as little-endian words).
constexpr uint32_t CHUNK_MATERIALS = 0x54414D50;
constexpr uint32_t CHUNK_VERTICES = 0x58545650;
constexpr uint32_t CHUNK_TRIANGLES = 0x49525450;
constexpr uint32_t CHUNK_STRIPS = 0x50545350;
constexpr uint32_t CHUNK_EXTENSION_1 = 0x31584550;
constexpr uint32_t CHUNK_EXTENSION_2 = 0x32584550;
constexpr uint32_t CHUNK_END = 0x444E4550;

}  // namespace plane_mesh
