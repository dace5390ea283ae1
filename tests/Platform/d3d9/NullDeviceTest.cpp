/*
 * Exercises the null Direct3D 9 device through the ordinary D3D9 interfaces and checks result
 * codes, stored contents, state read back and the recorded call log. The fixture gives every case
 * its own 320x240 device with a depth buffer, and its teardown expects the last Release of the
 * device to return 0, so a case has to give back whatever references it takes. Accepted calls
 * stand beside refused ones, and many steps rely on the state left by the lines before them. What
 * the interfaces do not show, such as counters, generations and surface memory, is read through
 * the backend's own types or the fixture's null member.
 */
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/WindowedPresent.h"
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/NullDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using d3d9null::Call;
using d3d9null::NullDevice;

namespace QM_FILE_LOCAL {

// Asks for a depth buffer as well, which the row with a wrong depth format below depends on: it
// changes the format alone.
D3DPRESENT_PARAMETERS windowed(UINT w, UINT h) { return windowed_present(w, h, true); }

class NullDeviceTest : public NullDeviceFixture {
protected:
  // Depth is switched on because later cases clear Z, fetch the automatic depth surface and count
  // it among the live objects.
  NullDeviceTest() : NullDeviceFixture(320, 240, true) {}

  // Hands the caller the buffer's one reference, which the caller must release. A failed creation
  // is reported by EXPECT, since ASSERT cannot return from a function with a result, so the caller
  // then goes on with a null pointer.
  IDirect3DVertexBuffer9* vertex_buffer(UINT bytes, DWORD usage, D3DPOOL pool) {
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, 0, pool, &vb, nullptr), D3D_OK);
    return vb;
  }
};

// Reduces the log to the kinds of call, so that a whole sequence can be compared in one step;
// arguments are checked on single entries.
std::vector<Call> calls(const NullDevice* d) {
  std::vector<Call> out;
  for (const auto& r : d->log()) out.push_back(r.call);
  return out;
}

