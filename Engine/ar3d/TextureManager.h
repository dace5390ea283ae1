// The one owner of the engine's texture objects. It creates them, files them by name so that
// every user of a name shares one object, counts references, and keeps a texture whose last
// user let go alive for two frames, so that a texture dropped and asked for again soon is not
// read twice. A name becomes a texture through the texture directory and D3DX, either at once
// or deferred: the file is read when it is asked for and the Direct3D texture is made from
// the bytes at the start of a later frame, at most two per frame.
#pragma once

#include <cstdint>

class TextureBase;
class Texture2DImage;
class TextureCube;
class TextureBumpEnv;
class TextureRenderTarget;
class TextureDepthStencil;

// Types of TextureManager::load.
enum { TEXTURE_LOAD_2D = 1, TEXTURE_LOAD_CUBE = 2, TEXTURE_LOAD_BUMP = 3 };

struct TextureManager {
  struct List {
    int32_t count = 0, capacity = 0;
    TextureBase** items = nullptr;
  };
  static List named;          // by name, case-insensitive; equal names allowed
  static List unnamed;        // by address
  static List cache;          // by address; each entry owns one reference
  static List pending;        // by address; each entry owns one reference
  static int32_t mip_levels;  // for textures read from files; 0 = the full chain
  static int32_t keep_alive;
  static int32_t frame_stamp;
  // Where the manager's one-line reports go (a texture that could not be read or converted);
  // the debug output unless set.
  static void (*log_output)(const char* line);

  static void init();
  static void free();

  static Texture2DImage* create_2d();
  static TextureCube* create_cube();
  static TextureBumpEnv* create_bump();
  static TextureRenderTarget* create_render_target();
  static TextureDepthStencil* create_depth_stencil();

  // One new reference for the caller, or null.
  static TextureBase* load(const char* name, int32_t type, uint8_t deferred);
  static TextureBase* find(const char* name);
  static int32_t add_ref(TextureBase* texture);
  // 0 while the texture lives on, else the 1-based position it had in its list.
  static int32_t release(TextureBase* texture);
  static void rename(TextureBase* texture, const char* new_name);
  static int32_t get_mip_levels() { return mip_levels; }
  static void set_mip_levels(int32_t count) { mip_levels = count; }
  // Bytes of every texture the manager owns: the named and the unnamed lists, each texture
  // once (the cache and pending lists hold textures of those two).
  static uint32_t get_total_memory();

  static void purge_cache(int32_t max_age);
  static void complete_loads(int32_t all);
  static void finish_loads();

  static void on_2d_loaded(void* texture, void* buffer, int size);
  static void on_cube_loaded(void* texture, void* buffer, int size);
  static void on_bump_loaded(void* texture, void* buffer, int size);

private:
  // The 1-based position the texture had, or 0.
  static int32_t remove_named(TextureBase* texture);
  static TextureBase* file_new(TextureBase* texture);
  static void request_deferred(TextureBase* texture, const char* path, int32_t type);
};

// One line through TextureManager::log_output.
void texture_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
