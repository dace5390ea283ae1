// The Direct3D object of the OpenGL backend: the shared adapter, and devices that draw
// through GL into the window's SDL surface, or null devices where there is none.
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/win32/GlDriverWarmUp.h"
#include "Platform/win32/Win32Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace d3d9gl {

namespace {

// A renderer that runs on the processor: Mesa's llvmpipe, softpipe and swrast.
bool software_renderer(const GlFunctions& gl) {
  const char* renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

// Anisotropic filtering is reported only where it is cheap: a card filters it in its texture
// units, a software renderer pays for it per texel fetch (half the frame on slanted terrain).
void narrow_anisotropy(const GlFunctions& gl, D3DCAPS9* caps) {
  float level = 1.0f;
  if (!software_renderer(gl) &&
      (gl.has_extension("GL_EXT_texture_filter_anisotropic") || gl.has_extension("GL_ARB_texture_filter_anisotropic")))
    gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &level);
  caps->MaxAnisotropy = std::min<DWORD>(caps->MaxAnisotropy, level >= 2.0f ? static_cast<DWORD>(level) : 1);
  if (caps->MaxAnisotropy > 1) return;
  const DWORD anisotropic = D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  caps->TextureFilterCaps &= ~anisotropic;
  caps->CubeTextureFilterCaps &= ~anisotropic;
  caps->RasterCaps &= ~static_cast<DWORD>(D3DPRASTERCAPS_ANISOTROPY);
}

// Blending two mip levels doubles a software renderer's texel fetches (terrain: 40-55 % of its
// pass); there the nearer level serves. Within that level a minified texture is still filtered
// from four texels: taken by the nearest texel alone, the ground's and the buildings' detail
// shimmered and crawled under every move of the camera.
void narrow_filtering(const GlFunctions& gl, D3DCAPS9* caps) {
  if (!software_renderer(gl)) return;
  caps->TextureFilterCaps &= ~static_cast<DWORD>(D3DPTFILTERCAPS_MIPFLINEAR);
  caps->CubeTextureFilterCaps &= ~static_cast<DWORD>(D3DPTFILTERCAPS_MIPFLINEAR);
}

class GlDirect3D : public d3d9null::NullDirect3D {
public:
  explicit GlDirect3D(const D3D9AdapterProfile& profile) : NullDirect3D(profile) {}

protected:
  d3d9null::NullDevice* make_device(const D3DDEVICE_CREATION_PARAMETERS& creation,
                                    const D3DPRESENT_PARAMETERS& parameters) override {
    HWND hwnd = parameters.hDeviceWindow ? parameters.hDeviceWindow : creation.hFocusWindow;
    SDL_Window* window = hwnd ? win32::GetSdlWindow(hwnd) : nullptr;
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
      return NullDirect3D::make_device(creation, parameters);  // no display: nothing to draw on
    // Full screen, the window takes its place over the desktop before the context is made: the
    // driver measures a window when it is first made current and after each swap, so a window
    // resized at the first present showed that picture at its old size, its rows out of place.
    if (!parameters.Windowed)
      win32::SetFullScreenMode(hwnd, static_cast<int>(parameters.BackBufferWidth),
                               static_cast<int>(parameters.BackBufferHeight));
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      std::fprintf(stderr, "d3d9 gl: no OpenGL 3.3 context (%s); drawing nothing\n", SDL_GetError());
      return NullDirect3D::make_device(creation, parameters);
    }
    // The driver is now held by this context.
    win32::EndGlDriverWarmUp();
    GlFunctions gl;
    const char* missing = "";
    if (!gl.load(&missing)) {
      std::fprintf(stderr, "d3d9 gl: the driver lacks %s; drawing nothing\n", missing);
      SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(context);
      return NullDirect3D::make_device(creation, parameters);
    }
    // The card's answers, narrowed where this driver offers less.
    D3D9AdapterProfile narrowed = profile();
    GLint max_size = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (max_size > 0) {
      narrowed.caps.MaxTextureWidth = std::min<DWORD>(narrowed.caps.MaxTextureWidth, static_cast<DWORD>(max_size));
      narrowed.caps.MaxTextureHeight = std::min<DWORD>(narrowed.caps.MaxTextureHeight, static_cast<DWORD>(max_size));
    }
    narrow_anisotropy(gl, &narrowed.caps);
    narrow_filtering(gl, &narrowed.caps);
    const bool s3tc = gl.has_extension("GL_EXT_texture_compression_s3tc");
    GlDevice* device = new (std::nothrow) GlDevice(this, narrowed, creation, window, context, gl, s3tc);
    if (!device) {
      SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(context);
    }
    return device;
  }
};

}  // namespace

IDirect3D9* create_direct3d() {
  D3D9AdapterProfile profile = d3d9null::adapter_profile();
  // On a real display the adapter is in the display's own mode, which the engine fits windows
  // to. Full-screen modes keep the card's list: each is stretched over the desktop.
  SDL_DisplayMode desktop;
  if (win32::HasDisplay() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    profile.desktop.Width = static_cast<UINT>(desktop.w);
    profile.desktop.Height = static_cast<UINT>(desktop.h);
    if (desktop.refresh_rate > 0) profile.desktop.RefreshRate = static_cast<UINT>(desktop.refresh_rate);
  }
  return new (std::nothrow) GlDirect3D(profile);
}

}  // namespace d3d9gl