// Reads one pixel of a lockable surface with four bytes per pixel. If the lock fails it returns
// 0xDEADBEEF, which matches no colour expected in these cases, so the caller's comparison fails
// too.
D3DCOLOR read_pixel(IDirect3DSurface9* s, UINT x, UINT y) {
  D3DLOCKED_RECT lr;
  D3DCOLOR c = 0;
  if (s->LockRect(&lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xDEADBEEF;
  // The row offset uses the pitch, which is in bytes and may be larger than the width times 4.
  // Pixel (5, 5) lies at 5 * Pitch + 20.
  std::memcpy(&c, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
  s->UnlockRect();
  return c;
}

TEST_F(NullDeviceTest, CreationFillsInWhatTheCallerLeftOpen) {
  // Zeroed so that size, format, count and the depth flag are all left open; CreateDevice has to
  // write its choices back into this structure.
  D3DPRESENT_PARAMETERS open;
  std::memset(&open, 0, sizeof(open));
  open.Windowed = TRUE;
  open.SwapEffect = D3DSWAPEFFECT_DISCARD;
  IDirect3DDevice9* second = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &open, &second), D3D_OK);
  EXPECT_EQ(open.BackBufferFormat, D3DFMT_X8R8G8B8);  // the desktop's
  EXPECT_EQ(open.BackBufferCount, 1u);
  EXPECT_GT(open.BackBufferWidth, 0u);
  // The depth flag stayed zero, so this device was made without a depth surface and there is no
  // reference to give back here.
  IDirect3DSurface9* ds = nullptr;
  EXPECT_EQ(second->GetDepthStencilSurface(&ds), D3DERR_NOTFOUND);
  EXPECT_EQ(second->Release(), 0u);

  // Each row spoils otherwise valid windowed parameters, or the creation flags, in one respect.
  // The rows for two back buffers and for multisampling leave the swap effect alone, so they
  // depend on the one that windowed_present chooses.
  struct Bad {
    const char* why;
    void (*change)(D3DPRESENT_PARAMETERS*);
    DWORD flags;
  } bad[] = {
      {"full screen size that is no mode",
       [](D3DPRESENT_PARAMETERS* p) {
         // A window may have any size, but a full-screen back buffer must match a display mode,
         // and 333x240 matches none.
         p->Windowed = FALSE;
         p->BackBufferWidth = 333;
       },
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"four back buffers", [](D3DPRESENT_PARAMETERS* p) { p->BackBufferCount = 4; },
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"copy with two back buffers", [](D3DPRESENT_PARAMETERS* p) { p->BackBufferCount = 2; },
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"multisampling without discard",
       [](D3DPRESENT_PARAMETERS* p) { p->MultiSampleType = D3DMULTISAMPLE_NONMASKABLE; },
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"depth format that is not one", [](D3DPRESENT_PARAMETERS* p) { p->AutoDepthStencilFormat = D3DFMT_A8R8G8B8; },
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"two kinds of vertex processing", [](D3DPRESENT_PARAMETERS*) {},
       D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  for (const Bad& b : bad) {
    D3DPRESENT_PARAMETERS p = windowed(320, 240);
    b.change(&p);
    // Starts as a non-null value that is not a real object, so the null check below proves that
    // the failed call wrote the out pointer. It must not be dereferenced.
    IDirect3DDevice9* dev = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, b.flags, &p, &dev), D3DERR_INVALIDCALL) << b.why;
    EXPECT_EQ(dev, nullptr) << b.why;
  }
}

// Each format and level locks with its own size and pitch and keeps what was written.
TEST_F(NullDeviceTest, LockedContentsPerFormatAndLevel) {
  // Covers texels of 1, 2, 4 and 8 bytes, and blocks of 8 bytes (DXT1) and 16 bytes (DXT5).
  const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8,      D3DFMT_R5G6B5, D3DFMT_A8,  D3DFMT_V8U8,
                               D3DFMT_A16B16G16R16F, D3DFMT_DXT1,   D3DFMT_DXT5};
  for (D3DFORMAT format : formats) {
    IDirect3DTexture9* t = nullptr;
    // Zero levels asks for the full chain down to 1x1. The DXT formats need only the top level to
    // be a multiple of 4 in size, so 20x8 is accepted although 5x2 occurs further down.
    ASSERT_EQ(device->CreateTexture(20, 8, 0, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK) << format;
    ASSERT_EQ(t->GetLevelCount(), 5u) << format;  // 20x8, 10x4, 5x2, 2x1, 1x1
    for (UINT level = 0; level < t->GetLevelCount(); ++level) {
      D3DSURFACE_DESC desc;
      ASSERT_EQ(t->GetLevelDesc(level, &desc), D3D_OK);
      // A side stops at 1 while the other still shrinks: at level 4 the height 8 would halve to 0,
      // but the level is 1x1.
      EXPECT_EQ(desc.Width, d3d9_level_size(20, level));
      EXPECT_EQ(desc.Height, d3d9_level_size(8, level));
      EXPECT_EQ(desc.Format, format);
      EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
      D3DLOCKED_RECT lr;
      ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
      EXPECT_EQ(static_cast<UINT>(lr.Pitch), d3d9_pitch(format, desc.Width)) << format << " level " << level;
      // DXT data is stored in rows of 4x4 blocks, so level 0 in DXT1 is 2 rows of 5 blocks, 40
      // bytes each. Loops must use these counts and not the height in pixels, or they would run
      // past the level's memory.
      const UINT rows = d3d9_row_count(format, desc.Height), row_bytes = d3d9_row_bytes(format, desc.Width);
      // The value depends on row, byte and level, so swapped rows or mixed-up levels show. Row 1,
      // byte 2 of level 3 gets 31 + 2 + 3 = 36; larger sums wrap at 256. Padding between the row's
      // bytes and the pitch is not written.
      for (UINT r = 0; r < rows; ++r)
        for (UINT b = 0; b < row_bytes; ++b)
          static_cast<BYTE*>(lr.pBits)[r * lr.Pitch + b] = static_cast<BYTE>(r * 31 + b + level);
      ASSERT_EQ(t->UnlockRect(level), D3D_OK);
    }
    // A second pass, made after all levels are filled, so that a level whose storage overlaps
    // another one's is found out.
    for (UINT level = 0; level < t->GetLevelCount(); ++level) {
      D3DSURFACE_DESC desc;
      t->GetLevelDesc(level, &desc);
      D3DLOCKED_RECT lr;
      ASSERT_EQ(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      const UINT rows = d3d9_row_count(format, desc.Height), row_bytes = d3d9_row_bytes(format, desc.Width);
      // Gathers the whole level into one flag, so a mismatch gives one message and not one for
      // every byte.
      bool same = true;
      for (UINT r = 0; r < rows; ++r)
        for (UINT b = 0; b < row_bytes; ++b)
          same = same && static_cast<BYTE*>(lr.pBits)[r * lr.Pitch + b] == static_cast<BYTE>(r * 31 + b + level);
      EXPECT_TRUE(same) << format << " level " << level;
      t->UnlockRect(level);
    }
    // The levels are 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(t->GetLevelDesc(5, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->Release(), 0u);
  }
}

// Checks what a lock returns and refuses: double locks, unlocks without a lock, rectangles inside
// and outside the level, read-only locks, and the block alignment of DXT.
TEST_F(NullDeviceTest, RectangleLocksAndTheirRules) {
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  D3DLOCKED_RECT whole, part;
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), D3D_OK);
  // Kept beyond the unlock for an address comparison only. That comparison needs the managed
  // texture to hand out the same storage at the next lock.
  BYTE* base = static_cast<BYTE*>(whole.pBits);
  EXPECT_EQ(t->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  t->UnlockRect(0);
  EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);  // not locked
  const RECT r = {3, 2, 10, 9};
  ASSERT_EQ(t->LockRect(0, &part, &r, 0), D3D_OK);
  // The pointer is already moved to the rectangle's corner: row 2, column 3, four bytes per texel.
  // With a pitch of 64 that is 128 + 12 = 140 bytes past the base.
  EXPECT_EQ(static_cast<BYTE*>(part.pBits), base + 2 * whole.Pitch + 3 * 4);
  t->UnlockRect(0);
  // In order: right edge 17 beyond a width of 16, an empty rectangle, a negative left edge, and
  // one with right smaller than left.
  const RECT outside[] = {{0, 0, 17, 1}, {5, 5, 5, 6}, {-1, 0, 2, 2}, {4, 4, 2, 8}};
  for (const RECT& o : outside) EXPECT_EQ(t->LockRect(0, &part, &o, 0), D3DERR_INVALIDCALL);

  // A read-only lock shows the contents but does not take writes.
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), D3D_OK);
  static_cast<BYTE*>(whole.pBits)[0] = 0x11;
  t->UnlockRect(0);
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(whole.pBits)[0], 0x11);
  // Goes into whatever memory the read-only lock handed out; the next lock must still find 0x11 in
  // the texture.
  static_cast<BYTE*>(whole.pBits)[0] = 0x22;
  t->UnlockRect(0);
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(whole.pBits)[0], 0x11);
  t->UnlockRect(0);
  t->Release();

  IDirect3DTexture9* dxt = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
  // All edges of the first are multiples of 4; the second starts at column 2, in the middle of a
  // block.
  const RECT aligned = {4, 8, 12, 16}, misaligned = {2, 0, 8, 8};
  ASSERT_EQ(dxt->LockRect(0, &part, &aligned, 0), D3D_OK);
  D3DLOCKED_RECT all;
  dxt->UnlockRect(0);
  dxt->LockRect(0, &all, nullptr, 0);
  // Offsets count in blocks: top 8 is block row 2 and left 4 is block 1, with 8 bytes per DXT1
  // block. The pitch covers one row of blocks, here 4 * 8 = 32, so the offset is 64 + 8 = 72. Both
  // pointers are compared as addresses after their unlocks or locks, without being read.
  EXPECT_EQ(static_cast<BYTE*>(part.pBits), static_cast<BYTE*>(all.pBits) + 2 * all.Pitch + 1 * 8);
  dxt->UnlockRect(0);
  EXPECT_EQ(dxt->LockRect(0, &part, &misaligned, 0), D3DERR_INVALIDCALL);
  dxt->Release();
  IDirect3DTexture9* odd = reinterpret_cast<IDirect3DTexture9*>(1);
  // The top level of a DXT texture must be a multiple of 4 on both sides, and 10 is not. The out
  // pointer has to be cleared on the refusal.
  EXPECT_EQ(device->CreateTexture(10, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &odd, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(odd, nullptr);
}

TEST_F(NullDeviceTest, PoolAndUsageRules) {
  // One CreateTexture call for a 16x16 texture, with its expected result. The lockable field
  // counts only for rows that are created. Six levels are too many because 16, 8, 4, 2, 1 makes
  // five.
  struct Row {
    const char* what;
    UINT levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    HRESULT created;
    bool lockable;
  } rows[] = {
      {"managed", 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, true},
      {"system memory", 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3D_OK, true},
      {"default", 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK, false},
      {"default dynamic", 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK, true},
      {"render target", 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3D_OK, false},
      {"depth texture", 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, D3D_OK, false},
      {"managed render target", 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, false},
      {"managed dynamic", 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, false},
      {"too many levels", 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, false},
      {"unsupported format", 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, false},
  };
  for (const Row& r : rows) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(16, 16, r.levels, r.usage, r.format, r.pool, &t, nullptr), r.created) << r.what;
    // Rows that were refused have no texture to lock or release.
    if (!t) continue;
    D3DLOCKED_RECT lr;
    const HRESULT locked = t->LockRect(0, &lr, nullptr, 0);
    // Here managed, system-memory and dynamic default textures lock, while plain default ones,
    // render targets and depth textures do not.
    EXPECT_EQ(locked == D3D_OK, r.lockable) << r.what;
    if (locked == D3D_OK) t->UnlockRect(0);
    t->Release();
  }
  IDirect3DTexture9* huge = nullptr;
  // 4096 * 4096 texels of 16 bytes make 256 MiB. The dimensions are acceptable, so the refusal is
  // about memory and has its own result code.
  EXPECT_EQ(device->CreateTexture(4096, 4096, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A32B32G32R32F, D3DPOOL_DEFAULT, &huge,
                                  nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  // Needs just 512 KiB, so this refusal is about the width of 8192 and comes back as an invalid
  // call, not as lack of memory.
  EXPECT_EQ(device->CreateTexture(8192, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &huge, nullptr),
            D3DERR_INVALIDCALL);
}

// Follows one dynamic buffer through DISCARD and NOOVERWRITE. The generation number tells whether
// the contents were renewed, and the buffer's core shows the bytes without a lock.
TEST_F(NullDeviceTest, NoOverwriteKeepsAndDiscardRenews) {
  IDirect3DVertexBuffer9* vb = vertex_buffer(1024, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  // The core is another base of the same object, so it is reached by a dynamic cast; a null result
  // would mean the buffer is not one of the null backend's.
  auto* core = dynamic_cast<d3d9null::NullBufferCore*>(vb);
  ASSERT_NE(core, nullptr);
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 100, reinterpret_cast<void**>(&p), D3DLOCK_DISCARD), D3D_OK);
  std::memset(p, 0x42, 100);
  vb->Unlock();
  // Taken after the first DISCARD, so that only later locks count against it.
  const UINT generation = core->generation();

  BYTE* q = nullptr;
  ASSERT_EQ(vb->Lock(100, 100, reinterpret_cast<void**>(&q), D3DLOCK_NOOVERWRITE), D3D_OK);
  // NOOVERWRITE must go on in the same storage, so byte 100 now lies exactly 100 bytes after the
  // start handed out before.
  EXPECT_EQ(q, p + 100);
  std::memset(q, 0x43, 100);
  vb->Unlock();
  EXPECT_EQ(core->generation(), generation);
  // The last byte of the first write, right in front of the range just filled with 0x43.
  EXPECT_EQ(core->data()[99], 0x42);  // what was written before stays

  // Offset 0 with size 0 locks the whole buffer, which is why q[150] may be read below. That byte
  // held 0x43 and q[0] held 0x42, so both show that the old contents are gone.
  ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&q), D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
  EXPECT_EQ(core->generation(), generation + 1);
  EXPECT_EQ(q[0], d3d9null::kUndefinedByte);  // nothing of the old contents is promised
  EXPECT_EQ(q[150], d3d9null::kUndefinedByte);
  void* again = nullptr;
  EXPECT_EQ(vb->Lock(0, 4, &again, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);  // storage in use by an open lock
  vb->Unlock();

  // Refused ranges and flags for a 1024-byte buffer: an offset right at the end, a range up to
  // 1100, and DISCARD together with READONLY, which contradict each other.
  struct Bad {
    UINT offset, size;
    DWORD flags;
  } bad[] = {{1024, 0, 0}, {1000, 100, 0}, {0, 4, D3DLOCK_DISCARD | D3DLOCK_READONLY}};
  for (const Bad& b : bad) EXPECT_EQ(vb->Lock(b.offset, b.size, &again, b.flags), D3DERR_INVALIDCALL) << b.offset;
  // None of the refused locks may count as open, so after the one matching Unlock above there is
  // nothing left to close.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);

  // A static buffer ignores DISCARD: its contents stay.
  IDirect3DVertexBuffer9* fixed = vertex_buffer(16, 0, D3DPOOL_MANAGED);
  fixed->Lock(0, 0, reinterpret_cast<void**>(&p), 0);
  p[0] = 7;
  fixed->Unlock();
  fixed->Lock(0, 0, reinterpret_cast<void**>(&p), D3DLOCK_DISCARD);
  EXPECT_EQ(p[0], 7);
  fixed->Unlock();
  fixed->Release();
  vb->Release();
}

