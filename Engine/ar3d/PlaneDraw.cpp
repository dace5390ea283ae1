// Drawing a plane through the render device, material run by material run: transforms, bone
// palettes, per-material render state, animated texture frames and projected reflections.
// State calls go through the device's records, so that what the device already holds is not
// sent again; nothing here allocates.
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneRuns.h"

#include "Engine/TextureEffect.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ar3d/VertexShaderSystem.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ar3d/View.h"
#include "Engine/ilib/ErrorHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

using plane_runs::Borrowed;
using plane_runs::run_end;
using plane_runs::takes_part;

constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
constexpr int kBonesPerBatch = 40;
constexpr int kBonePaletteConstant = 13;
constexpr int kMorphPaletteConstant = 65;
constexpr int kBlendMatrixConstant0 = 14;
constexpr int kBlendMatrixConstant1 = 15;

bool is_texture_effect_mode(int32_t mode) { return mode >= 0x1000000 && mode <= 0x1FFFFFF; }

bool passes_filter(int32_t filter, int32_t texture_mode) {
  if (filter == 0 || filter > 0x3000000) return true;
  if (filter < 0x10000) return texture_mode == filter;
  return texture_mode > 0xFFFF;
}

// The material of entry index m: the plane's own, or a fresh default one for an index past
// the count (released again after the run).
class RunMaterial {
public:
  RunMaterial(Plane* p, uint32_t m) {
    if (m < static_cast<uint32_t>(p->material_count) && p->materials) {
      material_ = &p->materials[m];
      index_ = static_cast<int32_t>(m);
    } else {
      fallback_.init();
      material_ = &fallback_;
    }
  }
  ~RunMaterial() {
    if (material_ == &fallback_) fallback_.release_textures();
  }
  RunMaterial(const RunMaterial&) = delete;
  RunMaterial& operator=(const RunMaterial&) = delete;
  PlaneMaterial* get() { return material_; }
  // The plane's index of the material, -1 for the default one.
  int32_t index() const { return index_; }

private:
  PlaneMaterial fallback_;
  PlaneMaterial* material_ = nullptr;
  int32_t index_ = -1;
};

// In a shadow-map view only planes that cast at the current shadow mode are drawn.
bool shadow_view_skips(const Plane* p, const View* view) {
  return view && view->shadow_depth_pass && !(p->shadow_cast_level > 0 && (p->get_render_flags(view) & 0x2000u));
}

void count_glow(const Plane* p, View* view) {
  if (p->glow && view) ++view->glowing_planes;
}

// Drawing always uses the triangle list: a plane that selected strips gives them up once.
void drop_strips(Plane* p) {
  if (!p->strips_in_use) return;
  p->strips_in_use = 0;
  if (p->index_buffer) p->index_buffer->Release();
  p->index_buffer = nullptr;
}

bool buffer_missing(const Plane* p) { return p->buffer_mode == 0 && (!p->vertex_buffer || !p->index_buffer); }

void build_tangents_when_due(Plane* p) {
  if (p->world_space && p->vertex_type == 5 && p->bump && !p->tangents_built) {
    p->tangents_built = 1;
    p->build_tangent_frames();
  }
}

// The level of detail to draw instead of the plane, or null.
Plane* level_to_draw(Plane* p, View* view) {
  if (p->lod_count <= 0) return nullptr;
  int level = p->select_lod(view);
  if (level == 0) return nullptr;
  return p->get_lod(&level, true);
}

const D3DMATRIX* frame_matrix(Plane* p, int i) {
  return p->frames && i < p->frame_count ? p->frames[i].get_world_matrix() : &kIdentity;
}

