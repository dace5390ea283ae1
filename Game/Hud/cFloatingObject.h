// The root of every widget drawn over the 3D view: position and size in the 1024x768 virtual
// screen, the hover and press state, the clip of the last draw, and the image record with its
// conversion between resolution classes.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"

class cVorlTexture;

// One drawn piece of a HUD texture.
struct cFloatingImage {
  int16_t texture;  // slot of the floating manager's texture table; -1 none
  int16_t sourceX, sourceY, sourceWidth, sourceHeight;
  int16_t red, green, blue, alpha;
  int16_t destX, destY;  // offset from the object's position
  int16_t destWidth, destHeight;
};

using cFloatingImageList = VectorDynArray<cFloatingImage>;

// The record converted from one resolution class to another (destination offsets scale, sizes
// stay). Classes outside 0..5 count as class 2.
cFloatingImage BuildFloatingImage(int16_t fromClass, int16_t toClass, const cFloatingImage& image);
void ClearFloatingImageList(cFloatingImageList& list);
// Appends a record; false when the list cannot grow.
bool AppendFloatingImage(cFloatingImageList& list, const cFloatingImage& image);

// Positions travel packed: x in the low, y in the high 16 bits.
inline int32_t PackPosition(int16_t x, int16_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
inline int16_t PositionX(int32_t p) { return static_cast<int16_t>(static_cast<uint32_t>(p) & 0xFFFF); }
inline int16_t PositionY(int32_t p) { return static_cast<int16_t>(static_cast<uint32_t>(p) >> 16); }

// Image list flags.
enum : int32_t {
  kImageBase = 0x1,
  kImageHover = 0x2,
  kImagePressed = 0x4,
  kImageDisabled = 0x8,
  kImageChecked = 0x10,
  kImageCheckedHover = 0x20,
  kImageCheckedPressed = 0x40,
  kImageCheckedDisabled = 0x80,
  kImageDisabledOverlay = 0x100,
};

typedef void (*FloatingHoverCallback)(int16_t id, int32_t entered);
typedef void (*FloatingClickCallback)(int16_t id, int32_t pressed, int32_t button);

class cFloatingObject {
public:
  enum { kStateIdle = 0, kStateHover = 1, kStateLeft = 2, kStateRight = 3, kStateMiddle = 4 };
  enum { kClipWhole = 0, kClipHidden = 1, kClipPart = 2 };

  cFloatingObject(int32_t position, int16_t width, int16_t height);
  // An object that owns the tooltip takes it down, so that no tooltip outlives its owner.
  virtual ~cFloatingObject();
  cFloatingObject(const cFloatingObject&) = delete;
  cFloatingObject& operator=(const cFloatingObject&) = delete;

  // Offset: the parent's absolute position; clip: (x, y, width, height) absolute, or null.
  virtual void Draw(int32_t offset, const int16_t* clip) = 0;
  // The position is in the parent's space; true when the object holds the mouse.
  virtual bool OnMouse(int32_t position, int32_t button) = 0;
  virtual void Update(uint32_t) {}
  virtual void SetImage(const cFloatingImage&, int32_t) {}
  virtual void AddImage(const cFloatingImage&, int32_t) {}
  virtual void SetResolution(int16_t resolutionClass) { m_resolution = resolutionClass; }
  virtual void SetWidth(int16_t width) { m_width = width; }
  virtual void SetHeight(int16_t height) { m_height = height; }

  // The packed forms: tint white; a destination size of 0 takes the source's.
  void SetImage(int16_t texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t flags, int16_t alpha,
                int16_t dx, int16_t dy, int16_t dw, int16_t dh);
  void AddImage(int16_t texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t flags, int16_t alpha,
                int16_t dx, int16_t dy, int16_t dw, int16_t dh);
  static cFloatingImage PackImage(int16_t texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t alpha,
                                  int16_t dx, int16_t dy, int16_t dw, int16_t dh);

  void ComputeClip(const int16_t* clip, int32_t absolute);
  // One piece, honouring the clip state.
  void DrawImage(cVorlTexture* texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw,
                 int16_t dh, int16_t alpha, int16_t red, int16_t green, int16_t blue);
  // The part of a piece the clip leaves, source rect then destination rect; false when nothing
  // of it is drawn.
  bool ClipPiece(int16_t src[4], float dst[2], int16_t size[2]) const;

  // The absolute position: the parents' positions added up.
  int32_t GetScreenPosition() const;
  int16_t X() const { return PositionX(m_position); }
  int16_t Y() const { return PositionY(m_position); }
  // Whether a point in the parent's space is over the object and the mouse is still free:
  // strict on every side, or with the left and top edges included.
  bool MouseOver(int32_t position, bool edgesIncluded) const;

  int32_t m_position;
  int16_t m_width;
  int16_t m_height;
  uint8_t m_visible = 1;
  uint8_t m_mouseEnabled = 1;
  int16_t m_mouseState = kStateIdle;
  int16_t m_id = 0;
  int16_t m_clip[4] = {-1, -1, -1, -1};  // left, top, right, bottom in percent
  int32_t m_clipState = kClipWhole;
  cFloatingObject* m_parent = nullptr;
  int16_t m_resolution = 2;

protected:
  // The mouse handling of a widget that only reacts to hovering (a graphic, a text): the
  // callback hears the pointer come (1) and go (0).
  bool HoverOnly(int32_t position, FloatingHoverCallback callback);
};

// Takes the mouse for this pass of the manager; false when another widget already has.
bool TakeFloatingMouse();
