// The Direct3D object of the null backend: it answers for the shared adapter profile.
#include "Platform/d3d9/NullD3D9.h"

#include <cstring>
#include <new>

namespace d3d9null {

namespace {

// The profile is a function-local static, so it is built on the first call and is ready however
// early another part of the program asks for it. The accessor, the reset and each new Direct3D
// object all reach this one instance.
D3D9AdapterProfile& profile_storage() {
  static D3D9AdapterProfile profile = d3d9_default_adapter_profile();
  return profile;
}

}  // namespace

// Hands out a reference rather than a copy, so a change made through it is what later callers see.
D3D9AdapterProfile& adapter_profile() { return profile_storage(); }

// Assigns over the stored profile in place, so references already handed out stay valid and see
// the default values.
void reset_adapter_profile() { profile_storage() = d3d9_default_adapter_profile(); }

// The non-throwing new yields null when memory runs out, so the result needs a null test.
IDirect3D9* create_direct3d() { return new (std::nothrow) NullDirect3D(adapter_profile()); }

ULONG NullDirect3D::AddRef() { return ++refs_; }

ULONG NullDirect3D::Release() {
  if (refs_ == 0) return 0;
  // The count is kept in a local because refs_ no longer exists once the object has deleted
  // itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT NullDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
  (void)flags;
  if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
  *identifier = profile_.identifier;
  return D3D_OK;
}

// Counts only modes of the requested format. The result is the exclusive upper limit for the mode
// index of EnumAdapterModes, which filters the same list in the same way.
UINT NullDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  if (adapter != 0) return 0;
  UINT count = 0;
  for (const D3DDISPLAYMODE& m : profile_.modes)
    if (m.Format == format) ++count;
  return count;
}

HRESULT NullDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) {
  if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
  UINT index = 0;
  for (const D3DDISPLAYMODE& m : profile_.modes) {
    if (m.Format != format) continue;
    // The index advances only on matching modes. With formats A, B, A in the list, asking for
    // format A and mode 1 skips the B entry and returns the third one.
    if (index++ == mode) {
      *out = m;
      return D3D_OK;
    }
  }
  // Reached when mode is not below the number of matches, including a format with no modes at all.
  return D3DERR_INVALIDCALL;
}

HRESULT NullDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
  *mode = profile_.desktop;
  return D3D_OK;
}

HRESULT NullDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format,
                                      D3DFORMAT back_buffer_format, BOOL windowed) {
  if (!valid(adapter, type)) return D3DERR_INVALIDCALL;
  return d3d9_check_device_type(profile_, display_format, back_buffer_format, windowed);
}

HRESULT NullDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                        D3DRESOURCETYPE resource_type, D3DFORMAT check_format) {
  if (!valid(adapter, type)) return D3DERR_INVALIDCALL;
  return d3d9_check_device_format(profile_, adapter_format, usage, resource_type, check_format);
}

HRESULT NullDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format, BOOL windowed,
                                                 D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) {
  if (!valid(adapter, type)) return D3DERR_INVALIDCALL;
  return d3d9_check_multisample(profile_, surface_format, windowed, multisample, quality_levels);
}

HRESULT NullDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                             D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) {
  if (!valid(adapter, type)) return D3DERR_INVALIDCALL;
  return d3d9_check_depth_stencil_match(profile_, adapter_format, render_target_format, depth_stencil_format);
}

HRESULT NullDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (!valid(adapter, type) || !caps) return D3DERR_INVALIDCALL;
  *caps = profile_.caps;
  return D3D_OK;
}

HRESULT NullDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behavior_flags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
  // The out pointer is checked and cleared before anything else, so each later failure leaves the
  // caller with null rather than a stale device.
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (!valid(adapter, type) || !parameters) return D3DERR_INVALIDCALL;
  const DWORD processing = behavior_flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                             D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one kind of vertex processing.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // Mixed processing needs the hardware transform capability just as pure hardware processing
  // does; only software processing works without it.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(profile_.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
    return D3DERR_NOTAVAILABLE;
  const D3DDEVICE_CREATION_PARAMETERS creation = {adapter, type, focus_window, behavior_flags};
  NullDevice* created = make_device(creation, *parameters);
  if (!created) return E_OUTOFMEMORY;
  // Construction cannot report an error, so the fallible setup is a second step. It receives the
  // caller's own structure, not a copy, so whatever it writes there reaches the caller.
  const HRESULT hr = created->initialise(parameters);
  if (FAILED(hr)) {
    // The half-built device is given up through its reference count, and *device is still null at
    // this point.
    created->Release();
    return hr;
  }
  *device = created;
  return D3D_OK;
}

NullDevice* NullDirect3D::make_device(const D3DDEVICE_CREATION_PARAMETERS& creation,
                                      const D3DPRESENT_PARAMETERS& parameters) {
  (void)parameters;
  return new (std::nothrow) NullDevice(this, profile_, creation);
}

// The checked cast gives null for a null pointer and for a device of another implementation, so
// callers can tell those apart from a NullDevice.
NullDevice* device_of(IDirect3DDevice9* device) { return dynamic_cast<NullDevice*>(device); }

}  // namespace d3d9null