// Takes the device through its own targets: colour clears limited by viewport and rectangle, then
// depth and stencil clears, then refused bindings. The original target and depth surface are put
// back at the end.
TEST_F(NullDeviceTest, RenderTargetsAndDepthSurfaces) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* level0 = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level0), D3D_OK);
  // Getting the current surfaces adds a reference to each, which keeps them for the restore below
  // and is released at the end.
  IDirect3DSurface9* old_target = nullptr;
  IDirect3DSurface9* old_depth = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &old_target), D3D_OK);
  ASSERT_EQ(device->GetDepthStencilSurface(&old_depth), D3D_OK);

  // Unbound so that the depth clear below has no surface to work on and must be refused.
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, level0), D3D_OK);
  D3DVIEWPORT9 vp;
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 64u);  // a new target brings its own viewport
  EXPECT_EQ(vp.Height, 32u);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no depth surface
  const D3DVIEWPORT9 left_half = {0, 0, 32, 32, 0.0f, 1.0f};
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  // A Clear without rectangles is limited to the viewport. Columns 0 to 31 turn white, while pixel
  // (40, 5) keeps the 0xFF102030 of the clear before.
  ASSERT_EQ(device->SetViewport(&left_half), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  // Reaches past the 64x32 target and has to be clipped to columns 60 to 63 and rows 28 to 31;
  // pixel (61, 30) lies inside.
  const D3DRECT corner = {60, 28, 100, 100};
  const D3DVIEWPORT9 all = {0, 0, 64, 32, 0.0f, 1.0f};
  // Opens the viewport again: the corner lies outside the left half, so with the old viewport the
  // clear would not touch it.
  device->SetViewport(&all);
  ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  const D3DVIEWPORT9 too_wide = {0, 0, 65, 32, 0.0f, 1.0f};
  EXPECT_EQ(device->SetViewport(&too_wide), D3DERR_INVALIDCALL);

  // A default-pool target cannot be locked, so its pixels are read through a system-memory surface
  // of the same size and format.
  IDirect3DSurface9* copy = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(level0, copy), D3D_OK);
  EXPECT_EQ(read_pixel(copy, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(read_pixel(copy, 40, 5), 0xFF102030u);
  EXPECT_EQ(read_pixel(copy, 61, 30), 0xFF00FF00u);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(level0->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // render targets do not lock

  // A lockable depth surface shows what Clear wrote.
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(
      device->CreateDepthStencilSurface(64, 32, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
      D3D_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 1), D3DERR_INVALIDCALL);  // no stencil bits
  ASSERT_EQ(depth->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  WORD z;
  // Row 3, column 2, two bytes per value. Depth 0.5 of the 16-bit range is 32767.5, which is
  // expected to round up to 32768.
  std::memcpy(&z, static_cast<BYTE*>(lr.pBits) + 3 * lr.Pitch + 2 * 2, 2);
  EXPECT_EQ(z, 32768);
  depth->UnlockRect();

  // Clearing depth alone keeps the stencil bits, inside the rectangle only; clearing both
  // writes both (read from the surface's memory: a stencil format does not lock).
  IDirect3DSurface9* stencilled = nullptr;
  ASSERT_EQ(
      device->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &stencilled, nullptr),
      D3D_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(stencilled), D3D_OK);
  // Gives every pixel depth 1.0 and stencil 5 as the starting point for the partial clear.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 5), D3D_OK);
  const D3DRECT middle = {8, 4, 40, 20};
  // The stencil argument is 0 but its flag is not set, so the 5 must survive even where depth
  // becomes 0.5.
  ASSERT_EQ(device->Clear(1, &middle, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
  BYTE inside[4] = {}, outside[4] = {};
  // Builds the expected bytes with the format helper, so the comparison does not depend on where
  // depth and stencil sit in the four bytes.
  d3d9_encode_depth_stencil(D3DFMT_D24S8, 0.5f, 5, true, true, inside);
  d3d9_encode_depth_stencil(D3DFMT_D24S8, 1.0f, 5, true, true, outside);
  auto* memory = static_cast<d3d9null::NullSurface*>(stencilled);
  // The rectangle's right and bottom edges are exclusive: (39, 19) is the last pixel inside and
  // (40, 19) already lies outside.
  EXPECT_EQ(std::memcmp(memory->at(8, 4), inside, 4), 0);
  EXPECT_EQ(std::memcmp(memory->at(39, 19), inside, 4), 0);
  EXPECT_EQ(std::memcmp(memory->at(40, 19), outside, 4), 0);
  EXPECT_EQ(std::memcmp(memory->at(63, 31), outside, 4), 0);
  // Binds another depth surface first, so the device no longer holds the one released next.
  ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
  stencilled->Release();

  EXPECT_EQ(device->SetRenderTarget(0, copy), D3DERR_INVALIDCALL);  // not a render target
  EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  // A colour surface cannot serve as a depth buffer.
  EXPECT_EQ(device->SetDepthStencilSurface(level0), D3DERR_INVALIDCALL);

  ASSERT_EQ(device->SetRenderTarget(0, old_target), D3D_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(old_depth), D3D_OK);
  IDirect3DSurface9* now = nullptr;
  device->GetRenderTarget(0, &now);
  EXPECT_EQ(now, old_target);
  now->Release();
  // These are the references from creation and from the Get calls. level0 shares its count with
  // the texture it belongs to, so the texture needs its own Release as well.
  for (IDirect3DSurface9* s : {level0, old_target, old_depth, copy, depth}) s->Release();
  target->Release();
}

// Follows pixels from the back buffer through a scaled copy, and then through Present to the front
// buffer as the desktop shows it.
TEST_F(NullDeviceTest, StretchRectPresentAndFrontBuffer) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Blue everywhere with a 2x2 red box in the corner, so that a shrunk or shifted copy can be
  // recognised.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  const D3DRECT red_box = {0, 0, 2, 2};
  device->Clear(1, &red_box, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);

  IDirect3DTexture9* small = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &small, nullptr),
            D3D_OK);
  IDirect3DSurface9* small0 = nullptr;
  small->GetSurfaceLevel(0, &small0);
  // 8x8 onto 4x4 halves both sides: the red box becomes texel (0, 0) alone, and texel (3, 3) comes
  // from the blue pixels around (6, 6).
  const RECT from = {0, 0, 8, 8};
  ASSERT_EQ(device->StretchRect(back, &from, small0, nullptr, D3DTEXF_POINT), D3D_OK);
  IDirect3DSurface9* readback = nullptr;
  device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr);
  device->GetRenderTargetData(small0, readback);
  EXPECT_EQ(read_pixel(readback, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(read_pixel(readback, 3, 3), 0xFF0000FFu);
  ASSERT_EQ(device->StretchRect(back, &from, small0, nullptr, D3DTEXF_LINEAR), D3D_OK);
  device->GetRenderTargetData(small0, readback);
  // All source pixels near this texel are blue, so linear filtering must give the same colour as
  // point sampling.
  EXPECT_EQ(read_pixel(readback, 3, 3), 0xFF0000FFu);
  // Both rectangles share columns and rows 5 to 9 of one surface, and a copy onto itself may not
  // overlap.
  const RECT overlap_a = {0, 0, 10, 10}, overlap_b = {5, 5, 15, 15};
  EXPECT_EQ(device->StretchRect(back, &overlap_a, back, &overlap_b, D3DTEXF_NONE), D3DERR_INVALIDCALL);

  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  IDirect3DSurface9* desktop = nullptr;
  // The front buffer is read as the whole desktop, so the surface must cover that and not just the
  // 320x240 window. The window's pixels are expected at the desktop's top left.
  ASSERT_EQ(device->CreateOffscreenPlainSurface(1600, 1200, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &desktop, nullptr),
            D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, desktop), D3D_OK);
  EXPECT_EQ(read_pixel(desktop, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(read_pixel(desktop, 100, 100), 0xFF0000FFu);
  EXPECT_EQ(read_pixel(desktop, 1000, 1000), 0xFF000000u);                 // outside our window
  EXPECT_EQ(device->GetFrontBufferData(0, readback), D3DERR_INVALIDCALL);  // smaller than the desktop
  for (IDirect3DSurface9* s : {back, small0, readback, desktop}) s->Release();
  small->Release();
}

// Without pixel work the calls are still checked and counted, and the pixels stay as they were.
TEST_F(NullDeviceTest, WithoutPixelWorkCallsAreCheckedAndCountedButPixelsStay) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Drawn while pixel work is still on; this blue is what has to survive the calls made with it
  // off.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  IDirect3DTexture9* small = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &small, nullptr),
            D3D_OK);
  IDirect3DSurface9* small0 = nullptr;
  small->GetSurfaceLevel(0, &small0);
  IDirect3DSurface9* readback = nullptr;
  device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readback, nullptr);

  null->set_pixel_work(false);
  // Taken as a base, because the clear above has been counted already.
  const uint64_t clears = null->counters().clears;
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 2.0f, 0), D3DERR_INVALIDCALL);  // depth out of range
  // Of the two clears, the refused one must not count.
  EXPECT_EQ(null->counters().clears, clears + 1);
  const RECT from = {0, 0, 8, 8};
  EXPECT_EQ(device->StretchRect(back, &from, small0, nullptr, D3DTEXF_LINEAR), D3D_OK);
  const RECT overlap_a = {0, 0, 10, 10}, overlap_b = {5, 5, 15, 15};
  EXPECT_EQ(device->StretchRect(back, &overlap_a, back, &overlap_b, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->ColorFill(small0, nullptr, 0xFF00FF00), D3D_OK);
  IDirect3DSurface9* shown = nullptr;
  // Size and format come from pp, so the surface fits the back buffer, as GetRenderTargetData
  // requires.
  device->CreateOffscreenPlainSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat, D3DPOOL_SYSTEMMEM,
                                      &shown, nullptr);
  // Reading back still copies with pixel work off; otherwise the blue could not arrive in this new
  // surface.
  ASSERT_EQ(device->GetRenderTargetData(back, shown), D3D_OK);
  // The top byte is masked out because the back buffer's format may have no alpha to compare.
  EXPECT_EQ(read_pixel(shown, 0, 0) & 0xFFFFFFu, 0x0000FFu) << "the clear wrote the target";
  ASSERT_EQ(device->GetRenderTargetData(small0, readback), D3D_OK);
  EXPECT_EQ(read_pixel(readback, 0, 0), 0u) << "the copy or the fill wrote the texture";

  null->set_pixel_work(true);
  // The same clear as before now has to change the pixels, which shows that the switch works in
  // both directions.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(back, shown), D3D_OK);
  EXPECT_EQ(read_pixel(shown, 0, 0) & 0xFFFFFFu, 0xFF0000u);
  for (IDirect3DSurface9* s : {back, small0, readback, shown}) s->Release();
  small->Release();
}

