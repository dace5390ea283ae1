// What every part of our D3DX layer shares: the "use the default" sizes, the filter
// flags, the result codes and the reference-counted byte buffer that carries compiled
// fragments and error texts back to the caller.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstddef>

#define D3DX_DEFAULT (static_cast<UINT>(-1))
#define D3DX_DEFAULT_NONPOW2 (static_cast<UINT>(-2))
#define D3DX_FROM_FILE (static_cast<UINT>(-3))
#define D3DFMT_FROM_FILE (static_cast<D3DFORMAT>(static_cast<DWORD>(-3)))

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_DITHER (1 << 19)

#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_D3DHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_D3DHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_D3DHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_D3DHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)
#define D3DXERR_LOADEDMESHHASNODATA MAKE_D3DHRESULT(2906)
#define D3DXERR_DUPLICATENAMEDFRAGMENT MAKE_D3DHRESULT(2907)
#define D3DXERR_CANNOTREMOVELASTITEM MAKE_D3DHRESULT(2908)

// Names of fragments and constants, or the handles that stand for them.
typedef const char* D3DXHANDLE;
typedef D3DXHANDLE* LPD3DXHANDLE;

// A block of bytes owned by the buffer; its pointer is DWORD-aligned.
class ID3DXBuffer : public IDirect3DObject9 {
public:
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// A zero-filled buffer of the size; E_OUTOFMEMORY when it cannot be had.
HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);

namespace d3dx {
// A buffer holding the text and its terminating zero, for error reports. Null when out of memory.
ID3DXBuffer* make_text_buffer(const char* text, size_t length);
}  // namespace d3dx
