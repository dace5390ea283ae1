/*
 * Textures move between four lists here. A new object starts in the unnamed list, rename moves it
 * to the named list once it gets a name, and it may also stand in the cache or pending list, whose
 * entries each hold a reference. load finds or creates an object, then decodes its file at once or
 * starts a reader; complete_loads later runs the callbacks of finished readers, which decode the
 * bytes and drop the pending reference. release parks a last reference in the cache while
 * keep_alive is set, and purge_cache lets it go. init must run before load, because it fills the
 * texture directory.
 */
#include "Engine/ar3d/TextureManager.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/ReportLine.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBumpEnv.h"
#include "Engine/ar3d/TextureCube.h"
#include "Engine/ar3d/TextureDepthStencil.h"
#include "Engine/ar3d/TextureDirectory.h"
#include "Engine/ar3d/TextureRenderTarget.h"
#include "Engine/ilib/FileLoader.h"
#include "Engine/ilib/Mem.h"

#include <initializer_list>
#include "Engine/ilib/Util.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Time.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

const char* const kTexManSource = "Engine\\ar3d\\TEXMAN";
constexpr int32_t kListGrowth = 64;

// Room for one more entry.
void make_room(TextureManager::List& list) {
  if (list.count < list.capacity) return;
  // Growth is by a fixed step, and an empty list gets its first block the same way: capacity goes
  // 0, 64, 128. The array may move, so callers must keep indexes rather than entry pointers across
  // the call.
  const int32_t grown = list.capacity + kListGrowth;
  list.items = static_cast<TextureBase**>(
      Mem::resize(list.items, sizeof(TextureBase*) * static_cast<size_t>(grown), kTexManSource, __LINE__));
  list.capacity = grown;
}

// Only the array is freed; the references behind the entries must have been released or handed on
// before. The reset leaves an empty list that make_room can grow again.
void free_list(TextureManager::List& list) {
  if (list.items) Mem::del(list.items, kTexManSource, __LINE__);
  list = TextureManager::List();
}

// A row is the address of a list entry, itself a pointer, so it needs one more dereference than
// the key. Case is ignored, so Wall and WALL are one name.
int compare_name(const void* key, const void* row) {
  return _stricmp(static_cast<const char*>(key), (*static_cast<TextureBase* const*>(row))->name);
}

// Addresses are compared rather than subtracted, because the difference of two addresses need not
// fit the int result.
int compare_address(const void* key, const void* row) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(key);
  const uintptr_t b = reinterpret_cast<uintptr_t>(*static_cast<TextureBase* const*>(row));
  return a < b ? -1 : a > b ? 1 : 0;
}

// Gives the 1-based place of the texture, or 0 when it is absent. On a miss, position receives the
// place where the texture must go to keep the order.
int find_address(const TextureManager::List& list, TextureBase* texture, int* position) {
  return Util::binary_search(texture, list.items, list.count, sizeof(TextureBase*), &compare_address, position);
}

// Files a texture in an address-ordered list unless it stands there already.
void insert_address(TextureManager::List& list, TextureBase* texture) {
  int position = 0;
  // A second filing changes nothing, so a single removal always takes the texture out of the list.
  if (find_address(list, texture, &position)) return;
  // The position was found before the array may move; it is an index, so it stays valid.
  make_room(list);
  Util::insert_row(list.items, list.count, sizeof(TextureBase*), position, &texture);
  ++list.count;
}

// The 1-based position the texture had, or 0.
int remove_address(TextureManager::List& list, TextureBase* texture) {
  const int found = find_address(list, texture, nullptr);
  if (!found) return 0;
  // delete_row takes the 1-based place just as the search returned it.
  Util::delete_row(list.items, list.count, sizeof(TextureBase*), found);
  --list.count;
  return found;
}

// Names already reported, so that a texture asked for every frame is reported once.
struct ReportedName {
  char name[TEXTURE_NAME_MAX + 1];
};
ReportedName* g_reported = nullptr;
int32_t g_reported_count = 0, g_reported_capacity = 0;

// Here the row is the record itself, not a pointer to one as in compare_name.
int compare_reported(const void* key, const void* row) {
  return _stricmp(static_cast<const char*>(key), static_cast<const ReportedName*>(row)->name);
}