TEST_F(NullDeviceTest, UpdateTextureCopiesOnlyTheDirtyRegion) {
  IDirect3DTexture9* source = nullptr;
  IDirect3DTexture9* dest = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 32, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(32, 32, 2, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dest, nullptr),
            D3D_OK);
  // Writes one value to all texels of a rectangle, or of the whole level when r is null. The lock
  // already points at the rectangle's corner, so x and y start at 0. The flags decide whether the
  // lock marks the region dirty. ASSERT leaves just the lambda, not the test.
  auto fill = [](IDirect3DTexture9* t, UINT level, const RECT* r, DWORD flags, DWORD value) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(level, &lr, r, flags), D3D_OK);
    D3DSURFACE_DESC d;
    t->GetLevelDesc(level, &d);
    const UINT w = r ? r->right - r->left : d.Width, h = r ? r->bottom - r->top : d.Height;
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &value, 4);
    t->UnlockRect(level);
  };
  // Reads one texel with a read-only lock, so that looking at a texture does not change it.
  auto texel = [](IDirect3DTexture9* t, UINT level, UINT x, UINT y) {
    D3DLOCKED_RECT lr;
    DWORD v = 0;
    t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY);
    std::memcpy(&v, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
    t->UnlockRect(level);
    return v;
  };
  fill(source, 0, nullptr, 0, 1);
  fill(source, 1, nullptr, 0, 2);
  ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);  // new textures are dirty throughout
  EXPECT_EQ(texel(dest, 0, 31, 31), 1u);
  // Level 1 is 16x16, so this is its last texel; the update must reach the levels below the top
  // one too.
  EXPECT_EQ(texel(dest, 1, 15, 15), 2u);

  const RECT marked = {0, 0, 8, 8}, unmarked = {16, 16, 32, 32};
  fill(source, 0, &marked, 0, 3);
  // The data changes in the source, but the flag keeps the region off the dirty list, so the next
  // update must pass it by.
  fill(source, 0, &unmarked, D3DLOCK_NO_DIRTY_UPDATE, 4);
  ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
  EXPECT_EQ(texel(dest, 0, 7, 7), 3u);
  EXPECT_EQ(texel(dest, 0, 20, 20), 1u);  // not marked, not copied
  // A null rectangle marks the whole texture, so the 4 written earlier finally arrives.
  ASSERT_EQ(source->AddDirtyRect(nullptr), D3D_OK);
  ASSERT_EQ(device->UpdateTexture(source, dest), D3D_OK);
  EXPECT_EQ(texel(dest, 0, 20, 20), 4u);

  IDirect3DTexture9* wrong_pool = nullptr;
  device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &wrong_pool, nullptr);
  // The source of UpdateTexture must lie in system memory; a managed one is refused.
  EXPECT_EQ(device->UpdateTexture(wrong_pool, dest), D3DERR_INVALIDCALL);

  // UpdateSurface: a rectangle of a system-memory surface to a point of a default one.
  IDirect3DSurface9* src_surface = nullptr;
  IDirect3DSurface9* dst_surface = nullptr;
  source->GetSurfaceLevel(0, &src_surface);
  dest->GetSurfaceLevel(0, &dst_surface);
  const RECT piece = {0, 0, 4, 4};
  // A 4x4 piece at column 28 ends exactly at the edge of 32. Texel (30, 1) receives (2, 1) of the
  // source, which holds 3. At column 30 the piece would reach 34 and is refused.
  const POINT at = {28, 0};
  ASSERT_EQ(device->UpdateSurface(src_surface, &piece, dst_surface, &at), D3D_OK);
  EXPECT_EQ(texel(dest, 0, 30, 1), 3u);
  const POINT outside = {30, 0};
  EXPECT_EQ(device->UpdateSurface(src_surface, &piece, dst_surface, &outside), D3DERR_INVALIDCALL);
  for (IDirect3DSurface9* s : {src_surface, dst_surface}) s->Release();
  wrong_pool->Release();
  source->Release();
  dest->Release();
}

