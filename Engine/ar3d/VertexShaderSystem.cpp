/*
 * Finds or links a vertex shader for each combination of vertex type, flags, texture mode,
 * lighting and stage set-up, and keeps the results in an array of entries. A draw goes through
 * select, which builds a key, lets find complete it and search the array, and falls back to link;
 * the first link loads the fragment groups. bind then puts the chosen entry on the device, and
 * set_constant writes through the register map stored in that entry. One shared system holds all
 * this and can only be created once the device exists. An entry pointer is good until that entry
 * is replaced or release_shaders runs.
 */
#include "Engine/ar3d/VertexShaderSystem.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/PixelShaderTable.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/ShadowMap.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/ResLx.h"
#include "Engine/ilib/Util.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Each name fills the %s of the file pattern in load_fragments, so it has to match a source file's
// name.
const char* const kFragmentGroups[13] = {"DEFAULT", "FOG",      "H_SKIN", "H_BLEND",  "LIGHT", "SCATTER", "XFORM",
                                         "CLIP_P",  "CELSHADE", "MORPH",  "PARTICLE", "SM",    "PYL"};

VertexShaderSystem* g_system = nullptr;
IncludeCallback g_include;

// One line to the log; the text is kept in a static buffer, as the log takes lines as given.
void log_line(const char* format, const char* a, const char* b = "") {
  static char line[1024];
  // Text beyond 1023 characters is cut. A format with one %s simply leaves b unused, which printf
  // allows.
  std::snprintf(line, sizeof(line), format, a, b);
  startup_log(line);
}

// A zero FVF code gives false, so a type with neither a code nor a layout of its own ends up
// without a declaration.
bool fvf_declaration(DWORD fvf, D3DVERTEXELEMENT9 out[MAX_FVF_DECL_SIZE]) {
  return fvf && SUCCEEDED(D3DXDeclaratorFromFVF(fvf, out));
}

constexpr D3DVERTEXELEMENT9 kEnd = D3DDECL_END();

// Every element reads stream 0, so one interleaved vertex buffer has to hold the whole vertex.
D3DVERTEXELEMENT9 element(WORD offset, BYTE type, BYTE usage, BYTE index) {
  return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

}  // namespace

// The constructor replaces this value according to the device's shader version; load_fragments
// then hands it to the fragment sources as MAX_BONE_COUNT.
int32_t VertexShaderSystem::max_bone_count = 40;
// Points at a local of load_fragments while the groups are gathered and is null otherwise, which
// makes Open fail.
ResLx* IncludeCallback::archive = nullptr;

// ---------------------------------------------------------------------------
// Include handling

HRESULT IncludeCallback::Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID, LPCVOID* data, UINT* bytes) {
  if (!archive || !name || !data || !bytes) return E_FAIL;
  const int n = archive->find(name);
  if (n <= 0) return E_FAIL;
  // The caller gets the archive's own pointer, not a copy made here, so the archive has to stay
  // open until the gather is over.
  const unsigned char* item = archive->read(n);
  if (!item) return E_FAIL;
  *data = item;
  *bytes = archive->size(n);
  return S_OK;
}

// Open allocates nothing itself, so there is nothing to give back.
HRESULT IncludeCallback::Close(LPCVOID) { return S_OK; }

// ---------------------------------------------------------------------------
// Pure rules

bool vertex_shader_needed(int vertex_type, int32_t texture_mode, uint32_t flags) {
  // This flag wins over every later test, so even a skinned type 7 goes without a shader when it
  // is set.
  if (flags & 0x40000) return false;
  if (texture_mode == 13 || (texture_mode >= 38 && texture_mode <= 41)) return true;
  // One bit of the mask is enough: type 4 in mode 0 needs a shader with flags 0x1 but none with
  // flags 0x2, which the mask lacks.
  if (flags & 0x17B4Du) return true;
  return vertex_type == 7 || vertex_type == 10 || vertex_type == 11;
}