// True the first time a name comes in, false for repeats until forget_reports. The name is cut to
// TEXTURE_NAME_MAX characters before the search, so that a long name is compared in the same form
// in which it is stored.
bool first_report(const char* name) {
  ReportedName row{};
  std::snprintf(row.name, sizeof row.name, "%s", name);
  int position = 0;
  if (Util::binary_search(row.name, g_reported, g_reported_count, sizeof(ReportedName), &compare_reported, &position))
    return false;
  if (g_reported_count >= g_reported_capacity) {
    g_reported_capacity += kListGrowth;
    g_reported = static_cast<ReportedName*>(Mem::resize(
        g_reported, sizeof(ReportedName) * static_cast<size_t>(g_reported_capacity), kTexManSource, __LINE__));
  }
  Util::insert_row(g_reported, g_reported_count, sizeof(ReportedName), position, &row);
  ++g_reported_count;
  return true;
}

// Afterwards each name can be reported once more. Pointer, count and capacity are reset together,
// so that first_report allocates a new array.
void forget_reports() {
  if (g_reported) Mem::del(g_reported, kTexManSource, __LINE__);
  g_reported = nullptr;
  g_reported_count = g_reported_capacity = 0;
}

// D3DX_DEFAULT asks D3DX for the complete mip chain, which is what 0 stands for in mip_levels.
UINT levels_or_default(int32_t levels) { return levels ? static_cast<UINT>(levels) : D3DX_DEFAULT; }

// A 2D texture (or height map) from the bytes of a file; null when D3DX refuses them.
IDirect3DTexture9* texture_from_memory(const void* data, int size, int32_t levels) {
  IDirect3DTexture9* made = nullptr;
  HRESULT hr;
  // The plain call has no parameter for a level count and builds the full chain, so a fixed count
  // needs the Ex call. Managed textures are restored by Direct3D after a device reset and need no
  // reload here.
  if (levels)
    hr = D3DXCreateTextureFromFileInMemoryEx(RenderDevice::device, data, static_cast<UINT>(size), D3DX_DEFAULT,
                                             D3DX_DEFAULT, static_cast<UINT>(levels), 0, D3DFMT_UNKNOWN,
                                             D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made);
  else
    hr = D3DXCreateTextureFromFileInMemory(RenderDevice::device, data, static_cast<UINT>(size), &made);
  return SUCCEEDED(hr) ? made : nullptr;
}

// The bump texture of a height map, attached to the texture; the height map is released.
bool attach_bump(TextureBase* texture, IDirect3DTexture9* height_map) {
  IDirect3DTexture9* bump = nullptr;
  TextureBumpEnv::build_from_height_map(height_map, &bump);
  // The height map serves only as input for the conversion, so its reference goes on success and
  // on failure alike. Callers must not use it after this function.
  height_map->Release();
  if (!bump) return false;
  static_cast<TextureBumpEnv*>(texture)->adopt(bump, TEXTURE_KIND_CUBE);
  // This gives up the local reference, so from adopt on the texture object must hold one of its
  // own.
  bump->Release();
  return true;
}

// A file that cannot be made into a texture leaves the texture without one: its users draw
// without it, and the name is reported once, not at every request.
void report_unreadable(const TextureBase* texture, const char* what) {
  if (first_report(texture->name)) texture_log("Cannot read texture: %s (%s)", texture->name, what);
}

// Completion steps hand their textures over here, so that the pending list is settled before
// any completion runs; kept between frames, it allocates nothing once grown.
TextureManager::List g_completing;

// All data members of the manager are static; this instance only supplies the address that
// file_new stores in each texture.
TextureManager g_self;

}  // namespace

TextureManager::List TextureManager::named;
TextureManager::List TextureManager::unnamed;
TextureManager::List TextureManager::cache;
TextureManager::List TextureManager::pending;
int32_t TextureManager::mip_levels = 0;
int32_t TextureManager::keep_alive = 0;
int32_t TextureManager::frame_stamp = 0;
void (*TextureManager::log_output)(const char* line) = nullptr;

void texture_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_line(TextureManager::log_output, format, args);
  va_end(args);
}