// Lost device: nothing new in the default pool until Reset; Reset waits until every
// default-pool object is gone; managed contents survive.
TEST_F(NullDeviceTest, LostDeviceCycle) {
  IDirect3DVertexBuffer9* dynamic = vertex_buffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  IDirect3DTexture9* managed = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  managed->LockRect(0, &lr, nullptr, 0);
  static_cast<DWORD*>(lr.pBits)[0] = 0xCAFEF00D;
  managed->UnlockRect(0);
  // A changed state and a bound texture, both of which Reset has to undo.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, managed);

  null->lose_device();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);  // not yet
  IDirect3DVertexBuffer9* refused = nullptr;
  // Creation in the default pool fails while the device is lost, whereas the managed texture made
  // below is still accepted.
  EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &refused, nullptr), D3DERR_DEVICELOST);
  IDirect3DTexture9* target = nullptr;
  EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3DERR_DEVICELOST);
  IDirect3DTexture9* more_managed = nullptr;
  EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &more_managed, nullptr), D3D_OK);

  // Moves the device from lost to ready for a Reset; TestCooperativeLevel changes its answer
  // accordingly.
  null->allow_reset();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);  // the dynamic buffer is still alive
  // A refused Reset leaves the device in the same waiting state, so the caller can release what is
  // left and try again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  dynamic->Release();
  IDirect3DSurface9* held = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &held);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);  // nor may the back buffer be held
  held->Release();
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

  managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(static_cast<DWORD*>(lr.pBits)[0], 0xCAFEF00Du);
  managed->UnlockRect(0);
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));  // states start over
  // A non-null start value shows that GetTexture writes null, since the binding made before the
  // loss is gone.
  IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Reset was called four times, but just the one that succeeded is counted.
  EXPECT_EQ(null->counters().resets, 1u);
  target->Release();
  more_managed->Release();
  managed->Release();
}

