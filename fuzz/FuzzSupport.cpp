/*
 * Gives the fuzz targets a disposable folder, input helpers, checks and a device that draws
 * nothing. init() comes first: it makes the folder whose path the file helpers and InFolder share,
 * and registers its removal at exit. Helpers that change the folder's contents also clear the path
 * layer's cache. A broken check or failed set-up ends in abort(), which the fuzzer sees as a
 * crash.
 */
#include "FuzzSupport.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ar3d/TextureManager.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

// Empty until init() has made the folder; init() and remove_folder() both test for that.
std::string g_folder;

int silent_box(HWND, const char*, const char*, UINT) { return IDOK; }

// Works depth first, because rmdir removes only empty folders.
void remove_tree(const std::string& path, bool keep_top) {
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      std::string child = path + "/" + entry->d_name;
      struct stat info;
      // lstat does not follow links, so a link to a folder is unlinked itself and its target's
      // contents stay untouched.
      if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        remove_tree(child, false);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  if (!keep_top) rmdir(path.c_str());
}

void remove_folder() {
  if (!g_folder.empty()) remove_tree(g_folder, false);
}

}  // namespace

void init() {
  // A repeated call does nothing, so the exit handler is registered once.
  if (!g_folder.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qm_fuzz_XXXXXX";
  // mkdtemp writes the final name over the six X's, so it needs a writable copy.
  std::string buffer = pattern;
  if (!mkdtemp(&buffer[0])) {
    std::perror("fuzz: mkdtemp");
    std::abort();
  }
  g_folder = buffer;
  std::atexit(remove_folder);
  setenv("QUELMARCH_HOME", g_folder.c_str(), 1);
  setenv("XDG_DATA_HOME", g_folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", g_folder.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ErrorHandler::box_function = &silent_box;
  // A fatal report on a refused input is the reader's chosen answer, not a fault: it returns to
  // the reader, which must then cope, as it must whenever another box is up.
  ErrorHandler::in_error = 1;
}

// Keeps the old working folder as an open descriptor, so the way back does not depend on its path.
// Before init() the folder name is empty, chdir fails and the process aborts.
InFolder::InFolder() : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
  if (saved_ < 0 || chdir(g_folder.c_str()) != 0) {
    std::perror("fuzz: working folder");
    std::abort();
  }
}

InFolder::~InFolder() {
  // Staying in the wrong folder would upset every later relative path, hence the abort.
  if (fchdir(saved_) != 0) std::abort();
  close(saved_);
}

const std::string& folder() { return g_folder; }

bool only_file(const std::string& name, const uint8_t* data, size_t size) {
  clear_folder();
  return write_file(name, data, size);
}

bool write_file(const std::string& name, const uint8_t* data, size_t size, std::string* path) {
  std::string full = g_folder + "/" + name;
  // The search starts after the folder's own separator, so only parts of `name` are created:
  // "a/b/c.bin" makes a, then a/b. The result of mkdir is ignored since the folder may exist
  // already; a real failure shows when fopen fails.
  for (size_t slash = full.find('/', g_folder.size() + 1); slash != std::string::npos;
       slash = full.find('/', slash + 1)) {
    mkdir(full.substr(0, slash).c_str(), 0700);
  }
  FILE* f = std::fopen(full.c_str(), "wb");
  if (!f) return false;
  // An empty input skips fwrite and still counts as written.
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose stands first so that it runs even after a short write; its failure counts too, as
  // buffered bytes may be lost there.
  ok = std::fclose(f) == 0 && ok;
  if (path) *path = full;
  win32::ClearPathCache();  // the file (and its folders) were made behind the path layer's back
  return ok;
}

void clear_folder() {
  // The top folder itself stays, as it may be the current working folder.
  remove_tree(g_folder, true);
  win32::ClearPathCache();
}

void quiet_mesh_reading() {
  plane_mesh::log_output = [](const char*) {};
  quiet_textures();
  TextureManager::init();
}

void check_triangle_corners(const Plane& p, bool allow_none) {
  for (int32_t t = 0; t < p.triangle_count; ++t)
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = p.triangles[3 * t + k];
      // The last valid index is vertex_count - 1, so with 4 vertices a corner of 4 aborts.
      if (!(allow_none && i == PLANE_NO_INDEX) && i >= p.vertex_count) std::abort();
    }
}

void destroy_plane(Plane& p) {
  p.destroy();
  // The purge follows the plane's destruction. The counts then cover the whole manager, not just
  // this plane's textures.
  TextureManager::purge_cache(0);
  if (TextureManager::named.count + TextureManager::unnamed.count != 0) std::abort();
}

void quiet_textures() {
  TextureManager::log_output = [](const char*) {};
}

uint32_t take_u32(const uint8_t*& data, size_t& size) {
  uint32_t value = 0;
  // The first byte is the lowest: 0x34 0x12 and then the end of input gives 0x1234, as take_u8
  // supplies zeros.
  for (int i = 0; i < 4; ++i) value |= uint32_t(take_u8(data, size)) << (8 * i);
  return value;
}

uint8_t take_u8(const uint8_t*& data, size_t& size) {
  // At the end neither the pointer nor the size moves, so further calls keep giving 0.
  if (size == 0) return 0;
  uint8_t value = *data++;
  --size;
  return value;
}

IDirect3DDevice9* null_device() {
  // A function-local static is initialised once, so the lambda runs on the first call only and
  // later calls return the same device.
  static IDirect3DDevice9* device = [] {
    if (!d3d9_set_backend("null")) std::abort();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* made = nullptr;
    if (!d3d ||
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &made) != D3D_OK)
      std::abort();
    return made;
  }();
  return device;
}

}  // namespace fuzz

// Every target's set-up unless it defines its own (a strong definition replaces this one).
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}