// Types with a case here get a hand-written element list; the others are derived from their FVF
// code. Offsets are in bytes and must agree with the stride in the vertex type table: the last
// element of type 5 starts at 60 and takes 12 bytes, which gives its stride of 72.
bool vertex_declaration_of(const VertexType& type, D3DVERTEXELEMENT9 out[MAX_FVF_DECL_SIZE]) {
  using E = D3DVERTEXELEMENT9;
  std::vector<E> list;
  switch (type.type) {
    case 5:
      list = {element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
              element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
              element(24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
              element(28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
              element(36, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1),
              element(48, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 2),
              element(60, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 3)};
      break;
    case 7:
    case 11:
      list = {element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
              element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0),
              element(24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
              element(36, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1),
              element(48, D3DDECLTYPE_SHORT2, D3DDECLUSAGE_TEXCOORD, 2),
              element(52, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 3),
              element(60, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
              element(64, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0)};
      // Type 11 is type 7 with three more vectors behind it.
      if (type.type == 11)
        list.insert(list.end(), {element(72, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1),
                                 element(84, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 4),
                                 element(96, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_COLOR, 1)});
      break;
    case 9:
      list = {element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
              element(12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
              element(16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0),
              element(24, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 1),
              element(40, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 2),
              element(56, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1),
              element(68, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 3)};
      break;
    case 10:
      list = {element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0),
              element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT, 0),
              element(24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0),
              element(36, D3DDECLTYPE_SHORT2, D3DDECLUSAGE_TEXCOORD, 2),
              element(40, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0),
              element(44, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0)};
      break;
    default: return fvf_declaration(type.fvf, out);
  }
  size_t i = 0;
  for (; i < list.size(); ++i) out[i] = list[i];
  // Direct3D finds the length of the array by this end marker, so it must follow the last element
  // directly.
  out[i] = kEnd;
  return true;
}

// ---------------------------------------------------------------------------
// The system

VertexShaderSystem::VertexShaderSystem() {
  ScatteringParameters::set_defaults(&scattering);
  // The constant table is shared and changed below, so it is reset first; otherwise a system made
  // later would start from the cut-down sizes of an earlier one.
  reset_vs_constants();
  const D3DCAPS9& caps = RenderDevice::caps;
  if (D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) == 1) {
    // Under shader version 1 these constants shrink to one register each, and set_constant cuts
    // longer writes to that size.
    for (int id = 21; id <= 36; ++id) vs_constants[id].registers = 1;
    // A bone takes three registers and 18 are held back from the bones: 96 constants give (96 -
    // 18) / 3 = 26 bones. The test against 18 keeps the unsigned subtraction from wrapping.
    int32_t bones = caps.MaxVertexShaderConst > 18 ? static_cast<int32_t>((caps.MaxVertexShaderConst - 18) / 3) : 0;
    if (bones > 40) bones = 40;
    max_bone_count = bones;
    vs_constants[13].registers = 3 * bones;
  } else {
    // Here the table's size stands and the bone count follows from it, so the two agree in both
    // branches.
    max_bone_count = vs_constants[13].registers / 3;
  }
}

VertexShaderSystem::~VertexShaderSystem() { destroy(); }

VertexShaderSystem* VertexShaderSystem::instance() { return g_system; }

void VertexShaderSystem::create() {
  // The constructor reads the device's caps, so without a device nothing is made. A repeated call
  // keeps the existing system, and a failed allocation leaves the pointer null.
  if (g_system || !RenderDevice::device) return;
  g_system = new (std::nothrow) VertexShaderSystem;
}

void VertexShaderSystem::destroy_instance() {
  delete g_system;
  g_system = nullptr;
}

const char* VertexShaderSystem::profile() const {
  // load_fragments chooses its folder and archive by the same version test; the two must stay in
  // step, or fragments would be linked for a profile they were not written for.
  return D3DSHADER_VERSION_MAJOR(RenderDevice::caps.VertexShaderVersion) >= 2 ? "vs_2_0" : "vs_1_1";
}

// Runs from link while there is no linker. It returns false only when the linker cannot be made,
// and the next link then tries again; unreadable groups still give true, so the files are not read
// again while the linker lives.
bool VertexShaderSystem::load_fragments() {
  IDirect3DDevice9* device = RenderDevice::device;
  if (!device || FAILED(D3DXCreateFragmentLinker(device, 0x5000, &linker)) || !linker) {
    linker = nullptr;
    return false;
  }
  const bool vs20 = D3DSHADER_VERSION_MAJOR(RenderDevice::caps.VertexShaderVersion) >= 2;
  const char* archive_name = vs20 ? "SHADER\\vs20.res" : "SHADER\\vs11.res";
  const char* pattern = vs20 ? "shader\\vertex shader\\dx9\\vs20\\%s.txt" : "shader\\vertex shader\\dx9\\vs11\\%s.txt";
  ResLx archive;
  if (Util::file_exists(archive_name) && archive.init(archive_name, 1, 0))
    IncludeCallback::archive = &archive;
  else
    log_line("%s is missing: fragment includes cannot be read", archive_name);

  char bones[16];
  std::snprintf(bones, sizeof(bones), "%d", static_cast<int>(max_bone_count));
  // The pair of nulls ends the macro list for D3DX. The bone count has to be final by now, since
  // it is compiled into the fragments.
  const D3DXMACRO macros[2] = {{"MAX_BONE_COUNT", bones}, {nullptr, nullptr}};
  for (const char* group : kFragmentGroups) {
    char name[FILE_NAME_MAX + 1];
    std::snprintf(name, sizeof(name), pattern, group);
    // A missing group is reported and skipped: the combinations that use none of its
    // fragments still link, and the others draw with the fixed-function pipeline.
    if (!Util::file_exists(name)) {
      log_line("vertex-shader fragments %s are missing", name);
      continue;
    }
    File file;
    if (!file.open(name, 0)) continue;
    const int size = file.size();
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
    // An empty file is treated like one that cannot be read. The text gets no terminating zero, so
    // its size is passed along with it.
    if (size <= 0 || !file.read(text.data(), size)) {
      log_line("vertex-shader fragments %s cannot be read", name);
      continue;
    }
    file.close();
    ++group_reads;
    ID3DXBuffer *gathered = nullptr, *errors = nullptr;
    const HRESULT hr =
        D3DXGatherFragments(text.data(), static_cast<UINT>(text.size()), macros, &g_include, 0, &gathered, &errors);
    if (errors) {
      // Warnings go to the log; only a failed gather stops.
      if (FAILED(hr))
        ErrorHandler::fatal("%s:\n%s", name, static_cast<const char*>(errors->GetBufferPointer()));
      else
        log_line("%s: %s", name, static_cast<const char*>(errors->GetBufferPointer()));
      errors->Release();
    }
    if (SUCCEEDED(hr) && gathered) {
      if (FAILED(linker->AddFragments(static_cast<const DWORD*>(gathered->GetBufferPointer()))))
        log_line("vertex-shader fragments %s repeat a fragment name: the group is left out", name);
    }
    if (gathered) gathered->Release();
  }
  // The archive is a local of this function, so the shared pointer must be cleared before it goes
  // out of scope.
  IncludeCallback::archive = nullptr;
  archive.deinit();
  return true;
}

// Completes the key with what the shader must light. The order of the tests decides: with flags
// 0x2001 a type 5 vertex that has a normal is lit, because 0x1 is tested before 0x2000, while type
// 7 with the same flags is unlit.
void VertexShaderSystem::derive_lighting(VertexShaderEntry* key) const {
  IDirect3DDevice9* device = RenderDevice::device;
  const VertexType& vt = *key->vertex_type;
  const int type = vt.type;
  key->point_lights = key->directional_lights = key->spot_lights = 0;
  if ((key->flags & 0x40) || vt.no_normal) {
    key->lighting = key->specular = 0;
  } else if ((key->flags & 0x1) && (type == 5 || type == 11)) {
    key->lighting = 1;
    key->specular = 0;
  } else if (key->flags & 0x2000) {
    key->lighting = key->specular = 0;
  } else if (key->flags & 0x10000) {
    key->lighting = key->specular = 1;
  } else {
    // These stay zero if the device is absent or the query fails, which means unlit.
    DWORD lighting = 0, specular = 0;
    if (device) {
      device->GetRenderState(D3DRS_LIGHTING, &lighting);
      device->GetRenderState(D3DRS_SPECULARENABLE, &specular);
    }
    key->lighting = lighting ? 1 : 0;
    key->specular = specular ? 1 : 0;
  }
  if (key->lighting && device) {
    // Only slots marked in use are queried. The results are presence marks and not counts, so
    // three point lights still give 1.
    for (uint32_t i = 0; i < RenderDevice::light_slot_count && i < 8; ++i) {
      if (!RenderDevice::light_slots[i]) continue;
      D3DLIGHT9 light;
      if (FAILED(device->GetLight(i, &light))) continue;
      if (light.Type == D3DLIGHT_POINT) key->point_lights = 1;
      if (light.Type == D3DLIGHT_SPOT) key->spot_lights = 1;
      if (light.Type == D3DLIGHT_DIRECTIONAL) key->directional_lights = 1;
    }
  }
  // Under shader version 1 these types drop specular and spot lights from the key, so find and
  // link both work with the reduced set.
  if ((type == 7 || type == 10 || type == 11) && D3DSHADER_VERSION_MAJOR(RenderDevice::caps.VertexShaderVersion) == 1) {
    key->specular = 0;
    key->spot_lights = 0;
  }
}

// Returns a one-based position so that 0 can mean no match. A hit at index 2 gives 3; an entry at
// index 2 that lacks a needed light kind gives -3, telling select to have it replaced. The key's
// lighting fields are filled in on the way, so link must come after this call.
int VertexShaderSystem::find(VertexShaderEntry* key) const {
  derive_lighting(key);
  auto stages_equal = [key](const VertexShaderEntry* e) {
    return std::memcmp(e->texcoord_index, key->texcoord_index, sizeof(key->texcoord_index)) == 0 &&
           std::memcmp(e->transform_flags, key->transform_flags, sizeof(key->transform_flags)) == 0;
  };
  for (int i = 0; i < count; ++i) {
    const VertexShaderEntry* e = entries[i];
    // Vertex types can be compared by address because vertex_type_info hands out pointers into one
    // static table.
    if (e->vertex_type != key->vertex_type || e->flags != key->flags || e->fog_stage != key->fog_stage ||
        e->world_ambient_source != key->world_ambient_source || e->lighting != key->lighting ||
        e->specular != key->specular || e->directional_lights != key->directional_lights ||
        e->diffuse_source != key->diffuse_source || e->ambient_source != key->ambient_source ||
        e->specular_source != key->specular_source)
      continue;
    // A different texture mode does not always rule an entry out. For type 7, an entry of mode 3
    // can serve a key of mode 5 with flags 0x4, but not with flags 0x800; adding 0x2000 to those
    // lets it match again.
    if (e->texture_mode != key->texture_mode) {
      if (key->texture_mode == 13) continue;
      if ((!(key->flags & 0x2000) && (key->flags & (0x4000 | 0x800))) || key->vertex_type->type == 10) continue;
    }
    // An entry with point or spot lights also serves a key without them; only a kind the entry
    // lacks asks for a new link.
    if ((key->point_lights && !e->point_lights) || (key->spot_lights && !e->spot_lights)) return -(i + 1);
    if (stages_equal(e)) return i + 1;
  }
  return 0;
}

// The caller owns the returned reference. Null means the type has no layout or the device refused
// it.
IDirect3DVertexDeclaration9* VertexShaderSystem::create_declaration(const VertexType& type) {
  D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE];
  IDirect3DVertexDeclaration9* declaration = nullptr;
  if (!vertex_declaration_of(type, elements) ||
      FAILED(RenderDevice::device->CreateVertexDeclaration(elements, &declaration)))
    return nullptr;
  return declaration;
}