void set_world(Plane* p) {
  IDirect3DDevice9* device = RenderDevice::device;
  const D3DMATRIX* m0 = frame_matrix(p, 0);
  if (p->world_space) {
    if (DeviceWorldRecord::world_state != DEVICE_WORLD_IDENTITY) {
      DeviceWorldRecord::world_state = DEVICE_WORLD_IDENTITY;
      DeviceWorldRecord::transforms_stale = 1;
      device->SetTransform(D3DTS_WORLD, &kIdentity);
    }
  } else {
    DeviceWorldRecord::world_state = DEVICE_WORLD_OBJECT;
    device->SetTransform(D3DTS_WORLD, m0);
  }
  DeviceWorldRecord::object_matrix = *m0;
  DeviceWorldRecord::transforms_stale = 1;
}

// Frame 1's matrix, identity for a plane of one frame.
const D3DMATRIX* second_matrix(Plane* p) { return frame_matrix(p, 1); }

bool blend_matrices_supported() { return RenderDevice::caps.MaxVertexBlendMatrices > 1; }

void set_transforms(Plane* p) {
  set_world(p);
  if (p->vertex_type == 8 && blend_matrices_supported())
    RenderDevice::device->SetTransform(D3DTS_WORLD1, second_matrix(p));
}

// The group-after-group form: the second blend matrix is cleared for every plane that does
// not blend, and a single-frame blending plane keeps what the group before set.
void set_group_transforms(Plane* p) {
  set_world(p);
  if (p->world_space) {
    if (p->vertex_type == 8 && blend_matrices_supported())
      RenderDevice::device->SetTransform(D3DTS_WORLD1, second_matrix(p));
    return;
  }
  if (p->vertex_type != 8 || !blend_matrices_supported())
    RenderDevice::device->SetTransform(D3DTS_WORLD1, &kIdentity);
  else if (p->frame_count > 1)
    RenderDevice::device->SetTransform(D3DTS_WORLD1, frame_matrix(p, 1));
}

// A bone matrix as the shaders take it: three registers, the matrix's columns.
void transpose_43(float* out, const D3DMATRIX& m) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) out[4 * c + r] = m.m[r][c];
}

// Writes the plane's bones and constant blocks into the registers of the shader current now;
// gives that shader.
const VertexShaderEntry* upload_constants(Plane* p) {
  VertexShaderSystem* vss = VertexShaderSystem::instance();
  if (!vss) return nullptr;
  float registers[kBonesPerBatch * 12];
  const int type = p->vertex_type;
  const int palette = type == 7 || type == 11 ? kBonePaletteConstant : type == 10 ? kMorphPaletteConstant : -1;
  if (palette >= 0 && p->frames) {
    for (int first = 0; first < p->frame_count; first += kBonesPerBatch) {
      const int n = std::min(kBonesPerBatch, p->frame_count - first);
      for (int b = 0; b < n; ++b) transpose_43(registers + 12 * b, *p->frames[first + b].get_world_matrix());
      vss->set_constant(nullptr, palette, 3 * first, 3 * n, registers);
    }
  } else if (type == 8 && RenderDevice::vertex_shader_bound) {
    transpose_43(registers, *frame_matrix(p, 0));
    vss->set_constant(nullptr, kBlendMatrixConstant0, 0, 3, registers);
    transpose_43(registers, *second_matrix(p));
    vss->set_constant(nullptr, kBlendMatrixConstant1, 0, 3, registers);
  }
  for (int i = 0; i < p->constant_block_count; ++i) {
    const PlaneConstantBlock& b = p->constant_blocks[i];
    if (b.data && b.count > 0) vss->set_constant(nullptr, b.id, 0, b.count, b.data);
  }
  return vss->current;
}

// Each linked shader places its constants in registers of its own, and a material's run may
// bind another shader than the one current when the plane's constants were written (the
// first skinned plane after an unskinned draw, a second material of another kind): the run's
// shader gets them again, or it would pose the plane with another shader's registers.
void refresh_constants(Plane* p, const VertexShaderEntry*& written_for) {
  const VertexShaderSystem* vss = VertexShaderSystem::instance();
  if (!vss || !RenderDevice::vertex_shader_bound || vss->current == written_for) return;
  written_for = upload_constants(p);
}

