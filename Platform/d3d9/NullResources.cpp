// Resources of the null backend: surfaces, textures, buffers, declarations and shaders,
// with the lock rules of the platform.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/NullD3D9.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace d3d9null {

// Blocks come from calloc, so they must go back through free and not through delete.
void Bytes::Free::operator()(BYTE* p) const { std::free(p); }

// Zeroed memory comes from calloc: a large block arrives as fresh pages that are zero already,
// and each is touched only when used. A start's buffers, swap chain and texture copies (over
// 60 MB, much of it never read) no longer wait on every page being written.
bool Bytes::allocate(size_t size, BYTE fill) {
  // The new block is obtained before reset frees the old one, so both exist for a moment. The old
  // contents are gone afterwards, even if the allocation failed. A size of zero stores null and
  // counts as success.
  data_.reset(size ? static_cast<BYTE*>(std::calloc(size, 1)) : nullptr);
  if (size && !data_) {
    // The old block is already freed here, so the size has to drop to zero to match the null
    // pointer.
    size_ = 0;
    return false;
  }
  size_ = size;
  if (size && fill != 0) std::memset(data_.get(), fill, size);
  return true;
}

// Exchanges ownership without copying bytes. Swapping with an empty local is how drop_memory and
// UnlockRect free storage: the local takes the block and releases it at the end of its scope.
void Bytes::swap(Bytes& other) {
  data_.swap(other.data_);
  std::swap(size_, other.size_);
}

// ---------------------------------------------------------------------------
// DeviceChild

DeviceChild::DeviceChild(NullDevice* device, bool device_owned) : device_(device), device_owned_(device_owned) {}

// Only a child that was registered takes itself off the device's list. This uses device_, so the
// device must still be alive when a child is destroyed.
DeviceChild::~DeviceChild() {
  if (registered_) device_->unregister_child(this);
}

// All public references together hold one reference on the device, taken when the count leaves
// zero. Three AddRef calls on a new object raise the device's count by one, not three.
ULONG DeviceChild::add_public() {
  if (public_refs_++ == 0) device_->AddRef();
  return public_refs_;
}

ULONG DeviceChild::release_public() {
  if (public_refs_ == 0) return 0;  // an extra Release must not free the object twice
  const ULONG left = --public_refs_;
  if (left == 0) {
    // The pointer is saved because device_ is gone after the delete. The device is released last:
    // the destructor may still call it, and this could be the reference that keeps it alive.
    NullDevice* device = device_;
    // An object that is still bound outlives its last public reference, and unbind deletes it
    // later. One owned by the device is not deleted here at all.
    if (!device_owned_ && bind_refs_ == 0) delete this;
    device->Release();
  }
  return left;
}

// Bind references keep the object alive but, unlike public ones, take no reference on the device.
void DeviceChild::bind() { ++bind_refs_; }

void DeviceChild::unbind() {
  if (bind_refs_ == 0) return;
  // The second half of the lifetime rule in release_public: whichever count reaches zero last
  // deletes the object. The device reference was already returned with the last public one.
  if (--bind_refs_ == 0 && public_refs_ == 0 && !device_owned_) delete this;
}