void VertexShaderSystem::read_constant_registers(VertexShaderEntry* entry) {
  // -1 marks a constant the shader lacks, and set_constant skips it. Filling the map first keeps
  // it valid through the early returns below.
  for (int32_t& r : entry->registers) r = -1;
  UINT size = 0;
  // The first call asks only for the size in bytes, which is then rounded up to whole DWORDs: 10
  // bytes would take 3.
  if (FAILED(entry->shader->GetFunction(nullptr, &size)) || size < 4) return;
  std::vector<DWORD> function((size + 3) / 4);
  if (FAILED(entry->shader->GetFunction(function.data(), &size))) return;
  ID3DXConstantTable* table = nullptr;
  if (FAILED(D3DXGetShaderConstantTable(function.data(), &table)) || !table) return;
  for (int id = 0; id < VS_CONSTANT_COUNT; ++id) {
    D3DXHANDLE h = table->GetConstantByName(nullptr, vs_constants[id].name);
    D3DXCONSTANT_DESC desc;
    UINT n = 1;
    // n goes in as room for one description and comes back as the number found.
    if (h && SUCCEEDED(table->GetConstantDesc(h, &desc, &n)) && n == 1)
      entry->registers[id] = static_cast<int32_t>(desc.RegisterIndex);
  }
  table->Release();
}

