// The device of the null backend: every state kept and readable, every resource's
// contents in memory, the platform's rules checked, and each call recorded.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/LittleEndian.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace d3d9null {

namespace {

// D3DRENDERSTATETYPE values are not contiguous: D3DRS_SHADEMODE is 9 and the next one,
// D3DRS_ZWRITEENABLE, is 14. A plain range check would accept the numbers in the gaps, so the
// states the device accepts are listed one by one. A state left out of this list is refused by
// both SetRenderState and GetRenderState.
const D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_WRAP0,
    D3DRS_WRAP1,
    D3DRS_WRAP2,
    D3DRS_WRAP3,
    D3DRS_WRAP4,
    D3DRS_WRAP5,
    D3DRS_WRAP6,
    D3DRS_WRAP7,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_DEBUGMONITORTOKEN,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_TWEENFACTOR,
    D3DRS_BLENDOP,
    D3DRS_POSITIONDEGREE,
    D3DRS_NORMALDEGREE,
    D3DRS_SCISSORTESTENABLE,
    D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_ANTIALIASEDLINEENABLE,
    D3DRS_MINTESSELLATIONLEVEL,
    D3DRS_MAXTESSELLATIONLEVEL,
    D3DRS_ADAPTIVETESS_X,
    D3DRS_ADAPTIVETESS_Y,
    D3DRS_ADAPTIVETESS_Z,
    D3DRS_ADAPTIVETESS_W,
    D3DRS_ENABLEADAPTIVETESSELLATION,
    D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_CCW_STENCILFAIL,
    D3DRS_CCW_STENCILZFAIL,
    D3DRS_CCW_STENCILPASS,
    D3DRS_CCW_STENCILFUNC,
    D3DRS_COLORWRITEENABLE1,
    D3DRS_COLORWRITEENABLE2,
    D3DRS_COLORWRITEENABLE3,
    D3DRS_BLENDFACTOR,
    D3DRS_SRGBWRITEENABLE,
    D3DRS_DEPTHBIAS,
    D3DRS_WRAP8,
    D3DRS_WRAP9,
    D3DRS_WRAP10,
    D3DRS_WRAP11,
    D3DRS_WRAP12,
    D3DRS_WRAP13,
    D3DRS_WRAP14,
    D3DRS_WRAP15,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA,
    D3DRS_BLENDOPALPHA,
};

// Turns kRenderStates into a lookup table on the first call, so later checks cost one index
// instead of a search. SetRenderState and GetRenderState both rely on it before they index
// state_.render with the same number.
bool valid_render_state(DWORD state) {
  static bool table[D3DRS_COUNT];
  static bool built = false;
  if (!built) {
    for (D3DRENDERSTATETYPE s : kRenderStates) table[s] = true;
    built = true;
  }
  // The bound is tested before the table is read. The argument is unsigned, so a negative enum
  // value arrives as a huge number and fails here too.
  return state < D3DRS_COUNT && table[state];
}

// Stage states run without a gap only from COLOROP to TEXCOORDINDEX; the later ones are scattered
// and have to be named. The numbers between them belonged to filter and address settings that
// Direct3D 9 moved to sampler states, so they are refused here.
bool valid_stage_state(DWORD type) {
  return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) || type == D3DTSS_BUMPENVLSCALE ||
         type == D3DTSS_BUMPENVLOFFSET || type == D3DTSS_TEXTURETRANSFORMFLAGS || type == D3DTSS_COLORARG0 ||
         type == D3DTSS_ALPHAARG0 || type == D3DTSS_RESULTARG || type == D3DTSS_CONSTANT;
}

// Render states are DWORDs even where the platform reads them as floats, so the bits are copied
// and the value is not converted: 1.0f becomes 0x3F800000, not 1. Copying with memcpy avoids
// reading the float through a pointer of another type.
DWORD float_bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Zeroes the whole matrix first, so only the diagonal has to be set. set_default_state uses it for
// the view, projection, texture and world matrices.
D3DMATRIX identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Shrinks r in place to the part it shares with the other rectangle and tells whether anything is
// left. {0,0,100,100} with {50,50,200,80} gives {50,50,100,80}. Right and bottom are exclusive, so
// rectangles that only touch count as disjoint. On false r is still changed and holds an empty or
// inverted rectangle; callers that need the original pass a copy.
bool intersect(RECT* r, const RECT& with) {
  if (with.left > r->left) r->left = with.left;
  if (with.top > r->top) r->top = with.top;
  if (with.right < r->right) r->right = with.right;
  if (with.bottom < r->bottom) r->bottom = with.bottom;
  return r->left < r->right && r->top < r->bottom;
}

// Right and bottom are one past the last pixel, as in the other rectangles here, so a 64 by 32
// surface gives {0, 0, 64, 32}.
RECT whole(const NullSurface* s) { return {0, 0, static_cast<LONG>(s->width()), static_cast<LONG>(s->height())}; }

// Copies a rectangle between surfaces of one format, in whole blocks for compressed ones.
void copy_region(NullSurface* src, const RECT& from, NullSurface* dst, LONG dx, LONG dy) {
  // The size of the copy comes from the source format in storage units, not pixels. A 64 by 64
  // region of DXT1 is 16 rows of 128 bytes, since each 4 by 4 block takes 8 bytes. Both surfaces
  // must share the format, and the caller must have checked that both rectangles fit and are block
  // aligned, because nothing is clipped here.
  const UINT row_bytes = d3d9_row_bytes(src->format(), static_cast<UINT>(from.right - from.left));
  const UINT rows = d3d9_row_count(src->format(), static_cast<UINT>(from.bottom - from.top));
  D3D9FormatInfo info;
  d3d9_format_info(src->format(), &info);
  for (UINT row = 0; row < rows; ++row) {
    // at() takes pixel coordinates, so a row of blocks is found by multiplying by the block
    // height: row 3 of a DXT1 region starts 12 pixels down. Going through at() for each row lets
    // the two surfaces have different pitches.
    std::memcpy(dst->at(static_cast<UINT>(dx), static_cast<UINT>(dy) + row * info.block_height),
                src->at(static_cast<UINT>(from.left), static_cast<UINT>(from.top) + row * info.block_height),
                row_bytes);
  }
}

// Compressed data can only be copied in whole 4 by 4 blocks, so the left and top edges must be
// multiples of 4. The right and bottom edges must be too, unless they lie on the surface's own
// edge: a level 2 pixels wide is still stored as one block, so right = 2 is accepted there and
// refused on a wider surface.
bool block_aligned(D3DFORMAT format, const RECT& r, UINT width, UINT height) {
  if (!d3d9_is_block_compressed(format)) return true;
  if ((r.left & 3) || (r.top & 3)) return false;
  if ((r.right & 3) && static_cast<UINT>(r.right) != width) return false;
  if ((r.bottom & 3) && static_cast<UINT>(r.bottom) != height) return false;
  return true;
}

D3DCOLOR lerp_color(D3DCOLOR a, D3DCOLOR b, float t) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    const DWORD c = static_cast<DWORD>(ca + (cb - ca) * t + 0.5f);
    out |= (c > 255 ? 255u : c) << shift;
  }
  return out;
}

// Scaled copy for StretchRect: raw pixels for one format with point sampling, colours
// through A8R8G8B8 otherwise, bilinear when asked and both sides are colour formats.
bool stretch(NullSurface* src, const RECT& s, NullSurface* dst, const RECT& d, D3DTEXTUREFILTERTYPE filter,
             bool pixels) {
  // The return value says only whether this pair of formats can be stretched. With pixels false
  // the same tests run and nothing is written, so a caller gets the same success or failure
  // whether or not pixel work is switched on.
  const UINT sw = static_cast<UINT>(s.right - s.left), sh = static_cast<UINT>(s.bottom - s.top);
  const UINT dw = static_cast<UINT>(d.right - d.left), dh = static_cast<UINT>(d.bottom - d.top);
  const bool same = src->format() == dst->format();
  // With equal formats and sizes the samples land exactly on texel centres, so any filter would
  // return the source unchanged and a plain copy gives the same result. This path also serves
  // compressed and depth formats, which the per-pixel code below cannot handle.
  if (same && sw == dw && sh == dh) {
    if (pixels) copy_region(src, s, dst, d.left, d.top);
    return true;
  }
  // Whether a format can be treated as colour is found by trying: one source pixel is decoded and
  // one dummy colour is encoded for the destination. The results are thrown away and only the two
  // success flags count.
  D3DCOLOR probe;
  BYTE scratch[16] = {};
  const bool colour =
      d3d9_decode_color(src->format(), src->bits(), &probe) && d3d9_encode_color(dst->format(), 0, scratch);
  const UINT bpp = d3d9_bytes_per_pixel(dst->format());
  // Without colour conversion the one remaining way is to move raw pixels, which needs identical
  // formats and a fixed size per pixel. A scaled copy of a format with no such size is therefore
  // refused.
  if (!colour && !(same && bpp)) return false;
  if (!pixels) return true;
  const bool linear = colour && filter == D3DTEXF_LINEAR;
  for (UINT y = 0; y < dh; ++y) {
    for (UINT x = 0; x < dw; ++x) {
      BYTE* out = dst->at(static_cast<UINT>(d.left) + x, static_cast<UINT>(d.top) + y);
      if (linear) {
        // Maps the centre of a destination pixel back to the source. Going from 2 to 4 pixels, x =
        // 1 gives 1.5 * 2 / 4 - 0.5 = 0.25, which is a quarter of the way from texel 0 to texel 1.
        // Without the half-pixel offsets the image would shift.
        const float fx = (x + 0.5f) * sw / dw - 0.5f, fy = (y + 0.5f) * sh / dh - 0.5f;
        const int x0 = fx < 0 ? 0 : static_cast<int>(fx), y0 = fy < 0 ? 0 : static_cast<int>(fy);
        // At the far edge the second texel repeats the first instead of reading outside the source
        // rectangle. Going from 2 to 4 pixels, x = 3 gives 1.25, so both x0 and x1 are 1 and the
        // blend changes nothing.
        const int x1 = x0 + 1 < static_cast<int>(sw) ? x0 + 1 : x0, y1 = y0 + 1 < static_cast<int>(sh) ? y0 + 1 : y0;
        // Positions before the first texel centre come out negative, such as -0.25 for x = 0 when
        // doubling. The index was clamped to 0 above, so the weight must be 0 as well; otherwise
        // the colour would be extrapolated.
        const float tx = fx < 0 ? 0.0f : fx - x0, ty = fy < 0 ? 0.0f : fy - y0;
        D3DCOLOR c00, c10, c01, c11;
        d3d9_decode_color(src->format(), src->at(s.left + x0, s.top + y0), &c00);
        d3d9_decode_color(src->format(), src->at(s.left + x1, s.top + y0), &c10);
        d3d9_decode_color(src->format(), src->at(s.left + x0, s.top + y1), &c01);
        d3d9_decode_color(src->format(), src->at(s.left + x1, s.top + y1), &c11);
        // Blends along x on both rows first and then blends the two results along y.
        d3d9_encode_color(dst->format(), lerp_color(lerp_color(c00, c10, tx), lerp_color(c01, c11, tx), ty), out);
        continue;
      }
      // Point sampling by integer division, which always stays inside the source: 2 pixels
      // stretched to 4 read columns 0, 0, 1, 1, and 4 shrunk to 2 read columns 0 and 2. The
      // multiplication has to come before the division or the fraction would be lost.
      const UINT sx = static_cast<UINT>(s.left) + x * sw / dw, sy = static_cast<UINT>(s.top) + y * sh / dh;
      // Equal formats are copied as raw bytes, so no precision is lost in a trip through 8-bit
      // colour, and formats that cannot be decoded still work.
      if (same) {
        std::memcpy(out, src->at(sx, sy), bpp);
      } else {
        D3DCOLOR c;
        d3d9_decode_color(src->format(), src->at(sx, sy), &c);
        d3d9_encode_color(dst->format(), c, out);
      }
    }
  }
  return true;
}

