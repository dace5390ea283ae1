/*
 * Picks the 2D pixel layer's format from the display, wraps Direct3D surfaces so that pixels can
 * be reached through a plain pointer, and writes a surface out as a bitmap file. A surface comes
 * in through create, attach or reattach; lock then supplies the pointer and pitch that the pixel
 * functions use, and describe refreshes size and format. Colour conversion depends on the pixel
 * layer's current mode, which is shared by all surfaces, so code that needs a surface's own format
 * switches the mode first.
 */
#include "Engine/ar3d/DisplaySurface.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/Pixel.h"
#include "Engine/ilib/Util.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// Display format

int8_t DisplayFormat::state = 0;
uint8_t DisplayFormat::palette_loaded = 0;
IDirect3DDevice9* DisplayFormat::device = nullptr;
uint8_t DisplayFormat::palette[256][4] = {};
int32_t DisplayFormat::pixel_format = -1;

void DisplayFormat::init(IDirect3DDevice9* d) {
  if (device) device->Release();
  device = d;
  if (device) device->AddRef();
  state = 3;
  palette_loaded = 0;
  int32_t code = -1;
  D3DDISPLAYMODE mode{};
  // With no device, or when the query fails, code stays -1 and takes the same path as a format
  // without a code: a message box, then code 3.
  if (device && SUCCEEDED(device->GetDisplayMode(0, &mode))) code = format_to_code(mode.Format);
  if (code < 0) {
    ErrorHandler::message_box("%s", "Cannot determine the pixel format of this display mode.");
    code = 3;
  }
  pixel_format = code;
  pixel_set_mode(code);
  pixel_build_light_tables(code);
}

bool read_palette_file(const char* file_name, uint8_t rgb[768]) {
  if (!file_name || !Util::file_exists(file_name)) return false;
  File file;
  if (!file.open(file_name, 0, 0)) return false;
  // A short file is refused before reading, so no read error box asks to retry.
  const bool ok = file.size() >= 8 + 768 && file.seek(8, -1) >= 0 && file.read(rgb, 768) != 0;
  file.close();
  return ok;
}

int DisplayFormat::load_palette(const char* file_name) {
  uint8_t rgb[768];
  // The file is read into a local buffer first, so a failed read leaves the palette untouched.
  if (!read_palette_file(file_name, rgb)) {
    char line[300];
    std::snprintf(line, sizeof line, "%s is missing or short: the standard palette stays black",
                  file_name ? file_name : "");
    startup_log(line);
    return 0;
  }
  // Spreads packed triples over four-byte entries: entry 2 takes rgb[6], rgb[7] and rgb[8]. The
  // fourth byte is not written.
  for (int i = 0; i < 256; ++i) {
    palette[i][0] = rgb[i * 3];
    palette[i][1] = rgb[i * 3 + 1];
    palette[i][2] = rgb[i * 3 + 2];
  }
  palette_loaded = 1;
  return 1;
}

void DisplayFormat::release() {
  palette_loaded = 0;
  if (device) device->Release();
  device = nullptr;
  state = 0;
}

// ---------------------------------------------------------------------------
// Surfaces

DisplaySurface back_buffer_surface;
DisplaySurface depth_surface;

namespace {

void store8(uint8_t* a, uint32_t v) { a[0] = static_cast<uint8_t>(v); }
// The copy through memcpy allows an address that is not aligned for a 16-bit write.
void store16(uint8_t* a, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(a, &w, 2);
}
// Writes exactly three bytes, so the next pixel is not touched: 0x123456 is stored as 56 34 12.
void store24(uint8_t* a, uint32_t v) {
  store16(a, v);
  a[2] = static_cast<uint8_t>(v >> 16);
}
void store32(uint8_t* a, uint32_t v) { std::memcpy(a, &v, 4); }

// The surface's format made current in the pixel layer for the life of the scope.
class PixelModeScope {
public:
  // A negative code means an unknown format and leaves the current mode in place.
  explicit PixelModeScope(int32_t code) : saved_(pixel_get_mode()) {
    if (code >= 0 && code != saved_) pixel_set_mode(code);
  }
  // Compares with the mode in force now, so a switch made inside the scope by other code is undone
  // too.
  ~PixelModeScope() {
    if (pixel_get_mode() != saved_) pixel_set_mode(saved_);
  }

private:
  PixelMode saved_;
};

}  // namespace