void set_stencil_reference(Plane* p, const View* view) {
  const int bits = RenderDevice::stencil_bits;
  if (bits <= 3 || !view || !view->scene || !view->scene->shadow_volumes_on()) return;
  RenderDevice::device->SetRenderState(D3DRS_STENCILREF, p->get_stencil_mark() ? 1u << (bits - 1) : 0u);
}

// Binds the plane's geometry: its own buffers (mode 0) or a copy in the shared dynamic buffers
// (mode 1). False, drawing nothing, when a buffer is missing (a device that was lost) or the
// vertices do not fit the shared buffer.
bool bind_geometry(Plane* p) {
  IDirect3DDevice9* device = RenderDevice::device;
  if (p->vertex_count <= 0 || p->triangle_count <= 0) return false;
  if (p->buffer_mode == 0) {
    plane_runs::share_source_buffers(p);
    if (!p->vertex_buffer || !p->index_buffer) return false;
    HRESULT hr =
        device->SetStreamSource(0, p->vertex_buffer, 0, static_cast<UINT>(plane_vertex_stride(p->vertex_type)));
    if (FAILED(hr)) {
      ErrorHandler::fatal("Cannot set vertex buffer (%s)", RenderDevice::error_string(hr));
      return false;
    }
    hr = device->SetIndices(p->index_buffer);
    if (FAILED(hr)) {
      ErrorHandler::fatal("Cannot set index buffer (%s)", RenderDevice::error_string(hr));
      return false;
    }
    RenderDevice::set_vertex_type(p->vertex_type);
    return true;
  }
  if (!p->vertices || !p->triangles || static_cast<uint32_t>(p->vertex_count) > DYNAMIC_VB_VERTICES) return false;
  if (RenderDevice::upload_vertices(p->vertex_type, p->vertices, static_cast<uint32_t>(p->vertex_count)) < 0)
    return false;
  // A list longer than the shared index buffer goes up run by run as it is drawn.
  const uint32_t indices = 3u * static_cast<uint32_t>(p->triangle_count);
  if (indices <= DYNAMIC_IB_INDICES && RenderDevice::upload_indices(p->triangles, indices, 0) < 0) return false;
  return true;
}

// An indexed draw from the shared buffers of `primitives` primitives of `per` indices each,
// starting at index `first`.
void dynamic_indexed(const Plane* p, int code, uint32_t first, uint32_t primitives, uint32_t per) {
  if (3u * static_cast<uint32_t>(p->triangle_count) <= DYNAMIC_IB_INDICES) {
    RenderDevice::draw_indexed(code, first, primitives);
    return;
  }
  const uint32_t step = DYNAMIC_IB_INDICES / per;
  for (uint32_t done = 0; done < primitives; done += step) {
    const uint32_t n = std::min(step, primitives - done);
    if (RenderDevice::upload_indices(p->triangles + first + done * per, n * per, 0) < 0) return;
    RenderDevice::draw_indexed(code, 0, n);
  }
}

void issue_run(Plane* p, uint32_t first, uint32_t end, uint32_t lo, uint32_t hi) {
  if (end <= first) return;
  if (p->buffer_mode == 0) {
    if (hi < lo) return;
    RenderDevice::device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, lo, hi - lo + 1, 3 * first, end - first);
    RenderDevice::stats_current[STAT_TRIANGLES] += end - first;
    return;
  }
  if (!p->has_lines_or_points) {
    dynamic_indexed(p, 4, 3 * first, end - first, 3);
    return;
  }
  for (uint32_t i = first; i < end;) {
    const int size = triangle_entry_size(p->triangles, static_cast<int32_t>(i));
    uint32_t block_end = i + 1;
    while (block_end < end && triangle_entry_size(p->triangles, static_cast<int32_t>(block_end)) == size) ++block_end;
    if (size == 4) {
      dynamic_indexed(p, 4, 3 * i, block_end - i, 3);
    } else if (size == 2) {
      for (uint32_t k = i; k < block_end; ++k) dynamic_indexed(p, 2, 3 * k, 1, 2);
    } else {
      // Points drawn straight from the vertices, one list per stretch of consecutive ones.
      for (uint32_t k = i; k < block_end;) {
        const uint16_t start = p->triangles[3 * k];
        uint32_t n = 1;
        while (k + n < block_end && p->triangles[3 * (k + n)] == start + n) ++n;
        RenderDevice::draw(1, start, n);
        k += n;
      }
    }
    i = block_end;
  }
}