// A dirty rectangle of level 0 as the matching rectangle of a level, widened to blocks.
RECT level_rect(const RECT& r0, UINT level, UINT width, UINT height, D3DFORMAT format) {
  // The left and top edges round down and the right and bottom round up, so a texel that is only
  // partly dirty is still copied. For level 2 the scale is 4, and {5, 0, 9, 4} becomes {1, 0, 3,
  // 1}. Rounding every edge down would lose the last column.
  const LONG scale = 1L << level;
  RECT r = {r0.left / scale, r0.top / scale, (r0.right + scale - 1) / scale, (r0.bottom + scale - 1) / scale};
  // Widens to whole blocks the same way, so {1, 0, 3, 1} becomes {0, 0, 4, 4}. That may pass the
  // edge of a small level, which is why the clamp to the level's size comes afterwards.
  if (d3d9_is_block_compressed(format)) {
    r.left &= ~3L;
    r.top &= ~3L;
    r.right = (r.right + 3) & ~3L;
    r.bottom = (r.bottom + 3) & ~3L;
  }
  if (r.right > static_cast<LONG>(width)) r.right = static_cast<LONG>(width);
  if (r.bottom > static_cast<LONG>(height)) r.bottom = static_cast<LONG>(height);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation, lifetime, bookkeeping

NullDevice::NullDevice(NullDirect3D* direct3d, const D3D9AdapterProfile& profile,
                       const D3DDEVICE_CREATION_PARAMETERS& params)
    : direct3d_(direct3d), profile_(profile), creation_(params) {
  // The device keeps the object that created it alive for its own lifetime; the matching Release
  // is the last step of the destructor.
  direct3d_->AddRef();
  // The constructor builds no surfaces. The device has no swap chain, default states or bound
  // targets until initialise has succeeded.
  std::memset(&present_, 0, sizeof(present_));
  display_mode_ = profile_.desktop;
  for (UINT i = 0; i < 256; ++i) {
    // Multiplying by 257 spreads 0 to 255 over the full 16-bit range, giving a linear ramp: 0
    // stays 0, 128 becomes 0x8080 and 255 becomes 65535.
    const WORD v = static_cast<WORD>(i * 257);
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = v;
  }
}

// The order matters. The bindings may point at swap chain surfaces, so they are dropped while
// those surfaces still exist, then the chain is freed, and the parent object is let go last.
NullDevice::~NullDevice() {
  unbind_all();
  release_swap_chain();
  direct3d_->Release();
}

// Second half of construction, kept apart because it can fail. It works on a copy of the
// parameters, so the caller's structure is updated with the filled-in values, such as the back
// buffer size and count, only once everything has succeeded.
HRESULT NullDevice::initialise(D3DPRESENT_PARAMETERS* parameters) {
  D3DPRESENT_PARAMETERS pp = *parameters;
  HRESULT hr = validate_present_parameters(&pp);
  if (FAILED(hr)) return hr;
  hr = build_swap_chain(pp);
  if (FAILED(hr)) return hr;
  *parameters = pp;
  // present_ must be stored before set_default_state runs, which reads it for the depth test
  // default and for the size of the viewport and scissor rectangle.
  present_ = pp;
  set_default_state();
  return D3D_OK;
}

ULONG NullDevice::AddRef() { return ++refs_; }

// Deletes the device when the count reaches zero. The remaining count is kept in a local because
// refs_ no longer exists after the delete. A call on a count that is already zero returns 0 and
// changes nothing, so the counter cannot wrap around.
ULONG NullDevice::Release() {
  if (refs_ == 0) return 0;
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Adds an object to the device's set and charges its memory. The charged size and pool are also
// stored in the child, so that unregister_child takes off exactly what was added here. Objects
// outside video memory are still tracked, with a charge of 0, because Reset has to go through the
// children.
void NullDevice::register_child(DeviceChild* child) {
  const size_t bytes = child->in_video_memory() ? child->memory_bytes() : 0;
  child->set_registered(bytes, child->in_default_pool());
  children_.insert(child);
  // Two totals are kept for two questions: video_bytes_ answers GetAvailableTextureMem, while
  // default_bytes_ holds only the default pool's share and is what check_new_resource measures
  // against the limit.
  video_bytes_ += bytes;
  if (child->in_default_pool()) default_bytes_ += bytes;
  d3d9_video_memory_add(static_cast<int64_t>(bytes));
}

// Reverses register_child. An object that was never registered, or was already removed, is not
// found in the set and leaves the totals alone, so nothing is subtracted twice and a resource
// deleted after a failed allocate() costs nothing.
void NullDevice::unregister_child(DeviceChild* child) {
  if (children_.erase(child) == 0) return;
  video_bytes_ -= child->accounted_bytes();
  if (child->accounted_default()) default_bytes_ -= child->accounted_bytes();
  d3d9_video_memory_add(-static_cast<int64_t>(child->accounted_bytes()));
}

// Last step of the creation methods, run once the object is fully built. It makes the device track
// the object and then adds the one public reference that passes to the caller. Objects that failed
// earlier never get here, and the swap chain's surfaces call register_child directly, since no
// caller holds them yet.
HRESULT NullDevice::finish_create(DeviceChild* child) {
  register_child(child);
  child->add_public();
  return D3D_OK;
}

// Turns an interface pointer from the caller into this backend's own class, or null. Null input,
// an object of another implementation and a surface of another device all give null, so one test
// covers the three. No reference is added.
NullSurface* NullDevice::own_surface(IDirect3DSurface9* surface) const {
  NullSurface* s = dynamic_cast<NullSurface*>(surface);
  return s && s->device() == this ? s : nullptr;
}

// The same test for textures. The cast starts from the base interface, so 2D and cube textures
// both pass.
NullTextureBase* NullDevice::own_texture(IDirect3DBaseTexture9* texture) const {
  NullTextureBase* t = dynamic_cast<NullTextureBase*>(texture);
  return t && t->device() == this ? t : nullptr;
}

// Decides whether a resource of this size may be created, before any memory is taken. The sum is
// made in 64 bits because two sizes that are valid on their own could wrap a 32-bit size_t and
// look small. The answer reserves nothing; the charge is made later in register_child.
HRESULT NullDevice::check_new_resource(D3DPOOL pool, size_t bytes) const {
  if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // While the device is lost nothing new may go into the default pool.
  if (refuse_default_pool(pool)) return D3DERR_DEVICELOST;
  // Managed resources page in and out; only the default pool must fit in video memory.
  if (pool == D3DPOOL_DEFAULT && static_cast<uint64_t>(default_bytes_) + bytes > profile_.video_memory_bytes)
    return D3DERR_OUTOFVIDEOMEMORY;
  return D3D_OK;
}

// Appends one call to the log and returns the entry so that the caller can add more to it, or null
// once the limit is reached. The pointer leads into log_, so it has to be used before anything
// else is recorded.
CallRecord* NullDevice::record(Call call, DWORD a, DWORD b, DWORD c, DWORD d, DWORD e, const void* object) {
  if (log_.size() >= log_limit_) return nullptr;
  CallRecord r;
  // Clears the whole entry, so fields that a call does not use read as zero or null.
  std::memset(&r, 0, sizeof(r));
  r.call = call;
  r.a = a;
  r.b = b;
  r.c = c;
  r.d = d;
  r.e = e;
  r.object = object;
  // Stamped with the number of presents finished so far, so calls made before the first Present
  // belong to frame 0.
  r.frame = static_cast<UINT>(counters_.presents);
  log_.push_back(r);
  return &log_.back();
}

// Shared by the four draw methods, which must pass the primitive type as a and the primitive count
// as c, since the counters below read them from there. The counters go up even when the log is
// full; only the snapshot of the bound state is skipped then.
void NullDevice::record_draw(Call call, DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) {
  ++counters_.draw_calls;
  counters_.primitives += c;
  // Points and lines count as primitives but not as triangles.
  if (a == D3DPT_TRIANGLELIST || a == D3DPT_TRIANGLESTRIP || a == D3DPT_TRIANGLEFAN) counters_.triangles += c;
  CallRecord* r = record(call, a, b, c, d, e);
  if (!r) return;
  // Takes down the state the draw would have used, since later calls may change the bindings. Only
  // the first 8 of the 16 samplers are kept.
  for (int i = 0; i < 8; ++i) r->textures[i] = textures_[i] ? textures_[i]->interface_pointer() : nullptr;
  r->vertex_shader = static_cast<IDirect3DVertexShader9*>(vertex_shader_);
  r->pixel_shader = static_cast<IDirect3DPixelShader9*>(pixel_shader_);
  r->declaration = static_cast<IDirect3DVertexDeclaration9*>(declaration_);
  r->render_target = static_cast<IDirect3DSurface9*>(render_targets_[0]);
  r->stream0 = static_cast<IDirect3DVertexBuffer9*>(streams_[0].buffer);
  // Stored next to the pointer because the same buffer can be refilled between draws; the
  // generation number at the time of the draw tells those uses apart.
  r->stream0_generation = streams_[0].buffer ? streams_[0].buffer->generation() : 0;
  r->fvf = state_.fvf;
}

// First step of a simulated loss. From here Present and Reset return D3DERR_DEVICELOST until
// allow_reset moves the device on to NotReset, and a successful Reset then makes it operational
// again.
void NullDevice::lose_device() { cooperation_ = Cooperation::Lost; }

// Acts only on a lost device, so a stray call cannot push a working one into the state that
// demands a Reset.
void NullDevice::allow_reset() {
  if (cooperation_ == Cooperation::Lost) cooperation_ = Cooperation::NotReset;
}

// ---------------------------------------------------------------------------
// Swap chain, Reset, defaults

HRESULT NullDevice::validate_present_parameters(D3DPRESENT_PARAMETERS* pp) {
  // Checks the parameters, fills in the defaults in place and picks the display mode. It writes
  // display_mode_ as it goes, even if a later check fails, which is why Reset saves the old mode
  // first. initialise and Reset both pass a copy, so a refused request leaves the caller's
  // structure as it was.
  const D3DDISPLAYMODE& desktop = profile_.desktop;
  if (pp->Windowed) {
    // A window shares the desktop's refresh rate, so asking for another one is an error and not
    // something to ignore.
    if (pp->FullScreen_RefreshRateInHz != 0) return D3DERR_INVALIDCALL;
    if (pp->BackBufferFormat == D3DFMT_UNKNOWN) pp->BackBufferFormat = desktop.Format;
    // Direct3D sizes a windowed swap chain from the window's client area; we have
    // no window size here, so the desktop's stands in.
    if (pp->BackBufferWidth == 0) pp->BackBufferWidth = desktop.Width;
    if (pp->BackBufferHeight == 0) pp->BackBufferHeight = desktop.Height;
    // A windowed back buffer may differ from the desktop format. It is enough that the pair passes
    // the device check or that the format can be used as a render target, so the call fails only
    // if both tests do.
    if (FAILED(d3d9_check_device_type(profile_, desktop.Format, pp->BackBufferFormat, TRUE)) &&
        FAILED(d3d9_check_device_format(profile_, desktop.Format, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                        pp->BackBufferFormat)))
      return D3DERR_INVALIDCALL;
    display_mode_ = desktop;
  } else {
    // A screen mode has no alpha channel, so a back buffer with alpha is matched with the mode of
    // the same layout without it: A8R8G8B8 looks for an X8R8G8B8 mode. The back buffer itself
    // keeps its alpha.
    D3DFORMAT display = pp->BackBufferFormat;
    if (display == D3DFMT_A8R8G8B8) display = D3DFMT_X8R8G8B8;
    if (display == D3DFMT_A1R5G5B5) display = D3DFMT_X1R5G5B5;
    if (FAILED(d3d9_check_device_type(profile_, display, pp->BackBufferFormat, FALSE))) return D3DERR_INVALIDCALL;
    bool found = false;
    // Full screen needs an exact match with a listed mode, and a zero width or height is not
    // filled in as it is for a window. A refresh rate of 0 means no preference and takes the first
    // mode of the right size and format.
    for (const D3DDISPLAYMODE& m : profile_.modes) {
      if (m.Format == display && m.Width == pp->BackBufferWidth && m.Height == pp->BackBufferHeight &&
          (pp->FullScreen_RefreshRateInHz == 0 || pp->FullScreen_RefreshRateInHz == m.RefreshRate)) {
        display_mode_ = m;
        found = true;
        break;
      }
    }
    if (!found) return D3DERR_INVALIDCALL;
  }
  if (pp->BackBufferWidth > 16384 || pp->BackBufferHeight > 16384) return D3DERR_INVALIDCALL;
  // Zero back buffers is a valid request that means one, so it is changed before the upper limit
  // and the rule for COPY are tested.
  if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
  if (pp->BackBufferCount > 3) return D3DERR_INVALIDCALL;
  // D3DSWAPEFFECT_DISCARD is 1, so a structure that was zeroed and never given a swap effect is
  // refused here.
  if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  // COPY keeps the back buffer's contents after Present, which only makes sense with a single one.
  // apply_present relies on this when it copies back_[0] alone.
  if (pp->SwapEffect == D3DSWAPEFFECT_COPY && pp->BackBufferCount != 1) return D3DERR_INVALIDCALL;
  // Multisampling is accepted only with DISCARD and a back buffer that cannot be locked. The
  // quality is an index below the count the format reports: with 4 levels, 0 to 3 are valid.
  if (pp->MultiSampleType != D3DMULTISAMPLE_NONE) {
    DWORD levels = 0;
    if (pp->SwapEffect != D3DSWAPEFFECT_DISCARD || (pp->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ||
        FAILED(d3d9_check_multisample(profile_, pp->BackBufferFormat, pp->Windowed, pp->MultiSampleType, &levels)) ||
        pp->MultiSampleQuality >= levels)
      return D3DERR_INVALIDCALL;
  } else if (pp->MultiSampleQuality != 0) {
    return D3DERR_INVALIDCALL;
  }
  // Depends on display_mode_.Format, which the windowed or full-screen branch above has just set,
  // so this test cannot move before them. The depth format must be usable in that mode and also go
  // with the back buffer's format.
  if (pp->EnableAutoDepthStencil) {
    if (FAILED(d3d9_check_device_format(profile_, display_mode_.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                        pp->AutoDepthStencilFormat)) ||
        FAILED(d3d9_check_depth_stencil_match(profile_, display_mode_.Format, pp->BackBufferFormat,
                                              pp->AutoDepthStencilFormat)))
      return D3DERR_INVALIDCALL;
  }
  // D3DPRESENT_INTERVAL_THREE and D3DPRESENT_INTERVAL_FOUR exist in the platform's headers but are
  // refused along with unknown values.
  switch (pp->PresentationInterval) {
    case D3DPRESENT_INTERVAL_DEFAULT:
    case D3DPRESENT_INTERVAL_ONE:
    case D3DPRESENT_INTERVAL_TWO:
    case D3DPRESENT_INTERVAL_IMMEDIATE: break;
    default: return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Creates the front buffer, the back buffers and, if asked for, the depth surface. The chain must
// be empty on entry, because back buffers are appended to back_. Any failure releases what was
// already built, so callers see either a complete chain or none.
HRESULT NullDevice::build_swap_chain(const D3DPRESENT_PARAMETERS& pp) {
  const UINT w = pp.BackBufferWidth, h = pp.BackBufferHeight;
  const bool lockable = (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  front_.reset(new (std::nothrow) NullSurface(this, nullptr, true, w, h, pp.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                              D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, false, 0));
  if (!front_ || !front_->allocate()) {
    release_swap_chain();
    return E_OUTOFMEMORY;
  }
  // Registered only after allocate() has succeeded. The swap chain surfaces are charged to video
  // memory like other default-pool objects, but get no public reference, which lets Reset tell
  // whether the caller still holds one.
  register_child(front_.get());
  for (UINT i = 0; i < pp.BackBufferCount; ++i) {
    std::unique_ptr<NullSurface> b(
        new (std::nothrow) NullSurface(this, nullptr, true, w, h, pp.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                       D3DPOOL_DEFAULT, pp.MultiSampleType, pp.MultiSampleQuality, lockable, 0));
    if (!b || !b->allocate()) {
      release_swap_chain();
      return E_OUTOFMEMORY;
    }
    register_child(b.get());
    back_.push_back(std::move(b));
  }
  if (pp.EnableAutoDepthStencil) {
    // Depth surfaces can be locked only in the two formats made for it. CreateDepthStencilSurface
    // applies the same rule.
    const bool depth_lockable =
        pp.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE || pp.AutoDepthStencilFormat == D3DFMT_D32F_LOCKABLE;
    auto_depth_.reset(new (std::nothrow)
                          NullSurface(this, nullptr, true, w, h, pp.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL,
                                      D3DPOOL_DEFAULT, pp.MultiSampleType, pp.MultiSampleQuality, depth_lockable, 0));
    if (!auto_depth_ || !auto_depth_->allocate()) {
      release_swap_chain();
      return E_OUTOFMEMORY;
    }
    register_child(auto_depth_.get());
  }
  return D3D_OK;
}

// Destroys the surfaces whatever still points at them. Bindings must be cleared with unbind_all
// first, and Reset also makes sure that the caller holds no public reference before it gets here.
void NullDevice::release_swap_chain() {
  front_.reset();
  back_.clear();
  auto_depth_.reset();
}

void NullDevice::unbind_all() {
  // Slots are cleared before each object lets go, since letting go may free it.
  for (NullTextureBase*& t : textures_) {
    NullTextureBase* old = t;
    t = nullptr;
    if (old) old->unbind();
  }
  for (StreamBinding& s : streams_) {
    NullVertexBuffer* old = s.buffer;
    // Resetting the whole binding clears the offset and stride along with the buffer, so an empty
    // slot has no leftovers.
    s = StreamBinding();
    if (old) old->unbind();
  }
  if (indices_) {
    NullIndexBuffer* old = indices_;
    indices_ = nullptr;
    old->unbind();
  }
  for (NullSurface*& rt : render_targets_) {
    NullSurface* old = rt;
    rt = nullptr;
    // Render targets and the depth surface are let go through root(), because SetRenderTarget and
    // SetDepthStencilSurface take their binding there. Going to the surface itself would leave the
    // two counts unmatched.
    if (old) old->root()->unbind();
  }
  if (depth_stencil_) {
    NullSurface* old = depth_stencil_;
    depth_stencil_ = nullptr;
    old->root()->unbind();
  }
  if (declaration_) {
    NullVertexDeclaration* old = declaration_;
    declaration_ = nullptr;
    old->unbind();
  }
  if (vertex_shader_) {
    NullVertexShader* old = vertex_shader_;
    vertex_shader_ = nullptr;
    old->unbind();
  }
  if (pixel_shader_) {
    NullPixelShader* old = pixel_shader_;
    pixel_shader_ = nullptr;
    old->unbind();
  }
}

// Gives an empty rectangle when no render target is bound, so the caller needs no separate null
// check.
void NullDevice::full_target_rect(RECT* rect) const {
  const NullSurface* rt = render_targets_[0];
  *rect = rt ? whole(rt) : RECT{0, 0, 0, 0};
}

// Puts the device into the state a new Direct3D 9 device has: default states, no textures, buffers
// or shaders bound, and the first back buffer and automatic depth surface as targets. It must run
// after build_swap_chain and after present_ is stored, because it reads both. initialise and Reset
// share it, so a reset device starts exactly like a new one.
void NullDevice::set_default_state() {
  DeviceState& s = state_;
  // Zero is the right default for many of the states, among them fog, alpha blending and the
  // stencil test, so only the others are listed below.
  std::memset(s.render, 0, sizeof(s.render));
  DWORD* r = s.render;
  // Depth testing starts on only if the swap chain came with a depth surface.
  r[D3DRS_ZENABLE] = present_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  r[D3DRS_FILLMODE] = D3DFILL_SOLID;
  r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRS_ZWRITEENABLE] = TRUE;
  r[D3DRS_LASTPIXEL] = TRUE;
  r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRS_CULLMODE] = D3DCULL_CCW;
  r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // States that the platform reads as floats are stored as raw bits; assigning 1.0f directly would
  // convert it to the integer 1, which reads back as a tiny fraction.
  r[D3DRS_FOGEND] = float_bits(1.0f);
  r[D3DRS_FOGDENSITY] = float_bits(1.0f);
  r[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  r[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  r[D3DRS_CLIPPING] = TRUE;
  r[D3DRS_LIGHTING] = TRUE;
  r[D3DRS_COLORVERTEX] = TRUE;
  r[D3DRS_LOCALVIEWER] = TRUE;
  r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  r[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  r[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  r[D3DRS_POINTSIZE] = float_bits(1.0f);
  r[D3DRS_POINTSIZE_MIN] = float_bits(1.0f);
  r[D3DRS_POINTSCALE_A] = float_bits(1.0f);
  r[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  r[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  r[D3DRS_DEBUGMONITORTOKEN] = 0xFFFFFFFF;
  r[D3DRS_POINTSIZE_MAX] = float_bits(64.0f);
  r[D3DRS_COLORWRITEENABLE] = 0x0F;
  r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  r[D3DRS_POSITIONDEGREE] = 3;  // cubic
  r[D3DRS_NORMALDEGREE] = 1;    // linear
  r[D3DRS_MINTESSELLATIONLEVEL] = float_bits(1.0f);
  r[D3DRS_MAXTESSELLATIONLEVEL] = float_bits(1.0f);
  r[D3DRS_ADAPTIVETESS_Z] = float_bits(1.0f);
  r[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  r[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  r[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_COLORWRITEENABLE1] = 0x0F;
  r[D3DRS_COLORWRITEENABLE2] = 0x0F;
  r[D3DRS_COLORWRITEENABLE3] = 0x0F;
  r[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  r[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  r[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  r[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (DWORD stage = 0; stage < 8; ++stage) {
    DWORD* t = s.stage[stage];
    std::memset(t, 0, sizeof(s.stage[stage]));
    // Only stage 0 starts active, multiplying the texture by the current colour. The first stage
    // with D3DTOP_DISABLE ends the cascade, so stages 1 to 7 have no effect until they are set up.
    t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // By default a stage reads the texture coordinate set with its own number, so this is the one
    // stage default that differs from stage to stage beyond the two operations.
    t[D3DTSS_TEXCOORDINDEX] = stage;
    t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (DWORD sampler = 0; sampler < 16; ++sampler) {
    DWORD* p = s.sampler[sampler];
    std::memset(p, 0, sizeof(s.sampler[sampler]));
    p[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    p[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    p[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    // Filtering starts as point sampling with mipmaps off; D3DTEXF_NONE as the mip filter means
    // that only the top level is used.
    p[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    p[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    p[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    p[D3DSAMP_MAXANISOTROPY] = 1;
  }
  s.view = s.projection = identity();
  for (D3DMATRIX& m : s.texture) m = identity();
  for (D3DMATRIX& m : s.world) m = identity();
  std::memset(&s.material, 0, sizeof(s.material));
  // Unlike the other arrays, lights exist only once they are set, so after this GetLight and
  // GetLightEnable fail until SetLight or LightEnable creates an entry.
  s.lights.clear();
  std::memset(s.clip_planes, 0, sizeof(s.clip_planes));
  std::memset(s.vs_float, 0, sizeof(s.vs_float));
  std::memset(s.vs_int, 0, sizeof(s.vs_int));
  std::memset(s.vs_bool, 0, sizeof(s.vs_bool));
  std::memset(s.ps_float, 0, sizeof(s.ps_float));
  std::memset(s.ps_int, 0, sizeof(s.ps_int));
  std::memset(s.ps_bool, 0, sizeof(s.ps_bool));
  s.fvf = 0;

  // The slots are emptied before the new targets go in. Writing over them directly would leave the
  // old objects with a binding that is never given back.
  unbind_all();
  if (!back_.empty()) {
    render_targets_[0] = back_[0].get();
    render_targets_[0]->bind();
  }
  if (auto_depth_) {
    depth_stencil_ = auto_depth_.get();
    depth_stencil_->bind();
  }
  const UINT w = present_.BackBufferWidth, h = present_.BackBufferHeight;
  // Set from the back buffer size, with the full depth range of 0 to 1. SetRenderTarget applies
  // the same rule when the target changes later.
  s.viewport = {0, 0, w, h, 0.0f, 1.0f};
  s.scissor = {0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
}

// Reports where the device is in the loss cycle: a lost device must wait, and one that is not
// reset is ready for Reset. Callers are expected to poll this and call Reset only on the second
// answer.
HRESULT NullDevice::TestCooperativeLevel() {
  switch (cooperation_) {
    case Cooperation::Operational: return D3D_OK;
    case Cooperation::Lost: return D3DERR_DEVICELOST;
    default: return D3DERR_DEVICENOTRESET;
  }
}

// Rebuilds the swap chain with new parameters and returns the device to its default state. The
// steps run from what can be refused to what cannot be undone: validate, unbind, check for
// leftover references, and only then destroy the old chain. A failure at any of these steps leaves
// the device in NotReset, where the caller can fix the cause and call again.
HRESULT NullDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  if (cooperation_ == Cooperation::Lost) return D3DERR_DEVICELOST;
  D3DPRESENT_PARAMETERS pp = *parameters;
  // Saved because validation overwrites display_mode_ before it is known whether the whole reset
  // will succeed.
  const D3DDISPLAYMODE previous_mode = display_mode_;
  HRESULT hr = validate_present_parameters(&pp);
  if (SUCCEEDED(hr)) {
    // The device's own bindings go first, so an object kept alive by nothing else is gone before
    // the search below. What is still found there is held by the caller.
    unbind_all();
    // Every default-pool object must have been released by the caller, the swap chain's
    // surfaces included.
    for (DeviceChild* child : children_) {
      // Only public references count. A swap chain surface that nobody asked for has none and does
      // not block the reset, while a back buffer obtained from GetBackBuffer and not released
      // does.
      if (child->in_default_pool() && child->public_refs() > 0) {
        hr = D3DERR_INVALIDCALL;
        break;
      }
    }
  }
  if (SUCCEEDED(hr)) {
    // The old chain is freed before the new one is built, so the two never need memory at the same
    // time. If building then fails, the device has no swap chain until a later Reset succeeds.
    release_swap_chain();
    hr = build_swap_chain(pp);
  }
  // Recorded before the failure exit, so the log also shows refused resets, with the result code
  // as the first value. Calls turned away at the top of the method are not logged.
  record(Call::Reset, static_cast<DWORD>(hr), pp.BackBufferWidth, pp.BackBufferHeight, pp.Windowed);
  if (FAILED(hr)) {
    display_mode_ = previous_mode;
    cooperation_ = Cooperation::NotReset;
    return hr;
  }
  *parameters = pp;
  present_ = pp;
  // A scene left open ends with the reset, so the next BeginScene is accepted.
  in_scene_ = false;
  set_default_state();
  cooperation_ = Cooperation::Operational;
  ++counters_.resets;
  return D3D_OK;
}

HRESULT NullDevice::Present(const RECT* source, const RECT* dest, HWND dest_window, const void* dirty_region) {
  (void)source;
  (void)dest;
  (void)dest_window;
  (void)dirty_region;
  // Misuse is reported before loss: presenting between BeginScene and EndScene is an error even on
  // a lost device.
  if (in_scene_) return D3DERR_INVALIDCALL;
  // A device that is waiting for Reset gives the same answer as a lost one. TestCooperativeLevel
  // is the method that tells the two apart.
  if (cooperation_ != Cooperation::Operational) return D3DERR_DEVICELOST;
  apply_present();
  // The counter goes up only after the record is made, so the entry is stamped with the frame that
  // it ends. The first Present is logged with frame 0 and the number 1.
  record(Call::Present, static_cast<DWORD>(counters_.presents + 1));
  ++counters_.presents;
  return D3D_OK;
}

void NullDevice::apply_present() {
  if (back_.empty() || !front_) return;
  if (present_.SwapEffect == D3DSWAPEFFECT_COPY) {
    // COPY leaves the back buffer as it was. Both surfaces have the same size and format, so a
    // plain copy is enough.
    if (pixel_work_) copy_region(back_[0].get(), whole(back_[0].get()), front_.get(), 0, 0);
  } else {
    // Flip: the front shows the first back buffer, each back buffer takes the next.
    front_->swap_contents(*back_[0]);
    for (size_t i = 0; i + 1 < back_.size(); ++i) back_[i]->swap_contents(*back_[i + 1]);
  }
}

// ---------------------------------------------------------------------------
// Device queries, cursor, gamma

UINT NullDevice::GetAvailableTextureMem() {
  const uint64_t total = profile_.video_memory_bytes;
  // The test avoids an unsigned wrap. video_bytes_ may pass the card's total, because
  // check_new_resource limits the default pool only, and the answer is then 0 instead of a huge
  // number.
  const uint64_t free = total > video_bytes_ ? total - video_bytes_ : 0;
  return static_cast<UINT>(free & ~static_cast<uint64_t>(0xFFFFF));  // whole megabytes, as reported
}

// The caller gets a reference of its own and has to release it.
HRESULT NullDevice::GetDirect3D(IDirect3D9** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  direct3d_->AddRef();
  *direct3d = direct3d_;
  return D3D_OK;
}

HRESULT NullDevice::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = profile_.caps;
  return D3D_OK;
}

// There is one swap chain, so any index other than 0 is an error. The mode is the desktop's for a
// window and the chosen screen mode otherwise.
HRESULT NullDevice::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
  if (swap_chain != 0 || !mode) return D3DERR_INVALIDCALL;
  *mode = display_mode_;
  return D3D_OK;
}

HRESULT NullDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = creation_;
  return D3D_OK;
}

HRESULT NullDevice::SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* bitmap) {
  NullSurface* s = own_surface(bitmap);
  // The cursor must be A8R8G8B8, and the hot spot has to lie inside the image. A null bitmap fails
  // too, since own_surface returns null for it.
  if (!s || s->format() != D3DFMT_A8R8G8B8 || hot_spot_x >= s->width() || hot_spot_y >= s->height())
    return D3DERR_INVALIDCALL;
  sync_memory(s);
  // The image is copied into a tightly packed array, so the caller may change or release the
  // surface afterwards. The copy goes row by row because the surface's rows may be further apart
  // than width times 4 bytes.
  cursor_image_.assign(static_cast<size_t>(s->width()) * s->height(), 0);
  for (UINT y = 0; y < s->height(); ++y)
    std::memcpy(&cursor_image_[static_cast<size_t>(y) * s->width()], s->at(0, y), s->width() * 4u);
  cursor_width_ = s->width();
  cursor_hot_x_ = hot_spot_x;
  cursor_hot_y_ = hot_spot_y;
  return D3D_OK;
}

void NullDevice::SetCursorPosition(int x, int y, DWORD flags) {
  (void)flags;
  cursor_x_ = x;
  cursor_y_ = y;
}

// Returns the previous visibility, not the new one, as the platform does, so a caller can restore
// it.
BOOL NullDevice::ShowCursor(BOOL show) {
  const BOOL previous = cursor_visible_ ? TRUE : FALSE;
  cursor_visible_ = show != FALSE;
  return previous;
}

HRESULT NullDevice::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Indices run from 0 to the back buffer count minus 1. The output was set to null beforehand, so
  // a caller that ignores the error code does not keep an old pointer.
  if (swap_chain != 0 || index >= back_.size() || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  back_[index]->AddRef();
  *surface = back_[index].get();
  return D3D_OK;
}

void NullDevice::SetGammaRamp(UINT swap_chain, DWORD flags, const D3DGAMMARAMP* ramp) {
  // The method has no return value, so bad arguments are dropped silently, with no change to the
  // ramp and no record.
  if (swap_chain != 0 || !ramp) return;
  gamma_ = *ramp;
  record(Call::SetGammaRamp, flags);
}

void NullDevice::GetGammaRamp(UINT swap_chain, D3DGAMMARAMP* ramp) {
  if (swap_chain != 0 || !ramp) return;
  *ramp = gamma_;
}

// ---------------------------------------------------------------------------
// Resource creation

HRESULT NullDevice::create_texture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   bool cube, NullTextureBase** out) {
  *out = nullptr;
  // Only these two usage bits affect which formats are allowed, so they are separated out and
  // passed to the format check alone; other bits, such as dynamic, are tested on their own.
  const DWORD target = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
  if (width == 0 || height == 0 || width > profile_.caps.MaxTextureWidth || height > profile_.caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  // A texture can be a colour target or a depth target but not both, and either kind has to live
  // in the default pool, as the next test requires.
  if (target == (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  if (target && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Managed resources already have a system memory copy that the runtime keeps in step, which does
  // not go with dynamic usage, so Direct3D 9 refuses the pair.
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (FAILED(d3d9_check_device_format(profile_, display_mode_.Format, target,
                                      cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, format)))
    return D3DERR_INVALIDCALL;
  // The top level of a compressed texture must be a multiple of 4 on both sides. Smaller mip
  // levels may drop below that: they are padded to whole blocks and need no check of their own.
  if (d3d9_is_block_compressed(format) && ((width & 3) || (height & 3))) return D3DERR_INVALIDCALL;
  // The longest possible mip chain, down to 1 by 1: a 256 by 256 texture has 9 levels.
  const UINT full = d3d9_full_mip_count(width, height);
  // With automatically generated mipmaps the application sees only the top level, so the caller
  // may ask for 0 or 1 levels and gets one. This has to come before the next test, which would
  // turn 0 into the full chain.
  if (usage & D3DUSAGE_AUTOGENMIPMAP) {
    if (levels > 1) return D3DERR_INVALIDCALL;
    levels = 1;
  }
  if (levels == 0) levels = full;
  if (levels > full) return D3DERR_INVALIDCALL;
  // The size is added up level by level: a full chain for 256 by 256 at 4 bytes a pixel comes to
  // 349524 bytes, about a third more than the top level's 262144. A cube needs that six times. The
  // total is used to test the memory limit before anything is allocated.
  size_t bytes = 0;
  for (UINT l = 0; l < levels; ++l)
    bytes += d3d9_level_bytes(format, d3d9_level_size(width, l), d3d9_level_size(height, l));
  if (cube) bytes *= 6;
  const HRESULT hr = check_new_resource(pool, bytes);
  if (FAILED(hr)) return hr;
  NullTextureBase* t =
      cube ? static_cast<NullTextureBase*>(new (std::nothrow) NullCubeTexture(this, width, levels, usage, format, pool))
           : static_cast<NullTextureBase*>(new (std::nothrow)
                                               NullTexture(this, width, height, levels, usage, format, pool));
  if (!t) return E_OUTOFMEMORY;
  // The object has not been registered yet, so deleting it here leaves the child set and the
  // memory totals untouched.
  if (!t->allocate()) {
    delete t;
    return E_OUTOFMEMORY;
  }
  finish_create(t);
  *out = t;
  return D3D_OK;
}

HRESULT NullDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Sharing between devices is not offered, so a non-null handle pointer is an error.
  if (shared) return D3DERR_INVALIDCALL;
  NullTextureBase* t;
  const HRESULT hr = create_texture(width, height, levels, usage, format, pool, false, &t);
  // create_texture returns the common base. The cast down is valid because cube was passed as
  // false, which makes it build a NullTexture; CreateCubeTexture does the same with true.
  if (SUCCEEDED(hr)) *texture = static_cast<NullTexture*>(t);
  return hr;
}

HRESULT NullDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, HANDLE* shared) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (shared) return D3DERR_INVALIDCALL;
  // A profile without cube maps gives D3DERR_NOTAVAILABLE, so a caller can tell a missing feature
  // from a wrong argument.
  if (!(profile_.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_NOTAVAILABLE;
  NullTextureBase* t;
  const HRESULT hr = create_texture(edge, edge, levels, usage, format, pool, true, &t);
  if (SUCCEEDED(hr)) *texture = static_cast<NullCubeTexture*>(t);
  return hr;
}

HRESULT NullDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Scratch memory cannot be used for drawing, so vertex and index buffers are refused there.
  if (shared || length == 0 || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // When a vertex format is given, the buffer must hold at least one whole vertex. A format of 0
  // means that the layout comes from a declaration, so there is nothing to compare with.
  if (fvf && length < d3d9_fvf_stride(fvf)) return D3DERR_INVALIDCALL;
  const HRESULT hr = check_new_resource(pool, length);
  if (FAILED(hr)) return hr;
  NullVertexBuffer* b = new (std::nothrow) NullVertexBuffer(this, length, usage, fvf, pool);
  if (!b) return E_OUTOFMEMORY;
  if (!b->allocate()) {
    delete b;
    return E_OUTOFMEMORY;
  }
  finish_create(b);
  *buffer = b;
  return D3D_OK;
}

HRESULT NullDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (shared || pool == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  // Room for at least one index: 2 bytes for 16-bit indices and 4 for 32-bit ones. This refuses a
  // length of 0 as well.
  if (length < (format == D3DFMT_INDEX32 ? 4u : 2u)) return D3DERR_INVALIDCALL;
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  const HRESULT hr = check_new_resource(pool, length);
  if (FAILED(hr)) return hr;
  NullIndexBuffer* b = new (std::nothrow) NullIndexBuffer(this, length, usage, format, pool);
  if (!b) return E_OUTOFMEMORY;
  if (!b->allocate()) {
    delete b;
    return E_OUTOFMEMORY;
  }
  finish_create(b);
  *buffer = b;
  return D3D_OK;
}

// Common end of the three surface creators, which do their own checks of format and pool and set
// the output to null beforehand. What is left here is size, multisampling, the memory limit and
// the construction itself.
HRESULT NullDevice::create_surface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                                   D3DMULTISAMPLE_TYPE multisample, DWORD quality, bool lockable,
                                   IDirect3DSurface9** out) {
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
  if (multisample != D3DMULTISAMPLE_NONE) {
    DWORD levels = 0;
    // The quality must be below the number of levels that the check reports. Without multisampling
    // it has to be 0, as the other branch requires.
    if (FAILED(d3d9_check_multisample(profile_, format, TRUE, multisample, &levels)) || quality >= levels)
      return D3DERR_INVALIDCALL;
  } else if (quality != 0) {
    return D3DERR_INVALIDCALL;
  }
  const HRESULT hr = check_new_resource(pool, d3d9_level_bytes(format, width, height));
  if (FAILED(hr)) return hr;
  NullSurface* s = new (std::nothrow)
      NullSurface(this, nullptr, false, width, height, format, usage, pool, multisample, quality, lockable, 0);
  if (!s) return E_OUTOFMEMORY;
  if (!s->allocate()) {
    delete s;
    return E_OUTOFMEMORY;
  }
  finish_create(s);
  *out = s;
  return D3D_OK;
}

HRESULT NullDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                       DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (shared) return D3DERR_INVALIDCALL;
  // The format is tested against the current display mode, so the same request can be refused
  // after a Reset to another mode.
  if (FAILED(d3d9_check_device_format(profile_, display_mode_.Format, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, format)))
    return D3DERR_INVALIDCALL;
  return create_surface(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multisample, quality,
                        lockable != FALSE, surface);
}

HRESULT NullDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** surface, HANDLE* shared) {
  (void)discard;
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (shared) return D3DERR_INVALIDCALL;
  if (FAILED(d3d9_check_device_format(profile_, display_mode_.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)))
    return D3DERR_INVALIDCALL;
  // Here the caller has no say in whether the surface can be locked; the format decides. The
  // automatic depth surface follows the same rule.
  const bool lockable = format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
  return create_surface(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multisample, quality, lockable,
                        surface);
}

HRESULT NullDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* shared) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The format lookup is called with no output, purely to ask whether the format is known. Depth
  // and index formats are known but make no sense as plain images, so they are excluded by name.
  // Managed memory is refused because these surfaces have no such pool on the platform.
  if (shared || pool == D3DPOOL_MANAGED || !d3d9_format_info(format, nullptr) || d3d9_is_depth_format(format) ||
      format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
    return D3DERR_INVALIDCALL;
  return create_surface(width, height, format, 0, pool, D3DMULTISAMPLE_NONE, 0, true, surface);
}

// ---------------------------------------------------------------------------
// Copies between resources

HRESULT NullDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                  const POINT* dest_point) {
  NullSurface* src = own_surface(source);
  NullSurface* dst = own_surface(dest);
  // Uploads go one way, from system memory to the default pool, with no format conversion, scaling
  // or multisampling.
  if (!src || !dst || src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT ||
      src->format() != dst->format() || d3d9_is_depth_format(src->format()) ||
      dst->multisample() != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const RECT from = source_rect ? *source_rect : whole(src);
  if (!valid_rect(from, src->width(), src->height())) return D3DERR_INVALIDCALL;
  const LONG dx = dest_point ? dest_point->x : 0, dy = dest_point ? dest_point->y : 0;
  // The destination rectangle takes its size from the source one, so the copy is one to one. It is
  // checked separately because a valid source can still run past the edge of a smaller destination
  // or start at a negative point.
  const RECT to = {dx, dy, dx + (from.right - from.left), dy + (from.bottom - from.top)};
  if (!valid_rect(to, dst->width(), dst->height())) return D3DERR_INVALIDCALL;
  if (!block_aligned(src->format(), from, src->width(), src->height()) ||
      !block_aligned(dst->format(), to, dst->width(), dst->height()))
    return D3DERR_INVALIDCALL;
  // Both surfaces are synced before their bytes are touched, and memory_written follows once the
  // destination has changed. Other copies in this class keep the same order.
  sync_memory(src);
  sync_memory(dst);
  copy_region(src, from, dst, dx, dy);
  memory_written(dst);
  record(Call::UpdateSurface, 0, 0, 0, 0, 0, static_cast<IDirect3DSurface9*>(dst));
  return D3D_OK;
}

HRESULT NullDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
  NullTextureBase* src = own_texture(source);
  NullTextureBase* dst = own_texture(dest);
  if (!src || !dst || src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT ||
      src->faces() != dst->faces() || src->format() != dst->format())
    return D3DERR_INVALIDCALL;
  // The destination's top level matches the source level of the same size.
  UINT first = 0;
  while (first < src->levels() && (d3d9_level_size(src->width(), first) != dst->width() ||
                                   d3d9_level_size(src->height(), first) != dst->height()))
    ++first;
  // The destination may have fewer levels than remain in the source but not more. With a 256 by
  // 256 source of 9 levels and a 64 by 64 destination, first is 2 and up to 7 levels can be
  // filled. If no level has the right size, first runs to the end and the call fails.
  if (first >= src->levels() || dst->levels() > src->levels() - first) return D3DERR_INVALIDCALL;
  for (UINT face = 0; face < src->faces(); ++face) {
    RECT dirty0;
    // Faces that have not changed since the last upload are skipped, so an update after a small
    // edit costs little.
    if (!src->dirty(face, &dirty0)) continue;
    for (UINT level = 0; level < dst->levels(); ++level) {
      NullSurface* from = src->surface(face, first + level);
      NullSurface* to = dst->surface(face, level);
      // The dirty rectangle is kept in the coordinates of source level 0, so it is scaled by the
      // source level, first + level, and not by the destination's. Both levels have the same size,
      // which is why the result serves as position in the two of them.
      const RECT r = level_rect(dirty0, first + level, from->width(), from->height(), src->format());
      if (r.left < r.right && r.top < r.bottom) {
        sync_memory(from);
        sync_memory(to);
        copy_region(from, r, to, r.left, r.top);
        memory_written(to);
      }
    }
  }
  // Cleared once the data has been copied, so a second call without new changes to the source
  // copies nothing. This has to stay after the loops, which read the dirty rectangles.
  src->clear_dirty();
  record(Call::UpdateTexture, 0, 0, 0, 0, 0, dst->interface_pointer());
  return D3D_OK;
}

HRESULT NullDevice::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) {
  NullSurface* src = own_surface(render_target);
  NullSurface* dst = own_surface(dest);
  // Reads a render target back into system memory. Both surfaces must agree in format and size
  // because the copy is whole and unconverted, and a multisampled target must first be resolved
  // with StretchRect into a plain one.
  if (!src || !dst || !(src->usage() & D3DUSAGE_RENDERTARGET) || src->pool() != D3DPOOL_DEFAULT ||
      src->multisample() != D3DMULTISAMPLE_NONE || dst->pool() != D3DPOOL_SYSTEMMEM || src->format() != dst->format() ||
      src->width() != dst->width() || src->height() != dst->height())
    return D3DERR_INVALIDCALL;
  sync_memory(src);
  copy_region(src, whole(src), dst, 0, 0);
  // The destination was replaced entirely, so unlike in UpdateSurface it needed no sync before the
  // copy.
  memory_written(dst);
  return D3D_OK;
}

HRESULT NullDevice::GetFrontBufferData(UINT swap_chain, IDirect3DSurface9* dest) {
  NullSurface* dst = own_surface(dest);
  if (swap_chain != 0 || !dst || !front_ || dst->format() != D3DFMT_A8R8G8B8 ||
      (dst->pool() != D3DPOOL_SYSTEMMEM && dst->pool() != D3DPOOL_SCRATCH))
    return D3DERR_INVALIDCALL;
  // Windowed, the front buffer is the whole desktop with our window at its origin.
  const UINT need_w = present_.Windowed ? profile_.desktop.Width : front_->width();
  const UINT need_h = present_.Windowed ? profile_.desktop.Height : front_->height();
  // The destination may be larger than needed, but not smaller. In a window the caller has to
  // supply a surface of desktop size even if the back buffer is small.
  if (dst->width() < need_w || dst->height() < need_h) return D3DERR_INVALIDCALL;
  sync_memory(front_.get());
  for (UINT y = 0; y < dst->height(); ++y) {
    for (UINT x = 0; x < dst->width(); ++x) {
      // Pixels beyond the front buffer stay opaque black, standing for the rest of the desktop.
      // Those inside get full alpha as well, since a screen has no transparency.
      D3DCOLOR c = 0xFF000000;
      if (x < front_->width() && y < front_->height()) {
        d3d9_decode_color(front_->format(), front_->at(x, y), &c);
        c |= 0xFF000000;
      }
      d3d9_encode_color(D3DFMT_A8R8G8B8, c, dst->at(x, y));
    }
  }
  return D3D_OK;
}

HRESULT NullDevice::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
  NullSurface* src = own_surface(source);
  NullSurface* dst = own_surface(dest);
  if (!src || !dst || src->pool() != D3DPOOL_DEFAULT || dst->pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // D3DTEXF_NONE behaves like point sampling; only D3DTEXF_LINEAR makes the stretch blend.
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  const bool src_depth = d3d9_is_depth_format(src->format()), dst_depth = d3d9_is_depth_format(dst->format());
  if (src_depth || dst_depth) {
    // Depth copies are whole surfaces of one size and format, unfiltered.
    if (!src_depth || !dst_depth || source_rect || dest_rect || src->format() != dst->format() ||
        src->width() != dst->width() || src->height() != dst->height())
      return D3DERR_INVALIDCALL;
  } else if (!(dst->usage() & D3DUSAGE_RENDERTARGET) && dst->container()) {
    return D3DERR_INVALIDCALL;  // a texture level that is not a render target cannot be written
  }
  const RECT s = source_rect ? *source_rect : whole(src);
  const RECT d = dest_rect ? *dest_rect : whole(dst);
  // Rectangles are not clipped: one that is outside its surface makes the call fail.
  if (!valid_rect(s, src->width(), src->height()) || !valid_rect(d, dst->width(), dst->height()))
    return D3DERR_INVALIDCALL;
  // Copying within one surface is allowed as long as the two areas share no pixel, since the copy
  // would otherwise read what it has just written. intersect changes its first argument, so it
  // works on a copy of s.
  if (src == dst) {
    RECT overlap = s;
    if (intersect(&overlap, d)) return D3DERR_INVALIDCALL;
  }
  // This is also the test of the format pair, so a combination that cannot be converted fails here
  // and is not recorded.
  if (!apply_stretch(src, s, dst, d, filter)) return D3DERR_INVALIDCALL;
  record(Call::StretchRect, filter, 0, 0, 0, 0, static_cast<IDirect3DSurface9*>(dst));
  return D3D_OK;
}

HRESULT NullDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
  NullSurface* s = own_surface(surface);
  // Fills only surfaces in the default pool. A level of a texture must also be a render target,
  // while a plain surface needs no such usage.
  if (!s || s->pool() != D3DPOOL_DEFAULT || d3d9_is_depth_format(s->format()) ||
      (s->container() && !(s->usage() & D3DUSAGE_RENDERTARGET)))
    return D3DERR_INVALIDCALL;
  RECT r = rect ? *rect : whole(s);
  if (!valid_rect(r, s->width(), s->height())) return D3DERR_INVALIDCALL;
  BYTE pixel[16];
  // The encoded pixel is not used; the call only finds out whether the format can hold a plain
  // colour. The test is made here because apply_color_fill returns nothing and could not report
  // the failure.
  if (!d3d9_encode_color(s->format(), color, pixel)) return D3DERR_INVALIDCALL;
  apply_color_fill(s, r, color);
  record(Call::ColorFill, color, 0, 0, 0, 0, static_cast<IDirect3DSurface9*>(s));
  return D3D_OK;
}

// Expects a rectangle and a format that ColorFill has already accepted. It encodes the colour once
// and copies those bytes to each pixel.
void NullDevice::apply_color_fill(NullSurface* s, const RECT& r, D3DCOLOR color) {
  if (!pixel_work_) return;
  BYTE pixel[16];
  d3d9_encode_color(s->format(), color, pixel);
  const UINT bpp = d3d9_bytes_per_pixel(s->format());
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) std::memcpy(s->at(x, y), pixel, bpp);
}

// Hands the pixel work switch to stretch, so the verdict about the formats stays the same when no
// pixels are written.
bool NullDevice::apply_stretch(NullSurface* src, const RECT& s, NullSurface* dst, const RECT& d,
                               D3DTEXTUREFILTERTYPE filter) {
  return stretch(src, s, dst, d, filter, pixel_work_);
}

// ---------------------------------------------------------------------------
// Targets and frame

HRESULT NullDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  // One render target is supported, so index 0 is the only valid one even if the profile reports
  // more. Target 0 also cannot be set to null.
  if (index >= profile_.caps.NumSimultaneousRTs || index >= 1) return D3DERR_INVALIDCALL;
  NullSurface* s = nullptr;
  if (surface) {
    s = own_surface(surface);
    if (!s || !(s->usage() & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  } else if (index == 0) {
    return D3DERR_INVALIDCALL;
  }
  // The new surface is bound before the old one is let go. If both are the same, the count goes up
  // and then down; the other order could reach zero and free the surface while it is being set.
  // The setters for textures, buffers, declarations and shaders follow the same pattern.
  if (s) s->root()->bind();
  NullSurface* old = render_targets_[index];
  render_targets_[index] = s;
  if (old) old->root()->unbind();
  if (index == 0) {
    // A new target resets the viewport and the scissor rectangle to its whole size.
    state_.viewport = {0, 0, s->width(), s->height(), 0.0f, 1.0f};
    state_.scissor = whole(s);
  }
  record(Call::SetRenderTarget, index, 0, 0, 0, 0, static_cast<IDirect3DSurface9*>(s));
  return D3D_OK;
}

HRESULT NullDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index >= 1) return D3DERR_INVALIDCALL;
  // An empty slot is reported as not found, unlike in GetTexture, where nothing bound is a success
  // with a null pointer.
  if (!render_targets_[index]) return D3DERR_NOTFOUND;
  render_targets_[index]->AddRef();
  *surface = render_targets_[index];
  return D3D_OK;
}

// Null is a valid argument and leaves the device without a depth buffer, after which a Clear that
// asks for depth or stencil fails. The viewport is not affected.
HRESULT NullDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  NullSurface* s = nullptr;
  if (surface) {
    s = own_surface(surface);
    if (!s || !(s->usage() & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    s->root()->bind();
  }
  NullSurface* old = depth_stencil_;
  depth_stencil_ = s;
  if (old) old->root()->unbind();
  record(Call::SetDepthStencilSurface, 0, 0, 0, 0, 0, static_cast<IDirect3DSurface9*>(s));
  return D3D_OK;
}

HRESULT NullDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (!depth_stencil_) return D3DERR_NOTFOUND;
  depth_stencil_->AddRef();
  *surface = depth_stencil_;
  return D3D_OK;
}

// Scenes cannot be nested. in_scene_ is what check_draw_state tests before a draw, and what makes
// Present fail until EndScene is called.
HRESULT NullDevice::BeginScene() {
  if (in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  ++counters_.scenes;
  record(Call::BeginScene);
  return D3D_OK;
}

HRESULT NullDevice::EndScene() {
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  record(Call::EndScene);
  return D3D_OK;
}

HRESULT NullDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // At least one of the three clear flags is needed, and no others are accepted.
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
  if (count && !rects) return D3DERR_INVALIDCALL;
  NullSurface* rt = render_targets_[0];
  NullSurface* ds = depth_stencil_;
  // Asking to clear something that is not there is an error, so nothing is cleared, not even the
  // parts that exist. A stencil clear also needs a depth format that has stencil bits.
  if ((flags & D3DCLEAR_TARGET) && !rt) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !ds) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && d3d9_stencil_bits(ds->format()) == 0) return D3DERR_INVALIDCALL;
  if (z < 0.0f || z > 1.0f) return D3DERR_INVALIDCALL;

  // A clear reaches no further than the viewport, even when no rectangles are given.
  RECT area = {static_cast<LONG>(state_.viewport.X), static_cast<LONG>(state_.viewport.Y),
               static_cast<LONG>(state_.viewport.X + state_.viewport.Width),
               static_cast<LONG>(state_.viewport.Y + state_.viewport.Height)};
  // The result is ignored on purpose. If the scissor rectangle misses the viewport, area becomes
  // empty, the intersections in apply_clear then fail, and the call succeeds without touching a
  // pixel.
  if (state_.render[D3DRS_SCISSORTESTENABLE]) intersect(&area, state_.scissor);
  apply_clear(count, rects, flags, color, z, stencil, area);
  ++counters_.clears;
  CallRecord* r = record(Call::Clear, flags, color, stencil, count);
  // The depth value is a float and has a field of its own in the record. It is filled in
  // afterwards, and skipped when the log is full and there is no entry.
  if (r) r->z = z;
  return D3D_OK;
}

namespace {

// Fills a rectangle with one pixel: the first row pixel by pixel, the others as copies of it,
// so a full-screen clear costs a memory fill and not a call per pixel.
void fill_rect(NullSurface* s, const RECT& t, const BYTE* pixel, UINT bpp) {
  // An empty rectangle has to stop here, because the code below writes the first row without a
  // further test.
  if (t.left >= t.right || t.top >= t.bottom) return;
  BYTE* first = s->at(t.left, t.top);
  // The row length is in bytes, and the first loop advances by one pixel's size. The later rows
  // copy exactly this many bytes, so padding at the end of a row is left alone.
  const size_t row = static_cast<size_t>(t.right - t.left) * bpp;
  for (size_t x = 0; x < row; x += bpp) std::memcpy(first + x, pixel, bpp);
  for (LONG y = t.top + 1; y < t.bottom; ++y) std::memcpy(s->at(t.left, y), first, row);
}

}  // namespace

void NullDevice::apply_clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil,
                             const RECT& area) {
  if (!pixel_work_) return;
  NullSurface* rt = render_targets_[0];
  NullSurface* ds = depth_stencil_;
  BYTE pixel[16];
  // If the target's format cannot hold a plain colour, the colour part is skipped and depth and
  // stencil are still cleared.
  const bool encodable = rt && d3d9_encode_color(rt->format(), color, pixel);
  const UINT rt_bpp = rt ? d3d9_bytes_per_pixel(rt->format()) : 0;
  const UINT ds_bpp = ds ? d3d9_bytes_per_pixel(ds->format()) : 0;
  // A depth clear writes one pixel everywhere, keeping the stencil bits where only depth is
  // cleared: those are the bits where the pixel with no stencil and the one with all differ.
  BYTE depth_pixel[16] = {}, stencil_bits[16] = {};
  bool depth_pixel_whole = false, stencil_kept = false;
  // Prepares the pixel once for a clear that includes depth. When stencil is cleared too, its
  // value is already part of the pixel and stencil_bits stays zero. The size test guards the two
  // 16-byte arrays.
  if (ds && ds_bpp && ds_bpp <= sizeof depth_pixel && (flags & D3DCLEAR_ZBUFFER)) {
    depth_pixel_whole = true;
    d3d9_encode_depth_stencil(ds->format(), z, (flags & D3DCLEAR_STENCIL) ? stencil : 0, true, true, depth_pixel);
    if (!(flags & D3DCLEAR_STENCIL)) {
      d3d9_encode_depth_stencil(ds->format(), z, 0xFFFFFFFFu, true, true, stencil_bits);
      // The XOR leaves a 1 where the two encoded pixels differ, which are the stencil bits. If the
      // format has none, the mask stays zero, stencil_kept stays false and the fast fill can be
      // used.
      for (UINT b = 0; b < ds_bpp; ++b) {
        stencil_bits[b] ^= depth_pixel[b];
        stencil_kept = stencil_kept || stencil_bits[b] != 0;
      }
    }
  }
  // No rectangles means one pass over the whole area. Otherwise each rectangle is cut to the area,
  // and those that fall outside it are skipped.
  const DWORD pieces = count ? count : 1;
  for (DWORD i = 0; i < pieces; ++i) {
    RECT r = area;
    if (count) {
      const RECT piece = {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
      if (!intersect(&r, piece)) continue;
    }
    if ((flags & D3DCLEAR_TARGET) && encodable) {
      // Clipped on a copy, since r is needed again for the depth surface, which may have another
      // size than the colour target.
      RECT t = r;
      if (intersect(&t, whole(rt))) fill_rect(rt, t, pixel, rt_bpp);
    }
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
      RECT t = r;
      if (intersect(&t, whole(ds)) && ds_bpp) {
        // Nothing in the old pixels has to survive, so the rectangle is filled with one value
        // without reading it.
        if (depth_pixel_whole && !stencil_kept) {
          fill_rect(ds, t, depth_pixel, ds_bpp);
        } else if (depth_pixel_whole && ds_bpp == 4) {
          // The common 4-byte formats are handled a word at a time. If the stencil sits in the low
          // byte, keep is 0x000000FF; clearing 0x1234565A to a depth of all ones then gives
          // 0x0000005A | 0xFFFFFF00 = 0xFFFFFF5A, new depth with the old stencil.
          uint32_t keep, put;
          std::memcpy(&keep, stencil_bits, 4);
          std::memcpy(&put, depth_pixel, 4);
          // Removes the stencil bits from the new value, so that the OR below cannot change the
          // ones being kept.
          put &= ~keep;
          for (LONG y = t.top; y < t.bottom; ++y) {
            BYTE* p = ds->at(t.left, y);
            for (LONG x = t.left; x < t.right; ++x, p += 4) {
              uint32_t v;
              std::memcpy(&v, p, 4);
              v = (v & keep) | put;
              std::memcpy(p, &v, 4);
            }
          }
        } else if (depth_pixel_whole) {
          // The same masking byte by byte, for pixel sizes other than 4, such as a 16-bit format
          // with a stencil bit.
          for (LONG y = t.top; y < t.bottom; ++y) {
            BYTE* p = ds->at(t.left, y);
            for (LONG x = t.left; x < t.right; ++x, p += ds_bpp)
              for (UINT b = 0; b < ds_bpp; ++b)
                p[b] = static_cast<BYTE>((p[b] & stencil_bits[b]) | (depth_pixel[b] & ~stencil_bits[b]));
          }
        } else {
          // Reached when only stencil is cleared. The encoder writes the stencil part into the
          // existing pixel and is told to leave depth alone, so it has to run for each pixel.
          for (LONG y = t.top; y < t.bottom; ++y)
            for (LONG x = t.left; x < t.right; ++x)
              d3d9_encode_depth_stencil(ds->format(), z, stencil, (flags & D3DCLEAR_ZBUFFER) != 0,
                                        (flags & D3DCLEAR_STENCIL) != 0, ds->at(x, y));
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Fixed-function state

namespace {

// Finds the stored matrix for a transform, or null if there is none, which the two callers turn
// into an error. Texture transforms map to slots 0 to 7. World matrices are numbered from 256 on
// the platform, so D3DTS_WORLDMATRIX(3), which is 259, is world[3], and 511 is the last one.
D3DMATRIX* transform_slot(DeviceState& s, D3DTRANSFORMSTATETYPE state) {
  const DWORD t = state;
  if (t == D3DTS_VIEW) return &s.view;
  if (t == D3DTS_PROJECTION) return &s.projection;
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &s.texture[t - D3DTS_TEXTURE0];
  if (t >= 256 && t < 512) return &s.world[t - 256];
  return nullptr;
}

}  // namespace

// The matrix is copied, so the caller's may be reused at once. The record names only the
// transform; the values can be read with GetTransform.
HRESULT NullDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = transform_slot(state_, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *slot = *matrix;
  record(Call::SetTransform, state);
  return D3D_OK;
}

HRESULT NullDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  D3DMATRIX* slot = transform_slot(state_, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT NullDevice::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  // The viewport must lie fully inside the current render target, so it has to be set after the
  // target. The sums are made in 64 bits because X plus Width could wrap around in 32 bits and
  // pass the test. SetRenderTarget replaces whatever is set here.
  const NullSurface* rt = render_targets_[0];
  if (!rt || static_cast<uint64_t>(viewport->X) + viewport->Width > rt->width() ||
      static_cast<uint64_t>(viewport->Y) + viewport->Height > rt->height() || viewport->MinZ < 0.0f ||
      viewport->MinZ > 1.0f || viewport->MaxZ < 0.0f || viewport->MaxZ > 1.0f)
    return D3DERR_INVALIDCALL;
  state_.viewport = *viewport;
  record(Call::SetViewport, viewport->X, viewport->Y, viewport->Width, viewport->Height);
  return D3D_OK;
}

HRESULT NullDevice::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT NullDevice::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  state_.material = *material;
  record(Call::SetMaterial);
  return D3D_OK;
}

HRESULT NullDevice::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT NullDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
  // The light types are numbered from point to directional without a gap, so a range check is
  // enough; a zeroed structure has type 0 and is refused.
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  auto it = state_.lights.find(index);
  // A new light starts switched off. Changing one that exists replaces its values and keeps its
  // enabled flag, so a light that is on stays on while it is updated. Any index is accepted, since
  // lights are kept in a map.
  if (it == state_.lights.end())
    state_.lights[index] = Light{*light, false};
  else
    it->second.light = *light;
  record(Call::SetLight, index, light->Type);
  return D3D_OK;
}

HRESULT NullDevice::GetLight(DWORD index, D3DLIGHT9* light) {
  auto it = state_.lights.find(index);
  if (!light || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT NullDevice::LightEnable(DWORD index, BOOL enable) {
  auto it = state_.lights.find(index);
  if (it == state_.lights.end()) {
    // Enabling a light never set gives the default one: white, directional, along +z.
    D3DLIGHT9 l;
    std::memset(&l, 0, sizeof(l));
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = {0.0f, 0.0f, 1.0f};
    // The entry is created disabled and the line after the block sets the requested value. Calling
    // with FALSE for an unknown index therefore also creates the default light, and GetLight
    // succeeds for it from then on.
    it = state_.lights.emplace(index, Light{l, false}).first;
  }
  it->second.enabled = enable != FALSE;
  record(Call::LightEnable, index, enable ? 1u : 0u);
  return D3D_OK;
}

HRESULT NullDevice::GetLightEnable(DWORD index, BOOL* enable) {
  // An index that was never set is an error and not simply off, which lets a caller tell the two
  // apart.
  auto it = state_.lights.find(index);
  if (!enable || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT NullDevice::SetClipPlane(DWORD index, const float* plane) {
  // The index must be below what the profile accepts and below the 6 planes that Direct3D 9
  // defines. The plane's length is not passed; the size of the stored row decides how many floats
  // are read from the caller.
  if (!plane || index >= profile_.clip_planes_accepted || index >= 6) return D3DERR_INVALIDCALL;
  std::memcpy(state_.clip_planes[index], plane, sizeof(state_.clip_planes[index]));
  record(Call::SetClipPlane, index);
  return D3D_OK;
}

HRESULT NullDevice::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= profile_.clip_planes_accepted || index >= 6) return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clip_planes[index], sizeof(state_.clip_planes[index]));
  return D3D_OK;
}

HRESULT NullDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The check comes before the array is indexed. Only the state number is tested: any value is
  // stored as given and comes back unchanged from GetRenderState.
  if (!valid_render_state(state)) return D3DERR_INVALIDCALL;
  state_.render[state] = value;
  // Goes up for each accepted call, even if the value is the one already set, so it measures calls
  // and not real changes.
  ++counters_.state_changes;
  record(Call::SetRenderState, state, value);
  return D3D_OK;
}

HRESULT NullDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || !valid_render_state(state)) return D3DERR_INVALIDCALL;
  *value = state_.render[state];
  return D3D_OK;
}

HRESULT NullDevice::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) {
  if (sampler >= 16) return D3DERR_INVALIDCALL;
  NullTextureBase* t = nullptr;
  if (texture) {
    t = own_texture(texture);
    // Scratch textures can be created and locked but not used for drawing, so they are refused.
    // The check comes before bind(), so a refused call leaves the old texture in place.
    if (!t || t->pool() == D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    t->bind();
  }
  NullTextureBase* old = textures_[sampler];
  textures_[sampler] = t;
  if (old) old->unbind();
  ++counters_.texture_changes;
  record(Call::SetTexture, sampler, 0, 0, 0, 0, t ? t->interface_pointer() : nullptr);
  return D3D_OK;
}

HRESULT NullDevice::GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) {
  if (!texture || sampler >= 16) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The caller gets a public reference of its own. An empty sampler is not an error: the call
  // succeeds with a null pointer.
  if (textures_[sampler]) {
    textures_[sampler]->add_public();
    *texture = textures_[sampler]->interface_pointer();
  }
  return D3D_OK;
}

HRESULT NullDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // There are 8 stages for the fixed-function pipeline, while SetTexture and SetSamplerState
  // accept 16 samplers. Both numbers are tested before they index the state table.
  if (stage >= 8 || !valid_stage_state(type)) return D3DERR_INVALIDCALL;
  state_.stage[stage][type] = value;
  ++counters_.state_changes;
  record(Call::SetTextureStageState, stage, type, value);
  return D3D_OK;
}

HRESULT NullDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= 8 || !valid_stage_state(type)) return D3DERR_INVALIDCALL;
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT NullDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  // Sampler state types start at D3DSAMP_ADDRESSU, which is 1, so 0 is refused as well as anything
  // from D3DSAMP_COUNT up.
  if (sampler >= 16 || type < D3DSAMP_ADDRESSU || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
  state_.sampler[sampler][type] = value;
  ++counters_.state_changes;
  record(Call::SetSamplerState, sampler, type, value);
  return D3D_OK;
}

HRESULT NullDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (!value || sampler >= 16 || type < D3DSAMP_ADDRESSU || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.sampler[sampler][type];
  return D3D_OK;
}

HRESULT NullDevice::SetScissorRect(const RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  // Stored without comparing it with the render target; Clear cuts its area to it and applies it
  // only while the scissor test is enabled. A later SetRenderTarget overwrites it.
  state_.scissor = *rect;
  record(Call::SetScissorRect, static_cast<DWORD>(rect->left), static_cast<DWORD>(rect->top),
         static_cast<DWORD>(rect->right), static_cast<DWORD>(rect->bottom));
  return D3D_OK;
}

HRESULT NullDevice::GetScissorRect(RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Geometry

HRESULT NullDevice::check_draw_state() const {
  // The conditions shared by all four draw calls: an open scene, a vertex layout and a render
  // target. It changes nothing and records nothing, so a refused draw leaves no trace in the log.
  if (!in_scene_) return D3DERR_INVALIDCALL;
  if (!declaration_ && state_.fvf == 0) return D3DERR_INVALIDCALL;  // no description of the vertices
  if (!render_targets_[0]) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Checks that the vertex buffers a draw needs are bound, unlocked and long enough. With a
// declaration those are the streams its elements name; with a flexible vertex format it is stream
// 0 alone. Buffers bound to other streams are ignored. The two UP draws do not call this, since
// their vertices come from a pointer.
HRESULT NullDevice::check_streams(UINT first_vertex, UINT vertex_count) const {
  bool used[16] = {};
  if (declaration_) {
    for (const D3DVERTEXELEMENT9& e : declaration_->elements()) used[e.Stream] = true;
  } else {
    used[0] = true;
  }
  for (UINT i = 0; i < 16; ++i) {
    if (!used[i]) continue;
    const StreamBinding& s = streams_[i];
    if (!s.buffer) return D3DERR_INVALIDCALL;
    if (s.buffer->lock_count() > 0) return D3DERR_INVALIDCALL;  // drawing from a locked buffer
    // The range counts whole strides from the offset: vertices 4 to 6 with a stride of 32 need (4
    // + 3) * 32 = 224 bytes. The sum is made in 64 bits so that large values cannot wrap and pass.
    // A draw of no vertices, or a stride of 0, has no range to check.
    if (vertex_count && s.stride &&
        static_cast<uint64_t>(s.offset) + (static_cast<uint64_t>(first_vertex) + vertex_count) * s.stride >
            s.buffer->length())
      return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT NullDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || primitive_count > profile_.caps.MaxPrimitiveCount)
    return D3DERR_INVALIDCALL;
  HRESULT hr = check_draw_state();
  if (FAILED(hr)) return hr;
  // The number of vertices follows from the primitive type: 10 triangles take 30 vertices as a
  // list and 12 as a strip or fan.
  const UINT vertices = d3d9_vertex_count(type, primitive_count);
  hr = check_streams(start_vertex, vertices);
  if (FAILED(hr)) return hr;
  record_draw(Call::DrawPrimitive, type, start_vertex, primitive_count, vertices, 0);
  return D3D_OK;
}

HRESULT NullDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT num_vertices,
                                         UINT start_index, UINT primitive_count) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || primitive_count > profile_.caps.MaxPrimitiveCount)
    return D3DERR_INVALIDCALL;
  HRESULT hr = check_draw_state();
  if (FAILED(hr)) return hr;
  if (!indices_ || indices_->lock_count() > 0) return D3DERR_INVALIDCALL;
  // The base is added to the indices and may be negative, as long as the lowest vertex stays at 0
  // or above: base -10 with min_index 12 starts at vertex 2. The sum is made in 64 bits, so a
  // negative result can be seen before the cast to UINT.
  const int64_t first = static_cast<int64_t>(base_vertex) + min_index;
  if (first < 0) return D3DERR_INVALIDCALL;
  hr = check_streams(static_cast<UINT>(first), num_vertices);
  if (FAILED(hr)) return hr;
  const UINT index_count = d3d9_vertex_count(type, primitive_count);
  const UINT size = indices_->index_size();
  // Checked before the indices are read. Starting at index 6 with 12 indices of 2 bytes, the
  // buffer must hold at least 36 bytes.
  if ((static_cast<uint64_t>(start_index) + index_count) * size > indices_->length()) return D3DERR_INVALIDCALL;
  // Every index must fall inside the vertex range the call declares.
  const BYTE* data = indices_->data() + static_cast<size_t>(start_index) * size;
  for (UINT i = 0; i < index_count; ++i) {
    // The stored index is compared without the base, which shifts the declared range and the
    // indices alike. With min_index 4 and 8 vertices, 4 to 11 are valid. Together with the stream
    // check above, this keeps the vertices the draw refers to inside the buffers.
    const DWORD index = le_n(data + i * size, static_cast<int>(size));
    if (index < min_index || static_cast<uint64_t>(index) >= static_cast<uint64_t>(min_index) + num_vertices)
      return D3DERR_INVALIDCALL;
  }
  record_draw(Call::DrawIndexedPrimitive, type, start_index, primitive_count, num_vertices,
              static_cast<DWORD>(base_vertex));
  return D3D_OK;
}

HRESULT NullDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) {
  // The vertices are only required to be non-null; their contents are not read and their extent
  // cannot be checked, as the call gives no length.
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !vertices || stride == 0 ||
      primitive_count > profile_.caps.MaxPrimitiveCount)
    return D3DERR_INVALIDCALL;
  const HRESULT hr = check_draw_state();
  if (FAILED(hr)) return hr;
  // The call leaves stream 0 unset, as the platform does.
  NullVertexBuffer* old = streams_[0].buffer;
  // The slot is cleared before the buffer is let go, and before the draw is recorded, so the entry
  // shows no stream 0. This happens only after the checks have passed; a refused call keeps the
  // binding.
  streams_[0] = StreamBinding();
  if (old) old->unbind();
  record_draw(Call::DrawPrimitiveUP, type, 0, primitive_count, d3d9_vertex_count(type, primitive_count), stride);
  return D3D_OK;
}

HRESULT NullDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices,
                                           UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                           const void* vertices, UINT stride) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !indices || !vertices || stride == 0 ||
      (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32) ||
      primitive_count > profile_.caps.MaxPrimitiveCount)
    return D3DERR_INVALIDCALL;
  const HRESULT hr = check_draw_state();
  if (FAILED(hr)) return hr;
  const UINT index_count = d3d9_vertex_count(type, primitive_count);
  // The indices are checked like those of DrawIndexedPrimitive, but here the caller vouches for
  // the array's length. They are copied out with memcpy because the pointer may not be aligned for
  // their type.
  for (UINT i = 0; i < index_count; ++i) {
    DWORD index;
    if (index_format == D3DFMT_INDEX16) {
      WORD w;
      std::memcpy(&w, static_cast<const BYTE*>(indices) + i * 2, 2);
      index = w;
    } else {
      std::memcpy(&index, static_cast<const BYTE*>(indices) + i * 4, 4);
    }
    if (index < min_index || static_cast<uint64_t>(index) >= static_cast<uint64_t>(min_index) + num_vertices)
      return D3DERR_INVALIDCALL;
  }
  // The call leaves stream 0 and the indices unset.
  NullVertexBuffer* old = streams_[0].buffer;
  streams_[0] = StreamBinding();
  if (old) old->unbind();
  NullIndexBuffer* old_indices = indices_;
  indices_ = nullptr;
  if (old_indices) old_indices->unbind();
  record_draw(Call::DrawIndexedPrimitiveUP, type, min_index, primitive_count, num_vertices, stride);
  return D3D_OK;
}

HRESULT NullDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  if (!elements) return D3DERR_INVALIDCALL;
  std::vector<D3DVERTEXELEMENT9> list;
  // Reads elements up to the end marker, whose stream number is 0xFF. At most MAXD3DDECLLENGTH
  // elements may come before it; the limit is tested before the next one is read, so an array
  // without a marker cannot run on for ever.
  for (UINT i = 0;; ++i) {
    if (i > MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;  // no end marker within the limit
    const D3DVERTEXELEMENT9& e = elements[i];
    // The marker is not stored, so the list that check_streams goes through holds real elements
    // only.
    if (e.Stream == 0xFF) break;
    if (e.Stream >= profile_.caps.MaxStreams || e.Type >= D3DDECLTYPE_UNUSED ||
        e.Method > D3DDECLMETHOD_LOOKUPPRESAMPLED || e.Usage > D3DDECLUSAGE_SAMPLE || e.UsageIndex >= 16)
      return D3DERR_INVALIDCALL;
    // A usage together with its index may appear once, since it is what connects an element to a
    // shader input: two sets of texture coordinates need indices 0 and 1. Comparing with all
    // earlier elements is cheap for so short a list.
    for (const D3DVERTEXELEMENT9& other : list)
      if (other.Usage == e.Usage && other.UsageIndex == e.UsageIndex) return D3DERR_INVALIDCALL;
    list.push_back(e);
  }
  NullVertexDeclaration* d = new (std::nothrow) NullVertexDeclaration(this, std::move(list));
  if (!d) return E_OUTOFMEMORY;
  finish_create(d);
  *declaration = d;
  return D3D_OK;
}

HRESULT NullDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  NullVertexDeclaration* d = nullptr;
  if (declaration) {
    d = dynamic_cast<NullVertexDeclaration*>(declaration);
    // A declaration belongs to the device that created it, as buffers and shaders do; one from
    // another device is refused before anything changes.
    if (!d || d->device() != this) return D3DERR_INVALIDCALL;
    d->bind();
  }
  NullVertexDeclaration* old = declaration_;
  declaration_ = d;
  if (old) old->unbind();
  if (d) state_.fvf = 0;  // a declaration replaces the flexible format
  record(Call::SetVertexDeclaration, 0, 0, 0, 0, 0, static_cast<IDirect3DVertexDeclaration9*>(d));
  return D3D_OK;
}

