/*
 * Gives HUD widgets their shared base: image record conversion, parent-relative positions, hover
 * handling, clipping and the draw call for one piece. The mouse is shared through the manager's
 * m_mouseTaken flag: MouseOver fails once it is set and TakeFloatingMouse sets it, so the first
 * widget to take it in a pass wins. For drawing, ComputeClip must run before DrawImage, because it
 * stores the clip state and the percentages that ClipPiece then applies to a piece.
 */
#include "Game/Hud/cFloatingObject.h"

#include <algorithm>
#include <cmath>

#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"

namespace {

// The size each resolution class stands for when images are converted.
struct ClassSize {
  int32_t width, height;
};
constexpr ClassSize kClassSizes[6] = {{1024, 768}, {1024, 768}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200}};

ClassSize SizeOf(int16_t resolutionClass) {
  return resolutionClass >= 0 && resolutionClass < 6 ? kClassSizes[resolutionClass] : kClassSizes[2];
}

}  // namespace

// Offsets scale by from/to and truncate: a destX of 160 going from class 2 to class 3 becomes 160
// * 1024 / 1280 = 128.
cFloatingImage BuildFloatingImage(int16_t fromClass, int16_t toClass, const cFloatingImage& image) {
  const ClassSize from = SizeOf(fromClass), to = SizeOf(toClass);
  if (from.width == to.width && from.height == to.height) return image;
  cFloatingImage out = image;
  out.destX = static_cast<int16_t>(image.destX * from.width / to.width);
  out.destY = static_cast<int16_t>(image.destY * from.height / to.height);
  return out;
}

void ClearFloatingImageList(cFloatingImageList& list) { list.clear(); }

bool AppendFloatingImage(cFloatingImageList& list, const cFloatingImage& image) {
  const int before = list.size();
  list.push_back(image);
  return list.size() == before + 1;
}

cFloatingObject::~cFloatingObject() {
  if (cPopupHelp::HasInstance() && cPopupHelp::GetInstance()->m_owner == this) cPopupHelp::HideFor(this);
}

// Climbs to the root, whose m_position is already absolute: a child at (10, 20) in a panel at
// (100, 50) gives (110, 70).
int32_t cFloatingObject::GetScreenPosition() const {
  if (!m_parent) return m_position;
  const int32_t parent = m_parent->GetScreenPosition();
  return PackPosition(static_cast<int16_t>(PositionX(parent) + X()), static_cast<int16_t>(PositionY(parent) + Y()));
}

// The manager clears the flag at the start of a mouse pass, so a widget has to take the mouse anew
// in each pass to keep its hover state.
bool TakeFloatingMouse() {
  cFloatingManager* manager = cFloatingManager::GetInstance();
  if (manager->m_mouseTaken) return false;
  manager->m_mouseTaken = 1;
  return true;
}

cFloatingObject::cFloatingObject(int32_t position, int16_t width, int16_t height)
    : m_position(position), m_width(width), m_height(height) {}

cFloatingImage cFloatingObject::PackImage(int16_t texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh,
                                          int16_t alpha, int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  cFloatingImage image;
  image.texture = texture;
  image.sourceX = sx;
  image.sourceY = sy;
  image.sourceWidth = sw;
  image.sourceHeight = sh;
  image.red = image.green = image.blue = 255;
  image.alpha = alpha;
  image.destX = dx;
  image.destY = dy;
  image.destWidth = dw == 0 ? sw : dw;
  image.destHeight = dh == 0 ? sh : dh;
  return image;
}

void cFloatingObject::SetImage(int16_t texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t flags,
                               int16_t alpha, int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  SetImage(PackImage(texture, sx, sy, sw, sh, alpha, dx, dy, dw, dh), flags);
}

void cFloatingObject::AddImage(int16_t texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t flags,
                               int16_t alpha, int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  AddImage(PackImage(texture, sx, sy, sw, sh, alpha, dx, dy, dw, dh), flags);
}

bool cFloatingObject::MouseOver(int32_t position, bool edgesIncluded) const {
  const int32_t x = PositionX(position), y = PositionY(position);
  // Panels pass (-1, -1) to their children when the pointer is outside; this test makes that miss
  // even a child whose area covers negative coordinates.
  if (x <= 0 || y <= 0) return false;
  const int32_t left = X(), top = Y(), right = left + m_width, bottom = top + m_height;
  // The right and bottom edges are outside in both modes: at left 5 and width 10, x hits from 5 to
  // 14 with edges included and from 6 to 14 without.
  const bool inside = edgesIncluded ? (x >= left && x < right && y >= top && y < bottom)
                                    : (x > left && x < right && y > top && y < bottom);
  return inside && !cFloatingManager::GetInstance()->m_mouseTaken;
}

