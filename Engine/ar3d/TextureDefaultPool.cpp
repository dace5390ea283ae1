/*
 * Keeps a default-pool texture alive across device resets. Creating or adopting one registers a
 * listener; the device then calls back with mode 0 to drop the texture and mode 1 to make it again
 * from the size, levels and requested format that stay in the object.
 */
#include "Engine/ar3d/TextureDefaultPool.h"

TextureDefaultPool::TextureDefaultPool(DWORD usage, int32_t creation_kind, D3DFORMAT (*resolve)(D3DFORMAT))
    : usage_(usage), creation_kind_(creation_kind), resolve_(resolve) {}

TextureDefaultPool::~TextureDefaultPool() {
  if (reset_listener.owner) RenderDevice::remove_reset_listener(&reset_listener);
  reset_listener = ResetListener();
}

int TextureDefaultPool::create(int32_t w, int32_t h, int32_t level_count, D3DFORMAT format) {
  // Stored unresolved, so restore asks resolve_ again and picks up a device format that has
  // changed since.
  requested_format = format;
  if (!make(w, h, level_count, usage_, resolve_(format), D3DPOOL_DEFAULT, creation_kind_)) return 0;
  listen_for_resets();
  return 1;
}

void TextureDefaultPool::adopt(IDirect3DTexture9* made, int32_t creation_kind) {
  if (!made) return;
  Texture2DBase::adopt(made, creation_kind);
  D3DSURFACE_DESC desc;
  if (SUCCEEDED(made->GetLevelDesc(0, &desc))) requested_format = desc.Format;
  listen_for_resets();
}

void TextureDefaultPool::listen_for_resets() {
  reset_listener.init(&TextureDefaultPool::on_device_reset, reinterpret_cast<uintptr_t>(this), 0);
  RenderDevice::add_reset_listener(&reset_listener);
}

void TextureDefaultPool::on_device_reset(uintptr_t self, int mode, int32_t) {
  TextureDefaultPool* t = reinterpret_cast<TextureDefaultPool*>(self);
  if (mode == 0) {
    t->give_up();
  } else if (mode == 1) {
    t->restore();
  }
}

void TextureDefaultPool::give_up() {
  if (texture) texture->Release();
  // Both references must go, because a Direct3D 9 reset fails while a default-pool texture is
  // still held.
  if (base_texture) base_texture->Release();
  texture = nullptr;
  base_texture = nullptr;
}

int TextureDefaultPool::restore() {
  return make(width, height, levels, usage_, resolve_(requested_format), D3DPOOL_DEFAULT, creation_kind_);
}