// Resets to a larger window, to full screen, to a mode that does not exist, and back again. The
// steps build on each other.
TEST_F(NullDeviceTest, ResetChangesTheSwapChain) {
  D3DPRESENT_PARAMETERS bigger = windowed(640, 480);
  ASSERT_EQ(device->Reset(&bigger), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC d;
  back->GetDesc(&d);
  EXPECT_EQ(d.Width, 640u);
  back->Release();
  D3DVIEWPORT9 vp;
  device->GetViewport(&vp);
  // Reset also sets the viewport to the new back buffer's size.
  EXPECT_EQ(vp.Width, 640u);
  D3DPRESENT_PARAMETERS full = windowed(1024, 768);
  full.Windowed = FALSE;
  full.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  ASSERT_EQ(device->Reset(&full), D3D_OK);
  D3DDISPLAYMODE mode;
  device->GetDisplayMode(0, &mode);
  // Full screen switches the display itself to the back buffer's size, 1024x768 here.
  EXPECT_EQ(mode.Width, 1024u);
  full.BackBufferWidth = 1000;
  EXPECT_EQ(device->Reset(&full), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);  // a failed Reset leaves it lost
  // Valid parameters bring the device back even after the failed attempt.
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
}

TEST_F(NullDeviceTest, CallLogOfASmallFrame) {
  // Room for six vertices of 28 bytes, which is what two triangles from a list or a strip of five
  // lines use.
  IDirect3DVertexBuffer9* vb = vertex_buffer(28 * 6, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3D_OK);
  WORD* indices = nullptr;
  ib->Lock(0, 0, reinterpret_cast<void**>(&indices), 0);
  const WORD quad[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(indices, quad, sizeof(quad));
  ib->Unlock();
  IDirect3DTexture9* tex = nullptr;
  device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr);
  // Drops everything recorded while the buffers and the texture were made, so the log and the
  // counters start with the frame.
  null->clear_log();
  null->reset_counters();

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, tex);
  device->SetFVF(0x144);
  device->SetStreamSource(0, vb, 0, 28);
  device->SetIndices(ib);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  // A strip of 5 lines needs 5 + 1 = 6 vertices, the whole buffer.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, 0, 5), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  const std::vector<Call> expected = {Call::Clear,         Call::BeginScene,    Call::SetRenderState,
                                      Call::SetTexture,    Call::SetFVF,        Call::SetStreamSource,
                                      Call::SetIndices,    Call::DrawPrimitive, Call::DrawIndexedPrimitive,
                                      Call::DrawPrimitive, Call::EndScene,      Call::Present};
  EXPECT_EQ(calls(null), expected);
  const auto& log = null->log();
  EXPECT_EQ(log[0].a, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
  EXPECT_EQ(log[0].z, 1.0f);
  EXPECT_EQ(log[2].a, static_cast<DWORD>(D3DRS_ZENABLE));
  // Entry 8, counted from 0, is the indexed draw. Besides its arguments the record holds the
  // texture, vertex format and stream that were bound when it was made.
  const auto& draw = log[8];
  EXPECT_EQ(draw.a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draw.c, 2u);
  EXPECT_EQ(draw.d, 4u);
  EXPECT_EQ(draw.textures[0], static_cast<IDirect3DBaseTexture9*>(tex));
  EXPECT_EQ(draw.textures[1], nullptr);
  EXPECT_EQ(draw.fvf, 0x144u);
  EXPECT_EQ(draw.stream0, vb);
  // Present still belongs to the frame that it ends, hence frame 0.
  EXPECT_EQ(log.back().frame, 0u);
  EXPECT_EQ(log.back().a, 1u);

  const auto& c = null->counters();
  EXPECT_EQ(c.draw_calls, 3u);
  // Two and two triangles and five lines; the lines count as primitives but not as triangles.
  EXPECT_EQ(c.primitives, 9u);
  EXPECT_EQ(c.triangles, 4u);
  EXPECT_EQ(c.clears, 1u);
  EXPECT_EQ(c.presents, 1u);
  // SetRenderState is the one state change counted here; binding the texture, the vertex format
  // and the buffers does not add to it.
  EXPECT_EQ(c.state_changes, 1u);

  null->set_log_limit(1);
  null->clear_log();
  device->BeginScene();
  device->EndScene();
  EXPECT_EQ(null->log().size(), 1u);  // recording stops at the limit
  // Counters run on when the log is full, and clear_log does not reset them: one scene from the
  // frame above and one from here.
  EXPECT_EQ(null->counters().scenes, 2u);
  // All three are still bound, so the device has its own hold on them; these calls give up just
  // the references of this case.
  tex->Release();
  vb->Release();
  ib->Release();
}

// Supplies what a draw needs one piece at a time, so the order of the lines matters: every refusal
// is caused by the next piece still being absent.
TEST_F(NullDeviceTest, DrawsAreChecked) {
  IDirect3DVertexBuffer9* vb = vertex_buffer(28 * 4, 0, D3DPOOL_MANAGED);
  IDirect3DIndexBuffer9* ib = nullptr;
  device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  WORD* idx = nullptr;
  ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
  const WORD values[6] = {0, 1, 2, 2, 1, 7};  // 7 lies outside four vertices
  std::memcpy(idx, values, sizeof(values));
  ib->Unlock();

  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
  device->BeginScene();
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no vertex format
  device->SetFVF(0x144);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
  device->SetStreamSource(0, vb, 0, 28);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  // Starting at vertex 2, a triangle needs vertices 2 to 4, but the buffer holds 0 to 3.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);  // past the buffer's end
  void* p;
  // Even a read-only lock blocks drawing from the buffer until it is unlocked.
  vb->Lock(0, 0, &p, D3DLOCK_READONLY);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // buffer still locked
  vb->Unlock();
  device->SetIndices(ib);
  // Uses indices 0, 1, 2 alone. The index buffer also holds a bad value, but it lies outside this
  // draw.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);  // index 7
  // Two triangles from index 3 need 3 + 6 = 9 indices, and there are 6.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);  // past the end
  // A base of -1 turns index 0 into vertex -1, in front of the buffer.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 1), D3DERR_INVALIDCALL);

  // Three vertices of 7 floats, which makes the stride of 28 bytes passed below.
  const float tri[3][7] = {};
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 28), D3D_OK);
  IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  UINT offset, stride;
  device->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, nullptr);  // the user-pointer draw leaves stream 0 unset
  device->EndScene();
  // The scene was closed by the line before, and an EndScene without an open scene is refused.
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  vb->Release();
  ib->Release();
}

