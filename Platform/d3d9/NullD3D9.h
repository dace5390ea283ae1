// The `null` backend of the Direct3D 9 layer: a device that draws nothing but keeps every
// state and every resource's contents in memory, follows the platform's rules (pools,
// usages, lock flags, the lost-device cycle) and records what it was asked to do. Tests
// and headless runs use it; the OpenGL backend reuses its resource rules.
//
// Inspection: d3d9null::device_of turns a device pointer of this backend into the
// NullDevice below, whose public members give the call log, the counters and the means to
// make the device lost.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Adapter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace d3d9null {

class NullDevice;
class NullDirect3D;

// Whether r is a non-empty rectangle inside a surface of width x height.
inline bool valid_rect(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= width &&
         static_cast<UINT>(r.bottom) <= height;
}

// The adapter that the next Direct3DCreate9 of this backend reports. Tests change it (a
// smaller desktop, fewer caps) and put it back with reset_adapter_profile.
D3D9AdapterProfile& adapter_profile();
void reset_adapter_profile();

IDirect3D9* create_direct3d();

// Owned memory that is allocated without throwing.
class Bytes {
public:
  bool allocate(size_t size, BYTE fill);
  BYTE* data() { return data_.get(); }
  const BYTE* data() const { return data_.get(); }
  size_t size() const { return size_; }
  void swap(Bytes& other);

private:
  struct Free {
    void operator()(BYTE* p) const;
  };
  std::unique_ptr<BYTE, Free> data_;
  size_t size_ = 0;
};

// Marks memory whose contents the platform leaves undefined (a discarded buffer), so that
// a caller that reads it back is found out.
constexpr BYTE kUndefinedByte = 0xCD;

// What a drawing backend attaches to an object: its own copy of the contents (a GL
// texture, a buffer). Dropped with the object.
struct BackendData {
  virtual ~BackendData() = default;
};

// Lifetime shared by every object a device creates. The public count is what AddRef and
// Release see; while it is above zero the object holds one reference on its device. The
// device's own bindings (SetTexture, SetStreamSource, SetRenderTarget...) hold bind
// counts, so an object released by the caller while still bound lives on until unbound.
class DeviceChild {
public:
  // Not yet known to the device: the creating call registers it once it is complete.
  DeviceChild(NullDevice* device, bool device_owned);
  virtual ~DeviceChild();
  DeviceChild(const DeviceChild&) = delete;
  DeviceChild& operator=(const DeviceChild&) = delete;

  ULONG add_public();
  ULONG release_public();
  void bind();
  void unbind();

  NullDevice* device() const { return device_; }
  ULONG public_refs() const { return public_refs_; }
  void set_registered(size_t accounted_bytes, bool default_pool) {
    registered_ = true;
    accounted_bytes_ = accounted_bytes;
    accounted_default_ = default_pool;
  }
  bool accounted_default() const { return accounted_default_; }
  size_t accounted_bytes() const { return accounted_bytes_; }
  // Memory of the default and managed pools counts against the card's video memory.
  virtual bool in_video_memory() const { return false; }
  // Resources of the default pool must all be gone before a Reset.
  virtual bool in_default_pool() const { return false; }
  virtual size_t memory_bytes() const { return 0; }

  std::unique_ptr<BackendData> backend_data;

protected:
  NullDevice* device_;
  ULONG public_refs_ = 0;
  ULONG bind_refs_ = 0;
  bool device_owned_;  // the swap chain's surfaces: the device frees them, not the count
  bool registered_ = false;
  size_t accounted_bytes_ = 0;
  bool accounted_default_ = false;
};

class NullTextureBase;

class NullSurface : public IDirect3DSurface9, public DeviceChild {
public:
  // A surface of its own (container null) or a level of a texture.
  NullSurface(NullDevice* device, NullTextureBase* container, bool device_owned, UINT width, UINT height,
              D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multisample, DWORD quality,
              bool lockable, UINT level);
  bool allocate();

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  bool in_default_pool() const override { return pool_ == D3DPOOL_DEFAULT; }
  bool in_video_memory() const override { return pool_ == D3DPOOL_DEFAULT || pool_ == D3DPOOL_MANAGED; }
  size_t memory_bytes() const override;

