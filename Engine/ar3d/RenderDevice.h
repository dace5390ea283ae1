// The engine's Direct3D 9 layer: one static record that creates the Direct3D object and the
// device for adapter 0, chooses the formats, sizes and styles the main window, keeps the
// capabilities and the flags derived from them, the reset listeners, the gamma settings, the
// extra buffers and the probe results. Every part of the engine that draws reaches the device
// through it.
#pragma once

#include "Engine/ar3d/RenderState.h"
#include "Engine/ar3d/RenderStatistics.h"
#include "Engine/ar3d/VertexType.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

class DynArray;
class HdrBloom;
struct RenderDevice;
struct StageTexelAnimation;

// Device states.
enum RenderDeviceState {
  RENDER_DEVICE_NONE = 0,
  RENDER_DEVICE_DIRECT3D = 1,  // the Direct3D object exists
  RENDER_DEVICE_READY = 2,     // ready for a device
  RENDER_DEVICE_SURFACES = 3,  // device and surfaces created
};

// The node through which an owner of default-pool resources is told to release them (mode 0)
// before a device reset and to create them again (mode 1) after it.
struct ResetListener {
  void (*callback)(uintptr_t user_data, int mode, int32_t value) = nullptr;
  uintptr_t user_data = 0;
  int32_t value = 0;
  RenderDevice* owner = nullptr;  // set exactly while the node is in a device's list
  ResetListener* next = nullptr;
  ResetListener* previous = nullptr;

  void init(void (*cb)(uintptr_t, int, int32_t), uintptr_t data, int32_t val);
  void clear_owner() { owner = nullptr; }
};

struct RenderDevice {
  static int state;
  static IDirect3D9* d3d;
  static IDirect3DDevice9* device;
  static IDirect3DSurface9* back_buffer;   // back buffer 0 of the swap chain, one reference held
  static IDirect3DSurface9* depth_buffer;  // the device's depth-stencil surface, likewise
  static D3DDEVTYPE device_type;
  static int vertex_processing;          // 0 software, 1 mixed, 2 hardware
  static D3DPRESENT_PARAMETERS present;  // of the last CreateDevice or Reset
  static bool windowed;
  static D3DCAPS9 caps;
  static uint32_t flip_position;
  static uint8_t ps20_capable;
  static IDirect3DBaseTexture9* bound_textures[8];
  static int32_t stage_cache[8][10];
  static int32_t state_value_cache[12];
  static void* light_slots[8];
  static uint32_t light_slot_count;
  // The state flags word of the render-queue record being filled, null while no draw is
  // recorded; enabled lights mark in it what they set.
  static uint32_t* queue_record_flags;
  static uint32_t dynamic_vb_usage, dynamic_ib_usage;
  static int hw_vertex_shaders, bump_mapping, vs_skinning;
  static bool initialised;
  static float brightness, contrast, gamma;
  static int32_t channel_offsets[3];
  static D3DFORMAT depth_format;
  static int stencil_bits;
  static int mirrored;
  static uint32_t clip_plane_count;
  static IDirect3DSurface9* extra_depth_buffer;
  static int extra_depth_width, extra_depth_height;
  static IDirect3DTexture9* extra_render_texture;
  static int extra_texture_width, extra_texture_height;
  static HdrBloom* hdr_bloom;
  static uint8_t hdr_supported;
  static uint8_t hdr_clear_on_reset;
  static uint8_t hdr_allowed[2];  // raised by the frame every pass
  static int32_t mode_limit;
  static uint32_t ms_type_requested, ms_type_applied, ms_quality_levels, ms_quality_requested, ms_quality_applied;
  static int8_t d3d10_present, vista, tier;
  static ResetListener* first_listener;
  static ResetListener* last_listener;

  static D3DDISPLAYMODE desktop_mode;
  static uint32_t texture_memory_at_creation;
  static int32_t video_memory_mb;
  static uint8_t radeon_adapter;
  // The pause between releasing everything and the Reset of a mode change (tests shorten it).
  static uint32_t mode_change_pause_ms;

  // Creation and teardown.
  static int init();
  static void release();
  static int create_direct3d();
  static int create_device();
  static void set_default_states();
  static D3DFORMAT choose_back_buffer_format(UINT adapter, D3DFORMAT display_format, BOOL windowed);
  static D3DFORMAT choose_depth_format(UINT adapter, D3DFORMAT display_format, D3DFORMAT back_buffer_format);
  static uint32_t flip_chain_length();
  static void advance_flip();
  static int alloc_light_slot();
  static void free_light_slot(int index);
  static void set_mirror(int flag);
  static void set_stage_texcoord_index(int stage, uint32_t value);
  static void set_stage_color_op(int stage, uint32_t value);
  static void set_stage_color_arg1(int stage, uint32_t value);
  static void set_stage_color_arg2(int stage, uint32_t value);
  static void set_stage_alpha_op(int stage, uint32_t value);
  static void set_stage_alpha_arg1(int stage, uint32_t value);
  static void set_stage_alpha_arg2(int stage, uint32_t value);
  static void set_stage_address_u(int stage, uint32_t value);
  static void set_stage_address_v(int stage, uint32_t value);
  // Sets a texture on a stage of `target` only when it differs from what the stage-texture
  // cache (`bound_textures`) holds for the engine's device; another device has no cache.
  static void set_stage_texture(IDirect3DDevice9* target, int stage, IDirect3DBaseTexture9* texture);
  static const char* error_string(HRESULT result);
  static bool supports_ps20();
  static void enable_hdr_clear();
  static void disable_hdr_clear();