bool cFloatingObject::HoverOnly(int32_t position, FloatingHoverCallback callback) {
  if (!m_visible || !m_mouseEnabled) return false;
  if (MouseOver(position, false) && TakeFloatingMouse()) {
    if (m_mouseState == kStateIdle && callback) callback(m_id, 1);
    m_mouseState = kStateHover;
    return true;
  }
  // Also reached when another widget took the mouse first, so an overlapped widget still gets its
  // leave callback.
  if (m_mouseState == kStateHover && callback) callback(m_id, 0);
  m_mouseState = kStateIdle;
  return false;
}

// Stores the visible part as percentages of the object's size: an object at x 100, 200 wide, under
// a clip from x 150, 100 wide, gets left 25 and right 75.
void cFloatingObject::ComputeClip(const int16_t* clip, int32_t absolute) {
  m_clipState = kClipWhole;
  if (!clip) return;
  const int32_t px = PositionX(absolute), py = PositionY(absolute);
  const int32_t w = m_width, h = m_height;
  // An object without area has nothing to show through a clip (and no percentages).
  if (w <= 0 || h <= 0) {
    m_clipState = kClipHidden;
    return;
  }
  const int32_t rx = clip[0], ry = clip[1], rw = clip[2], rh = clip[3];
  if (rx >= px + w || ry >= py + h || rx + rw <= px || ry + rh <= py) {
    m_clipState = kClipHidden;
    return;
  }
  if (rx <= px && ry <= py && rx + rw >= px + w && ry + rh >= py + h) return;
  m_clipState = kClipPart;
  const int32_t left = std::max(px, rx), top = std::max(py, ry);
  // Right and bottom are the last visible pixels, hence the + 1 when they become percentages.
  const int32_t right = std::min(px + w - 1, rx + rw - 1), bottom = std::min(py + h - 1, ry + rh - 1);
  m_clip[0] = static_cast<int16_t>((left - px) * 100 / w);
  m_clip[1] = static_cast<int16_t>((top - py) * 100 / h);
  m_clip[2] = static_cast<int16_t>((right - px + 1) * 100 / w);
  m_clip[3] = static_cast<int16_t>((bottom - py + 1) * 100 / h);
}

// A piece is cut by the object's percentages, taken of its own size: with left 25 and right 75, a
// source 64 wide at 0 becomes 32 wide at 16, and a destination 200 wide moves 50 right and shrinks
// to 100.
bool cFloatingObject::ClipPiece(int16_t src[4], float dst[2], int16_t size[2]) const {
  if (m_clipState == kClipHidden) return false;
  if (m_clipState == kClipWhole) return true;
  if (dst[0] + size[0] < 0.0f || dst[0] >= 1024.0f || dst[1] + size[1] < 0.0f || dst[1] >= 768.0f) return false;
  const int32_t l = m_clip[0], t = m_clip[1], r = m_clip[2], b = m_clip[3];
  const int32_t sw = src[2], sh = src[3], dw = size[0], dh = size[1];
  src[0] = static_cast<int16_t>(src[0] + sw * l / 100);
  src[1] = static_cast<int16_t>(src[1] + sh * t / 100);
  src[2] = static_cast<int16_t>(sw * r / 100 - sw * l / 100);
  src[3] = static_cast<int16_t>(sh * b / 100 - sh * t / 100);
  dst[0] = std::trunc(dst[0] + static_cast<float>(dw * l / 100));
  dst[1] = std::trunc(dst[1] + static_cast<float>(dh * t / 100));
  size[0] = static_cast<int16_t>(dw * (r - l) / 100);
  size[1] = static_cast<int16_t>(dh * (b - t) / 100);
  return true;
}

void cFloatingObject::DrawImage(cVorlTexture* texture, int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx,
                                float dy, int16_t dw, int16_t dh, int16_t alpha, int16_t red, int16_t green,
                                int16_t blue) {
  if (!texture) return;
  int16_t src[4] = {sx, sy, sw, sh};
  float dst[2] = {dx, dy};
  int16_t size[2] = {dw, dh};
  if (!ClipPiece(src, dst, size)) return;
  if (alpha == 255 && red == 255 && green == 255 && blue == 255) {
    texture->Draw(src[0], src[1], src[2], src[3], dst[0], dst[1], size[0], size[1], 0.0f, false);
  } else {
    // Packs the colour as ARGB; the masks keep a channel above 255 from spilling into its
    // neighbour. Alpha 128 on white gives 0x80FFFFFF.
    const uint32_t colour = (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
                            (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
    texture->DrawTinted(src[0], src[1], src[2], src[3], dst[0], dst[1], size[0], size[1], colour, 0.0f, nullptr);
  }
}