// Without a surface, or when the description fails, the fields keep their previous values.
void DisplaySurface::describe() {
  D3DSURFACE_DESC desc{};
  if (!surface || FAILED(surface->GetDesc(&desc))) return;
  pixel_format = format_to_code(desc.Format);
  width = desc.Width;
  height = desc.Height;
  bytes_per_pixel = static_cast<uint32_t>(format_bytes_per_pixel(desc.Format));
}

bool DisplaySurface::create(uint32_t w, uint32_t h, int32_t code) {
  // The old surface goes first, so it is lost even when the creation below fails.
  release();
  IDirect3DDevice9* device = RenderDevice::device;
  const D3DFORMAT format = code_to_format(code == -1 ? DisplayFormat::pixel_format : code);
  IDirect3DSurface9* made = nullptr;
  if (!device || format == D3DFMT_UNKNOWN ||
      FAILED(device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SCRATCH, &made, nullptr)) || !made)
    return false;
  // The creation call already returned a reference, so none is added here; attach has to add its
  // own. That way release can drop exactly one in both cases.
  surface = made;
  owned = 1;
  locked = 0;
  lock_depth = 0;
  lock_stack = 0;
  describe();
  return true;
}

void DisplaySurface::attach(IDirect3DSurface9* s) {
  release();
  surface = s;
  if (surface) surface->AddRef();
  owned = 0;
  locked = 0;
  lock_depth = 0;
  lock_stack = 0;
  describe();
}

// A lock belongs to the surface it was taken on, so it is ended on the old one and taken again on
// the new one, which also fetches the new memory address and pitch. Unlike attach, this keeps the
// stack of saved lock states, so a save made before the swap can still be restored after it.
void DisplaySurface::reattach(IDirect3DSurface9* s) {
  const bool was_locked = locked != 0;
  if (was_locked) unlock();
  if (surface) surface->Release();
  surface = s;
  if (surface) surface->AddRef();
  if (was_locked)
    lock();
  else
    describe();
}

void DisplaySurface::release() {
  // The unlock needs the surface pointer, so it must come before the reference is dropped.
  if (locked) unlock();
  if (surface) surface->Release();
  surface = nullptr;
}

// Locks are not counted: locking twice succeeds, and a single unlock ends it. Callers that nest
// use the lock-state stack instead.
bool DisplaySurface::lock() {
  if (locked) return true;
  if (!surface) return false;
  D3DLOCKED_RECT rect{};
  const HRESULT hr = surface->LockRect(&rect, nullptr, D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) {
    ErrorHandler::fatal("Cannot lock surface %x", static_cast<unsigned>(hr));
    return false;
  }
  // Two copies are kept so that drawing code can move bits and pitch, and reset_origin can bring
  // them back.
  bits = lock_bits = static_cast<uint8_t*>(rect.pBits);
  pitch = lock_pitch = rect.Pitch;
  locked = 1;
  describe();
  return true;
}

// The bits pointer is not cleared, so test locked, not bits, to learn whether the memory may be
// used.
void DisplaySurface::unlock() {
  if (!locked) return;
  if (surface) surface->UnlockRect();
  locked = 0;
}

// Shifts the current state in at bit 0: saving locked, unlocked, locked gives binary 101. On a
// 17th save the cast drops the oldest bit and the depth stays at 16.
void DisplaySurface::push_lock_state() {
  lock_stack = static_cast<uint16_t>((lock_stack << 1) | (locked ? 1 : 0));
  if (lock_depth < 16) ++lock_depth;
}