namespace {

// The device is handed out with an added reference, which the caller has to release.
HRESULT give_device(NullDevice* device, IDirect3DDevice9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device->AddRef();
  *out = device;
  return D3D_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// NullSurface

NullSurface::NullSurface(NullDevice* device, NullTextureBase* container, bool device_owned, UINT width, UINT height,
                         D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE multisample, DWORD quality,
                         bool lockable, UINT level)
    : DeviceChild(device, device_owned),
      container_(container),
      width_(width),
      height_(height),
      format_(format),
      usage_(usage),
      pool_(pool),
      multisample_(multisample),
      quality_(quality),
      lockable_(lockable && multisample == D3DMULTISAMPLE_NONE),
      level_(level) {}

// Only this step sets pitch_. It depends on format and width alone, so it stays valid while the
// memory is dropped and restored.
bool NullSurface::allocate() {
  pitch_ = d3d9_pitch(format_, width_);
  return data_.allocate(d3d9_level_bytes(format_, width_, height_), 0);
}

// Computed from format and size rather than from the storage, so the answer is the same while the
// memory is dropped.
size_t NullSurface::memory_bytes() const { return d3d9_level_bytes(format_, width_, height_); }

void NullSurface::drop_memory() {
  Bytes none;
  data_.swap(none);
  memory_dropped_ = true;
}

// Restored memory is zeroed; the earlier pixels do not come back. If the allocation fails the flag
// stays set, so locks keep failing and a later call can try again.
bool NullSurface::restore_memory() {
  if (!memory_dropped_) return true;
  if (!data_.allocate(d3d9_level_bytes(format_, width_, height_), 0)) return false;
  memory_dropped_ = false;
  return true;
}

// A surface inside a texture has no lifetime of its own. Its references are counted on the
// texture, so holding one level keeps the whole texture alive.
DeviceChild* NullSurface::root() { return container_ ? static_cast<DeviceChild*>(container_) : this; }

ULONG NullSurface::AddRef() { return root()->add_public(); }
ULONG NullSurface::Release() { return root()->release_public(); }

HRESULT NullSurface::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

HRESULT NullSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->MultiSampleType = multisample_;
  desc->MultiSampleQuality = quality_;
  desc->Width = width_;
  desc->Height = height_;
  return D3D_OK;
}

// Addresses are worked out in blocks, not pixels. For a format with 4x4 blocks of 8 bytes, pixel
// (8, 4) lies in block row 1, column 2, which is one pitch plus 16 bytes from the start.
// Uncompressed formats are the case of a 1x1 block.
BYTE* NullSurface::at(UINT x, UINT y) {
  D3D9FormatInfo info;
  d3d9_format_info(format_, &info);
  return data_.data() + static_cast<size_t>(y / info.block_height) * pitch_ +
         static_cast<size_t>(x / info.block_width) * info.block_bytes;
}

HRESULT NullSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // A surface takes one lock at a time, so a second LockRect fails until UnlockRect.
  if (!locked || locked_ || !lockable_) return D3DERR_INVALIDCALL;
  RECT r = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  if (rect) {
    r = *rect;
    if (!valid_rect(r, width_, height_)) return D3DERR_INVALIDCALL;
    if (d3d9_is_block_compressed(format_)) {
      // Compressed surfaces lock whole blocks only.
      if ((r.left & 3) || (r.top & 3)) return D3DERR_INVALIDCALL;
      // The right and bottom edges may be unaligned only where they meet the surface edge, since
      // the last block can be partly filled. At width 10 a right edge of 10 is accepted, while 6
      // is refused.
      if ((r.right & 3) && static_cast<UINT>(r.right) != width_) return D3DERR_INVALIDCALL;
      if ((r.bottom & 3) && static_cast<UINT>(r.bottom) != height_) return D3DERR_INVALIDCALL;
    }
  }
  // This comes before the dropped-memory test and before any address is taken, so a change it
  // makes to the storage is seen below.
  device_->sync_memory(this);
  if (memory_dropped_) return E_OUTOFMEMORY;
  // Kept as an offset rather than a pointer, so it can be applied either to the storage or to the
  // read-only copy.
  const size_t offset = static_cast<size_t>(at(r.left, r.top) - data_.data());
  if (flags & D3DLOCK_READONLY) {
    // A read-only lock hands out a copy: writes through it are lost, as the flag promises.
    if (!read_only_copy_.allocate(data_.size(), 0)) return E_OUTOFMEMORY;
    // The whole surface is copied even for a small rectangle, so the same offset and pitch fit the
    // copy.
    std::memcpy(read_only_copy_.data(), data_.data(), data_.size());
    locked->pBits = read_only_copy_.data() + offset;
    lock_read_only_ = true;
  } else {
    // Discard takes effect only for a whole-surface lock of a dynamic surface. With a rectangle,
    // the pixels outside it must survive, so nothing is overwritten.
    if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC) && !rect)
      std::memset(data_.data(), kUndefinedByte, data_.size());
    locked->pBits = data_.data() + offset;
    lock_read_only_ = false;
    if (container_ && !(flags & D3DLOCK_NO_DIRTY_UPDATE)) {
      // Dirty regions are kept in the coordinates of level 0, so the rectangle is scaled up by the
      // level. At level 2, columns 16 to 32 become 64 to 128.
      const RECT level0 = {r.left << level_, r.top << level_, r.right << level_, r.bottom << level_};
      container_->mark_dirty(face_, &level0);
    }
  }
  locked->Pitch = static_cast<INT>(pitch_);
  locked_ = true;
  return D3D_OK;
}