  // The object whose counts this surface shares: its texture, or itself.
  DeviceChild* root();
  NullTextureBase* container() const { return container_; }

  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  DWORD usage() const { return usage_; }
  D3DPOOL pool() const { return pool_; }
  D3DMULTISAMPLE_TYPE multisample() const { return multisample_; }
  UINT pitch() const { return pitch_; }
  UINT level() const { return level_; }
  UINT face() const { return face_; }
  void set_face(UINT face) { face_ = face; }
  bool locked() const { return locked_; }
  BYTE* bits() { return data_.data(); }
  const BYTE* bits() const { return data_.data(); }
  // Address of the pixel (or block) holding (x, y).
  BYTE* at(UINT x, UINT y);
  void swap_contents(NullSurface& other) {
    data_.swap(other.data_);
    std::swap(memory_written_, other.memory_written_);
  }
  void set_lockable(bool lockable) { lockable_ = lockable; }
  // Whether the memory copy was ever written: until then it holds the zeros it was made with,
  // which a backend whose own copy starts cleared need not copy over.
  bool memory_written() const { return memory_written_; }
  void set_memory_written() { memory_written_ = true; }
  // The memory copy let go while a drawing backend holds the contents (bits() is null then), and
  // made again, zeroed, for the backend to fill before it is read: the backend's sync_memory
  // does both. False when the memory cannot be had.
  void drop_memory();
  bool restore_memory();
  bool memory_dropped() const { return memory_dropped_; }

private:
  NullTextureBase* container_;
  UINT width_, height_;
  D3DFORMAT format_;
  DWORD usage_;
  D3DPOOL pool_;
  D3DMULTISAMPLE_TYPE multisample_;
  DWORD quality_;
  bool lockable_;
  UINT level_;
  UINT face_ = 0;
  UINT pitch_ = 0;
  Bytes data_;
  bool locked_ = false;
  bool lock_read_only_ = false;
  bool memory_written_ = false;
  bool memory_dropped_ = false;
  Bytes read_only_copy_;  // what a read-only lock hands out; dropped at unlock
};

// Shared by 2D and cube textures: levels of surfaces, the dirty region for UpdateTexture.
class NullTextureBase : public DeviceChild {
public:
  NullTextureBase(NullDevice* device, UINT width, UINT height, UINT levels, UINT faces, DWORD usage, D3DFORMAT format,
                  D3DPOOL pool);
  bool allocate();

  UINT width() const { return width_; }
  UINT height() const { return height_; }
  UINT levels() const { return levels_; }
  UINT faces() const { return faces_; }
  DWORD usage() const { return usage_; }
  D3DFORMAT format() const { return format_; }
  D3DPOOL pool() const { return pool_; }
  NullSurface* surface(UINT face, UINT level);
  bool in_default_pool() const override { return pool_ == D3DPOOL_DEFAULT; }
  bool in_video_memory() const override { return pool_ == D3DPOOL_DEFAULT || pool_ == D3DPOOL_MANAGED; }
  size_t memory_bytes() const override;

  // Dirty region in level-0 texels, per face: what the next UpdateTexture copies.
  void mark_dirty(UINT face, const RECT* level0_rect);
  void clear_dirty();
  bool dirty(UINT face, RECT* rect) const;

  virtual IDirect3DBaseTexture9* interface_pointer() = 0;

protected:
  UINT width_, height_, levels_, faces_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<std::unique_ptr<NullSurface>> surfaces_;  // face-major
  RECT dirty_[6];
  bool is_dirty_[6];
};

class NullTexture : public IDirect3DTexture9, public NullTextureBase {
public:
  NullTexture(NullDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : NullTextureBase(device, width, height, levels, 1, usage, format, pool) {}
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return levels_; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT* rect) override;
  IDirect3DBaseTexture9* interface_pointer() override { return this; }
};