// free comes first so that a repeated init starts from empty lists. It also clears keep_alive,
// which can therefore be set only after it.
void TextureManager::init() {
  free();
  mip_levels = 0;
  keep_alive = 1;
  frame_stamp = 1;
  // Extensions and folders have to be registered before build, which indexes the files whose
  // extension is known by then.
  TextureDirectory::add_extension(".DDS");
  TextureDirectory::add_extension(".TGA");
  TextureDirectory::add_extension(".BMP");
  TextureDirectory::add_extension(".PNG");
  TextureDirectory::add_root("ITEM");
  TextureDirectory::add_folder("Assets\\Ardune", true, "", false);
  TextureDirectory::build();
}

void TextureManager::free() {
  // A max_age of 0 drops each reference the cache owns, so a texture left in the other lists
  // afterwards is held by something else.
  purge_cache(0);
  // From here on a last release destroys the texture. With keep_alive still set, release would put
  // it back into the cache that was just emptied.
  keep_alive = 0;
  // Each list is taken off before its references go, so that a texture destroyed meanwhile
  // does not look itself up in it.
  for (List* list : {&pending, &unnamed, &named}) {
    List taken = *list;
    *list = List();
    // One reference goes per entry, and the texture is destroyed only if that was its last.
    for (int32_t i = taken.count - 1; i >= 0; --i) release(taken.items[i]);
    free_list(taken);
  }
  // purge_cache empties the cache but keeps its array, which goes here.
  free_list(cache);
  free_list(g_completing);
  forget_reports();
}

// Takes the result of a nothrow new, so a failed allocation passes through as null and nothing is
// filed. Every created texture starts in the unnamed list, whatever its type, and the create
// functions can cast the result back because the pointer is the one they passed in.
TextureBase* TextureManager::file_new(TextureBase* texture) {
  if (!texture) return nullptr;
  texture->manager = &g_self;
  insert_address(unnamed, texture);
  return texture;
}

Texture2DImage* TextureManager::create_2d() {
  return static_cast<Texture2DImage*>(file_new(new (std::nothrow) Texture2DImage));
}
TextureCube* TextureManager::create_cube() {
  return static_cast<TextureCube*>(file_new(new (std::nothrow) TextureCube));
}
TextureBumpEnv* TextureManager::create_bump() {
  return static_cast<TextureBumpEnv*>(file_new(new (std::nothrow) TextureBumpEnv));
}
TextureRenderTarget* TextureManager::create_render_target() {
  return static_cast<TextureRenderTarget*>(file_new(new (std::nothrow) TextureRenderTarget));
}
TextureDepthStencil* TextureManager::create_depth_stencil() {
  return static_cast<TextureDepthStencil*>(file_new(new (std::nothrow) TextureDepthStencil));
}

// Adds no reference, so a caller that keeps the result must call add_ref, as load does. Among
// equal names the first one in the list is returned.
TextureBase* TextureManager::find(const char* name) {
  if (!name) return nullptr;
  const int found = Util::binary_search(name, named.items, named.count, sizeof(TextureBase*), &compare_name, nullptr);
  return found ? named.items[found - 1] : nullptr;
}

uint32_t TextureManager::get_total_memory() {
  uint32_t total = 0;
  for (const List* list : {&named, &unnamed})
    for (int32_t i = 0; i < list->count; ++i)
      if (list->items[i]) total += list->items[i]->get_memory_size();
  return total;
}

// The stamp is the age that purge_cache tests, so a new reference also makes a cached texture
// young again.
int32_t TextureManager::add_ref(TextureBase* texture) {
  if (!texture) return 0;
  texture->stamp = frame_stamp;
  return ++texture->ref_count;
}

