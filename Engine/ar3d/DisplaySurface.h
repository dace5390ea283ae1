// The engine's thin 2D layer over Direct3D surfaces: the display's pixel format with the
// standard 256-colour palette (`DisplayFormat`), and `DisplaySurface`, which wraps a surface,
// locks it and gives the 2D pixel layer a pointer, a pitch and a pixel format to draw into.
// The screen surface wraps the device's back buffer, the depth surface its depth-stencil
// surface.
#pragma once

#include "Platform/d3d9/D3D9.h"

#include <cstdint>

struct DisplayFormat {
  static int8_t state;  // 3 after init, 0 after release
  static uint8_t palette_loaded;
  static IDirect3DDevice9* device;
  static uint8_t palette[256][4];  // red, green, blue, unused
  static int32_t pixel_format;     // pixel-format code of the display; -1 unknown

  // Takes the display's pixel format (R5G6B5 with a box when it has no code) and makes it the
  // 2D pixel layer's.
  static void init(IDirect3DDevice9* device);
  // The 768 bytes of RGB triples behind the file's first 8 bytes. A palette file that is
  // missing or short leaves the palette as it was: 0, with the reason in the start-up log.
  static int load_palette(const char* file_name);
  static bool is_ready() { return state >= 3; }
  static void release();
};

// Reads the 768 palette bytes of a palette file (behind its 8-byte header) without boxes;
// false when the file is missing or shorter.
bool read_palette_file(const char* file_name, uint8_t rgb[768]);

class DisplaySurface {
public:
  IDirect3DSurface9* surface = nullptr;
  uint32_t owned = 0;  // 1: made by create; 0: a device surface wrapped by attach
  uint32_t locked = 0;
  uint8_t* bits = nullptr;  // drawing origin
  int32_t pitch = 0;
  uint8_t* lock_bits = nullptr;  // as the last lock gave them
  int32_t lock_pitch = 0;
  uint32_t width = 0, height = 0;
  int32_t pixel_format = -1;
  uint32_t bytes_per_pixel = 0;
  uint8_t lock_depth = 0;   // entries on the lock stack
  uint16_t lock_stack = 0;  // one bit per saved lock state, newest in bit 0

  DisplaySurface() = default;
  ~DisplaySurface() { release(); }
  DisplaySurface(const DisplaySurface&) = delete;
  DisplaySurface& operator=(const DisplaySurface&) = delete;

  // An offscreen surface of its own (code -1: the display's format). False, holding nothing,
  // when the device refuses it.
  bool create(uint32_t width, uint32_t height, int32_t code);
  void attach(IDirect3DSurface9* surface);
  // Swaps the wrapped surface, keeping a lock in place across the swap.
  void reattach(IDirect3DSurface9* surface);
  void release();

  // A surface that cannot be locked is fatal; without a surface nothing happens (false).
  bool lock();
  void unlock();
  // Lock-state stack, 16 deep: older states fall off the bottom.
  void save_and_unlock();
  void restore_lock();
  void save_and_lock();
  void restore_unlock();

  uint32_t get_width() const { return width; }
  uint32_t get_height() const { return height; }
  uint32_t byte_size() const { return width * height * bytes_per_pixel; }
  void reset_origin() {
    bits = lock_bits;
    pitch = lock_pitch;
  }

  // Pixel access on the locked surface; the caller keeps x and y inside it.
  void put_pixel(int x, int y, uint32_t value);
  uint32_t get_pixel(int x, int y) const;
  uint32_t read_pixel(const uint8_t* address) const;
  typedef void (*PixelWriter)(uint8_t* address, uint32_t value);
  PixelWriter pixel_writer() const;

  // Colour conversion in the 2D pixel layer's current format.
  static uint32_t rgb_to_pixel(uint8_t red, uint8_t green, uint8_t blue);
  static uint32_t rgb_to_pixel(const uint8_t* rgb) { return rgb_to_pixel(rgb[0], rgb[1], rgb[2]); }
  static void pixel_to_rgb(uint32_t value, uint8_t* rgb);
  static void build_remap16(const uint8_t* palette, int count, uint16_t* out);
  static void build_remap32(const uint8_t* palette, int count, uint32_t* out);

  // Inclusive corners, in the surface's own format.
  void fill_rect(int x1, int y1, int x2, int y2, uint32_t colour);

  // An 8-bit bitmap of the 2D pixel layer (Blit.h) drawn at (x, y) on the locked surface:
  // opaque, keyed (index 255 not drawn) or run-length; mirrored left to right or not; whole, or
  // clipped to `clip`, a rectangle of the drawn image with inclusive corners. `remap` is the
  // caller's 256-entry table in the surface's pixel size (16-bit for 2 bytes, 32-bit for 3 and
  // 4); without one a table is built from the 768-byte `palette`. The surface's format becomes
  // the pixel layer's. Pixels that would land outside the surface are left out, so a bitmap
  // partly off the surface never writes beyond its memory; other pixel sizes draw nothing.
  enum BitmapKind { BITMAP_OPAQUE, BITMAP_KEYED, BITMAP_RLE };
  struct BitmapClip {
    int x1, y1, x2, y2;
  };
  void draw_bitmap(BitmapKind kind, int x, int y, const uint8_t* bitmap, bool mirrored, const BitmapClip* clip,
                   const void* remap, const uint8_t* palette);
  // A 24-bit Windows bitmap of the surface through the device's gamma ramp. 1 when written.
  int save_bmp(const char* file_name);

private:
  void describe();
  void push_lock_state();
  bool pop_lock_state();
};

extern DisplaySurface back_buffer_surface;
extern DisplaySurface depth_surface;

// The squared distance from point P to segment AB; a segment of length 0 gives |AP|^2.
float segment_distance_sq(float ax, float ay, float bx, float by, float px, float py);