  // Device loss.
  static void add_reset_listener(ResetListener* node);
  static void remove_reset_listener(ResetListener* node);
  // 0 usable, 1 lost but resettable, -1 lost or no device.
  static int check_lost();
  static void reset();

  // Display mode, gamma and the extra buffers.
  static int change_mode(uint8_t windowed, int width, int height);
  static void set_brightness(float value);
  static void set_contrast(float value);
  static void set_gamma(float value);
  static void set_channel_offsets(int red, int green, int blue);
  // Takes gamma, contrast and brightness from the video settings, then applies the ramp.
  static void apply_video_gamma();
  static void build_gamma_ramp(D3DGAMMARAMP* ramp);
  static void apply_gamma_ramp();
  static void reset_gamma_ramp();
  static void release_extra_depth_buffer();
  static void init_extra_render_texture(int width, int height);
  static void release_extra_render_texture();

  // Probes, quality tier, multisampling.
  static int8_t probe_d3d10();
  static bool has_d3d10();
  static int8_t probe_vista();
  static bool is_vista();
  static int8_t adapter_tier();
  static bool is_low_tier();
  static uint32_t query_multisample_levels(uint32_t type);
  static bool set_multisample(uint32_t quality, uint32_t type);

  // Shared dynamic buffers (VertexType.cpp): one vertex buffer per vertex type and one
  // index buffer, filled behind a cursor and restarted with a discarding lock when full.
  static IDirect3DVertexBuffer9* dynamic_vbs[VERTEX_TYPE_COUNT];
  static IDirect3DIndexBuffer9* dynamic_ib;
  static uint32_t vb_cursors[VERTEX_TYPE_COUNT];
  static uint32_t ib_cursor;
  static IDirect3DVertexBuffer9* locked_vb;
  static uint32_t locked_type, locked_first_vertex, locked_stride, locked_vertex_count;
  static uint32_t locked_first_index, locked_index_count;

  static void create_dynamic_buffers();
  static void release_dynamic_buffers();
  // Null when count is 0 or above the buffer's size (callers split larger geometry).
  static void* lock_vertices(int type, uint32_t count);
  static uint32_t unlock_vertices();
  static uint16_t* lock_indices(uint32_t count);
  static uint32_t unlock_indices();
  // The first vertex (index) written, or -1 when the batch was refused.
  static int32_t upload_vertices(int type, const void* data, uint32_t count);
  static int32_t upload_indices(const uint16_t* data, uint32_t count, int32_t base);
  static void draw(int code, uint32_t start, uint32_t count);
  static void draw_indexed(int code, uint32_t start, uint32_t count);

  // Render statistics (RenderStatistics.cpp).
  static uint32_t stats_current[RENDER_STATS_COUNT];
  static uint32_t stats_last[RENDER_STATS_COUNT];
  static uint32_t stats_accumulated[RENDER_STATS_COUNT];
  static uint32_t stats_average[RENDER_STATS_COUNT];
  static uint32_t stats_frames;
  static uint32_t stats_interval_start;

  static DynArray* trace_previous;  // the draw-call trace of the last frame
  static DynArray* trace_current;

  static void init_stats();
  static void begin_stats_frame();
  static void end_stats_frame();
  static void release_stats();  // destroys the trace lists
  static void trace_texture(const char* name);
  static void trace_draw(int32_t number);
  static void dump_trace(const char* file_name);

  // Time by pass (RenderStatistics.cpp). The stage is where the scene stands; a draw in the
  // queued stage belongs to the pass its render mode names. pass_ms_last holds the last
  // frame's milliseconds per pass while pass_timing is on.
  static bool pass_timing;
  static int pass_stage;
  static int pass_current;
  static double pass_ms_current[RENDER_PASS_COUNT];
  static double pass_ms_last[RENDER_PASS_COUNT];
  static void set_pass_stage(int stage);  // the caller keeps the stage it replaces, to put back
  static void note_draw_pass();           // before a draw: the pass it belongs to starts
  static void finish_pass();              // the device's work done, and charged to the running pass
  static int pass_of_render_mode(int32_t render_mode);

