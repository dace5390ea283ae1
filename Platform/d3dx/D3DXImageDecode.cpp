// Image files into Image records. DDS and TGA are read here, strictly, so that a damaged
// file is refused rather than decoded into garbage; BMP and PNG go through stb_image
// once their sizes have been checked.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3dx/D3DXImage.h"
#include "Platform/win32/LittleEndian.h"

#include <stb/stb_image.h>

#include <cstring>
#include <new>

namespace d3dx {
namespace {

// Sizes a surface for tightly packed rows: the bytes of one row times the number of rows, both
// asked of the format, because a block-compressed format has one row per line of blocks and not
// per line of texels. Callers must have bounded width and height first. A resize that cannot get
// its memory throws.
bool allocate(ImageSurface* s, D3DFORMAT format, UINT width, UINT height) {
  s->width = width;
  s->height = height;
  const size_t bytes = static_cast<size_t>(d3d9_row_bytes(format, width)) * d3d9_row_count(format, height);
  s->data.resize(bytes);  // sizes were checked against the file before we get here
  return true;
}

// ---------------------------------------------------------------------------
// DDS

const DWORD kDdsMagic = 0x20534444;  // "DDS "
const DWORD DDSD_MIPMAPCOUNT = 0x20000;
const DWORD DDPF_ALPHAPIXELS = 0x1;
const DWORD DDPF_ALPHA = 0x2;
const DWORD DDPF_FOURCC = 0x4;
const DWORD DDPF_RGB = 0x40;
const DWORD DDPF_LUMINANCE = 0x20000;
const DWORD DDPF_BUMPDUDV = 0x80000;
const DWORD DDSCAPS2_CUBEMAP = 0x200;
const DWORD DDSCAPS2_ALLFACES = 0xFC00;
const DWORD DDSCAPS2_VOLUME = 0x200000;

// Ties the bit masks of a DDS pixel format to a D3D format. The table of these is searched both
// ways: dds_format looks for the masks, dds_pixel_format for the format. A zero mask means that
// the channel is absent, and for luminance the r mask holds the luminance bits.
struct MaskFormat {
  DWORD flags;  // DDPF_RGB, DDPF_LUMINANCE, DDPF_ALPHA or DDPF_BUMPDUDV
  DWORD bits;
  DWORD r, g, b, a;
  D3DFORMAT format;
};

// A match needs the same bit count and the same four masks, so the order of the rows does not
// decide the result. Formats that differ in alpha alone need a row each: 0x7C00, 0x3E0, 0x1F is
// A1R5G5B5 with the alpha mask 0x8000 and X1R5G5B5 with 0. Keep one row per format, since the
// search by format stops at the first.
const MaskFormat kMaskFormats[] = {
    {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    {DDPF_RGB, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2R10G10B10},
    {DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
    {DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {DDPF_RGB, 16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
    {DDPF_RGB, 8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
    {DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {DDPF_LUMINANCE, 16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0, D3DFMT_L16},
    {DDPF_ALPHA, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
    {DDPF_BUMPDUDV, 16, 0xFF, 0xFF00, 0, 0, D3DFMT_V8U8},
};

// Formats that a DDS file names by their number in the four-character code.
const D3DFORMAT kNumberedFormats[] = {D3DFMT_A16B16G16R16, D3DFMT_R16F,    D3DFMT_G16R16F,      D3DFMT_A16B16G16R16F,
                                      D3DFMT_R32F,         D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};

// Takes the 32-byte pixel format block, not the start of the file. A four-character code wins over
// the masks, and a code that is not known gives D3DFMT_UNKNOWN without trying them.
D3DFORMAT dds_format(const BYTE* pf) {
  const DWORD flags = le32(pf + 4), fourcc = le32(pf + 8), bits = le32(pf + 12);
  if (flags & DDPF_FOURCC) {
    switch (fourcc) {
      case D3DFMT_DXT1:
      case D3DFMT_DXT2:
      case D3DFMT_DXT3:
      case D3DFMT_DXT4:
      case D3DFMT_DXT5: return static_cast<D3DFORMAT>(fourcc);
      default: break;
    }
    // Here the code field holds the plain number of the D3DFORMAT and not four letters, so it
    // compares directly with the enum value.
    for (D3DFORMAT f : kNumberedFormats)
      if (fourcc == static_cast<DWORD>(f)) return f;
    return D3DFMT_UNKNOWN;
  }
  const DWORD r = le32(pf + 16), g = le32(pf + 20), b = le32(pf + 24);
  // The alpha mask counts only if a flag announces it. A 32-bit file with 0xFF000000 in this field
  // but neither flag set is read as X8R8G8B8.
  const DWORD a = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? le32(pf + 28) : 0;
  const DWORD kind = flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA | DDPF_BUMPDUDV);
  for (const MaskFormat& m : kMaskFormats) {
    if (m.bits != bits) continue;
    // One shared kind bit is enough. DDPF_ALPHAPIXELS is left out of kind because it accompanies
    // colour or luminance and is no kind of its own.
    const bool kind_ok = (kind & m.flags) != 0;
    if (kind_ok && m.r == r && m.g == g && m.b == b && m.a == a) return m.format;
  }
  return D3DFMT_UNKNOWN;
}

// Works in two phases: the header and the total byte count are checked first, and the output
// record is touched only after that. A refused file therefore leaves the caller's Image as it was.
HRESULT decode_dds(const BYTE* data, size_t size, Image* out) {
  // The 128 bytes are the 4 of the magic and the 124 of the header, whose pixel format block of 32
  // bytes starts at offset 76. The size test must come first, as the fixed offsets read below all
  // lie within those 128 bytes.
  if (size < 128 || le32(data) != kDdsMagic || le32(data + 4) != 124 || le32(data + 76) != 32)
    return D3DXERR_INVALIDDATA;
  const DWORD flags = le32(data + 8);
  const UINT height = le32(data + 12), width = le32(data + 16);
  const DWORD caps2 = le32(data + 112);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return D3DXERR_INVALIDDATA;
  if (caps2 & DDSCAPS2_VOLUME) return D3DXERR_INVALIDDATA;  // volume textures are not offered
  const D3DFORMAT format = dds_format(data + 76);
  // A format whose row size comes out as zero has to go too: it would need no bytes at all and so
  // pass the size test further down.
  if (format == D3DFMT_UNKNOWN || d3d9_row_bytes(format, 1) == 0) return D3DXERR_INVALIDDATA;
  // Without the flag the count field is ignored, and a count of zero is taken as the single top
  // level.
  UINT levels = (flags & DDSD_MIPMAPCOUNT) ? le32(data + 28) : 1;
  if (levels == 0) levels = 1;
  // A chain cannot go on below 1 x 1: a 256 x 64 picture has at most 9 levels. The limit also
  // keeps a huge count in the header from driving the loops below.
  if (levels > d3d9_full_mip_count(width, height)) return D3DXERR_INVALIDDATA;
  UINT faces = 1;
  if (caps2 & DDSCAPS2_CUBEMAP) {
    // Only whole cubes: a cube with missing faces cannot be a texture here.
    if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES || width != height) return D3DXERR_INVALIDDATA;
    faces = 6;
  }
  // Every byte the levels need must be in the file.
  size_t needed = 0;
  for (UINT level = 0; level < levels; ++level)
    needed += static_cast<size_t>(d3d9_row_bytes(format, d3d9_level_size(width, level))) *
              d3d9_row_count(format, d3d9_level_size(height, level));
  // Dividing the file's bytes gives the same answer as multiplying the need by the faces, without
  // a product that could overflow: six faces of 100 bytes need 600, and 599 / 6 = 99 is refused.
  // Extra bytes at the end are accepted.
  if (needed > (size - 128) / faces) return D3DXERR_INVALIDDATA;

  out->file_format = D3DXIFF_DDS;
  out->format = out->file_pixels = format;
  out->has_alpha = format_has_alpha(format);
  out->width = width;
  out->height = height;
  out->levels = levels;
  out->faces = faces;
  out->surfaces.clear();
  out->surfaces.resize(static_cast<size_t>(levels) * faces);
  // The file holds one face with its whole mip chain, then the next face, which is also the order
  // of the surfaces: with 3 levels, face 2 level 1 is surface 7. The size check above is what
  // keeps p within the data.
  const BYTE* p = data + 128;
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      ImageSurface& s = out->surfaces[face * levels + level];
      allocate(&s, format, d3d9_level_size(width, level), d3d9_level_size(height, level));
      std::memcpy(s.data.data(), p, s.data.size());
      p += s.data.size();
    }
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// TGA

bool tga_header_plausible(const BYTE* h, size_t size) {
  // A TGA file has no signature at its start, so its header fields have to serve as one. Types 2
  // and 10 are colour, 3 and 11 grey, the higher number of each pair being run-length packed;
  // palette images are refused.
  if (size < 18) return false;
  const BYTE map_type = h[1], type = h[2], bits = h[16];
  if (map_type > 1) return false;
  if (type != 2 && type != 3 && type != 10 && type != 11) return false;
  if (type == 3 || type == 11) return bits == 8;
  return bits == 16 || bits == 24 || bits == 32;
}

// Makes an ARGB word of one stored texel. Colour is stored blue first, so p[0] goes into the low
// byte; grey is repeated in the three colours. Without alpha the texel comes out opaque.
DWORD tga_pixel(const BYTE* p, UINT bytes, bool alpha) {
  switch (bytes) {
    case 1: return 0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0];
    case 2: {
      const WORD v = le16(p);
      const DWORD r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
      const DWORD a = alpha ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
      // Five bits become eight by repeating the top three below them, so that both ends of the
      // range are reached: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
      return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 3: return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    default: return (static_cast<DWORD>(alpha ? p[3] : 0xFF) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
  }
}

// Records two formats: file_pixels is what the file stored, while format is what the surface now
// holds, A8R8G8B8 whatever the depth was.
void describe_tga(Image* out, UINT bits, bool alpha, UINT width, UINT height) {
  out->file_format = D3DXIFF_TGA;
  out->format = D3DFMT_A8R8G8B8;
  switch (bits) {
    case 8: out->file_pixels = D3DFMT_L8; break;
    case 16: out->file_pixels = alpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5; break;
    case 24: out->file_pixels = D3DFMT_R8G8B8; break;
    default: out->file_pixels = D3DFMT_A8R8G8B8; break;
  }
  out->has_alpha = alpha;
  out->width = width;
  out->height = height;
  out->levels = out->faces = 1;
}

HRESULT decode_tga(const BYTE* data, size_t size, Image* out) {
  if (!tga_header_plausible(data, size)) return D3DXERR_INVALIDDATA;
  const UINT id_length = data[0], map_type = data[1], type = data[2];
  const UINT map_length = le16(data + 5), map_entry_bits = data[7];
  const UINT width = le16(data + 12), height = le16(data + 14), bits = data[16];
  const BYTE descriptor = data[17];
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return D3DXERR_INVALIDDATA;
  const UINT bytes = bits / 8;
  const UINT alpha_bits = descriptor & 0x0F;
  // 32-bit files count as having alpha whatever the descriptor says; 16-bit ones need a nonzero
  // count of alpha bits in its low four bits, otherwise their top bit is ignored.
  const bool alpha = (bits == 32) || (bits == 16 && alpha_bits > 0);
  size_t pos = 18 + id_length;
  // A colour image may still carry a palette, which has to be stepped over to find the pixels. Its
  // size is rounded up to whole bytes: 256 entries of 24 bits take 768.
  if (map_type == 1) pos += (static_cast<size_t>(map_length) * map_entry_bits + 7) / 8;  // unused palette
  // From here on size - pos cannot wrap below zero, and the later bounds tests are built on that
  // subtraction.
  if (pos > size) return D3DXERR_INVALIDDATA;

  const size_t count = static_cast<size_t>(width) * height;
  // The pixels must be able to come from what the file holds before we make room for them:
  // raw pixels in full, or at least one packet per 128 run-length pixels.
  const size_t least = (type == 2 || type == 3) ? count * bytes : (count + 127) / 128 * (1 + bytes);
  if (least > size - pos) return D3DXERR_INVALIDDATA;
  const bool top_down = (descriptor & 0x20) != 0, right_to_left = (descriptor & 0x10) != 0;
  // Raw 32-bit texels are stored as B, G, R, A: on a little-endian machine these are the bytes of
  // the ARGB words the surface holds, and rows read left to right are copied as they stand.
  const DWORD probe = 1;
  const bool little_endian = *reinterpret_cast<const BYTE*>(&probe) == 1;
  if (type == 2 && bits == 32 && !right_to_left && little_endian) {
    out->surfaces.assign(1, ImageSurface());
    ImageSurface& s = out->surfaces[0];
    allocate(&s, D3DFMT_A8R8G8B8, width, height);
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    for (UINT y = 0; y < height; ++y) {
      // Surface rows run from the top down. For a bottom-up file of height 4, surface row 0 comes
      // from file row 3.
      const UINT src_row = top_down ? y : height - 1 - y;
      std::memcpy(s.data.data() + y * row_bytes, data + pos + src_row * row_bytes, row_bytes);
    }
    describe_tga(out, bits, alpha, width, height);
    return D3D_OK;
  }
  std::vector<DWORD> pixels;
  pixels.resize(count);
  if (type == 2 || type == 3) {
    if (count * bytes > size - pos) return D3DXERR_INVALIDDATA;
    for (size_t i = 0; i < count; ++i) pixels[i] = tga_pixel(data + pos + i * bytes, bytes, alpha);
  } else {
    // Run-length packets; runs may cross rows but not the end of the image.
    size_t i = 0;
    // The head byte's low seven bits hold the count less one and its top bit marks a run: 0x83 is
    // one texel repeated 4 times, 0x03 is 4 texels stored singly. The loop ends when the image is
    // full, so bytes after the last packet are not looked at.
    while (i < count) {
      if (pos >= size) return D3DXERR_INVALIDDATA;
      const BYTE head = data[pos++];
      const size_t n = (head & 0x7F) + 1u;
      // Compared with the room left before anything is written, so that a packet cannot run past
      // the end of pixels.
      if (n > count - i) return D3DXERR_INVALIDDATA;
      if (head & 0x80) {
        if (bytes > size - pos) return D3DXERR_INVALIDDATA;
        const DWORD v = tga_pixel(data + pos, bytes, alpha);
        pos += bytes;
        for (size_t k = 0; k < n; ++k) pixels[i++] = v;
      } else {
        if (n * bytes > size - pos) return D3DXERR_INVALIDDATA;
        for (size_t k = 0; k < n; ++k, pos += bytes) pixels[i++] = tga_pixel(data + pos, bytes, alpha);
      }
    }
  }

  out->surfaces.assign(1, ImageSurface());
  ImageSurface& s = out->surfaces[0];
  allocate(&s, D3DFMT_A8R8G8B8, width, height);
  // Rows are stored bottom-up unless the descriptor says top-down (bit 5); bit 4 mirrors.
  for (UINT y = 0; y < height; ++y) {
    const UINT src_row = top_down ? y : height - 1 - y;
    if (!right_to_left) {
      std::memcpy(s.data.data() + static_cast<size_t>(y) * width * 4, &pixels[static_cast<size_t>(src_row) * width],
                  static_cast<size_t>(width) * 4);
      continue;
    }
    for (UINT x = 0; x < width; ++x) {
      const UINT src_x = right_to_left ? width - 1 - x : x;
      const DWORD v = pixels[static_cast<size_t>(src_row) * width + src_x];
      std::memcpy(s.data.data() + (static_cast<size_t>(y) * width + x) * 4, &v, 4);
    }
  }
  describe_tga(out, bits, alpha, width, height);
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// BMP and PNG through stb_image

// stb_image reads past a short BMP as zeros; the pixel array must be there in full.
bool bmp_complete(const BYTE* data, size_t size) {
  // 26 bytes are the 14-byte file header and the 12-byte form of the info header, the shortest
  // accepted here. That form has 16-bit sizes at other offsets, hence its own branch.
  if (size < 26) return false;
  const DWORD offset = le32(data + 10), header = le32(data + 14);
  if (header == 12) {
    const UINT w = le16(data + 18), h = le16(data + 20), bits = le16(data + 24);
    // BMP rows are padded to multiples of 4 bytes: 3 texels of 24 bits are 72 bits, (72 + 31) / 32
    // = 3 words, 12 bytes.
    const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    return w && h && w <= kMaxImageSide && h <= kMaxImageSide && offset <= size && row * h <= size - offset;
  }
  if (header < 40 || size < 14 + 40) return false;
  const int32_t w = static_cast<int32_t>(le32(data + 18)), h = static_cast<int32_t>(le32(data + 22));
  const UINT bits = le16(data + 28);
  const DWORD compression = le32(data + 30);
  // A negative height marks rows stored from the top down and is allowed. INT32_MIN has no
  // positive counterpart, so it must be turned away before the negation below.
  if (w <= 0 || h == 0 || h == INT32_MIN) return false;
  const uint32_t rows = static_cast<uint32_t>(h < 0 ? -h : h);
  if (static_cast<uint32_t>(w) > kMaxImageSide || rows > kMaxImageSide) return false;
  if (compression != 0 && compression != 3 && compression != 6) return false;  // no run-length BMPs
  const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  // The offset is compared first; the subtraction after it would wrap if the offset lay beyond the
  // file.
  return offset <= size && row * rows <= size - offset;
}

// stb_image sizes its buffers from a PNG chunk's stated length before it finds the data
// missing: every chunk up to IEND must lie within the file.
bool png_complete(const BYTE* data, size_t size) {
  // The first chunk follows the 8-byte signature, which the caller has already matched. A chunk
  // takes 12 bytes besides its data: length, type and checksum at 4 each.
  size_t at = 8;
  while (at + 12 <= size) {
    // PNG lengths are big-endian, so le32 cannot be used. Widening before the shift keeps a set
    // top bit from turning the value negative.
    const size_t length = static_cast<size_t>(data[at]) << 24 | static_cast<size_t>(data[at + 1]) << 16 |
                          static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
    if (length > size - at - 12) return false;
    // Tested after the length, so even the IEND chunk must fit completely. What follows it is
    // ignored.
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

HRESULT decode_with_stb(const BYTE* data, size_t size, D3DXIMAGE_FILEFORMAT kind, Image* out) {
  // stb_image takes the length as an int, and a larger size would be cut by the casts below.
  if (size > 0x7FFFFFFF) return D3DXERR_INVALIDDATA;
  int w = 0, h = 0, channels = 0;
  // The header alone is read first, so that the side limit is applied before stb_image makes room
  // for the pixels.
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return D3DXERR_INVALIDDATA;
  if (w <= 0 || h <= 0 || static_cast<UINT>(w) > kMaxImageSide || static_cast<UINT>(h) > kMaxImageSide)
    return D3DXERR_INVALIDDATA;
  int got = 0;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &got, 4);
  if (!rgba) return D3DXERR_INVALIDDATA;
  // The last argument of the load asks for four channels whatever the file has, so alpha is judged
  // by the file's own count from the first call: 2 is grey with alpha, 4 is colour with alpha.
  const bool alpha = channels == 2 || channels == 4;
  out->file_format = kind;
  out->format = D3DFMT_A8R8G8B8;
  out->file_pixels = alpha ? D3DFMT_A8R8G8B8 : (channels == 1 ? D3DFMT_L8 : D3DFMT_R8G8B8);
  out->has_alpha = alpha;
  out->width = static_cast<UINT>(w);
  out->height = static_cast<UINT>(h);
  out->levels = out->faces = 1;
  out->surfaces.assign(1, ImageSurface());
  ImageSurface& s = out->surfaces[0];
  allocate(&s, D3DFMT_A8R8G8B8, out->width, out->height);
  const size_t count = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < count; ++i) {
    const stbi_uc* p = rgba + i * 4;
    // stb_image gives bytes in the order R, G, B, A, while the surface holds ARGB words, so red
    // and blue change places on a little-endian machine.
    const DWORD v = (static_cast<DWORD>(alpha ? p[3] : 0xFF) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    std::memcpy(s.data.data() + i * 4, &v, 4);
  }
  stbi_image_free(rgba);
  return D3D_OK;
}

}  // namespace

// The inverse of dds_format, for writing. It fills the 32-byte block little-endian and returns
// false for a format that none of the tables can express; the block then describes nothing usable.
bool dds_pixel_format(D3DFORMAT format, BYTE pf[32]) {
  std::memset(pf, 0, 32);
  pf[0] = 32;
  auto put = [&](int at, DWORD v) {
    for (int k = 0; k < 4; ++k) pf[at + k] = static_cast<BYTE>(v >> (8 * k));
  };
  if (is_dxt(format)) {
    put(4, DDPF_FOURCC);
    put(8, format);
    return true;
  }
  for (D3DFORMAT f : kNumberedFormats) {
    if (f == format) {
      put(4, DDPF_FOURCC);
      put(8, format);
      return true;
    }
  }
  for (const MaskFormat& m : kMaskFormats) {
    if (m.format != format) continue;
    DWORD flags = m.flags;
    // The flag is needed for dds_format to read the mask back. A8 goes without it because
    // DDPF_ALPHA already announces its mask.
    if (m.a && m.flags != DDPF_ALPHA) flags |= DDPF_ALPHAPIXELS;
    put(4, flags);
    put(12, m.bits);
    put(16, m.r);
    put(20, m.g);
    put(24, m.b);
    put(28, m.a);
    return true;
  }
  return false;
}

// Picks the decoder by content and not by file name. TGA comes last because it has no signature;
// the three signatures cannot hide a TGA file, since their second bytes, 'D', 'P' and 'M', are
// above 1 and so no valid map type.
HRESULT decode_image(const BYTE* data, size_t size, Image* out) {
  if (!data || !out || size < 4) return D3DXERR_INVALIDDATA;
  if (le32(data) == kDdsMagic) return decode_dds(data, size, out);
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    // Both completeness checks must precede stb_image, whose own handling of short files is more
    // lenient.
    if (!png_complete(data, size)) return D3DXERR_INVALIDDATA;
    return decode_with_stb(data, size, D3DXIFF_PNG, out);
  }
  if (data[0] == 'B' && data[1] == 'M') {
    if (!bmp_complete(data, size)) return D3DXERR_INVALIDDATA;
    return decode_with_stb(data, size, D3DXIFF_BMP, out);
  }
  return decode_tga(data, size, out);
}

}  // namespace d3dx