// type and deferred matter only when the name is not filed yet; a hit returns the shared object
// with one more reference. Null means no name, no file, an unknown type or no memory. A file that
// cannot be decoded still yields an object, only without a Direct3D texture, so that later
// requests find it by name and do not read the file again.
TextureBase* TextureManager::load(const char* name, int32_t type, uint8_t deferred) {
  if (!name) return nullptr;
  if (TextureBase* found = find(name)) {
    add_ref(found);
    return found;
  }
  const char* resolved = TextureDirectory::lookup(name);
  if (!resolved) {
    if (first_report(name)) texture_log("No texture file for %s", name);
    return nullptr;
  }
  // The path is copied because the buffer that lookup returns lasts only until the next lookup.
  char path[TEXDIR_PATH_MAX + 1];
  std::snprintf(path, sizeof path, "%s", resolved);

  TextureBase* texture = nullptr;
  switch (type) {
    case TEXTURE_LOAD_2D: texture = create_2d(); break;
    case TEXTURE_LOAD_CUBE: texture = create_cube(); break;
    case TEXTURE_LOAD_BUMP: texture = create_bump(); break;
    default: return nullptr;
  }
  if (!texture) return nullptr;
  // The name must be in place before any read, since report_unreadable logs and remembers
  // texture->name.
  texture->set_name(name);
  if (deferred) {
    // The caller gets the object at once; its Direct3D texture comes from a later complete_loads.
    request_deferred(texture, path, type);
    return texture;
  }

  IDirect3DDevice9* device = RenderDevice::device;
  if (type == TEXTURE_LOAD_2D) {
    IDirect3DTexture9* made = nullptr;
    if (FAILED(D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, levels_or_default(mip_levels), 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, &made)) ||
        !made) {
      report_unreadable(texture, path);
      return texture;
    }
    static_cast<Texture2DImage*>(texture)->adopt(made, TEXTURE_KIND_2D);
    made->Release();
  } else if (type == TEXTURE_LOAD_CUBE) {
    IDirect3DCubeTexture9* made = nullptr;
    const HRESULT hr = mip_levels ? D3DXCreateCubeTextureFromFileExA(
                                        device, path, D3DX_DEFAULT, static_cast<UINT>(mip_levels), 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made)
                                  : D3DXCreateCubeTextureFromFileA(device, path, &made);
    if (FAILED(hr) || !made) {
      report_unreadable(texture, path);
      return texture;
    }
    static_cast<TextureCube*>(texture)->adopt(made, TEXTURE_KIND_CUBE);
    made->Release();
  } else {
    // A bump texture is first read as an ordinary 2D texture holding heights, which attach_bump
    // then converts and releases.
    IDirect3DTexture9* height_map = nullptr;
    const HRESULT hr =
        mip_levels ? D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  static_cast<UINT>(mip_levels), 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &height_map)
                   : D3DXCreateTextureFromFileA(device, path, &height_map);
    if (FAILED(hr) || !height_map) {
      report_unreadable(texture, path);
      return texture;
    }
    if (!attach_bump(texture, height_map)) report_unreadable(texture, "not a usable height map");
  }
  return texture;
}

// While keep_alive is set, a last reference is handed to the cache instead of being dropped: the
// count goes from 1 to 2, the texture is filed, and the decrement brings it back to 1, now owned
// by the cache entry. While keep_alive is 0, as in purge_cache and free, the same call brings the
// count to 0 and destroys the texture.
int32_t TextureManager::release(TextureBase* texture) {
  if (!texture) return 0;
  if (texture->ref_count == 1 && keep_alive) {
    add_ref(texture);
    insert_address(cache, texture);
  }
  if (--texture->ref_count > 0) return 0;
  // An empty name means the unnamed list, the same rule that rename files by. The removal must
  // come before the delete, because remove_named reads the object's name.
  const int32_t position = texture->name[0] ? remove_named(texture) : remove_address(unnamed, texture);
  remove_address(pending, texture);
  delete texture;
  return position;
}

// Textures may share a name, so the search alone does not identify the object. With equal names at
// places 4, 5 and 6 and the wanted texture at 5, the search gives 4, items[3] does not match,
// items[4] does, and 5 is returned.
int32_t TextureManager::remove_named(TextureBase* texture) {
  const int found =
      Util::binary_search(texture->name, named.items, named.count, sizeof(TextureBase*), &compare_name, nullptr);
  if (!found) return 0;
  // Equal names stand together from the first one the search gives.
  for (int i = found; i <= named.count && _stricmp(named.items[i - 1]->name, texture->name) == 0; ++i) {
    if (named.items[i - 1] != texture) continue;
    Util::delete_row(named.items, named.count, sizeof(TextureBase*), i);
    --named.count;
    return i;
  }
  return 0;
}