void vertex_range(const Plane* p, uint32_t m, uint32_t* lo, uint32_t* hi) {
  if (p->group_ranges && m < static_cast<uint32_t>(p->material_count)) {
    *lo = p->group_ranges[m].lowest;
    *hi = p->group_ranges[m].highest;
  } else {
    *lo = 0;
    *hi = static_cast<uint32_t>(p->vertex_count - 1);
  }
}

// The number that follows `pattern` in `name` (any case), 0 when the pattern does not occur.
int frame_number(const char* name, const char* pattern) {
  const size_t n = std::strlen(pattern);
  for (const char* s = name; *s; ++s) {
    if (strncasecmp(s, pattern, n) != 0) continue;
    int value = 0;
    for (const char* d = s + n; *d >= '0' && *d <= '9' && value < 100000; ++d) value = value * 10 + (*d - '0');
    return value;
  }
  return 0;
}

void animate_textures(const Plane* p, PlaneMaterial* m) {
  const int program = m->texture_mode & 0xFFFF;
  const int variant = (m->texture_mode >> 16) & 0xFF;
  const TextureEffect* fx = TextureEffectTable::get(program, variant);
  if (!fx) return;
  const int slots = std::min<int>(fx->stage_count[variant], TEXTURE_EFFECT_STAGES);
  const uint32_t now = sys.game_time;
  for (int s = 0; s < slots; ++s) {
    const TextureEffect::Stage& st = fx->stages[variant][s];
    if (st.frame_count < 2 || !st.frame_base[0]) continue;
    const uint32_t since = now - m->reserved[s];
    if (static_cast<float>(since) < st.frame_interval) continue;
    char current[TEXTURE_NAME_MAX + 16];
    if (m->textures[s])
      std::snprintf(current, sizeof current, "%s", m->textures[s]->name);
    else
      std::snprintf(current, sizeof current, "%s1", st.frame_base);
    const int n = frame_number(current, st.frame_base);
    const int next = n + 1 == st.frame_count ? n + 1 : (n + 1) % st.frame_count;
    char candidate[TEXTURE_NAME_MAX + 16];
    std::snprintf(candidate, sizeof candidate, "%s%d", st.frame_base, next);
    if (!TextureManager::find(candidate)) {
      const float wait = std::min(10.0f * st.frame_interval, 500.0f);
      if (static_cast<float>(since) < wait) continue;
    }
    TextureBase* t = TextureManager::load(candidate, p->bump_mode == 2 ? TEXTURE_LOAD_BUMP : TEXTURE_LOAD_2D, 0);
    // A frame that cannot be read delays the change, as a frame not loaded yet does.
    m->reserved[s] = now;
    if (!t) continue;
    const int32_t stamp = TextureManager::frame_stamp;
    TextureManager::frame_stamp = -5000;
    m->set_texture(s, t);
    TextureManager::frame_stamp = stamp;
    TextureManager::release(t);
  }
}

void set_textures(const PlaneMaterial* m) {
  for (int s = 0; s < 4; ++s) {
    TextureBase* t = m->textures[s];
    RenderDevice::set_stage_texture(RenderDevice::device, s, t ? t->base_texture : nullptr);
  }
}

