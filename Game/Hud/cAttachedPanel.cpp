/*
 * Keeps a HUD panel on the screen position of a map object or a fixed world point. Each Update
 * gets the world point, projects it, scales it to the 1024 x 768 virtual screen and lets PlaceAt
 * apply offset and alignment; the panel is then shown there or hidden. The object is held by id
 * and looked up again each time, so its removal ends in a hidden panel, not a stale pointer.
 */
#include "Game/Hud/cAttachedPanel.h"

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Game/Map/cUtility.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Hud/HudObject.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

namespace {

// What PlaceAt subtracts from the projected point. With alignment 4 (half width, full height) a
// 100 x 40 panel for the point (500, 300) goes to (450, 260), its bottom centre on the point.
struct Correction {
  bool fullWidth, halfWidth, fullHeight, halfHeight;
};
// Which point of the panel sits on the projected point, by alignment 0..8.
constexpr Correction kAlignments[9] = {
    {false, true, false, true},  {false, false, false, true}, {true, false, false, true},
    {false, true, false, false}, {false, true, true, false},  {false, false, false, false},
    {false, false, true, false}, {true, false, false, false}, {true, false, true, false}};

}  // namespace

cAttachedPanel::cAttachedPanel(int16_t width, int16_t height, cMapObjectActiveInstance* object, int32_t anchor)
    : cFloatingPanel(PackPosition(-1, -1), width, height, anchor) {
  // A null object leaves the panel unattached, and so hidden.
  if (object) {
    m_instanceId = object->m_id;
    m_attachment = kAttachObject;
  }
  FirstProjection();
}

cAttachedPanel::cAttachedPanel(int16_t width, int16_t height, const float point[3], int32_t anchor)
    : cFloatingPanel(PackPosition(-1, -1), width, height, anchor) {
  if (point) {
    for (int i = 0; i < 3; ++i) m_worldPoint[i] = point[i];
    m_attachment = kAttachPoint;
  }
  FirstProjection();
}

cAttachedPanel::~cAttachedPanel() = default;

// Runs inside the constructors, where virtual calls still reach this class's own GetWorldPoint and
// Hide; a derived override takes part from the next Reproject on.
void cAttachedPanel::FirstProjection() {
  m_offset[0] = m_offset[1] = -1;
  m_alignment = 0;
  Reproject();
  m_offset[0] = m_offset[1] = 0;
}

bool cAttachedPanel::GetWorldPoint(float out[3]) {
  if (m_attachment == kAttachPoint) {
    for (int i = 0; i < 3; ++i) out[i] = m_worldPoint[i];
    return true;
  }
  if (m_attachment != kAttachObject) return false;
  cMapObjectActiveInstance* object = HudObject(m_instanceId);
  if (!object) {
    // Forgetting the id keeps the panel from following a later object that gets the same one. The
    // attachment kind stays, so further calls fail until something new is attached.
    m_instanceId = kNoInstance;
    return false;
  }
  if (!object->m_actor) return false;
  D3DVECTOR p;
  object->m_actor->get_position(&p);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  return true;
}

cMapObjectActiveInstance* cAttachedPanel::AttachedObject() const { return HudObject(m_instanceId); }

bool cAttachedPanel::GetRaisedWorldPoint(float out[3]) {
  // The qualified call skips overrides, so a derived GetWorldPoint can call this method without
  // endless recursion.
  if (!cAttachedPanel::GetWorldPoint(out)) return false;
  if (const cMapObjectActiveInstance* object = AttachedObject())
    if (object->m_type) out[2] += object->m_type->m_stats.m_heightOffset * object->m_scale;
  return true;
}

void cAttachedPanel::AttachToObject(cMapObjectActiveInstance* object) {
  if (!object) {
    // The panel is not moved here; the next Reproject hides it.
    m_attachment = kAttachNone;
    return;
  }
  m_instanceId = object->m_id;
  m_attachment = kAttachObject;
  Reproject();
}

void cAttachedPanel::AttachToPoint(const float point[3]) {
  // Drops the old object, so that AttachedObject no longer answers with it. Unlike the
  // constructor, this needs a non-null point.
  m_instanceId = kNoInstance;
  for (int i = 0; i < 3; ++i) m_worldPoint[i] = point[i];
  m_attachment = kAttachPoint;
  Reproject();
}

bool cAttachedPanel::PlaceAt(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
  x += m_offset[0];
  y += m_offset[1];
  // An alignment outside 0..8 is treated as 0, which centres the panel on the point.
  const Correction& c = kAlignments[m_alignment >= 0 && m_alignment < 9 ? m_alignment : 0];
  if (c.fullWidth) x -= m_width;
  if (c.halfWidth) x -= m_width >> 1;
  if (c.fullHeight) y -= m_height;
  if (c.halfHeight) y -= m_height >> 1;
  *outX = x;
  *outY = y;
  return m_width + x >= 0 && x - m_width < 1024 && m_height + y >= 0 && y - m_height < 768;
}

void cAttachedPanel::Reproject() {
  float point[3];
  int32_t x = -1, y = -1;
  bool placed = false;
  if (m_attachment != kAttachNone && GetWorldPoint(point) && main_view.can_render()) {
    // Only the rectangle test decides: a point the projection calls out of view may still
    // leave part of the panel on the screen.
    int sx = -100000, sy = -100000;
    cUtility::WorldToScreen(point[0], point[1], point[2], &sx, &sy);
    // On a 1600 x 1200 view the pixel (800, 600) becomes (512, 384).
    if (main_view.width > 0 && main_view.height > 0 && main_view.width != 1024) {
      sx = sx * 1024 / main_view.width;
      sy = sy * 768 / main_view.height;
    }
    placed = PlaceAt(sx, sy, &x, &y);
  }
  if (placed) {
    m_position = PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
    Show();
  } else {
    m_position = PackPosition(-1, -1);
    Hide();
  }
}

void cAttachedPanel::Hide() {
  cFloatingPanel::Hide();
  m_visible = 0;
}

void cAttachedPanel::Update(uint32_t now) {
  // Moves the panel first, so the base update works with this frame's position.
  Reproject();
  cFloatingPanel::Update(now);
}