HRESULT NullSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (lock_read_only_) {
    // Taking the copy into a local frees it on leaving this block, along with anything the caller
    // wrote into it.
    Bytes none;
    read_only_copy_.swap(none);
    lock_read_only_ = false;
  } else {
    // Only a writable lock reports a write to the device, and it does so at unlock, when the
    // caller has finished writing. The texture's dirty region was already recorded at lock time.
    device_->memory_written(this);
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Textures

NullTextureBase::NullTextureBase(NullDevice* device, UINT width, UINT height, UINT levels, UINT faces, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool)
    : DeviceChild(device, false),
      width_(width),
      height_(height),
      levels_(levels),
      faces_(faces),
      usage_(usage),
      format_(format),
      pool_(pool) {
  // The arrays have six slots whatever the texture type. Faces that exist start out wholly dirty,
  // so the initial contents count as a change; slots beyond them stay clean.
  for (UINT f = 0; f < 6; ++f) {
    dirty_[f] = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    is_dirty_[f] = f < faces;
  }
}

bool NullTextureBase::allocate() {
  // Render targets and depth buffers are never lockable through a texture. Other textures are,
  // unless they sit in the default pool without dynamic usage.
  const bool lockable = !(usage_ & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) &&
                        (pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC));
  // Surfaces are stored face by face with all levels of a face together; surface() relies on this
  // order.
  for (UINT f = 0; f < faces_; ++f) {
    for (UINT l = 0; l < levels_; ++l) {
      std::unique_ptr<NullSurface> s(new (std::nothrow) NullSurface(device_, this, false, d3d9_level_size(width_, l),
                                                                    d3d9_level_size(height_, l), format_, usage_, pool_,
                                                                    D3DMULTISAMPLE_NONE, 0, lockable, l));
      // A failure leaves the list shorter than faces times levels, so a texture that failed here
      // must be discarded, not used.
      if (!s || !s->allocate()) return false;
      s->set_face(f);
      surfaces_.push_back(std::move(s));
    }
  }
  return true;
}

// Null for an index out of range is what the lock and description methods turn into an invalid
// call. With 4 levels, face 2 at level 1 is entry 2 * 4 + 1 = 9.
NullSurface* NullTextureBase::surface(UINT face, UINT level) {
  if (face >= faces_ || level >= levels_) return nullptr;
  return surfaces_[face * levels_ + level].get();
}

size_t NullTextureBase::memory_bytes() const {
  size_t total = 0;
  for (const auto& s : surfaces_) total += s->memory_bytes();
  return total;
}

// Each face keeps a single bounding rectangle, not a list. Marking (0, 0, 16, 16) and then (32,
// 32, 64, 64) gives (0, 0, 64, 64), which also covers the untouched area between them. A null
// rectangle marks the whole face.
void NullTextureBase::mark_dirty(UINT face, const RECT* rect) {
  if (face >= faces_) return;
  RECT r = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  if (rect) {
    r = *rect;
    // Scaling up from a small level can overshoot. In a texture 2 pixels high, the one row of
    // level 2 scales to a bottom edge of 4 and is cut back to 2.
    if (r.right > static_cast<LONG>(width_)) r.right = static_cast<LONG>(width_);
    if (r.bottom > static_cast<LONG>(height_)) r.bottom = static_cast<LONG>(height_);
  }
  // The rectangle of a clean face is left over from earlier, so it is replaced here; merging would
  // bring back old regions.
  if (!is_dirty_[face]) {
    dirty_[face] = r;
    is_dirty_[face] = true;
    return;
  }
  RECT& d = dirty_[face];
  if (r.left < d.left) d.left = r.left;
  if (r.top < d.top) d.top = r.top;
  if (r.right > d.right) d.right = r.right;
  if (r.bottom > d.bottom) d.bottom = r.bottom;
}

