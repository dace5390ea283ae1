// Vertex shaders linked from named fragments. The system loads every fragment group once (at
// the first combination that needs a shader), builds for each distinct combination of vertex
// layout, render flags, texture mode, lighting and texture-coordinate set-up the ordered
// fragment chain, links it, creates the matching vertex declaration, learns where the linked
// shader keeps each named constant and keeps the result for the life of the device. A
// combination that needs no shader gets none and draws with the vertex type's FVF code.
#pragma once

#include "Engine/ar3d/RenderState.h"
#include "Engine/ar3d/VertexShaderConstants.h"
#include "Engine/ar3d/VertexType.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Shader.h"

#include <cstdint>

class ResLx;

constexpr int VS_CHAIN_MAX = 256;
constexpr int VS_NAME_MAX = 128;

// One linked combination; also the search key.
struct VertexShaderEntry {
  const VertexType* vertex_type = nullptr;
  uint32_t flags = 0;
  int32_t fog_stage = -1;
  uint32_t world_ambient_source = 0;
  IDirect3DVertexShader9* shader = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  int32_t registers[VS_CONSTANT_COUNT];
  uint8_t lighting = 0, point_lights = 0, directional_lights = 0, spot_lights = 0, specular = 0;
  int32_t texture_mode = 0;
  uint32_t diffuse_source = 0, ambient_source = 0, specular_source = 0;
  int32_t texcoord_index[8];
  int32_t transform_flags[8];
};

// What the chain reads from the device besides the key.
struct ChainDevice {
  int shadow_technique = 0;  // 0 none, 1 depth-stencil, 2 floating-point, 3 colour with ramp
  DWORD max_user_clip_planes = 0;
  DWORD pixel_shader_version = 0;
  DWORD color_vertex = 0;  // D3DRS_COLORVERTEX
};

// The fragment names of one chain, in order; formatted names live in the chain itself.
struct FragmentChain {
  const char* names[VS_CHAIN_MAX];
  int count = 0;
  char formatted[24][VS_NAME_MAX];
  int formatted_count = 0;
};

// The ordered fragment names for a key. Pure: what it reads of the device comes in `device`.
void build_fragment_chain(const VertexShaderEntry& key, const ChainDevice& device, FragmentChain* out);

// Whether a combination needs a vertex shader (flags already without 0x80).
bool vertex_shader_needed(int vertex_type, int32_t texture_mode, uint32_t flags);

// The vertex declaration of a type: its own for 5, 7, 9, 10 and 11, else the FVF code's.
// False when there is none.
bool vertex_declaration_of(const VertexType& type, D3DVERTEXELEMENT9 out[MAX_FVF_DECL_SIZE]);

// Serves the "#include" lines of fragment sources from the shader archive that is open.
class IncludeCallback : public ID3DXInclude {
public:
  HRESULT Open(D3DXINCLUDE_TYPE type, LPCSTR name, LPCVOID parent_data, LPCVOID* data, UINT* bytes) override;
  HRESULT Close(LPCVOID data) override;
  static ResLx* archive;
};

class VertexShaderSystem {
public:
  void* shadow_view = nullptr;
  uint32_t dirty = 0xFFFFFFFFu;
  VertexShaderEntry** entries = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  VertexShaderEntry* current = nullptr;
  int32_t dot3_light = -1;
  ID3DXFragmentLinker* linker = nullptr;
  ScatteringParameters scattering;
  // Links made, fragment groups read: what the tests and the benchmark watch.
  uint64_t links = 0;
  uint64_t group_reads = 0;

  static int32_t max_bone_count;

  VertexShaderSystem();
  ~VertexShaderSystem();
  VertexShaderSystem(const VertexShaderSystem&) = delete;
  VertexShaderSystem& operator=(const VertexShaderSystem&) = delete;

  // The device's one system, null while none exists; create makes it.
  static VertexShaderSystem* instance();
  static void create();
  // Releases and frees the device's system.
  static void destroy_instance();

  // The chosen entry for the applied states and the stage cache, or null (fixed function).
  const void* select(const RenderStates& states, const int32_t (*stage_cache)[10]);
  VertexShaderEntry* select(int vertex_type, int32_t render_mode, int32_t texture_mode, uint32_t flags,
                            int32_t fog_stage, const int32_t (*stage_cache)[10], uint32_t cull);
  // Sets the choice's shader and declaration and marks every constant group dirty.
  void bind(const void* choice);
  // Writes every constant group of a chosen entry that its dirty bits or its kind ask for.
  void apply_constants(const void* choice);
  // The transform group and, for a lit shader, the lights, for `current`: after the world
  // transform changed under a bound shader.
  void update_transforms();
  void set_scattering_parameters(const ScatteringParameters* parameters);
  // Applies the current shader's constants before a draw that set no render state.
  void prepare();
  // Writes count registers of constant id from `first` on into the entry's registers (null:
  // `current`); nothing for a constant the shader lacks, cut at the constant's end.
  void set_constant(VertexShaderEntry* entry, int id, int first, int count, const void* data);
  void release_shaders();
  void destroy();
  void set_dot3_light(int32_t slot) { dot3_light = slot; }

  // Steps of the selection, open for the tests.
  void derive_lighting(VertexShaderEntry* key) const;
  int find(VertexShaderEntry* key) const;
  int link(const VertexShaderEntry& key, int replace);
  bool load_fragments();
  const char* profile() const;

private:
  static void read_constant_registers(VertexShaderEntry* entry);
  static IDirect3DVertexDeclaration9* create_declaration(const VertexType& type);
  void free_entry(VertexShaderEntry* entry);
};
