// How the GL backend holds each surface format: the GL storage, how memory rows are sent
// to it and read back. Formats GL has no exact match for travel as 8-bit BGRA, decoded and
// encoded with the shared format helpers, so both backends agree on every pixel.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <GL/glcorearb.h>

#include <vector>

enum class GlTransfer : unsigned char {
  Direct,      // memory rows are what GL takes (8888, floats)
  Bgra8,       // decoded to / encoded from 8-bit BGRA
  Compressed,  // DXT blocks sent as they are
  Depth,       // depth-stencil: lives in GL only
};

struct GlFormat {
  GLenum internal_format;
  GLenum format;  // of the data sent and read
  GLenum type;
  GlTransfer transfer;
  GLint swizzle[4];  // what sampling returns for R, G, B, A
};

// False for a format the backend cannot hold. compressed_ok: DXT blocks may go to GL as they
// are (the S3TC extension is there); otherwise they are decoded.
bool gl_format_of(D3DFORMAT format, bool compressed_ok, GlFormat* out);

// Rows of a level as GL takes them (tightly packed, top row first) from memory rows of the
// given pitch. Direct and compressed data is copied; Bgra8 is decoded; DXT without the
// extension is decoded to BGRA.
void gl_pack_level(D3DFORMAT format, const GlFormat& gl, const BYTE* bits, UINT pitch, UINT width, UINT height,
                   std::vector<BYTE>* out);
// The reverse, for what GL read back (Direct and Bgra8 only).
void gl_unpack_level(D3DFORMAT format, const GlFormat& gl, const BYTE* packed, UINT width, UINT height, BYTE* bits,
                     UINT pitch);
// Bytes of one packed row and of a whole packed level as GL expects them.
size_t gl_packed_bytes(D3DFORMAT format, const GlFormat& gl, UINT width, UINT height);
// Whether memory rows of this pitch are already what GL takes and gives (Direct or compressed
// data, rows without padding), so that the level goes to and from GL without a packed copy.
bool gl_level_in_place(D3DFORMAT format, const GlFormat& gl, UINT pitch, UINT width);

// Decodes DXT1/2/3/4/5 blocks to BGRA rows (width x height, top row first).
void gl_decode_dxt(D3DFORMAT format, const BYTE* blocks, UINT pitch, UINT width, UINT height, BYTE* bgra);