// Every state the engine reads back gives what was set; untouched ones their defaults.
TEST_F(NullDeviceTest, StateReadBack) {
  // Pairs a state with its default and with a different value, so a Set call that did nothing
  // would be noticed.
  struct RenderRow {
    D3DRENDERSTATETYPE state;
    DWORD initial, set;
  } render[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE, D3DZB_FALSE},
      {D3DRS_CULLMODE, D3DCULL_CCW, D3DCULL_CW},
      {D3DRS_LIGHTING, TRUE, FALSE},
      {D3DRS_ALPHAREF, 0, 128},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, D3DCMP_GREATEREQUAL},
      {D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, 0x80402010},
      {D3DRS_FOGCOLOR, 0, 0xFF808080},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, D3DMCS_COLOR1},
      {D3DRS_COLORWRITEENABLE, 0xF, 0x8},
      {D3DRS_MULTISAMPLEANTIALIAS, TRUE, FALSE},
      {D3DRS_STENCILMASK, 0xFFFFFFFF, 0x8F},
      {D3DRS_DEPTHBIAS, 0, 0x3951B717},
  };
  for (const RenderRow& r : render) {
    DWORD v = 0;
    // The default must be read before the state is set; no state appears twice in the table, so
    // earlier rows do not disturb it.
    ASSERT_EQ(device->GetRenderState(r.state, &v), D3D_OK) << r.state;
    EXPECT_EQ(v, r.initial) << r.state;
    ASSERT_EQ(device->SetRenderState(r.state, r.set), D3D_OK);
    device->GetRenderState(r.state, &v);
    EXPECT_EQ(v, r.set) << r.state;
  }
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(3), 0), D3DERR_INVALIDCALL);

  DWORD v = 0;
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
  device->GetTextureStageState(3, D3DTSS_COLOROP, &v);
  // Stage 0 starts with modulate, while the stages after it start disabled.
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
  device->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX, &v);
  // The default texture coordinate set is the stage's own number.
  EXPECT_EQ(v, 5u);
  // The generation mode and the index share one value, and both parts have to come back.
  device->SetTextureStageState(7, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | 1);
  device->GetTextureStageState(7, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEPOSITION | 1));
  // Stages run from 0 to 7.
  EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
  device->GetSamplerState(2, D3DSAMP_MAGFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
  device->SetSamplerState(2, D3DSAMP_MAXANISOTROPY, 4);
  device->GetSamplerState(2, D3DSAMP_MAXANISOTROPY, &v);
  EXPECT_EQ(v, 4u);

  D3DMATRIX m, out;
  std::memset(&m, 0, sizeof(m));
  m._41 = 5.0f;
  const D3DTRANSFORMSTATETYPE slots[] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE3, D3DTS_WORLD,
                                         D3DTS_WORLDMATRIX(7)};
  for (D3DTRANSFORMSTATETYPE s : slots) {
    device->GetTransform(s, &out);
    EXPECT_EQ(out._11, 1.0f) << s;  // identity until set
    // The matrix has 0 in _11, so a slot that shared storage with an earlier one would fail the
    // identity check at its turn. The slot's number in _42 marks whose matrix is read back.
    m._42 = static_cast<float>(s);
    ASSERT_EQ(device->SetTransform(s, &m), D3D_OK);
    device->GetTransform(s, &out);
    EXPECT_EQ(out._42, static_cast<float>(s));
  }
  EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &m), D3DERR_INVALIDCALL);

  D3DMATERIAL9 mat;
  std::memset(&mat, 0, sizeof(mat));
  mat.Power = 12.0f;
  device->SetMaterial(&mat);
  D3DMATERIAL9 mat_out;
  device->GetMaterial(&mat_out);
  EXPECT_EQ(mat_out.Power, 12.0f);

  D3DLIGHT9 light;
  // A light that has neither been set nor enabled does not exist yet.
  EXPECT_EQ(device->GetLight(3, &light), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->LightEnable(3, TRUE), D3D_OK);  // an unset light enabled is the default one
  ASSERT_EQ(device->GetLight(3, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.z, 1.0f);
  light.Type = D3DLIGHT_POINT;
  light.Range = 10.0f;
  device->SetLight(3, &light);
  BOOL on = FALSE;
  device->GetLightEnable(3, &on);
  EXPECT_TRUE(on);  // setting a light keeps its enable
  device->LightEnable(3, FALSE);
  device->GetLightEnable(3, &on);
  EXPECT_FALSE(on);
  // No light type has this number; the light is refused at an index not used so far.
  light.Type = static_cast<D3DLIGHTTYPE>(9);
  EXPECT_EQ(device->SetLight(4, &light), D3DERR_INVALIDCALL);

  const float plane[4] = {0, 1, 0, -2};
  float plane_out[4];
  ASSERT_EQ(device->SetClipPlane(5, plane), D3D_OK);
  device->GetClipPlane(5, plane_out);
  EXPECT_EQ(plane_out[3], -2.0f);
  // Six clip planes are available, numbered 0 to 5.
  EXPECT_EQ(device->SetClipPlane(6, plane), D3DERR_INVALIDCALL);

  const D3DVIEWPORT9 vp = {10, 20, 100, 50, 0.0f, 0.5f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  D3DVIEWPORT9 vp_out;
  device->GetViewport(&vp_out);
  EXPECT_EQ(vp_out.Y, 20u);
  EXPECT_EQ(vp_out.MaxZ, 0.5f);
  const RECT scissor = {1, 2, 3, 4};
  RECT scissor_out;
  device->SetScissorRect(&scissor);
  device->GetScissorRect(&scissor_out);
  EXPECT_EQ(scissor_out.bottom, 4);

  D3DGAMMARAMP ramp, ramp_out;
  device->GetGammaRamp(0, &ramp_out);
  EXPECT_EQ(ramp_out.green[255], 65535);  // identity at first
  // Differs from the initial ramp, which reaches 65535 at entry 255, so entry 200 reads 200 only
  // if this one was stored.
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i);
  device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
  device->GetGammaRamp(0, &ramp_out);
  EXPECT_EQ(ramp_out.blue[200], 200);

  const float c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  float c_out[8];
  // Two registers of four floats from 254 on: 255 holds 5 to 8, so its last component is 8.
  // Starting at 255 the second would be register 256, one past the end.
  ASSERT_EQ(device->SetVertexShaderConstantF(254, c, 2), D3D_OK);
  device->GetVertexShaderConstantF(255, c_out, 1);
  EXPECT_EQ(c_out[3], 8.0f);
  EXPECT_EQ(device->SetVertexShaderConstantF(255, c, 2), D3DERR_INVALIDCALL);
  // Pixel constants have a shorter range: registers 1 and 2 are filled here, and below 31 + 2
  // passes the limit of 32.
  ASSERT_EQ(device->SetPixelShaderConstantF(1, c, 2), D3D_OK);
  device->GetPixelShaderConstantF(2, c_out, 1);
  EXPECT_EQ(c_out[0], 5.0f);
  EXPECT_EQ(device->SetPixelShaderConstantF(31, c, 2), D3DERR_INVALIDCALL);
  const int ints[4] = {3, 0, 1, 0};
  int ints_out[4];
  // Register 15 is the last of the 16 integer registers.
  device->SetVertexShaderConstantI(15, ints, 1);
  device->GetVertexShaderConstantI(15, ints_out, 1);
  EXPECT_EQ(ints_out[0], 3);
  // A boolean register holds a single BOOL, so two values fill registers 0 and 1.
  const BOOL flags[2] = {TRUE, FALSE};
  BOOL flags_out[2];
  device->SetVertexShaderConstantB(0, flags, 2);
  device->GetVertexShaderConstantB(0, flags_out, 2);
  EXPECT_TRUE(flags_out[0]);
}

