// The `gl` backend of the Direct3D 9 layer: the null backend's rules, state and memory
// copies, with every pixel drawn for real by OpenGL 3.3 core into the window's SDL
// surface. Fixed-function state becomes GLSL programs generated from a key of that state
// and kept, so frames after the first compile nothing.
//
// Surfaces whose contents live on the card (render targets, depth-stencil surfaces, the
// swap chain, textures of the default and managed pools) carry a GL copy beside the memory
// copy; each side knows when it is the newer, and a lock, a readback or a draw brings the
// other side up to date first. Rendering goes into textures with memory's row order (top
// row first); Present turns the picture over into the window, through the gamma ramp.
//
// When there is no window with an OpenGL surface (no display) or GL cannot start, the
// Direct3D object of this backend makes a null device instead.
#pragma once

#include "Platform/d3d9/GlFormat.h"
#include "Platform/d3d9/GlFunctions.h"
#include "Platform/d3d9/GlProgramKey.h"
#include "Platform/d3d9/GlShaderText.h"
#include "Platform/d3d9/NullD3D9.h"

#include <chrono>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;

namespace d3d9gl {

IDirect3D9* create_direct3d();

class GlDevice;

struct GlLevelState {
  bool memory_newer = true;  // memory holds what GL has not seen (a new object starts so)
  bool gl_newer = false;     // GL drew what memory has not read back
  bool allocated = false;
  // Its memory copy was asked for again after GL took it: it stays from then on, so a level
  // written now and then is not read back from GL at every lock.
  bool kept = false;
};

// The GL copy of a texture (every face and level) or of a surface of its own.
struct GlImage : d3d9null::BackendData {
  GlDevice* owner = nullptr;
  GLuint name = 0;
  GLenum target = GL_TEXTURE_2D;
  GlFormat format{};
  D3DFORMAT d3d_format = D3DFMT_UNKNOWN;
  UINT width = 0, height = 0, levels = 1, faces = 1;
  std::vector<GlLevelState> state;  // face-major, as the surfaces
  // A multisampled surface draws into a multisampled copy beside the plain one; each
  // knows when it is the newer, and the plain one is what is read.
  GLuint ms_name = 0;
  bool ms_newer = false;      // drawn, not yet resolved into the plain copy
  bool single_newer = false;  // the plain copy was written past the multisampled one
  ~GlImage() override;
};

struct GlBuffer : d3d9null::BackendData {
  GlDevice* owner = nullptr;
  GLuint name = 0;
  ~GlBuffer() override;
};

// The compiled stage of one shader object of ours; compiled once, when the object is made.
struct GlShader : d3d9null::BackendData {
  GlDevice* owner = nullptr;
  // Names the shader's text in program keys: objects made from the same text share it, and the
  // programs linked for one serve them all.
  uint32_t id = 0;
  GLuint shader = 0;  // 0 when the text did not compile: draws with it draw nothing
  GlShaderStage stage;
  ~GlShader() override;
};

constexpr unsigned kGlSamplers = 16;

class GlDevice : public d3d9null::NullDevice {
public:
  GlDevice(d3d9null::NullDirect3D* direct3d, const D3D9AdapterProfile& profile,
           const D3DDEVICE_CREATION_PARAMETERS& params, SDL_Window* window, void* context, const GlFunctions& gl,
           bool s3tc);
  ~GlDevice() override;

  // --- inspection, for tests ---
  // GL programs compiled and linked since the device was made.
  uint64_t program_compiles() const { return program_compiles_; }
  size_t cached_programs() const { return programs_.size(); }
  // Programs that did not compile or link (each logged once).
  uint64_t program_failures() const { return program_failures_; }
  bool compressed_textures() const { return s3tc_; }
  // Times the back buffer's content was copied back after a present (used before written whole).
  uint64_t front_copies() const { return front_copies_; }
  uint64_t uploads() const { return uploads_; }          // levels copied from memory into GL
  uint64_t images_made() const { return images_made_; }  // GL copies of textures and surfaces made
  // Whether presents skip the gamma program: the ramp changes no 8-bit value.
  bool gamma_is_identity() const { return gamma_identity_; }
  // Whether a framebuffer of the device holds a texture of this name, as GL answers: a texture
  // deleted while one holds it lives on there, and the next attachment drops it.
  bool framebuffers_hold(GLuint texture);
  // Off, presents never wait for the display's refresh: a benchmark measures the frame, and
  // paced presents would make every frame take a refresh once the first second showed them fast.
  void set_present_pacing(bool on) { pacing_ = on; }

