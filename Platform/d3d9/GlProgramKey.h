// The fixed-function state that shapes a generated GL program, and the GLSL made from it.
// Draws with equal keys share one program, so a frame compiles nothing once its kinds of
// draws have been seen. Values that only feed uniforms (matrices, colours, light places,
// fog distances, the alpha reference) stay out of the key, and so does every field a draw
// cannot reach: a disabled feature, a stage past the first disabled one, the vertex half
// when a vertex shader runs, the pixel half when a pixel shader runs. Those are zero, so
// keys compare and hash as bytes.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Vertex attribute slots of every program, generated or ours.
enum GlAttribute : unsigned {
  kGlPosition = 0,
  kGlBlendWeight = 1,
  kGlNormal = 2,
  kGlPointSize = 3,
  kGlDiffuse = 4,
  kGlSpecular = 5,
  kGlTexCoord0 = 6,  // .. 13
  kGlBlendIndices = 14,
  kGlTangent = 15,
  kGlAttributeCount = 16,
};

constexpr unsigned kGlStages = 8;
constexpr unsigned kGlLights = 8;

// How a stage finds its texture coordinates.
enum GlTexGen : uint8_t {
  kGlTexGenNone = 0,
  kGlTexGenNormal = 1,
  kGlTexGenPosition = 2,
  kGlTexGenReflection = 3,
};

enum GlFog : uint8_t {
  kGlFogNone = 0,
  kGlFogSpecularAlpha = 1,  // the vertex's specular alpha is the factor
  kGlFogVertex = 2,         // a factor per vertex (computed, or a vertex shader's fog output)
  kGlFogTable = 3,          // a factor per pixel from its depth
};

enum GlPoints : uint8_t {
  kGlPointDraw = 1,    // a point list: the vertex stage writes a size
  kGlPointSprite = 2,  // every stage samples across the point
  kGlPointScale = 4,   // the size shrinks with eye distance
  kGlPointSizeAttribute = 8,
};

struct GlStageKey {
  // pixel half
  uint8_t color_op;      // D3DTOP_; DISABLE ends the cascade
  uint8_t color_arg[3];  // arg0, arg1, arg2 (D3DTA_ with modifiers)
  uint8_t alpha_op;
  uint8_t alpha_arg[3];
  uint8_t result_temp;  // the stage writes TEMP instead of CURRENT
  uint8_t cube;         // the bound texture is a cube map
  uint8_t projected;    // the coordinates are divided by this component (1-based), 0 when not
  uint8_t texcoord;     // with a vertex shader: the output set the stage reads
  // vertex half
  uint8_t texgen;      // GlTexGen
  uint8_t set;         // the vertex's coordinate set read when nothing is generated
  uint8_t transform;   // components out of the texture matrix, 0 without one
  uint8_t input_size;  // components the set has in the vertex, when it goes through a matrix
};

struct GlProgramKey {
  // vertex half
  uint8_t pretransformed;  // XYZRHW positions: screen pixels, no transform
  uint8_t lighting;
  uint8_t light_count;
  uint8_t light_types[kGlLights];  // D3DLIGHT_ of the enabled lights, in index order
  uint8_t local_viewer;
  uint8_t normalize;
  uint8_t specular_lighting;
  uint8_t material_source[4];  // diffuse, ambient, specular, emissive: D3DMCS_, MATERIAL when absent
  uint8_t has_normal;
  uint8_t vertex_blend;  // one weight between the first two world matrices
  uint8_t range_fog;
  uint8_t clip_planes;  // mask of enabled user clip planes
  // both halves
  uint8_t vertex_shader;  // a vertex shader writes the outputs the pixel half reads
  uint8_t fog;            // GlFog
  uint8_t fog_mode;       // D3DFOG_ of a computed factor
  uint8_t points;         // GlPoints
  uint8_t flat;           // flat shading: the colours of the first vertex
  // pixel half
  uint8_t specular_add;  // SPECULARENABLE adds the vertex specular colour
  uint8_t alpha_func;    // D3DCMP_ of the alpha test, 0 when the test is off
  uint8_t stage_count;   // stages before the first disabled one
  uint8_t pad[2];
  GlStageKey stages[kGlStages];
};
static_assert(sizeof(GlProgramKey) % 4 == 0, "keys sit in larger keys without padding");

// What a draw brings besides the device's state arrays.
struct GlKeyInputs {
  const DWORD* render = nullptr;
  const DWORD (*stage)[D3DTSS_COUNT] = nullptr;
  bool pretransformed = false;
  bool points = false;  // the primitive is a point list
  bool has_normal = false, has_diffuse = false, has_specular = false, has_weight = false, has_psize = false;
  uint8_t tex_sizes[kGlStages] = {};  // components per coordinate set in the vertex, 0 when absent
  bool bound[kGlStages] = {};         // a texture is set on the stage
  bool cube[kGlStages] = {};          // ... and it is a cube map
  uint8_t light_types[kGlLights] = {};
  unsigned light_count = 0;
  bool vertex_shader = false;
  bool pixel_shader = false;
};

// Fills a key from device state. Unused stages, halves and padding are zero.
void gl_make_program_key(const GlKeyInputs& in, GlProgramKey* key);

size_t gl_key_hash(const GlProgramKey& key);

// The generated stages. Both declare the same varyings, which our shader programs use as
// well, so any vertex half pairs with any pixel half.
std::string gl_vertex_source(const GlProgramKey& key);
std::string gl_fragment_source(const GlProgramKey& key);

// The varyings every vertex half writes and every pixel half may read, declared "in" or
// "out"; flat shading makes the two colours flat.
std::string gl_varyings(const char* direction, bool flat);