void VertexShaderSystem::free_entry(VertexShaderEntry* entry) {
  if (!entry) return;
  if (entry->shader) entry->shader->Release();
  if (entry->declaration) entry->declaration->Release();
  delete entry;
}

// A positive replace is the one-based slot to overwrite, and 0 appends. The result is the
// one-based slot, or 0 when memory or the linker fails; a slot can hold an entry without a shader,
// so the caller has to check.
int VertexShaderSystem::link(const VertexShaderEntry& key, int replace) {
  if (!linker && !load_fragments()) return 0;
  // Only an append needs room. Growing moves the pointers and not the entries, so current and
  // choices already handed out stay valid.
  if (replace <= 0 && (!entries || count >= capacity)) {
    VertexShaderEntry** grown = new (std::nothrow) VertexShaderEntry*[static_cast<size_t>(capacity) + 8];
    if (!grown) return 0;
    for (int i = 0; i < count; ++i) grown[i] = entries[i];
    delete[] entries;
    entries = grown;
    capacity += 8;
  }
  // The copy carries the lighting fields derived by find, and later searches compare against them.
  VertexShaderEntry* entry = new (std::nothrow) VertexShaderEntry(key);
  if (!entry) return 0;
  entry->shader = nullptr;
  entry->declaration = create_declaration(*key.vertex_type);

  FragmentChain chain;
  ChainDevice device;
  device.shadow_technique = shadow_map_technique();
  device.max_user_clip_planes = RenderDevice::caps.MaxUserClipPlanes;
  device.pixel_shader_version = RenderDevice::caps.PixelShaderVersion;
  RenderDevice::device->GetRenderState(D3DRS_COLORVERTEX, &device.color_vertex);
  build_fragment_chain(key, device, &chain);
  D3DXHANDLE handles[VS_CHAIN_MAX];
  bool missing = false;
  for (int i = 0; i < chain.count; ++i) {
    handles[i] = linker->GetFragmentHandleByName(chain.names[i]);
    if (!handles[i]) {
      // Fragments missing from the folder: reported once, the draw goes without a shader.
      static bool reported = false;
      if (!reported) log_line("vertex-shader fragment %s is missing: drawing without a vertex shader", chain.names[i]);
      reported = true;
      missing = true;
      break;
    }
  }
  if (!missing) {
    ID3DXBuffer* errors = nullptr;
    // Counts attempts, since the outcome is not known yet.
    ++links;
    const HRESULT hr =
        linker->LinkVertexShader(profile(), 0, handles, static_cast<UINT>(chain.count), &entry->shader, &errors);
    if (errors) {
      if (FAILED(hr))
        ErrorHandler::fatal("Vertex shader link:\n%s", static_cast<const char*>(errors->GetBufferPointer()));
      else
        log_line("vertex shader link: %s", static_cast<const char*>(errors->GetBufferPointer()));
      errors->Release();
    }
    if (FAILED(hr) && entry->shader) {
      entry->shader->Release();
      entry->shader = nullptr;
    }
  }
  // A combination that cannot link keeps its entry without a shader, so that later draws of
  // it go with the fixed-function pipeline without trying again until the next reset.
  if (entry->shader) {
    read_constant_registers(entry);
  } else {
    // select returns null for an entry without a shader, so its declaration would never be bound.
    for (int32_t& r : entry->registers) r = -1;
    if (entry->declaration) entry->declaration->Release();
    entry->declaration = nullptr;
  }
  if (replace > 0 && replace <= count) {
    // The old entry is deleted on the next line, so current must not keep pointing at it.
    if (current == entries[replace - 1]) current = nullptr;
    free_entry(entries[replace - 1]);
    entries[replace - 1] = entry;
    return replace;
  }
  entries[count++] = entry;
  return count;
}

