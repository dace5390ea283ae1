// Textures of our D3DX layer: creation with the library's size, level and format rules,
// loading of ".DDS" (uncompressed, DXT1 to DXT5, cube maps, mip chains), ".TGA"
// (uncompressed and run-length, 8, 16, 24 and 32 bits), ".BMP" and ".PNG" files from disk
// or memory, and saving as DDS, BMP or HDR.
//
// Loading rules, as the platform's library has them:
// - The file's contents decide its kind, not its name.
// - Width and height D3DX_DEFAULT (or 0) take the image's size rounded up to powers of
//   two, and the image is resampled to it; D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep
//   the image's size. Sizes are capped at the device's largest texture.
// - Mip levels D3DX_DEFAULT (or 0) give the full chain down to 1x1; the levels a DDS file
//   holds are used where their size fits, the others are filtered down from the level above.
// - Format D3DFMT_UNKNOWN takes the file's own (DDS) or the plain 32-bit colour format,
//   with alpha when the image has alpha or a colour key is given. A format the device
//   does not offer is replaced by the nearest one it does.
// - A non-zero colour key (A8R8G8B8) turns every texel of exactly that colour, read as
//   opaque when the file has no alpha, into transparent black before any filtering.
// - A file that cannot be decoded gives D3DXERR_INVALIDDATA and makes nothing.
// File names go through the Win32 path layer.
#pragma once

#include "Platform/d3dx/D3DX9Core.h"

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
};

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Palettes belong to formats the system never loads; callers pass null.
struct PALETTEENTRY;

// Creation with the library's rules: D3DX_DEFAULT (or 0) sizes become 256, levels
// D3DX_DEFAULT (or 0) the full chain, D3DFMT_UNKNOWN the plain 32-bit colour format, an
// unavailable format the nearest available one.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture);

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR file, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR file, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                     D3DCOLOR color_key, D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                          IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width, UINT height,
                                            UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture);

// A cube file fills the six faces; any other image is put on every face.
HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, LPCSTR file, IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, LPCSTR file, UINT size, UINT levels, DWORD usage,
                                         D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                         D3DCOLOR color_key, D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                         IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID data, UINT size,
                                              IDirect3DCubeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT data_size, UINT size,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                DWORD mip_filter, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                                PALETTEENTRY* palette, IDirect3DCubeTexture9** texture);

// DDS keeps every level and face in the texture's own format; BMP keeps level 0 (the
// first face) as 24-bit colour, or 32-bit when the format has alpha; HDR keeps level 0 as
// Radiance colour with the float formats' full range. Render targets are read back
// through a system-memory copy. Other kinds give D3DERR_INVALIDCALL.
HRESULT D3DXSaveTextureToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT kind, IDirect3DBaseTexture9* texture,
                               const PALETTEENTRY* palette);

#define D3DXCreateTextureFromFile D3DXCreateTextureFromFileA
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
#define D3DXCreateCubeTextureFromFile D3DXCreateCubeTextureFromFileA
#define D3DXCreateCubeTextureFromFileEx D3DXCreateCubeTextureFromFileExA
#define D3DXSaveTextureToFile D3DXSaveTextureToFileA