class NullCubeTexture : public IDirect3DCubeTexture9, public NullTextureBase {
public:
  NullCubeTexture(NullDevice* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : NullTextureBase(device, edge, edge, levels, 6, usage, format, pool) {}
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return levels_; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;
  IDirect3DBaseTexture9* interface_pointer() override { return this; }
};

// Vertex and index buffers share their memory rules.
class NullBufferCore : public DeviceChild {
public:
  NullBufferCore(NullDevice* device, UINT length, DWORD usage, D3DPOOL pool);
  bool allocate();
  HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT unlock();
  UINT length() const { return length_; }
  DWORD usage() const { return usage_; }
  D3DPOOL pool() const { return pool_; }
  const BYTE* data() const { return data_.data(); }
  // Counts the discarding locks: each one gives the buffer fresh storage.
  UINT generation() const { return generation_; }
  UINT lock_count() const { return lock_count_; }
  bool in_default_pool() const override { return pool_ == D3DPOOL_DEFAULT; }
  bool in_video_memory() const override { return pool_ == D3DPOOL_DEFAULT || pool_ == D3DPOOL_MANAGED; }
  size_t memory_bytes() const override { return length_; }
  // The bytes written through locks since the last call, for a backend that keeps its
  // own copy: false when nothing was written. fresh is set when a discarding lock gave
  // the buffer new storage in between.
  bool take_written(UINT* first, UINT* end, bool* fresh);

protected:
  UINT length_;
  DWORD usage_;
  D3DPOOL pool_;
  Bytes data_;
  UINT lock_count_ = 0;
  UINT generation_ = 0;
  UINT written_first_ = 0, written_end_ = 0;
  bool written_fresh_ = false;
};

class NullVertexBuffer : public IDirect3DVertexBuffer9, public NullBufferCore {
public:
  NullVertexBuffer(NullDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : NullBufferCore(device, length, usage, pool), fvf_(fvf) {}
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return lock(offset, size, data, flags); }
  HRESULT Unlock() override { return unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  DWORD fvf() const { return fvf_; }

private:
  DWORD fvf_;
};

class NullIndexBuffer : public IDirect3DIndexBuffer9, public NullBufferCore {
public:
  NullIndexBuffer(NullDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : NullBufferCore(device, length, usage, pool), format_(format) {}
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override { return lock(offset, size, data, flags); }
  HRESULT Unlock() override { return unlock(); }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  D3DFORMAT format() const { return format_; }
  UINT index_size() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

private:
  D3DFORMAT format_;
};

class NullVertexDeclaration : public IDirect3DVertexDeclaration9, public DeviceChild {
public:
  NullVertexDeclaration(NullDevice* device, std::vector<D3DVERTEXELEMENT9> elements);
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
  // Elements without the end marker.
  const std::vector<D3DVERTEXELEMENT9>& elements() const { return elements_; }

private:
  std::vector<D3DVERTEXELEMENT9> elements_;
};

// Both shader kinds keep their function (and so their text).
class NullShaderCore : public DeviceChild {
public:
  NullShaderCore(NullDevice* device, const DWORD* function, size_t bytes);
  HRESULT get_function(void* data, UINT* size) const;
  DWORD version() const;
  // The shader's source text.
  std::string text() const;

protected:
  std::vector<DWORD> function_;
};

class NullVertexShader : public IDirect3DVertexShader9, public NullShaderCore {
public:
  using NullShaderCore::NullShaderCore;
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetFunction(void* data, UINT* size) override { return get_function(data, size); }
};

class NullPixelShader : public IDirect3DPixelShader9, public NullShaderCore {
public:
  using NullShaderCore::NullShaderCore;
  ULONG AddRef() override { return add_public(); }
  ULONG Release() override { return release_public(); }
  HRESULT GetDevice(IDirect3DDevice9** device) override;
  HRESULT GetFunction(void* data, UINT* size) override { return get_function(data, size); }
};

// ---------------------------------------------------------------------------
// Call log

enum class Call : uint8_t {
  DrawPrimitive,
  DrawIndexedPrimitive,
  DrawPrimitiveUP,
  DrawIndexedPrimitiveUP,
  Clear,
  ColorFill,
  StretchRect,
  UpdateSurface,
  UpdateTexture,
  BeginScene,
  EndScene,
  Present,
  Reset,
  SetRenderState,
  SetTextureStageState,
  SetSamplerState,
  SetTexture,
  SetTransform,
  SetViewport,
  SetScissorRect,
  SetMaterial,
  SetLight,
  LightEnable,
  SetClipPlane,
  SetRenderTarget,
  SetDepthStencilSurface,
  SetStreamSource,
  SetIndices,
  SetFVF,
  SetVertexDeclaration,
  SetVertexShader,
  SetPixelShader,
  SetVertexShaderConstant,
  SetPixelShaderConstant,
  SetGammaRamp,
};

// One recorded call. What the arguments hold, by call:
//   DrawPrimitive           a type, b start vertex, c primitives, d vertices
//   DrawIndexedPrimitive    a type, b start index, c primitives, d vertices, e base vertex
//   DrawPrimitiveUP         a type, b 0, c primitives, d vertices, e stride
//   DrawIndexedPrimitiveUP  a type, b min index, c primitives, d vertices, e stride
//   Clear                   a flags, b colour, c stencil, d rectangle count; z the depth
//   ColorFill               a colour; object the surface
//   StretchRect             a filter; object the destination
//   UpdateSurface/Texture   object the destination
//   Present                 a the frame number it ends
//   Reset                   a result, b width, c height, d windowed
//   SetRenderState          a state, b value
//   SetTextureStageState    a stage, b state, c value
//   SetSamplerState         a sampler, b state, c value
//   SetTexture              a sampler; object the texture
//   SetTransform            a transform state
//   SetViewport             a X, b Y, c width, d height
//   SetScissorRect          a left, b top, c right, d bottom
//   SetLight                a index, b type
//   LightEnable, SetClipPlane  a index, b enable (LightEnable)
//   SetRenderTarget         a index; object the surface
//   SetDepthStencilSurface, SetIndices, SetVertexDeclaration, SetVertexShader,
//   SetPixelShader          object the bound object
//   SetStreamSource         a stream, b offset, c stride; object the buffer
//   SetFVF                  a the code
//   Set*ShaderConstant      a first register, b register count, c kind (0 float, 1 int, 2 bool)
//   SetGammaRamp            a flags
// Draw records also carry what the draw was made with. Objects are for comparison with
// pointers the caller holds; the log keeps no reference on them.
struct CallRecord {
  Call call;
  DWORD a, b, c, d, e;
  float z;
  const void* object;
  UINT frame;  // Presents made before the call
  const void* textures[8];
  const void* vertex_shader;
  const void* pixel_shader;
  const void* declaration;
  const void* render_target;
  const void* stream0;
  DWORD fvf;
  UINT stream0_generation;
};

struct Counters {
  uint64_t draw_calls = 0;
  uint64_t primitives = 0;
  uint64_t triangles = 0;      // primitives of triangle lists, strips and fans
  uint64_t state_changes = 0;  // render, texture-stage and sampler states
  uint64_t texture_changes = 0;
  uint64_t program_switches = 0;  // programs the GL backend switched between for draws
  uint64_t clears = 0;
  uint64_t presents = 0;
  uint64_t scenes = 0;
  uint64_t resets = 0;
};

struct Light {
  D3DLIGHT9 light;
  bool enabled;
};

// Everything a Reset puts back to its initial value.
struct DeviceState {
  DWORD render[D3DRS_COUNT];
  DWORD stage[8][D3DTSS_COUNT];
  DWORD sampler[16][D3DSAMP_COUNT];
  D3DMATRIX view, projection;
  D3DMATRIX texture[8];
  D3DMATRIX world[256];
  D3DVIEWPORT9 viewport;
  RECT scissor;
  D3DMATERIAL9 material;
  std::map<DWORD, Light> lights;
  float clip_planes[6][4];
  float vs_float[256][4];
  int vs_int[16][4];
  BOOL vs_bool[16];
  float ps_float[32][4];
  int ps_int[16][4];
  BOOL ps_bool[16];
  DWORD fvf;
};

struct StreamBinding {
  NullVertexBuffer* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
};

enum class Cooperation { Operational, Lost, NotReset };

class NullDevice : public IDirect3DDevice9 {
public:
  NullDevice(NullDirect3D* direct3d, const D3D9AdapterProfile& profile, const D3DDEVICE_CREATION_PARAMETERS& params);
  ~NullDevice() override;
  // Builds the swap chain; fills in the parameters the caller left to the device.
  HRESULT initialise(D3DPRESENT_PARAMETERS* parameters);