// The newest saved state; an empty stack has none to give back.
bool DisplaySurface::pop_lock_state() {
  // Callers check lock_depth first, because decrementing an 8-bit zero would wrap to 255.
  const bool was = (lock_stack & 1) != 0;
  lock_stack = static_cast<uint16_t>(lock_stack >> 1);
  --lock_depth;
  return was;
}

// Pairs with restore_lock, which locks again only if the surface was locked at this point. Each
// save needs its matching restore, or later restores read the wrong bit.
void DisplaySurface::save_and_unlock() {
  push_lock_state();
  unlock();
}

void DisplaySurface::restore_lock() {
  if (lock_depth == 0) return;
  if (pop_lock_state()) lock();
}

// Pairs with restore_unlock, which leaves the surface locked if the caller had it locked already.
void DisplaySurface::save_and_lock() {
  push_lock_state();
  lock();
}

void DisplaySurface::restore_unlock() {
  if (lock_depth == 0) return;
  if (!pop_lock_state()) unlock();
}

void DisplaySurface::put_pixel(int x, int y, uint32_t value) {
  // With a pitch of 2560 and 4 bytes per pixel, pixel (10, 2) lies at 2 * 2560 + 10 * 4 = 5160
  // bytes.
  uint8_t* a = bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * bytes_per_pixel;
  switch (bytes_per_pixel) {
    case 2: store16(a, value); break;
    case 3: store24(a, value); break;
    case 4: store32(a, value); break;
    default:
      for (uint32_t i = 0; i < bytes_per_pixel && i < 4; ++i) a[i] = static_cast<uint8_t>(value >> (8 * i));
      break;
  }
}

uint32_t DisplaySurface::get_pixel(int x, int y) const {
  const uint8_t* a = bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * bytes_per_pixel;
  // A pixel of two bytes comes back unsigned here; read_pixel widens it with its sign.
  const uint32_t v = read_pixel(a);
  return bytes_per_pixel == 2 ? v & 0xFFFFu : v;
}

uint32_t DisplaySurface::read_pixel(const uint8_t* a) const {
  switch (bytes_per_pixel) {
    // The sign is carried up, so 0xF800 comes back as 0xFFFFF800.
    case 2: {
      int16_t v;
      std::memcpy(&v, a, 2);
      return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    case 3: return le_n(a, 3);
    case 4: {
      uint32_t v;
      std::memcpy(&v, a, 4);
      return v;
    }
    default: return 0;
  }
}

// Lets a drawing loop choose the store routine once instead of per pixel. The result is null for
// other sizes, including 0 on a surface not yet described.
DisplaySurface::PixelWriter DisplaySurface::pixel_writer() const {
  switch (bytes_per_pixel) {
    case 1: return &store8;
    case 2: return &store16;
    case 3: return &store24;
    case 4: return &store32;
    default: return nullptr;
  }
}

uint32_t DisplaySurface::rgb_to_pixel(uint8_t red, uint8_t green, uint8_t blue) {
  // Red goes in the lowest byte: red 0x12, green 0x34, blue 0x56 are passed on as 0x563412.
  return pixel_pack(static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16);
}

void DisplaySurface::pixel_to_rgb(uint32_t value, uint8_t* rgb) {
  const uint32_t c = pixel_unpack(value);
  rgb[0] = static_cast<uint8_t>(c);
  rgb[1] = static_cast<uint8_t>(c >> 8);
  rgb[2] = static_cast<uint8_t>(c >> 16);
}

// The entries are valid only for the pixel mode in force during the call, so set the mode before
// building and rebuild after a change.
void DisplaySurface::build_remap16(const uint8_t* palette, int count, uint16_t* out) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(rgb_to_pixel(palette + i * 3));
}