  // Render-state requests (RenderState.cpp, RenderMode.cpp, TextureMode.cpp): callers request
  // numbers, apply_render_modes resolves them and sends only what changed.
  static RenderStates requested_states;
  static RenderStates applied_states;
  static bool states_dirty;
  static int32_t ambient_source_written;  // by the cull-word applier; -1 unknown
  static int32_t stencil_priority;
  static uint32_t stencil_marks;
  static uint8_t vertex_shader_bound;

  static void set_vertex_type(int8_t type);
  static void set_render_mode(int32_t mode);
  static void set_texture_mode(int32_t mode);
  static void set_sampler_mode(int32_t mode);
  static void set_render_flags(uint32_t flags);
  static void set_cull_mode(uint32_t cull);
  static void set_glow_phase(int32_t phase);
  static void set_texture_factor(D3DCOLOR colour);
  static void set_stencil_mode(int32_t mode, int32_t priority);
  static void set_stencil_priority(int32_t threshold) { stencil_priority = threshold; }
  static int32_t get_stencil_priority() { return stencil_priority; }
  static uint32_t get_stencil_marks() { return stencil_marks; }
  static void clear_stencil_marks() { stencil_marks = 0; }
  static uint32_t get_render_flags() { return applied_states.flags; }
  static uint32_t get_applied_render_flags() { return applied_states.flags; }
  // The texture stages in use after the last applied texture mode: the stage that fog and
  // tint would take next, -1 when the mode leaves none free.
  static int32_t get_stage_count() { return applied_states.fog_stage; }
  // The last material handed to SetMaterial; a material equal to it word for word is not sent.
  static D3DMATERIAL9 last_material;
  static bool last_material_set;
  static void set_material(const D3DMATERIAL9* material);
  static int32_t get_applied_render_mode() { return applied_states.render_mode; }
  static int32_t get_texture_mode() { return applied_states.texture_mode; }
  static int32_t get_sampler_mode() { return applied_states.sampler_mode; }
  static uint32_t get_cull_mode() { return applied_states.cull; }
  static int32_t get_stencil_mode() { return applied_states.stencil; }
  static int32_t get_glow_phase() { return applied_states.glow_phase; }
  static int32_t get_fog_stage() { return applied_states.fog_stage; }
  static int32_t get_tint_stage() { return applied_states.tint_stage; }
  static D3DCOLOR& get_texture_factor(D3DCOLOR& out) { return out = applied_states.texture_factor; }
  static void apply_render_modes(uint16_t keep_transforms);
  // Whether a material of a render layer is drawn in a pass.
  static bool layer_matches(int32_t layer, int32_t pass) { return layer == pass; }
  // The first requests of a new device or mode, and the re-requests after a reset.
  static void set_initial_render_requests();
  static void rerequest_render_states();
  // Code that sets device states itself names the modes it left in force, so that the next
  // apply sends the engine's own states again.
  static void note_applied_modes(int32_t render_mode, int32_t texture_mode, uint32_t flags_low);
  static void apply_render_mode();
  static void apply_texture_mode();
  static void apply_sampler_mode();
  static void apply_cull_mode();
  static void apply_stencil_mode();
  static void bind_shaders();
  static void set_blend_layers(int count);
  static void set_stage_transform_flags(int stage, uint32_t value);
  // Capability questions of the drawing code.
  static bool supports_bump_env();
  static bool supports_add_signed();
  static bool supports_cube_maps();
  // The per-stage texture-coordinate animations (StageTexelAnimation.cpp): requests stay until
  // replaced; a dirty apply resets the applied ones before the appliers run and applies the
  // requested ones after them, from the start time the drawing code set (consumed by it).
  static const StageTexelAnimation* requested_uv_animations[8];
  static const StageTexelAnimation* applied_uv_animations[8];
  static uint32_t uv_animation_start;
  static void set_stage_uv_animation(int stage, const StageTexelAnimation* animation);
  static const StageTexelAnimation* get_stage_uv_animation(int stage);
  static void reset_uv_animations();
  static void apply_uv_animations();
};

// The tier of a card by its description and video memory (MB); marks a Radeon.
int8_t adapter_tier_for(const char* description, int32_t video_mb);

// The desktop index of a width and height: the largest display-mode index that fits.
int desktop_mode_index(UINT width, UINT height);

void flip_to_original_begin();
void flip_to_original_end();
void init_extra_depth_buffer(int width, int height);

// 32 for X8R8G8B8, A8R8G8B8 and A2R10G10B10, 16 for R5G6B5, X1R5G5B5 and A1R5G5B5, else 0.
int format_bits(D3DFORMAT format);
bool format_is_rgb32(D3DFORMAT format);
int format_bytes_per_pixel(D3DFORMAT format);
// Between Direct3D formats and the engine's 2D pixel-format codes; -1 and 0 when unknown.
int format_to_code(D3DFORMAT format);
D3DFORMAT code_to_format(int code);
D3DFORMAT index_format();