  // --- inspection and control, for tests ---
  const std::vector<CallRecord>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  // Records beyond the limit are dropped (counters go on); 0 stops recording.
  static constexpr size_t kDefaultLogLimit = 65536;
  void set_log_limit(size_t limit) { log_limit_ = limit; }
  // Off, clears, colour fills, copies between surfaces and presents keep their checks, records
  // and counts but leave the pixels as they were: a benchmark of the engine's calls then times
  // them, not this device's filling of memory a graphics card would fill.
  void set_pixel_work(bool on) { pixel_work_ = on; }
  const Counters& counters() const { return counters_; }
  void reset_counters() { counters_ = Counters(); }
  // The device loses its display: TestCooperativeLevel reports D3DERR_DEVICELOST until
  // allow_reset, then D3DERR_DEVICENOTRESET until a successful Reset.
  void lose_device();
  void allow_reset();
  Cooperation cooperation() const { return cooperation_; }
  const DeviceState& state() const { return state_; }
  const D3DPRESENT_PARAMETERS& present_parameters() const { return present_; }
  NullSurface* front_buffer() { return front_.get(); }
  NullSurface* back_buffer(UINT index) { return index < back_.size() ? back_[index].get() : nullptr; }
  bool cursor_visible() const { return cursor_visible_; }
  UINT cursor_hot_spot_x() const { return cursor_hot_x_; }
  UINT cursor_hot_spot_y() const { return cursor_hot_y_; }
  const std::vector<DWORD>& cursor_image() const { return cursor_image_; }  // A8R8G8B8 rows
  UINT cursor_width() const { return cursor_width_; }
  bool in_scene() const { return in_scene_; }
  size_t live_objects() const { return children_.size(); }
  // Bytes of the default and managed pools.
  size_t video_memory_used() const { return video_bytes_; }

