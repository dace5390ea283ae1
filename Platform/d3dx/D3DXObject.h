// The reference counting every object of the D3DX layer shares, and the device hold of those made
// for one device. Internal to the layer: callers see only the interfaces.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/win32/RefCounted.h"

namespace d3dx {

// An object born with one reference that deletes itself when the last one is released.
template <class Interface>
using RefCounted = win32::RefCounted<Interface>;

// A reference-counted object that keeps its device alive until it is gone itself.
template <class Interface>
class DeviceChild : public RefCounted<Interface> {
public:
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }

protected:
  explicit DeviceChild(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
  ~DeviceChild() override { device_->Release(); }

  IDirect3DDevice9* device_;
};

}  // namespace d3dx