VertexShaderEntry* VertexShaderSystem::select(int vertex_type, int32_t, int32_t texture_mode, uint32_t flags,
                                              int32_t fog_stage, const int32_t (*stage_cache)[10], uint32_t cull) {
  // The bit is dropped before the key is built, so draws that differ only in it share one entry.
  flags &= ~0x80u;
  const VertexType* vt = vertex_type_info(vertex_type);
  if (!vt || !RenderDevice::device || !vertex_shader_needed(vertex_type, texture_mode, flags)) return nullptr;
  VertexShaderEntry key;
  key.vertex_type = vt;
  key.flags = flags;
  key.fog_stage = fog_stage;
  key.texture_mode = texture_mode;
  DWORD v = 0;
  RenderDevice::device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &v);
  key.diffuse_source = v;
  // Clearing v before each query keeps a failed one from passing on the previous state's value.
  v = 0;
  RenderDevice::device->GetRenderState(D3DRS_AMBIENTMATERIALSOURCE, &v);
  key.ambient_source = v;
  v = 0;
  RenderDevice::device->GetRenderState(D3DRS_SPECULARMATERIALSOURCE, &v);
  key.specular_source = v;
  for (int s = 0; s < 8; ++s) {
    // Without a stage cache, each stage reads the coordinate set of its own number and has no
    // transform.
    key.texcoord_index[s] = stage_cache ? stage_cache[s][STAGE_TEXCOORD] : s;
    key.transform_flags[s] = stage_cache ? stage_cache[s][STAGE_TRANSFORM] : 0;
  }
  key.world_ambient_source = cull & 0xF000u;
  int n = find(&key);
  // The negated result becomes the replace argument: -3 relinks slot 3, and 0 appends a new entry.
  if (n <= 0) n = link(key, -n);
  if (n <= 0 || !entries[n - 1]->shader) return nullptr;
  current = entries[n - 1];
  return current;
}