  // --- bookkeeping for the children ---
  void register_child(DeviceChild* child);
  void unregister_child(DeviceChild* child);
  const D3D9AdapterProfile& profile() const { return profile_; }

  // --- where a drawing backend keeps contents of its own ---
  // Before the memory copy of a surface is read or written: a backend whose copy is newer
  // brings the memory up to date.
  virtual void sync_memory(NullSurface* surface) { (void)surface; }
  // After the memory copy of a surface was written: the backend's copy is now older.
  virtual void memory_written(NullSurface* surface) { surface->set_memory_written(); }

  // --- IDirect3DDevice9 ---
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT GetDirect3D(IDirect3D9** direct3d) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* bitmap) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const void* dirty_region) override;
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
  void SetGammaRamp(UINT swap_chain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(UINT swap_chain, D3DGAMMARAMP* ramp) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9** texture, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                            HANDLE* shared) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample, DWORD quality,
                             BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                        const POINT* dest_point) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) override;
  HRESULT GetFrontBufferData(UINT swap_chain, IDirect3DSurface9* dest) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                      const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT num_vertices,
                               UINT start_index, UINT primitive_count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices, UINT primitive_count,
                                 const void* indices, D3DFORMAT index_format, const void* vertices,
                                 UINT stride) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;

  HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override;
  HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT count) override;
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override;