// Sets the whole state of a material; gives the stage that takes a projected reflection for
// the run, -1 none.
int apply_material(Plane* p, View* view, PlaneMaterial* m, int32_t index) {
  D3DMATERIAL9 d3d_material;
  RenderDevice::set_material(m->to_d3d_material(&d3d_material));
  set_textures(m);
  RenderDevice::set_render_mode(m->render_mode);
  RenderDevice::set_texture_mode(m->texture_mode);
  RenderDevice::set_sampler_mode(m->sampler_mode);
  if (p->texture_factor_tint) {
    D3DCOLOR out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t a = (p->tint >> shift) & 0xFF, b = (m->texture_factor >> shift) & 0xFF;
      out |= (a * b / 255) << shift;
    }
    RenderDevice::set_texture_factor(out);
  } else if (m->texture_mode == 31 || m->texture_mode == 32) {
    RenderDevice::set_texture_factor(m->texture_factor);
  }
  uint32_t flags = p->get_render_flags(view) | (view ? view->get_render_flags() : 0u);
  if (m->render_mode == 25 || m->texture_mode == 39) flags |= 0x10000;
  RenderDevice::set_render_flags(flags);
  RenderDevice::set_cull_mode(m->raster_state);
  RenderDevice::set_glow_phase(View::get_glow_pass());
  RenderDevice::set_stencil_mode(static_cast<int32_t>(m->stencil_mode), 0);
  p->apply_texture_animation(index);
  const int32_t tm = m->texture_mode;
  if (VertexShaderSystem::instance()) {
    const bool far_scaled = tm == 16 || tm == 20 || tm == 21 || tm == 22 || tm == 42;
    DeviceWorldRecord::distance_scale = far_scaled && view && view->far_plane > 0.0f ? 2000.0f / view->far_plane : 1.0f;
  }
  const bool effect = is_texture_effect_mode(tm);
  if (effect) {
    animate_textures(p, m);
    if (p->bump_mode == 2 && view) {
      const D3DMATRIX& v = *view->get_view_matrix();
      const D3DVECTOR& l = p->bump_light;
      for (int c = 0; c < 3; ++c)
        DeviceWorldRecord::bump_light[c] = l.x * v.m[0][c] + l.y * v.m[1][c] + l.z * v.m[2][c];
      DeviceWorldRecord::bump_light[1] = -DeviceWorldRecord::bump_light[1];
    }
  }
  RenderDevice::apply_render_modes(effect ? static_cast<uint16_t>(tm & 0xFFFF) : 0);
  if (view) {
    view->apply_fog(RenderDevice::get_stage_count());
    view->apply_clip_planes();
  }
  if (index < 0 || !p->texture_stages || !p->texture_matrices) return -1;
  const int32_t stage = p->texture_stages[index];
  if (game_reflection_setting() != 2 || !(m->reflectivity > 0.0f) || stage < 0 || stage > 7) return -1;
  RenderDevice::device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage),
                                     &p->texture_matrices[index]);
  RenderDevice::set_stage_transform_flags(stage, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  RenderDevice::set_stage_texcoord_index(stage, static_cast<uint32_t>(stage) | D3DTSS_TCI_CAMERASPACEPOSITION);
  return stage;
}

void end_reflection(int stage) {
  if (stage < 0) return;
  RenderDevice::device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &kIdentity);
  RenderDevice::set_stage_transform_flags(stage, D3DTTFF_DISABLE);
  RenderDevice::set_stage_texcoord_index(stage, static_cast<uint32_t>(stage));
}

// The entries of group g of a plane sorted by material; false when g names no group.
bool group_bounds(const Plane* p, int32_t g, bool whole_when_single, uint32_t* first, uint32_t* end) {
  const uint32_t count = static_cast<uint32_t>(p->triangle_count);
  if (g < 0 || g >= p->material_count) return false;
  if (whole_when_single && p->material_count == 1) {
    *first = 0;
    *end = count;
    return true;
  }
  if (!p->group_ends) return false;
  *first = g == 0 ? 0 : p->group_ends[g - 1];
  *end = p->group_ends[g];
  return *first <= *end && *end <= count;
}