HRESULT NullDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = declaration_;
  if (declaration_) declaration_->add_public();
  return D3D_OK;
}

HRESULT NullDevice::SetFVF(DWORD fvf) {
  // A stride of 0 for a non-zero format means that the format describes no valid vertex. Zero
  // itself is accepted and means that no flexible format is in use.
  if (fvf && d3d9_fvf_stride(fvf) == 0) return D3DERR_INVALIDCALL;
  state_.fvf = fvf;
  // The reverse of what SetVertexDeclaration does, so a non-zero format and a declaration are
  // never set together, and checks on the vertex layout need not decide between them. Setting 0
  // leaves the declaration in place.
  if (fvf && declaration_) {
    NullVertexDeclaration* old = declaration_;
    declaration_ = nullptr;
    old->unbind();
  }
  record(Call::SetFVF, fvf);
  return D3D_OK;
}

HRESULT NullDevice::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT NullDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  if (stream >= 16 || stream >= profile_.caps.MaxStreams || stride > profile_.caps.MaxStreamStride)
    return D3DERR_INVALIDCALL;
  NullVertexBuffer* b = nullptr;
  if (buffer) {
    b = dynamic_cast<NullVertexBuffer*>(buffer);
    // The offset must leave at least one byte of the buffer; whether whole vertices fit is known
    // only at the draw, so check_streams tests that.
    if (!b || b->device() != this || offset >= b->length()) return D3DERR_INVALIDCALL;
    b->bind();
  }
  NullVertexBuffer* old = streams_[stream].buffer;
  streams_[stream].buffer = b;
  // Unbinding ignores the offset and stride passed in and stores 0, so GetStreamSource reports an
  // empty slot consistently. The record below still shows the caller's values.
  streams_[stream].offset = b ? offset : 0;
  streams_[stream].stride = b ? stride : 0;
  if (old) old->unbind();
  record(Call::SetStreamSource, stream, offset, stride, 0, 0, static_cast<IDirect3DVertexBuffer9*>(b));
  return D3D_OK;
}