const void* VertexShaderSystem::select(const RenderStates& states, const int32_t (*stage_cache)[10]) {
  return select(states.vertex_type, states.render_mode, states.texture_mode, states.flags, states.fog_stage,
                stage_cache, states.cull);
}

// The choice must come from select, because the cast is unchecked. Null leaves the device as it
// is.
void VertexShaderSystem::bind(const void* choice) {
  const VertexShaderEntry* e = static_cast<const VertexShaderEntry*>(choice);
  if (!e || !RenderDevice::device) return;
  RenderDevice::device->SetVertexDeclaration(e->declaration);
  RenderDevice::device->SetVertexShader(e->shader);
  // The new shader may keep its constants in other registers, so every group has to be written
  // again.
  dirty = 0xFFFFFFFFu;
}

void VertexShaderSystem::set_constant(VertexShaderEntry* entry, int id, int first, int n, const void* data) {
  if (!entry) entry = current;
  if (!entry || id < 0 || id >= VS_CONSTANT_COUNT || !data || first < 0 || n <= 0 || !RenderDevice::device) return;
  const int reg = entry->registers[id];
  const int total = vs_constants[id].registers;
  if (reg < 0 || first >= total) return;
  // For a constant of 4 registers, a write of 5 from register 2 is cut to 2, which protects the
  // registers of its neighbours.
  if (first + n > total) n = total - first;
  const UINT start = static_cast<UINT>(reg + first);
  // n counts registers: the float and integer kinds read four values for each, the boolean kind
  // one BOOL.
  switch (vs_constants[id].kind) {
    case 1: RenderDevice::device->SetVertexShaderConstantB(start, static_cast<const BOOL*>(data), n); break;
    case 2: RenderDevice::device->SetVertexShaderConstantI(start, static_cast<const int*>(data), n); break;
    default: RenderDevice::device->SetVertexShaderConstantF(start, static_cast<const float*>(data), n); break;
  }
}

// The linker stays, so later draws link again without reading the fragment files.
void VertexShaderSystem::release_shaders() {
  for (int i = 0; i < count; ++i) free_entry(entries[i]);
  delete[] entries;
  entries = nullptr;
  capacity = count = 0;
  current = nullptr;
}

void VertexShaderSystem::destroy() {
  release_shaders();
  if (linker) linker->Release();
  linker = nullptr;
}

// ---------------------------------------------------------------------------
// The device's shader objects: made with the device, emptied around a reset, destroyed at
// its release.

void create_shader_objects() {
  // The device must already exist, or the create call below does nothing.
  PixelShaderTable::instance()->clear();
  VertexShaderSystem::create();
}

void release_shader_objects() {
  if (g_system) g_system->release_shaders();
  PixelShaderTable::instance()->release_all();
}

// The linker goes with the system, so the fragment groups are read again after the next create.
void destroy_shader_objects() {
  VertexShaderSystem::destroy_instance();
  PixelShaderTable::instance()->release_all();
}