// The runs of draw and draw_filtered.
void draw_runs(Plane* p, View* view, int32_t pass, bool filtered, int32_t filter,
               const VertexShaderEntry* written_for) {
  if (!p->triangle_materials) return;
  const uint32_t count = static_cast<uint32_t>(p->triangle_count);
  for (uint32_t i = 0; i < count;) {
    const uint16_t m = p->triangle_materials[i];
    const uint32_t end = run_end(p, i);
    RunMaterial material(p, m);
    PlaneMaterial* pm = material.get();
    if (takes_part(*pm, pass) && (!filtered || passes_filter(filter, pm->texture_mode))) {
      const int reflection = apply_material(p, view, pm, material.index());
      refresh_constants(p, written_for);
      uint32_t lo, hi;
      vertex_range(p, m, &lo, &hi);
      issue_run(p, i, end, lo, hi);
      end_reflection(reflection);
    }
    i = end;
  }
}

bool any_material_passes(const Plane* p, int32_t filter) {
  if (p->material_count == 0) return passes_filter(filter, 1);  // the default material's mode
  for (int i = 0; i < p->material_count; ++i)
    if (passes_filter(filter, p->materials[i].texture_mode)) return true;
  return false;
}

void full_draw(Plane* p, View* view, int32_t pass, bool filtered, int32_t filter) {
  if (!RenderDevice::device) return;
  if (pass == 2 && p->opaque_state == 1) return;
  count_glow(p, view);
  if (shadow_view_skips(p, view)) return;
  if (filtered && !any_material_passes(p, filter)) return;
  drop_strips(p);
  if (Plane* level = level_to_draw(p, view)) {
    level->draw(view, pass);
    return;
  }
  p->update_buffers();
  build_tangents_when_due(p);
  if (!p->has_pass(pass)) return;
  Borrowed borrowed(p);
  set_transforms(p);
  if (!bind_geometry(p)) return;
  set_stencil_reference(p, view);
  draw_runs(p, view, pass, filtered, filter, upload_constants(p));
}

}  // namespace

int triangle_entry_size(const uint16_t* triangles, int32_t index) {
  const uint16_t* t = triangles + 3 * index;
  if (t[2] != PLANE_NO_INDEX) return 4;
  return t[1] == PLANE_NO_INDEX ? 1 : 2;
}

void Plane::draw(View* view, int32_t pass) { full_draw(this, view, pass, false, 0); }

void Plane::draw_filtered(View* view, int32_t pass, int32_t texture_mode_filter) {
  full_draw(this, view, pass, true, texture_mode_filter);
}

int Plane::draw_group(View* view, int32_t pass, int32_t group, const PlaneMaterial* material) {
  if (!RenderDevice::device) return 0;
  if (pass == 2 && opaque_state == 1) return 0;
  count_glow(this, view);
  if (shadow_view_skips(this, view)) return 1;
  drop_strips(this);
  if (buffer_missing(this)) update_buffers();
  build_tangents_when_due(this);
  Borrowed borrowed(this);
  uint32_t first = 0, end = 0;
  if (!group_bounds(this, group, false, &first, &end) || !triangle_materials) return 0;
  const uint32_t own = first < end ? triangle_materials[first] : static_cast<uint32_t>(group);
  RunMaterial run_material(this, own);
  // A caller's material is copied so that its animated frames can step; the copy is dropped.
  PlaneMaterial given;
  PlaneMaterial* m = run_material.get();
  if (material) {
    given = *material;
    m = &given;
  }
  if (m->render_layer != pass) return 0;
  set_transforms(this);
  if (!bind_geometry(this)) return 1;
  set_stencil_reference(this, view);
  const VertexShaderEntry* written_for = upload_constants(this);
  // The group's own per-material settings (texture animation, reflection stage) go with it,
  // whichever material colours it.
  const int reflection = apply_material(this, view, m, material ? group : run_material.index());
  refresh_constants(this, written_for);
  if (material) {
    // Frames the copy loaded are the caller's material's business: give back what was taken.
    for (int s = 0; s < 4; ++s)
      if (given.textures[s] != material->textures[s]) given.set_texture(s, material->textures[s]);
  }
  uint32_t lo, hi;
  vertex_range(this, static_cast<uint32_t>(group), &lo, &hi);
  issue_run(this, first, end, lo, hi);
  end_reflection(reflection);
  return 1;
}