// Vertex layout comes either from a declaration or from a flexible format, and setting one clears
// the other. The rest checks which element lists are refused.
TEST_F(NullDeviceTest, DeclarationsAndFlexibleFormatsReplaceEachOther) {
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
  UINT count = 0;
  decl->GetDeclaration(nullptr, &count);
  // The end marker counts too: two elements and D3DDECL_END make three.
  EXPECT_EQ(count, 3u);
  device->SetFVF(0x142);
  device->SetVertexDeclaration(decl);
  // Starts at 1 so that the 0 has to come from the device, which dropped the format when the
  // declaration was set.
  DWORD fvf = 1;
  device->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);
  device->SetFVF(0x142);
  IDirect3DVertexDeclaration9* bound = reinterpret_cast<IDirect3DVertexDeclaration9*>(1);
  device->GetVertexDeclaration(&bound);
  EXPECT_EQ(bound, nullptr);
  decl->Release();

  // The same usage with the same usage index appears twice, so it would be unclear which element
  // supplies the position.
  const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                     D3DDECL_END()};
  EXPECT_EQ(device->CreateVertexDeclaration(twice, &decl), D3DERR_INVALIDCALL);
  // Has no end marker at all and is longer than the 64 elements D3D9 allows, so the search for the
  // end has to give up by itself before it leaves the array.
  std::vector<D3DVERTEXELEMENT9> endless(70, elements[0]);
  for (size_t i = 0; i < endless.size(); ++i) endless[i].UsageIndex = static_cast<BYTE>(i % 16);
  EXPECT_EQ(device->CreateVertexDeclaration(endless.data(), &decl), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, ShadersKeepTheirTextAndRegisters) {
  const std::string text = "// light fragment\nvoid main() {}\n";
  std::vector<DWORD> function;
  // Wraps the text into a function with a version token, the form that the Create calls accept and
  // check.
  ASSERT_TRUE(d3d9_build_shader_function(D3DVS_VERSION(2, 0), text.data(), text.size(), &function));
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(device->CreateVertexShader(function.data(), &vs), D3D_OK);
  UINT size = 0;
  // A null data pointer asks just for the size, which is in bytes; a second call then fetches the
  // data.
  ASSERT_EQ(vs->GetFunction(nullptr, &size), D3D_OK);
  ASSERT_EQ(size, function.size() * 4);
  std::vector<DWORD> back(size / 4);
  ASSERT_EQ(vs->GetFunction(back.data(), &size), D3D_OK);
  EXPECT_EQ(back, function);
  EXPECT_EQ(dynamic_cast<d3d9null::NullVertexShader*>(vs)->text(), text);
  device->SetVertexShader(vs);
  IDirect3DVertexShader9* bound = nullptr;
  device->GetVertexShader(&bound);
  EXPECT_EQ(bound, vs);
  // GetVertexShader added a reference, which is separate from the one returned by creation.
  bound->Release();

  IDirect3DPixelShader9* ps = nullptr;
  EXPECT_EQ(device->CreatePixelShader(function.data(), &ps), D3DERR_INVALIDCALL);  // a vertex function
  std::vector<DWORD> ps30;
  d3d9_build_shader_function(D3DPS_VERSION(3, 0), text.data(), text.size(), &ps30);
  EXPECT_EQ(device->CreatePixelShader(ps30.data(), &ps), D3DERR_INVALIDCALL);  // beyond the card
  const DWORD garbage[8] = {0xFFFF0200, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(device->CreatePixelShader(garbage, &ps), D3DERR_INVALIDCALL);
  EXPECT_EQ(ps, nullptr);
  vs->Release();  // still bound: the device keeps it until it is unbound
  // Drops the device's hold, the last one on the shader.
  device->SetVertexShader(nullptr);
}

// Follows public reference counts and object lifetime apart from each other: a count of 0 does not
// destroy an object that the device still has bound.
TEST_F(NullDeviceTest, ReferenceCounts) {
  IDirect3DTexture9* t = nullptr;
  device->CreateTexture(8, 8, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
  IDirect3DSurface9* level = nullptr;
  t->GetSurfaceLevel(1, &level);
  // One from creation, one from the level surface and one from this AddRef; the next two lines
  // take it back to 1.
  EXPECT_EQ(t->AddRef(), 3u);  // a level shares its texture's count
  t->Release();
  level->Release();

  // Released while bound, the texture lives until the device lets it go.
  device->SetTexture(2, t);
  // Returns 0 because the device's binding is not part of the count callers see, yet the object
  // stays alive.
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(null->live_objects(), 4u);  // front, back and depth buffers, plus the bound texture
  IDirect3DBaseTexture9* still = nullptr;
  // Hands out the texture again, raising its count from 0 to 1, so the Release below returns 0
  // once more without destroying it.
  device->GetTexture(2, &still);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->Release(), 0u);
  // Nothing holds the texture after this, so the number of live objects falls by one.
  device->SetTexture(2, nullptr);
  EXPECT_EQ(null->live_objects(), 3u);

  IDirect3DDevice9* from_texture = nullptr;
  IDirect3DTexture9* t2 = nullptr;
  device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t2, nullptr);
  t2->GetDevice(&from_texture);
  EXPECT_EQ(from_texture, device);
  // GetDevice adds a reference to the device; without this Release the fixture's teardown would
  // not reach 0.
  from_texture->Release();
  t2->Release();
  EXPECT_EQ(t2 = nullptr, nullptr);
}

TEST_F(NullDeviceTest, CursorTakesAnArgbPicture) {
  IDirect3DSurface9* picture = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &picture, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  picture->LockRect(&lr, nullptr, 0);
  // The second pixel of the first row, found again as entry 1 of the cursor image.
  static_cast<DWORD*>(lr.pBits)[1] = 0x80FFFFFF;
  picture->UnlockRect();
  ASSERT_EQ(device->SetCursorProperties(3, 4, picture), D3D_OK);
  EXPECT_EQ(null->cursor_hot_spot_x(), 3u);
  EXPECT_EQ(null->cursor_image()[1], 0x80FFFFFFu);
  // The hot spot must lie inside the 32x32 picture, so 31 is the largest coordinate.
  EXPECT_EQ(device->SetCursorProperties(32, 0, picture), D3DERR_INVALIDCALL);
  // ShowCursor returns the previous visibility: hidden at first, then shown by this call.
  EXPECT_FALSE(device->ShowCursor(TRUE));
  EXPECT_TRUE(device->ShowCursor(FALSE));
  EXPECT_FALSE(null->cursor_visible());
  picture->Release();
  IDirect3DSurface9* wrong = nullptr;
  device->CreateOffscreenPlainSurface(32, 32, D3DFMT_R5G6B5, D3DPOOL_SCRATCH, &wrong, nullptr);
  // The size is right, but the cursor does not accept this format in place of A8R8G8B8.
  EXPECT_EQ(device->SetCursorProperties(0, 0, wrong), D3DERR_INVALIDCALL);
  wrong->Release();
}

// Writes through a lock on the cube and reads through the surface of the same face and level,
// which must share one memory.
TEST_F(NullDeviceTest, CubeTexturesHaveSixFacesOfLevels) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // Sides of 16, 8, 4, 2 and 1.
  EXPECT_EQ(cube->GetLevelCount(), 5u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 2, &lr, nullptr, 0), D3D_OK);
  // Level 2 is 4 texels wide, at 4 bytes each.
  EXPECT_EQ(lr.Pitch, 16);
  static_cast<DWORD*>(lr.pBits)[0] = 9;
  cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 2);
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 2, &face), D3D_OK);
  face->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(static_cast<DWORD*>(lr.pBits)[0], 9u);
  face->UnlockRect();
  face->Release();
  // The faces are numbered 0 to 5.
  EXPECT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(6), 0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  cube->Release();
}

}  // namespace QM_FILE_LOCAL
