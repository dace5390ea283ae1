// DirectDraw 7, as far as the system uses it: a DirectDraw object of the primary display
// driver whose capabilities give the total and free video memory.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <cstdint>

// The capability record's size in the DirectX 7 layout; callers set dwSize to
// sizeof(DDCAPS), which GetCaps accepts.
struct DDCAPS {
  DWORD dwSize;
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwVidMemTotal;  // bytes of local video memory
  DWORD dwVidMemFree;   // bytes not held by device resources
};
typedef DDCAPS* LPDDCAPS;

#define DD_OK S_OK
#define DDERR_INVALIDPARAMS E_INVALIDARG

class IDirectDraw7 {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Either record may be null; the emulation (HEL) record reports no video memory.
  virtual HRESULT GetCaps(LPDDCAPS driver_caps, LPDDCAPS hel_caps) = 0;

protected:
  virtual ~IDirectDraw7() = default;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

// Names the interface DirectDrawCreateEx is asked for. A COM interface identifier belongs
// to the Win32 layer; until it has one this tag stands in.
struct DirectDrawInterfaceId {
  DWORD value;
};
extern const DirectDrawInterfaceId IID_IDirectDraw7;

// driver_guid null means the primary display driver (the only one there is); outer must
// be null.
HRESULT DirectDrawCreateEx(const void* driver_guid, void** out, const DirectDrawInterfaceId& iid, void* outer);

// The primary display driver's video memory, asked of a DirectDraw 7 object made and released
// here: the total in MB rounded up to a multiple of 16, and the free amount in bytes. Both are 0
// when DirectDraw cannot be made or asked. The system information and the render device both
// read this one figure.
struct DisplayVideoMemory {
  int32_t total_mb;
  int32_t free_bytes;
};
DisplayVideoMemory display_video_memory();
