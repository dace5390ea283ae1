#include "Platform/d3d9/D3D9Backend.h"

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/d3d9/NullD3D9.h"

#include <cstring>

namespace {

struct Backend {
  const char* name;
  IDirect3D9* (*create)();
};

// The built-in backends, in one place. OpenGL is the default: its devices draw into the
// window when there is a display and fall back to null devices when there is none.
const Backend kBackends[] = {
    {"gl", d3d9gl::create_direct3d},
    {"null", d3d9null::create_direct3d},
};

const Backend* g_backend = &kBackends[0];

}  // namespace

bool d3d9_set_backend(const char* name) {
  if (!name) return false;
  for (const Backend& b : kBackends) {
    if (std::strcmp(b.name, name) == 0) {
      g_backend = &b;
      return true;
    }
  }
  return false;
}

const char* d3d9_get_backend() { return g_backend->name; }

IDirect3D9* Direct3DCreate9(UINT sdk_version) {
  (void)sdk_version;  // the system asks with its own SDK number; every backend serves it
  return g_backend->create();
}