// Refiles the texture under the new name but does not write texture->name. It must run while the
// object still carries the old name, by which remove_named searches, and the new name must be
// stored before the next search, or the named list is out of order. Null counts as an empty name,
// and a long one is cut to TEXTURE_NAME_MAX characters before it is placed.
void TextureManager::rename(TextureBase* texture, const char* new_name) {
  if (!texture) return;
  char stored[TEXTURE_NAME_MAX + 1];
  std::snprintf(stored, sizeof stored, "%s", new_name ? new_name : "");
  // Only a change from no name to no name ends early; a texture given its present name again is
  // taken out and refiled.
  if (texture->name[0])
    remove_named(texture);
  else if (stored[0])
    remove_address(unnamed, texture);
  else
    return;
  if (stored[0]) {
    int position = 0;
    Util::binary_search(stored, named.items, named.count, sizeof(TextureBase*), &compare_name, &position);
    make_room(named);
    Util::insert_row(named.items, named.count, sizeof(TextureBase*), position, &texture);
    ++named.count;
  } else {
    insert_address(unnamed, texture);
  }
}

// Each call ages the kept textures by one. With max_age 2, a texture parked with stamp 1 is kept
// and becomes 2, is kept again and becomes 3, and is released by the third call. A max_age of 0
// releases the whole cache.
void TextureManager::purge_cache(int32_t max_age) {
  const int32_t saved = keep_alive;
  // Otherwise release would hand a last reference straight back to the cache being purged.
  keep_alive = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < cache.count; ++i) {
    TextureBase* texture = cache.items[i];
    if (max_age != 0 && texture->stamp <= max_age) {
      ++texture->stamp;
      // Kept entries slide down in their old order, so the list stays sorted by address.
      cache.items[kept++] = texture;
    } else {
      // Only the cache's reference goes; a texture still in use lives on and can be cached again
      // later.
      release(texture);
    }
  }
  cache.count = kept;
  keep_alive = saved;
}

void TextureManager::request_deferred(TextureBase* texture, const char* path, int32_t type) {
  // The level count is fixed at request time, because set_mip_levels may change the global one
  // before the callback decodes.
  texture->levels = mip_levels;
  // A file that went away after the folders were indexed is not worth ending the game for:
  // the texture stays without a Direct3D texture, as after a failed read.
  if (!Util::file_exists(path)) {
    report_unreadable(texture, path);
    return;
  }
  FileLoader* loader = new (std::nothrow) FileLoader;
  if (!loader) return;
  texture->loader = loader;
  loader->set_path(path);
  // The reader gets the texture as a plain pointer. The pending entry's reference, taken before
  // the read starts, keeps that pointer valid until finish_completion, even if the user lets go
  // meanwhile.
  insert_address(pending, texture);
  add_ref(texture);
  // load admits only three types, so the last branch stands for TEXTURE_LOAD_BUMP.
  FileLoader::Callback done = type == TEXTURE_LOAD_2D     ? &TextureManager::on_2d_loaded
                              : type == TEXTURE_LOAD_CUBE ? &TextureManager::on_cube_loaded
                                                          : &TextureManager::on_bump_loaded;
  loader->read(nullptr, 0, -1, done, texture);
}

namespace {

// True when the reader brought bytes; the reader goes either way, before the pending
// reference does, so that a texture destroyed by that release takes no reader with it.
bool read_succeeded(TextureBase* texture, int size) {
  // A read of 0 bytes counts as failed even when the reader reports no error.
  return texture->loader && size > 0 && texture->loader->error == FILELOADER_OK;
}

// Must be the last step for a texture: it releases the reference the pending entry held, after
// which the object may be gone.
void finish_completion(TextureBase* texture) {
  delete texture->loader;
  texture->loader = nullptr;
  TextureManager::release(texture);
}

// A finished read: decoded by `decode` (null, or what went wrong), a failure logged once, and
// the completion finished either way.
template <class Decode>
void complete_load(void* user, void* buffer, int size, Decode decode) {
  TextureBase* texture = static_cast<TextureBase*>(user);
  // Decoding has to come before finish_completion, which deletes the reader that supplied the
  // buffer.
  const char* failure = read_succeeded(texture, size) ? decode(texture, buffer, size) : "read failed";
  if (failure) report_unreadable(texture, failure);
  finish_completion(texture);
}

}  // namespace