HRESULT NullDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
  if (!buffer || !offset || !stride || stream >= 16) return D3DERR_INVALIDCALL;
  const StreamBinding& s = streams_[stream];
  *buffer = s.buffer;
  if (s.buffer) s.buffer->add_public();
  *offset = s.offset;
  *stride = s.stride;
  return D3D_OK;
}

// Null unbinds the current buffer, after which DrawIndexedPrimitive fails until another is set.
// DrawIndexedPrimitiveUP leaves the device in that state too.
HRESULT NullDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
  NullIndexBuffer* b = nullptr;
  if (buffer) {
    b = dynamic_cast<NullIndexBuffer*>(buffer);
    if (!b || b->device() != this) return D3DERR_INVALIDCALL;
    b->bind();
  }
  NullIndexBuffer* old = indices_;
  indices_ = b;
  if (old) old->unbind();
  record(Call::SetIndices, 0, 0, 0, 0, 0, static_cast<IDirect3DIndexBuffer9*>(b));
  return D3D_OK;
}

HRESULT NullDevice::GetIndices(IDirect3DIndexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = indices_;
  if (indices_) indices_->add_public();
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Shaders

namespace {

// Longest function a device accepts: the largest text with its header and end token.
constexpr size_t kMaxFunctionBytes = D3D9_SHADER_MAX_TEXT + 16;

// The register range a copy touches, checked against a table of `registers` rows.
bool constant_range_ok(const void* data, size_t registers, UINT start, UINT count) {
  // Null data is fine when there is nothing to copy. In a table of 16 rows, start 14 with count 2
  // passes and count 3 fails. The 64-bit sum keeps a huge start from wrapping round to a small
  // number.
  return (!count || data) && static_cast<uint64_t>(start) + count <= registers;
}

// A table holds one row a register: four values for floats and ints, one for BOOLs. Its register
// count is its own length.
template <class Row, size_t kRegisters>
HRESULT get_constants(const Row (&table)[kRegisters], UINT start, void* data, UINT count) {
  // The whole range is checked before any copying, so a request that runs past the table fails
  // completely instead of giving part of it.
  if (!constant_range_ok(data, kRegisters, start, count)) return D3DERR_INVALIDCALL;
  // start and count are in registers, not values: adding start moves by whole rows, and 3 float
  // registers copy 3 * 16 = 48 bytes. With a count of 0 the pointer may be null, so memcpy is not
  // called.
  if (count) std::memcpy(data, table + start, sizeof(Row) * count);
  return D3D_OK;
}

// What a constant set's record names as its table: floats 0, ints 1, BOOLs 2.
template <class Row>
constexpr DWORD constant_table_kind() {
  // Decided at compile time from the row type of the table, so the three kinds can share one Call
  // value per shader type and still be told apart in the log.
  return std::is_same<Row, BOOL>::value ? 2 : std::is_same<Row, int[4]>::value ? 1 : 0;
}

}  // namespace

// One body for the six constant setters. The table is taken as a reference to an array, so its
// length is deduced from the member passed in and cannot disagree with it. A refused call changes
// nothing and is not recorded.
template <class Row, size_t kRegisters>
HRESULT NullDevice::set_constants(Row (&table)[kRegisters], UINT start, const void* data, UINT count, Call call) {
  if (!constant_range_ok(data, kRegisters, start, count)) return D3DERR_INVALIDCALL;
  if (count) std::memcpy(table + start, data, sizeof(Row) * count);
  record(call, start, count, constant_table_kind<Row>());
  return D3D_OK;
}

// One body for vertex and pixel shaders. The function is parsed first, which yields its version
// and size, since the caller passes only a pointer. is_version must accept the version before it
// is compared with the maximum: its upper half marks the shader type and is then the same in both,
// so the comparison comes down to major and minor version.
template <class Shader, class Interface>
HRESULT NullDevice::create_shader(const DWORD* function, bool (*is_version)(DWORD), DWORD max_version,
                                  Interface** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  D3D9ShaderFunction f;
  if (!function || !d3d9_parse_shader_function(function, kMaxFunctionBytes, &f) || !is_version(f.version) ||
      f.version > max_version)
    return D3DERR_INVALIDCALL;
  // Only size_bytes, the length found by the parser, is passed on. kMaxFunctionBytes is the limit
  // for the search and not the size of the shader.
  Shader* s = new (std::nothrow) Shader(this, function, f.size_bytes);
  if (!s) return E_OUTOFMEMORY;
  finish_create(s);
  *shader = s;
  return D3D_OK;
}

// Works on a pointer to the device's slot, so both shader types share the code. The new shader is
// bound before the old one is let go, which keeps setting the same shader again from freeing it.
// Null is valid and returns to the fixed-function pipeline.
template <class Shader, class Interface>
HRESULT NullDevice::set_shader(Interface* shader, Shader** slot, Call call) {
  Shader* s = nullptr;
  if (shader) {
    s = dynamic_cast<Shader*>(shader);
    if (!s || s->device() != this) return D3DERR_INVALIDCALL;
    s->bind();
  }
  Shader* old = *slot;
  *slot = s;
  if (old) old->unbind();
  record(call, 0, 0, 0, 0, 0, static_cast<Interface*>(s));
  return D3D_OK;
}

// Hands out the bound shader with a public reference for the caller, or null with success when the
// fixed-function pipeline is in use.
template <class Shader, class Interface>
HRESULT NullDevice::get_shader(Shader* bound, Interface** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = bound;
  if (bound) bound->add_public();
  return D3D_OK;
}

HRESULT NullDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
  // The profile's caps set the highest version accepted, so a device profile for older hardware
  // refuses newer shaders at creation.
  return create_shader<NullVertexShader>(function, d3d9_is_vertex_shader_version, profile_.caps.VertexShaderVersion,
                                         shader);
}

