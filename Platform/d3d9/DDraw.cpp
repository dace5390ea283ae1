/*
 * Provides a small reference-counted DirectDraw object whose one query reports the video memory of
 * the default adapter profile, less what is in use. DirectDrawCreateEx hands it out with one
 * reference owned by the caller, and the last Release deletes it. display_video_memory runs that
 * whole cycle itself and converts the figures.
 */
#include "Platform/d3d9/DDraw.h"

#include "Platform/d3d9/D3D9Adapter.h"

#include <climits>
#include <cstring>
#include <new>

const DirectDrawInterfaceId IID_IDirectDraw7 = {7};

namespace {

class DirectDraw7 : public IDirectDraw7 {
public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    if (refs_ == 0) return 0;
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetCaps(LPDDCAPS driver_caps, LPDDCAPS hel_caps) override {
    if (!driver_caps && !hel_caps) return DDERR_INVALIDPARAMS;
    if ((driver_caps && driver_caps->dwSize < sizeof(DDCAPS)) || (hel_caps && hel_caps->dwSize < sizeof(DDCAPS)))
      return DDERR_INVALIDPARAMS;
    if (driver_caps) {
      // The caller's size is saved because the clearing below wipes it.
      const DWORD size = driver_caps->dwSize;
      std::memset(driver_caps, 0, sizeof(DDCAPS));
      driver_caps->dwSize = size;
      const uint64_t total = d3d9_default_adapter_profile().video_memory_bytes;
      const uint64_t used = d3d9_video_memory_in_use();
      driver_caps->dwVidMemTotal = static_cast<DWORD>(total);
      // The unsigned difference would wrap to a huge figure if more were in use than the total, so
      // that case reports 0.
      driver_caps->dwVidMemFree = static_cast<DWORD>(used < total ? total - used : 0);
    }
    if (hel_caps) {
      const DWORD size = hel_caps->dwSize;
      std::memset(hel_caps, 0, sizeof(DDCAPS));
      hel_caps->dwSize = size;
    }
    return DD_OK;
  }

private:
  ~DirectDraw7() override = default;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT DirectDrawCreateEx(const void* driver_guid, void** out, const DirectDrawInterfaceId& iid, void* outer) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (driver_guid || outer || iid.value != IID_IDirectDraw7.value) return DDERR_INVALIDPARAMS;
  IDirectDraw7* dd = new (std::nothrow) DirectDraw7();
  if (!dd) return E_OUTOFMEMORY;
  *out = dd;
  return DD_OK;
}

DisplayVideoMemory display_video_memory() {
  DisplayVideoMemory memory{0, 0};
  IDirectDraw7* draw = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&draw), IID_IDirectDraw7, nullptr)) || !draw)
    return memory;
  DDCAPS caps{};
  caps.dwSize = sizeof caps;
  const HRESULT hr = draw->GetCaps(&caps, nullptr);
  // Released before the result is checked, so the failure path does not leak the object.
  draw->Release();
  if (FAILED(hr)) return memory;
  // Rounds up to whole MB, then to a multiple of 16: 100 MB becomes 115 / 16 * 16 = 112.
  const uint64_t mb = (static_cast<uint64_t>(caps.dwVidMemTotal) + (1u << 20) - 1) >> 20;
  memory.total_mb = static_cast<int32_t>((mb + 15) / 16 * 16);
  memory.free_bytes = caps.dwVidMemFree > INT32_MAX ? INT32_MAX : static_cast<int32_t>(caps.dwVidMemFree);
  return memory;
}
