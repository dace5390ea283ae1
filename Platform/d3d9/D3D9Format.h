// What the device layer knows of each surface format: the size of its pixels or of its
// compressed blocks, how rows are laid out when locked, the mip chain, and the colour and
// depth encodings that Clear, ColorFill and StretchRect write. Shared by every backend.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstddef>

struct D3D9FormatInfo {
  UINT block_width;   // 1 for pixel formats, 4 for DXT blocks
  UINT block_height;  // 1 or 4
  UINT block_bytes;   // bytes of one pixel, or of one 4x4 block
  UINT depth_bits;    // 0 for colour formats
  UINT stencil_bits;  // 0 without stencil
};

// False (and a zeroed record) for a format the layer does not know.
bool d3d9_format_info(D3DFORMAT format, D3D9FormatInfo* info);

// Bytes per pixel; 0 for block-compressed and unknown formats.
UINT d3d9_bytes_per_pixel(D3DFORMAT format);
bool d3d9_is_block_compressed(D3DFORMAT format);
bool d3d9_is_depth_format(D3DFORMAT format);
UINT d3d9_stencil_bits(D3DFORMAT format);

// Rows of a level as locked: a row is one line of pixels, or one line of 4x4 blocks.
// Pitch is the row's bytes rounded up to a DWORD. Zero for unknown formats.
UINT d3d9_row_bytes(D3DFORMAT format, UINT width);
UINT d3d9_row_count(D3DFORMAT format, UINT height);
UINT d3d9_pitch(D3DFORMAT format, UINT width);
size_t d3d9_level_bytes(D3DFORMAT format, UINT width, UINT height);

// Levels of a full chain down to 1x1, and the size of a level (never below 1).
UINT d3d9_full_mip_count(UINT width, UINT height);
UINT d3d9_level_size(UINT size, UINT level);

// Writes a colour as one pixel of the format; false when the format is not a colour
// format the layer can encode (the bytes are then left alone).
bool d3d9_encode_color(D3DFORMAT format, D3DCOLOR color, BYTE* pixel);
// Reads one pixel of the format as A8R8G8B8; formats without alpha read as opaque.
bool d3d9_decode_color(D3DFORMAT format, const BYTE* pixel, D3DCOLOR* color);

// The four A8R8G8B8 colours a DXT colour block picks from, given its two 565 ends: the ends
// and the two thirds between them, or, with `three_colour` (a DXT1 block whose first end is
// not above the second), the ends, half way, and transparent black.
void d3d9_dxt_palette(WORD c0, WORD c1, bool three_colour, DWORD palette[4]);
// One 4x4 block of a DXT format as A8R8G8B8 texels, row by row.
void d3d9_decode_dxt_block(D3DFORMAT format, const BYTE* block, DWORD texels[16]);

// Writes depth (0..1) and/or stencil into one pixel of a depth format, keeping the part
// that is not written. False for a format that is not a depth format.
bool d3d9_encode_depth_stencil(D3DFORMAT format, float z, DWORD stencil, bool write_z, bool write_stencil, BYTE* pixel);
// Reads the depth (0..1) and stencil of one pixel of a depth format.
bool d3d9_decode_depth_stencil(D3DFORMAT format, const BYTE* pixel, float* z, DWORD* stencil);

// Bytes of one vertex of a flexible vertex format; 0 for a code without a position.
UINT d3d9_fvf_stride(DWORD fvf);
// Bytes of one element of a declaration type; 0 for an unknown type.
UINT d3d9_decl_type_size(BYTE type);
// Vertices that a draw of count primitives of the type reads; 0 for an unknown type.
UINT d3d9_vertex_count(D3DPRIMITIVETYPE type, UINT primitive_count);