  // --- for the GL copies ---
  const GlFunctions& gl() const { return gl_; }
  void make_current();
  // The GL copy of a texture or surface is about to be deleted: no framebuffer of ours may keep it.
  void forget_texture(GLuint name);
  // Programs built with a shader object go with it.
  void forget_shader(uint32_t id);
  // A shader object made from this text (vertex or pixel) takes the id of a live object made from
  // the same text, or a new one; the last object of an id to go takes its programs with it.
  uint32_t share_shader_id(bool vertex, const std::string& text);
  void release_shader_id(uint32_t id);

  // --- IDirect3DDevice9, where GL does the work ---
  HRESULT SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* bitmap) override;
  BOOL ShowCursor(BOOL show) override;
  void SetGammaRamp(UINT swap_chain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT num_vertices,
                               UINT start_index, UINT primitive_count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices, UINT primitive_count,
                                 const void* indices, D3DFORMAT index_format, const void* vertices,
                                 UINT stride) override;

  HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
  HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;

  void sync_memory(d3d9null::NullSurface* surface) override;
  void memory_written(d3d9null::NullSurface* surface) override;

protected:
  void apply_clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil,
                   const RECT& area) override;
  void apply_color_fill(d3d9null::NullSurface* surface, const RECT& rect, D3DCOLOR color) override;
  bool apply_stretch(d3d9null::NullSurface* src, const RECT& s, d3d9null::NullSurface* dst, const RECT& d,
                     D3DTEXTUREFILTERTYPE filter) override;
  void apply_present() override;

