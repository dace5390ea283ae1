// The engine's texture objects: a reference-counted wrapper around one Direct3D 9 texture,
// created, named, shared and destroyed by the texture manager. Users hold `TextureBase`
// pointers and hand them back to the manager; they never delete them.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstdint>

class FileLoader;
struct TextureManager;

// Creation kinds.
enum {
  TEXTURE_KIND_NONE = 0,
  TEXTURE_KIND_2D = 1,    // 2D texture read from a file or created empty
  TEXTURE_KIND_CUBE = 2,  // cube texture, or bump texture built from a file
  TEXTURE_KIND_BUMP = 3,  // bump texture created empty
  TEXTURE_KIND_RENDER_TARGET = 4,
  TEXTURE_KIND_DEPTH_STENCIL = 5,
};

constexpr int TEXTURE_NAME_MAX = 32;

// Direct3D or D3DX refused to make a texture: the video settings fall back to the adapter's
// rating and are saved, then the program ends with "Cannot create texture". Returns 0 for the
// creation call to pass on when the fatal report returns (only while another box is up).
int texture_creation_failed();

class TextureBase {
public:
  IDirect3DBaseTexture9* base_texture = nullptr;  // one reference held
  int32_t kind = TEXTURE_KIND_NONE;
  int32_t ref_count = 1;
  int32_t stamp = 0;  // frame stamp of the last add_ref; ageing passes while cached
  TextureManager* manager = nullptr;
  char name[TEXTURE_NAME_MAX + 1] = {};
  int32_t width = 0, height = 0;
  int32_t levels = 0;            // before a deferred load completes: the levels asked for
  int32_t alpha_kind = -1;       // -1 not yet known, -2 cannot be known, 0 opaque, 1 translucent texels
  int32_t alpha_bits = -1;       // -1 not yet known, -2 cannot be known, else 0, 1, 4 or 8
  FileLoader* loader = nullptr;  // a pending deferred load's reader; owned
  int32_t load_priority = 0;     // completion steps during which the pending load is urgent

  TextureBase();
  virtual ~TextureBase();
  TextureBase(const TextureBase&) = delete;
  TextureBase& operator=(const TextureBase&) = delete;

  virtual uint32_t get_memory_size();
  virtual int32_t get_alpha_kind();
  virtual int32_t get_alpha_bits();

  // Every creation path ends here: takes a reference on `base`, records the size and kind and
  // forgets the alpha caches.
  void set_interface(IDirect3DBaseTexture9* base, int32_t w, int32_t h, int32_t level_count, int32_t creation_kind);
  // Re-files the texture with its manager first, then keeps at most 32 characters.
  void set_name(const char* new_name);
  bool is_ready() const;
  bool is_loading() const;
  // Makes a pending load urgent for two completion steps; 0 without one.
  int32_t raise_priority(int32_t value);

protected:
  // The queries of the 2D-like kinds, over their Direct3D texture (null when they have none).
  int32_t texture_alpha_kind(IDirect3DTexture9* texture);
  // `level0` is null when the texture has none or its description cannot be read.
  int32_t alpha_bits_of(const D3DSURFACE_DESC* level0);

  // Bytes of every level whose description can be read; a cube counts six faces.
  template <class T>
  static uint32_t memory_of(T* texture, uint32_t faces) {
    if (!texture) return 0;
    uint32_t total = 0;
    const DWORD count = texture->GetLevelCount();
    for (DWORD i = 0; i < count; ++i) {
      D3DSURFACE_DESC desc;
      if (SUCCEEDED(texture->GetLevelDesc(i, &desc))) total += level_memory(desc) * faces;
    }
    return total;
  }
  static uint32_t level_memory(const D3DSURFACE_DESC& desc);

  // What Direct3D made, in place of what `slot` held; a refusal goes through
  // texture_creation_failed. 1 when made.
  template <class T>
  int take_made(T** slot, HRESULT made_result, T* made, int32_t w, int32_t h, int32_t level_count,
                int32_t creation_kind) {
    if (FAILED(made_result) || !made) return texture_creation_failed();
    if (*slot) (*slot)->Release();
    *slot = made;
    set_interface(made, w, h, level_count, creation_kind);
    return 1;
  }
  // A texture made elsewhere, with a reference of its own in `slot`; its size comes from its
  // level-0 description, which must be readable.
  template <class T>
  void adopt_into(T** slot, T* made, int32_t creation_kind) {
    if (!made) return;
    made->AddRef();
    if (*slot) (*slot)->Release();
    *slot = made;
    D3DSURFACE_DESC desc;
    const bool described = SUCCEEDED(made->GetLevelDesc(0, &desc));
    adopt_described(made, described ? &desc : nullptr, made->GetLevelCount(), creation_kind);
  }

private:
  void adopt_described(IDirect3DBaseTexture9* made, const D3DSURFACE_DESC* level0, DWORD level_count,
                       int32_t creation_kind);
};

// Alpha bits of a level format: -1 when the format gives no answer.
int32_t texture_format_alpha_bits(D3DFORMAT format);