HRESULT NullDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
  return set_shader(shader, &vertex_shader_, Call::SetVertexShader);
}

HRESULT NullDevice::GetVertexShader(IDirect3DVertexShader9** shader) { return get_shader(vertex_shader_, shader); }

// Floats, ints and BOOLs are kept in separate tables, so register 0 of one kind does not overlap
// register 0 of another. This and the wrappers after it only choose the table and, for the
// setters, the Call value to log.
HRESULT NullDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  return set_constants(state_.vs_float, start, data, count, Call::SetVertexShaderConstant);
}
HRESULT NullDevice::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
  return get_constants(state_.vs_float, start, data, count);
}
HRESULT NullDevice::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  return set_constants(state_.vs_int, start, data, count, Call::SetVertexShaderConstant);
}
HRESULT NullDevice::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
  return get_constants(state_.vs_int, start, data, count);
}
// A BOOL register is a single value and not a row of four, so count here is the number of BOOLs in
// data.
HRESULT NullDevice::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return set_constants(state_.vs_bool, start, data, count, Call::SetVertexShaderConstant);
}
HRESULT NullDevice::GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) {
  return get_constants(state_.vs_bool, start, data, count);
}

HRESULT NullDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
  // Uses the pixel shader test and limit, so a vertex shader function passed here by mistake is
  // refused by its version.
  return create_shader<NullPixelShader>(function, d3d9_is_pixel_shader_version, profile_.caps.PixelShaderVersion,
                                        shader);
}

HRESULT NullDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
  return set_shader(shader, &pixel_shader_, Call::SetPixelShader);
}

HRESULT NullDevice::GetPixelShader(IDirect3DPixelShader9** shader) { return get_shader(pixel_shader_, shader); }

// Pixel shader constants have tables of their own, so setting one does not affect the vertex
// shader register with the same number. set_default_state clears both groups.
HRESULT NullDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  return set_constants(state_.ps_float, start, data, count, Call::SetPixelShaderConstant);
}
HRESULT NullDevice::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
  return get_constants(state_.ps_float, start, data, count);
}
HRESULT NullDevice::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  return set_constants(state_.ps_int, start, data, count, Call::SetPixelShaderConstant);
}
HRESULT NullDevice::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
  return get_constants(state_.ps_int, start, data, count);
}
HRESULT NullDevice::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return set_constants(state_.ps_bool, start, data, count, Call::SetPixelShaderConstant);
}
HRESULT NullDevice::GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) {
  return get_constants(state_.ps_bool, start, data, count);
}

}  // namespace d3d9null