// Clears only the flags. The old rectangles remain but are ignored until mark_dirty overwrites
// them.
void NullTextureBase::clear_dirty() {
  for (bool& d : is_dirty_) d = false;
}

// The rectangle is written only for a dirty face and may be null when just the yes or no is
// wanted.
bool NullTextureBase::dirty(UINT face, RECT* rect) const {
  if (face >= faces_ || !is_dirty_[face]) return false;
  if (rect) *rect = dirty_[face];
  return true;
}

HRESULT NullTexture::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

HRESULT NullTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  NullSurface* s = surface(0, level);
  return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT NullTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
  NullSurface* s = surface(0, level);
  if (!s || !out) return D3DERR_INVALIDCALL;
  // The reference goes on the texture, the same count that the surface's own Release lowers, so
  // the two balance.
  add_public();
  *out = s;
  return D3D_OK;
}

HRESULT NullTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  NullSurface* s = surface(0, level);
  return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT NullTexture::UnlockRect(UINT level) {
  NullSurface* s = surface(0, level);
  return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT NullTexture::AddDirtyRect(const RECT* rect) {
  // The rectangle is in level 0 pixels and must fit the texture; null means all of it.
  if (rect && !valid_rect(*rect, width_, height_)) return D3DERR_INVALIDCALL;
  mark_dirty(0, rect);
  return D3D_OK;
}

HRESULT NullCubeTexture::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

HRESULT NullCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  // All faces share one format and size per level, so face 0 answers for every face.
  NullSurface* s = surface(0, level);
  return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT NullCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) {
  NullSurface* s = surface(face, level);
  if (!s || !out) return D3DERR_INVALIDCALL;
  // As with a plain texture, the reference is counted on the cube that owns the face.
  add_public();
  *out = s;
  return D3D_OK;
}

HRESULT NullCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                  DWORD flags) {
  NullSurface* s = surface(face, level);
  return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT NullCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  NullSurface* s = surface(face, level);
  return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT NullCubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) {
  if (face >= 6 || (rect && !valid_rect(*rect, width_, height_))) return D3DERR_INVALIDCALL;
  mark_dirty(face, rect);
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Buffers

NullBufferCore::NullBufferCore(NullDevice* device, UINT length, DWORD usage, D3DPOOL pool)
    : DeviceChild(device, false), length_(length), usage_(usage), pool_(pool) {}

bool NullBufferCore::allocate() { return data_.allocate(length_, 0); }

HRESULT NullBufferCore::lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (offset >= length_) return D3DERR_INVALIDCALL;
  if (size == 0) size = length_ - offset;  // zero locks the rest of the buffer
  // The sum is formed in 64 bits because it can wrap in 32. Offset 16 with size 4294967288 would
  // wrap to 8 and pass as a valid range.
  if (static_cast<uint64_t>(offset) + size > length_) return D3DERR_INVALIDCALL;
  // Discarding gives up the old contents, which contradicts both reading them and promising to
  // leave used parts alone.
  if ((flags & D3DLOCK_DISCARD) && (flags & (D3DLOCK_READONLY | D3DLOCK_NOOVERWRITE))) return D3DERR_INVALIDCALL;
  // On a buffer without dynamic usage the discard flag has no effect here and the contents stay.
  if ((flags & D3DLOCK_DISCARD) && (usage_ & D3DUSAGE_DYNAMIC)) {
    // Fresh storage: draws already made keep what they read, and nothing written before
    // survives, which the marker bytes make plain.
    if (lock_count_ > 0) return D3DERR_INVALIDCALL;
    std::memset(data_.data(), kUndefinedByte, data_.size());
    // The storage keeps its address, so the generation number is what shows that its contents were
    // replaced.
    ++generation_;
    written_fresh_ = true;
  }
  if (!(flags & D3DLOCK_READONLY)) {
    // Equal ends mean that nothing is recorded yet, which is unambiguous because a lock covers at
    // least one byte. Later locks widen the range: 0 to 64 and then 128 to 192 give 0 to 192, gap
    // included.
    if (written_first_ == written_end_) {
      written_first_ = offset;
      written_end_ = offset + size;
    } else {
      if (offset < written_first_) written_first_ = offset;
      if (offset + size > written_end_) written_end_ = offset + size;
    }
  }
  // Unlike surfaces, buffers may be locked several times at once, and each lock needs its own
  // unlock.
  ++lock_count_;
  *data = data_.data() + offset;
  return D3D_OK;
}