namespace {

void prepare_shader() {
  if (!RenderDevice::vertex_shader_bound) return;
  if (VertexShaderSystem* vss = VertexShaderSystem::instance()) vss->prepare();
}

bool skips_transforms(const Plane* p) { return p->vertex_type == 7 || p->vertex_type == 11; }

// redraw and redraw_group: the state of the draw just made stays. The whole list reaches
// every vertex, whatever the range of its first material's group: it is drawn over all.
void redraw_entries(Plane* p, uint32_t first, uint32_t end, int32_t group) {
  if (!skips_transforms(p)) set_transforms(p);
  prepare_shader();
  upload_constants(p);
  uint32_t lo = 0, hi = static_cast<uint32_t>(p->vertex_count - 1);
  if (group >= 0) vertex_range(p, static_cast<uint32_t>(group), &lo, &hi);
  if (p->buffer_mode == 0 && buffer_missing(p)) return;
  issue_run(p, first, end, lo, hi);
}

}  // namespace

void Plane::redraw(View* view, int32_t pass) {
  if (!RenderDevice::device) return;
  if (pass == 2 && opaque_state == 1) return;
  count_glow(this, view);
  if (shadow_view_skips(this, view)) return;
  if (frame_count < 2 || buffer_missing(this)) update_buffers();
  Borrowed borrowed(this);
  if (triangle_count <= 0 || vertex_count <= 0 || !triangle_materials) return;
  const uint16_t m = triangle_materials[0];
  RunMaterial material(this, m);
  if (!takes_part(*material.get(), pass)) return;
  redraw_entries(this, 0, static_cast<uint32_t>(triangle_count), -1);
}

void Plane::redraw_group(View* view, int32_t pass, int32_t group) {
  if (!RenderDevice::device) return;
  if (pass == 2 && opaque_state == 1) return;
  count_glow(this, view);
  if (shadow_view_skips(this, view)) return;
  if (buffer_missing(this)) update_buffers();
  Borrowed borrowed(this);
  uint32_t first = 0, end = 0;
  if (vertex_count <= 0 || !group_bounds(this, group, false, &first, &end)) return;
  if (!takes_part(materials[group], pass)) return;
  redraw_entries(this, first, end, group);
}

void Plane::draw_group_textures(View* view, int32_t pass, int32_t group, bool bind_buffers, bool set_matrices) {
  if (!RenderDevice::device) return;
  if (pass == 2 && opaque_state == 1) return;
  if (shadow_view_skips(this, view)) return;
  update_buffers();
  Borrowed borrowed(this);
  uint32_t first = 0, end = 0;
  if (vertex_count <= 0 || !group_bounds(this, group, true, &first, &end)) return;
  if (set_matrices && !skips_transforms(this)) set_group_transforms(this);
  if (bind_buffers && !bind_geometry(this)) return;
  if (buffer_mode == 0 && buffer_missing(this)) return;
  set_textures(&materials[group]);
  if (set_matrices) upload_constants(this);
  uint32_t lo, hi;
  vertex_range(this, static_cast<uint32_t>(group), &lo, &hi);
  issue_run(this, first, end, lo, hi);
}