private:
  enum Uniform : unsigned {
    kWv,
    kWvNormal,
    kProj,
    kViewport,
    kClip,
    kAmbient,
    kMaterial,
    kLight,
    kFog,
    kPoint,
    kPointScale,
    kTexture,
    kTfactor,
    kConstant,
    kBump,
    kBumpLuminance,
    kFogColor,
    kAlpharef,
    kVsFloat,
    kVsInt,
    kVsBool,
    kPsFloat,
    kPsInt,
    kPsBool,
    kAlphaFunc,
    kPsAlpharef,
    kShaderClip,
    kShaderFog,
    kUniformCount
  };
  struct Program {
    GLuint id = 0;
    GLint at[kUniformCount];
    // What each texture unit's sampler is: 0 2D, 1 cube, 2 volume; kNoUnit when unused.
    uint8_t units[kGlSamplers];
    UINT vs_floats = 0, ps_floats = 0;
  };
  static constexpr uint8_t kNoUnit = 0xFF;
  struct DrawKey {
    GlProgramKey ff;
    uint32_t vertex_shader;
    uint32_t pixel_shader;
    uint32_t unbound_samplers;  // a pixel shader's 2D and cube samplers with no texture set
  };
  struct DrawKeyHash {
    size_t operator()(const DrawKey& k) const {
      return gl_key_hash(k.ff) * 31u + k.vertex_shader * 7u + k.pixel_shader + k.unbound_samplers * 131u;
    }
  };
  struct DrawKeyEqual {
    bool operator()(const DrawKey& a, const DrawKey& b) const { return std::memcmp(&a, &b, sizeof(a)) == 0; }
  };
  struct Attribute {
    bool enabled = false;
    UINT stream = 0;
    UINT offset = 0;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean normalized = GL_FALSE;
  };
  struct Layout {
    Attribute attributes[kGlAttributeCount];
    bool pretransformed = false;
    uint8_t tex_sizes[kGlStages] = {};
  };
  // Where a draw's vertices come from: the bound streams, or the caller's memory.
  struct Source {
    const void* vertices = nullptr;  // user-pointer draws
    size_t vertex_bytes = 0;
    UINT stride = 0;
  };

  bool gl_backed(d3d9null::NullSurface* s) const;
  GlImage* image_of(d3d9null::NullSurface* s, UINT* index, bool create);
  d3d9null::NullSurface* surface_at(d3d9null::NullSurface* any_level, UINT index);
  void upload(GlImage* image, UINT index, d3d9null::NullSurface* s);
  // Brings GL's copy up to date before GL reads or writes it; false without a GL copy.
  // A draw target brings its multisampled copy up to date instead of the plain one.
  bool gl_current(d3d9null::NullSurface* s, GlImage** image = nullptr, UINT* index = nullptr, bool draw_target = false);
  // single: the plain copy was written, not the multisampled one a draw writes.
  void gl_wrote(d3d9null::NullSurface* s, bool single = false);
  void resolve(GlImage* image);
  void unresolve(GlImage* image);
  GLenum face_target(const GlImage* image, UINT index) const;
  // The read framebuffer holds this level alone.
  void attach_read(GLenum attachment, const GlImage* image, UINT index);
  // colour_written: the work writes the colour target (else a target GL has no copy of yet
  // stays without one).
  bool bind_targets(bool colour_written);
  GLuint buffer_of(d3d9null::NullBufferCore* b);
  bool layout(Layout* out) const;
  const Program* program_for(const DrawKey& key, GlShader* vs, GlShader* ps);
  GLuint compile_stage(GLenum kind, const std::string& text);
  GLuint link(GLuint vs, GLuint fs, bool count);
  GLuint compile(const std::string& vertex, const std::string& fragment, bool count);
  // Made at first use; 0 when the driver refuses it (asked only once).
  GLuint copy_program();
  GLuint present_program();
  template <class Shader, class Interface>
  HRESULT create_gl_shader(HRESULT hr, Interface** shader);
  void upload_uniforms(const Program& p, const GlProgramKey& key);
  void apply_state();
  void apply_sampler(UINT unit);
  bool draw(D3DPRIMITIVETYPE type, UINT primitive_count, const Source& source, bool indexed, UINT first,
            GLint base_vertex, UINT start_index, GLenum index_type, const void* up_indices, size_t up_index_bytes);
  void upload_gamma();
  void present_with_gamma(const GlImage* image, GLint vx, GLint vy, GLsizei vw, GLsizei vh, bool same);
  // After a copy present the back buffer holds the GL copy the front gave up: before the
  // surface is next used its content comes back from the front, unless it is about to be
  // written whole (overwritten).
  void settle_back(d3d9null::NullSurface* s, bool overwritten);
  // What the surface held is about to be overwritten whole in GL: nothing of it goes over first.
  void overwritten_whole(d3d9null::NullSurface* s);

  SDL_Window* window_;
  void* context_;
  GlFunctions gl_;
  bool s3tc_;
  GLuint vao_ = 0, up_vertices_ = 0, up_indices_ = 0;
  GLuint draw_fbo_ = 0, read_fbo_ = 0, fill_fbo_ = 0;
  GLuint samplers_[kGlSamplers] = {};
  DWORD sampler_applied_[kGlSamplers][D3DSAMP_COUNT];
  bool sampler_known_[kGlSamplers] = {};
  GLuint white_2d_ = 0, white_cube_ = 0, gamma_texture_ = 0;
  uint32_t next_shader_id_ = 1;
  // The live shader objects' texts by id: the engine links the same vertex shader anew for draws
  // whose states differ only where the shader text does not, and each link of a program is a
  // compile of the software renderer's code, kept as long as the program.
  struct SharedShader {
    uint32_t id = 0;
    uint32_t users = 0;
  };
  std::unordered_map<std::string, SharedShader> shader_ids_;
  std::unordered_map<uint32_t, std::string> shader_texts_;
  // What the last draw used, so a run of like draws skips the lookup.
  DrawKey last_key_{};
  const Program* last_program_ = nullptr;
  GLuint present_program_ = 0;
  GLuint copy_program_ = 0;
  bool present_program_failed_ = false, copy_program_failed_ = false;
  float max_anisotropy_ = 1.0f;  // of the driver; 1 when it has no anisotropic filtering
  GLint max_samples_ = 0;
  bool gamma_dirty_ = true;
  bool gamma_identity_ = true;
  d3d9null::NullSurface* owed_back_ = nullptr;  // the back buffer whose content the front holds
  uint64_t front_copies_ = 0;
  uint64_t uploads_ = 0;
  uint64_t images_made_ = 0;
  GLuint counted_program_ = 0;  // the program of the last draw, for counting switches
  int swap_interval_ = -2;
  // Presentation at the display's refresh where the driver does not wait for it (software
  // rendering): presents counted over a second show it, and from then on the device waits.
  void pace_present(int interval);
  std::chrono::steady_clock::time_point pace_window_start_{};
  std::chrono::steady_clock::time_point next_present_{};
  int pace_window_presents_ = 0;
  bool self_paced_ = false;
  bool pacing_ = true;
  // The full-screen mode last given to the window system (0 x 0: windowed).
  UINT mode_width_ = 0;
  UINT mode_height_ = 0;
  // What the draw framebuffer has attached, so unchanged targets are not attached again, and
  // what the read framebuffer holds (one thing at a time): a texture deleted is let go of only
  // where it is held. The fill framebuffer is emptied by each of its users.
  GLuint attached_color_ = 0, attached_depth_ = 0;
  GLuint read_attached_ = 0;
  GLenum attached_color_target_ = 0;
  GLint attached_color_level_ = -1;
  std::unordered_map<DrawKey, Program, DrawKeyHash, DrawKeyEqual> programs_;
  uint64_t program_compiles_ = 0;
  uint64_t program_failures_ = 0;
  std::vector<BYTE> scratch_;
  SDL_Cursor* cursor_ = nullptr;
};

// The GlDevice behind a device pointer; null for a device of another backend (or the null
// device this backend falls back to).
GlDevice* device_of(IDirect3DDevice9* device);

}  // namespace d3d9gl
