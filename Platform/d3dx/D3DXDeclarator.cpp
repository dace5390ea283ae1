/*
 * Turns a flexible vertex format code into the matching vertex declaration for stream 0. Elements
 * are added in the order in which such a vertex lies in memory, and a running byte offset starts
 * each one where the one before it ended. The end marker is written last, once the checks have
 * passed, so the array is a complete declaration only when D3D_OK comes back.
 */
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DX9Shader.h"

HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
  if (!declaration) return D3DERR_INVALIDCALL;
  const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                      D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;
  if (fvf & ~known) return D3DERR_INVALIDCALL;
  UINT n = 0;
  WORD offset = 0;
  // Calls must follow the memory order, because the offset moves on by the size of the type: a
  // FLOAT3 position at 0 puts the next element at 12.
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    declaration[n++] = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
    offset = static_cast<WORD>(offset + d3d9_decl_type_size(type));
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  const DWORD last_beta = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
  if (last_beta == (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) return D3DERR_INVALIDCALL;
  switch (position) {
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      // The codes step by 2, so XYZB3 (10) gives (10 - 4) / 2 = 3. A last-beta flag turns one beta
      // into the indices: XYZB5 then has 4 weights, while without the flag its 5 exceed the widest
      // float type and are refused.
      UINT betas = (position - D3DFVF_XYZRHW) / 2;  // XYZB1 holds one beta ... XYZB5 five
      if (last_beta) --betas;
      if (betas > 4) return D3DERR_INVALIDCALL;
      if (betas) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + betas - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
      if (last_beta)
        add(last_beta == D3DFVF_LASTBETA_UBYTE4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES,
            0);
      break;
    }
    default: return D3DERR_INVALIDCALL;
  }
  if (last_beta && (position < D3DFVF_XYZB1 || position > D3DFVF_XYZB5)) return D3DERR_INVALIDCALL;
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 8) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < sets; ++i) {
    // Each set has two bits from bit 16 up, and the table is in the order of their codes: 0 is two
    // floats, 3 is one.
    static const BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
    add(kTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  const D3DVERTEXELEMENT9 end = D3DDECL_END();
  declaration[n] = end;
  return D3D_OK;
}