// Reports the byte range opened for writing since the last call and resets it, so each change is
// handed over once. The range is recorded when a lock is taken, not at unlock, so it can include a
// lock that is still open.
bool NullBufferCore::take_written(UINT* first, UINT* end, bool* fresh) {
  const bool written = written_first_ != written_end_ || written_fresh_;
  *first = written_first_;
  *end = written_end_;
  *fresh = written_fresh_;
  written_first_ = written_end_ = 0;
  written_fresh_ = false;
  return written;
}

HRESULT NullBufferCore::unlock() {
  if (lock_count_ == 0) return D3DERR_INVALIDCALL;
  --lock_count_;
  return D3D_OK;
}

HRESULT NullVertexBuffer::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

HRESULT NullVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = length_;
  desc->FVF = fvf_;
  return D3D_OK;
}

HRESULT NullIndexBuffer::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

HRESULT NullIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = length_;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Declarations and shaders

NullVertexDeclaration::NullVertexDeclaration(NullDevice* device, std::vector<D3DVERTEXELEMENT9> elements)
    : DeviceChild(device, false), elements_(std::move(elements)) {}

HRESULT NullVertexDeclaration::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

HRESULT NullVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (!count) return D3DERR_INVALIDCALL;
  // The closing end marker is not stored in elements_, so it is added to the count: three elements
  // report four.
  const UINT total = static_cast<UINT>(elements_.size()) + 1;
  // A null array asks for the count alone. Otherwise the array must have room for all the entries,
  // because the incoming *count is not read as a limit.
  if (elements) {
    if (!elements_.empty()) std::memcpy(elements, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
    elements[elements_.size()] = D3DDECL_END();
  }
  *count = total;
  return D3D_OK;
}

// The code is copied as whole 4-byte tokens, so the caller's buffer need not outlive the call. A
// remainder is dropped: 10 bytes give two tokens.
NullShaderCore::NullShaderCore(NullDevice* device, const DWORD* function, size_t bytes)
    : DeviceChild(device, false), function_(function, function + bytes / 4) {}

// Sizes are in bytes. With null data only the needed size is reported; otherwise *size must hold
// the room available on entry, and a buffer that is too small is refused with nothing written.
HRESULT NullShaderCore::get_function(void* data, UINT* size) const {
  if (!size) return D3DERR_INVALIDCALL;
  const UINT bytes = static_cast<UINT>(function_.size() * 4);
  if (data) {
    if (*size < bytes) return D3DERR_INVALIDCALL;
    std::memcpy(data, function_.data(), bytes);
  }
  *size = bytes;
  return D3D_OK;
}

// The first token of Direct3D 9 shader code is its version; zero stands for an empty function.
DWORD NullShaderCore::version() const { return function_.empty() ? 0 : function_[0]; }

// Parses the stored tokens on each call and copies the text out by its length. An empty string is
// also the answer when parsing fails.
std::string NullShaderCore::text() const {
  D3D9ShaderFunction f;
  if (!d3d9_parse_shader_function(function_.data(), function_.size() * 4, &f)) return std::string();
  return std::string(f.text, f.text_length);
}

HRESULT NullVertexShader::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }
HRESULT NullPixelShader::GetDevice(IDirect3DDevice9** device) { return give_device(device_, device); }

}  // namespace d3d9null