void DisplaySurface::build_remap32(const uint8_t* palette, int count, uint32_t* out) {
  for (int i = 0; i < count; ++i) out[i] = rgb_to_pixel(palette + i * 3);
}

void DisplaySurface::fill_rect(int x1, int y1, int x2, int y2, uint32_t colour) {
  if (!locked || bytes_per_pixel < 2 || bytes_per_pixel > 4) return;
  PixelModeScope mode(pixel_format);
  pixel_fill_rect(bits, pitch, x1, y1, x2, y2, colour);
}

int DisplaySurface::save_bmp(const char* file_name) {
  // Every way out below must call restore_unlock, so that the caller gets back the lock state it
  // had.
  save_and_lock();
  if (!locked) {
    restore_unlock();
    return 0;
  }
  PixelModeScope mode(pixel_format);
  File file;
  if (!file.create(file_name, 1, 0)) {
    restore_unlock();
    return 0;
  }
  // For 640 by 480 this is 921600 bytes, and the file size in the header is 921654 with the 54
  // header bytes.
  const uint32_t image = width * height * 3;
  uint8_t header[54] = {'B', 'M'};
  put_le(header + 2, 54 + image, 4);
  put_le(header + 10, 54, 4);
  put_le(header + 14, 40, 4);
  put_le(header + 18, width, 4);
  put_le(header + 22, height, 4);
  put_le(header + 26, 1, 2);
  put_le(header + 28, 24, 2);
  put_le(header + 34, image, 4);
  bool ok = file.write(header, 54) != 0;

  // Without a device the ramp becomes the identity: i * 257 shifted right by 8 gives i again.
  D3DGAMMARAMP ramp{};
  if (RenderDevice::device)
    RenderDevice::device->GetGammaRamp(0, &ramp);
  else
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);

  // One row at a time, from the bottom.
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  uint8_t* row = static_cast<uint8_t*>(Mem::alloc(row_bytes, "Engine\\ar3d\\surface", __LINE__));
  // Testing ok first stops at the first failed write, while the cleanup below still runs. The
  // decrement inside the test lets the unsigned y reach row 0 and stop.
  for (uint32_t y = height; ok && y-- > 0;) {
    const uint8_t* src = bits + static_cast<ptrdiff_t>(y) * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t rgb[3];
      pixel_to_rgb(read_pixel(src + static_cast<size_t>(x) * bytes_per_pixel), rgb);
      // The file stores blue, green, red, the reverse of the order pixel_to_rgb delivers.
      row[x * 3] = static_cast<uint8_t>(ramp.blue[rgb[2]] >> 8);
      row[x * 3 + 1] = static_cast<uint8_t>(ramp.green[rgb[1]] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(ramp.red[rgb[0]] >> 8);
    }
    ok = file.write(row, static_cast<int>(row_bytes)) != 0;
  }
  Mem::del(row, "Engine\\ar3d\\surface", __LINE__);
  file.close();
  restore_unlock();
  return ok ? 1 : 0;
}

float segment_distance_sq(float ax, float ay, float bx, float by, float px, float py) {
  const float abx = bx - ax, aby = by - ay;
  const float apx = px - ax, apy = py - ay;
  const float l = abx * abx + aby * aby;
  const float h = apx * abx + apy * aby;
  const float ap = apx * apx + apy * apy;
  // h runs from 0 to l while the foot of the perpendicular lies on the segment. For A (0, 0), B
  // (4, 0), P (1, 3): l = 16, h = 4, cross = -12, and 144 / 16 = 9. The test on l also keeps a
  // zero length out of the division.
  if (l > 0.0f && h >= 0.0f && h <= l) {
    const float cross = apx * aby - apy * abx;
    return cross * cross / l;
  }
  // Beyond either end the nearer end point decides.
  const float bpx = px - bx, bpy = py - by;
  const float bp = bpx * bpx + bpy * bpy;
  return ap < bp ? ap : bp;
}