void TextureManager::on_2d_loaded(void* user, void* buffer, int size) {
  complete_load(user, buffer, size, [](TextureBase* texture, void* buffer, int size) -> const char* {
    IDirect3DTexture9* made = texture_from_memory(buffer, size, texture->levels);
    if (!made) return "undecodable";
    static_cast<Texture2DImage*>(texture)->adopt(made, TEXTURE_KIND_2D);
    made->Release();
    return nullptr;
  });
}

void TextureManager::on_cube_loaded(void* user, void* buffer, int size) {
  complete_load(user, buffer, size, [](TextureBase* texture, void* buffer, int size) -> const char* {
    IDirect3DCubeTexture9* made = nullptr;
    const UINT bytes = static_cast<UINT>(size);
    const HRESULT hr =
        texture->levels ? D3DXCreateCubeTextureFromFileInMemoryEx(
                              RenderDevice::device, buffer, bytes, D3DX_DEFAULT, static_cast<UINT>(texture->levels), 0,
                              D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made)
                        : D3DXCreateCubeTextureFromFileInMemory(RenderDevice::device, buffer, bytes, &made);
    if (FAILED(hr) || !made) return "undecodable";
    static_cast<TextureCube*>(texture)->adopt(made, TEXTURE_KIND_CUBE);
    made->Release();
    return nullptr;
  });
}

void TextureManager::on_bump_loaded(void* user, void* buffer, int size) {
  complete_load(user, buffer, size, [](TextureBase* texture, void* buffer, int size) -> const char* {
    IDirect3DTexture9* height_map = texture_from_memory(buffer, size, texture->levels);
    if (!height_map) return "undecodable";
    // attach_bump releases the height map in both outcomes, so nothing is left to free here.
    return attach_bump(texture, height_map) ? nullptr : "not a usable height map";
  });
}

// Turns finished reads into textures, at most two per call, or as many as are ready when all is
// nonzero. Entries with a positive load_priority get their share of the limit first.
void TextureManager::complete_loads(int32_t all) {
  // A limit above the number of pending entries means that neither budget cuts anything off.
  const int32_t limit = all ? pending.count + 10 : 2;
  int32_t urgent = 0, normal = 0;
  for (int32_t i = 0; i < pending.count; ++i) (pending.items[i]->load_priority > 0 ? urgent : normal)++;
  int32_t urgent_budget, normal_budget;
  // Urgent entries reserve budget whether or not their reads are done. With a limit of 2, one
  // urgent and five normal entries get budgets of 1 and 1, while three urgent entries get 2 and
  // leave 0 for the normal ones.
  if (urgent >= limit) {
    urgent_budget = limit;
    normal_budget = 0;
  } else {
    urgent_budget = urgent;
    normal_budget = urgent + normal > limit ? limit - urgent : normal;
  }
  g_completing.count = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < pending.count; ++i) {
    TextureBase* texture = pending.items[i];
    const bool is_urgent = texture->load_priority > 0;
    int32_t& budget = is_urgent ? urgent_budget : normal_budget;
    if (budget > 0 && texture->loader && texture->loader->done) {
      --budget;
      // The pending entry's reference moves along with the pointer; finish_completion releases it.
      make_room(g_completing);
      g_completing.items[g_completing.count++] = texture;
      continue;
    }
    // An urgent entry that has to wait loses one step of priority per call, so it ends up as a
    // normal one and cannot reserve budget for good.
    if (is_urgent) --texture->load_priority;
    pending.items[kept++] = texture;
  }
  pending.count = kept;
  for (int32_t i = 0; i < g_completing.count; ++i) {
    TextureBase* texture = g_completing.items[i];
    FileLoader* loader = texture->loader;
    // The callback deletes the loader and may destroy the texture, so neither may be touched after
    // it.
    loader->callback(loader->user, loader->buffer, loader->bytes_read);
  }
  g_completing.count = 0;
}

// Blocks until no listed texture is loading. Each round sleeps 10 ms per loading texture, so 30 ms
// for three, and then completes what is ready; the round that finds none loading still runs
// complete_loads once before it returns.
void TextureManager::finish_loads() {
  for (;;) {
    int32_t loading = 0;
    for (const List* list : {&named, &unnamed})
      for (int32_t i = 0; i < list->count; ++i)
        if (list->items[i]->is_loading()) ++loading;
    if (loading > 0) Sleep(static_cast<DWORD>(loading) * 10);
    complete_loads(1);
    if (loading == 0) return;
  }
}