protected:
  // The pixel work of Clear, ColorFill, StretchRect and Present once the call is found
  // valid; here it is done on the memory copies, a drawing backend does it on its own.
  // area is the viewport, cut by the scissor rectangle when that test is on.
  virtual void apply_clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil,
                           const RECT& area);
  virtual void apply_color_fill(NullSurface* surface, const RECT& rect, D3DCOLOR color);
  // False when the two formats cannot be copied between.
  virtual bool apply_stretch(NullSurface* src, const RECT& s, NullSurface* dst, const RECT& d,
                             D3DTEXTUREFILTERTYPE filter);
  virtual void apply_present();

  HRESULT validate_present_parameters(D3DPRESENT_PARAMETERS* parameters);
  HRESULT build_swap_chain(const D3DPRESENT_PARAMETERS& parameters);
  void release_swap_chain();
  void unbind_all();
  void set_default_state();
  bool refuse_default_pool(D3DPOOL pool) const {
    return pool == D3DPOOL_DEFAULT && cooperation_ != Cooperation::Operational;
  }
  CallRecord* record(Call call, DWORD a = 0, DWORD b = 0, DWORD c = 0, DWORD d = 0, DWORD e = 0,
                     const void* object = nullptr);
  void record_draw(Call call, DWORD a, DWORD b, DWORD c, DWORD d, DWORD e);
  HRESULT check_draw_state() const;
  HRESULT check_streams(UINT first_vertex, UINT vertex_count) const;
  NullSurface* own_surface(IDirect3DSurface9* surface) const;
  NullTextureBase* own_texture(IDirect3DBaseTexture9* texture) const;
  HRESULT check_new_resource(D3DPOOL pool, size_t bytes) const;
  HRESULT finish_create(DeviceChild* child);
  // The vertex and pixel shader paths differ only in their types, version test and slot.
  template <class Shader, class Interface>
  HRESULT create_shader(const DWORD* function, bool (*is_version)(DWORD), DWORD max_version, Interface** shader);
  template <class Shader, class Interface>
  HRESULT set_shader(Interface* shader, Shader** slot, Call call);
  template <class Shader, class Interface>
  static HRESULT get_shader(Shader* bound, Interface** shader);
  // Copies into one of either stage's constant tables and records the call.
  template <class Row, size_t kRegisters>
  HRESULT set_constants(Row (&table)[kRegisters], UINT start, const void* data, UINT count, Call call);
  HRESULT create_surface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                         D3DMULTISAMPLE_TYPE multisample, DWORD quality, bool lockable, IDirect3DSurface9** out);
  HRESULT create_texture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, bool cube,
                         NullTextureBase** out);
  void full_target_rect(RECT* rect) const;

  ULONG refs_ = 1;
  NullDirect3D* direct3d_;
  D3D9AdapterProfile profile_;
  D3DDEVICE_CREATION_PARAMETERS creation_;
  D3DPRESENT_PARAMETERS present_;
  D3DDISPLAYMODE display_mode_;
  Cooperation cooperation_ = Cooperation::Operational;
  bool in_scene_ = false;

  std::unique_ptr<NullSurface> front_;
  std::vector<std::unique_ptr<NullSurface>> back_;
  std::unique_ptr<NullSurface> auto_depth_;

  DeviceState state_;
  NullTextureBase* textures_[16] = {};
  StreamBinding streams_[16];
  NullIndexBuffer* indices_ = nullptr;
  NullSurface* render_targets_[1] = {};
  NullSurface* depth_stencil_ = nullptr;
  NullVertexDeclaration* declaration_ = nullptr;
  NullVertexShader* vertex_shader_ = nullptr;
  NullPixelShader* pixel_shader_ = nullptr;

  D3DGAMMARAMP gamma_;
  bool cursor_visible_ = false;
  UINT cursor_hot_x_ = 0, cursor_hot_y_ = 0, cursor_width_ = 0;
  std::vector<DWORD> cursor_image_;
  int cursor_x_ = 0, cursor_y_ = 0;

  std::unordered_set<DeviceChild*> children_;
  std::vector<CallRecord> log_;
  size_t log_limit_ = kDefaultLogLimit;
  bool pixel_work_ = true;
  size_t video_bytes_ = 0;    // default and managed pools
  size_t default_bytes_ = 0;  // default pool alone: what must fit in video memory
  Counters counters_;
};

class NullDirect3D : public IDirect3D9 {
public:
  explicit NullDirect3D(const D3D9AdapterProfile& profile) : profile_(profile) {}
  ULONG AddRef() override;
  ULONG Release() override;
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT check_format) override;
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                 D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

  const D3D9AdapterProfile& profile() const { return profile_; }

protected:
  ~NullDirect3D() override = default;
  // The device CreateDevice starts; a drawing backend makes its own.
  virtual NullDevice* make_device(const D3DDEVICE_CREATION_PARAMETERS& creation,
                                  const D3DPRESENT_PARAMETERS& parameters);

private:
  bool valid(UINT adapter, D3DDEVTYPE type) const { return adapter == 0 && type == D3DDEVTYPE_HAL; }
  ULONG refs_ = 1;
  D3D9AdapterProfile profile_;
};

// The NullDevice behind a device of this backend; null for another backend's device.
NullDevice* device_of(IDirect3DDevice9* device);

}  // namespace d3d9null
