/*
 * Puts a two-frame repair sign over a building and takes it off again. ShowFor is the way in: it
 * looks for the building's panel in a list of live panels, makes one only when the sign goes on,
 * and passes the flag to SetRepairIcon. The constructor and destructor keep that list in step with
 * the panels that exist. Update then follows the building: it closes the panel with it, hides it
 * with its model, swaps the frames and refreshes position and priority.
 */
#include "Game/Hud/cCrownPanel.h"

#include <algorithm>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cHealthBar.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

std::vector<cCrownPanel*>& Panels() {
  static std::vector<cCrownPanel*> panels;
  return panels;
}

cBuildingInstance* BuildingOf(cMapObjectActiveInstance* object) {
  return object && object->m_activeKind == KIND_BUILDING ? KindCast<cBuildingInstance>(object) : nullptr;
}

// Frames lie side by side in the texture, 50 pixels each, so frame 1 starts at x 50. The sign is
// centred on the panel and stands above its top edge: a panel 120 wide puts it at x 35, y -50.
cFloatingImage SignImage(int16_t texture, int16_t frame, int16_t width) {
  return cFloatingObject::PackImage(texture, static_cast<int16_t>(50 * frame), 0, 50, 50, 255,
                                    static_cast<int16_t>((width - 50) / 2), -50, 50, 50);
}

}  // namespace

cCrownPanel* cCrownPanel::Find(int32_t buildingId) {
  for (cCrownPanel* panel : Panels())
    if (panel->m_instanceId == buildingId) return panel;
  return nullptr;
}

void cCrownPanel::ShowFor(cBuildingInstance& building, bool on) {
  cCrownPanel* panel = Find(building.m_id);
  if (!panel && on) panel = new cCrownPanel(&building);
  if (panel) panel->SetRepairIcon(on);
}

cCrownPanel::cCrownPanel(cBuildingInstance* building) : cAttachedPanel(100, 32, building, 4) {
  m_width = cHealthBar::BarWidth(KIND_BUILDING, false, 0.0f);
  // The model's size wins over the health bar's width when it is known: a bounding radius of 300
  // gives a panel 120 wide.
  if (building && building->m_actor) {
    BoundingSphere sphere{};
    if (building->m_actor->get_bounding_sphere(&sphere)) m_width = static_cast<int16_t>(sphere.radius * 0.4f);
  }
  m_offset[0] = 0;
  m_offset[1] = 4;
  m_alignment = 4;
  m_priority = 0;
  Panels().push_back(this);
}

cCrownPanel::~cCrownPanel() {
  std::vector<cCrownPanel*>& panels = Panels();
  panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

void cCrownPanel::SetRepairIcon(bool on) {
  if (!on) {
    if (m_sign >= 0 && m_sign < m_childCount) {
      delete m_children[m_sign];
      m_children[m_sign] = nullptr;
      --m_childCount;
    }
    m_sign = -1;
    return;
  }
  // A repeated call while the sign is up must not add a second child or restart the animation.
  if (m_sign >= 0) return;
  const bool demon = cStatisticsManager::IsDemonSide(cGameMode::Get().GetLocalSide());
  m_texture = cFloatingManager::GetInstance()->LoadTexture(demon ? "Demon_repair.tga" : "Repair.tga");
  auto* sign = new cFloatingGraphic(PackPosition(0, 0), 50, 50);
  sign->m_mouseEnabled = 0;
  m_frame = 0;
  sign->SetImage(SignImage(m_texture, m_frame, m_width));
  m_sign = AddChild(sign);
  // Without a free child slot the sign is still ours to delete. m_sign stays negative, so the next
  // call with true tries again.
  if (m_sign < 0) delete sign;
  m_frameTime = cGameTimer::GameTime();
  Show();
  Reproject();
}

bool cCrownPanel::OnMouse(int32_t, int32_t) { return false; }

// The panel is gone after this call, which is why Update returns at once without touching a
// member.
void cCrownPanel::OnClose() {
  Unregister();
  delete this;
}

bool cCrownPanel::GetWorldPoint(float out[3]) { return GetRaisedWorldPoint(out); }

void cCrownPanel::Update(uint32_t now) {
  cBuildingInstance* building = BuildingOf(AttachedObject());
  // The sign goes with its building.
  if (!building || !building->m_alive) {
    m_instanceId = kNoInstance;
    OnClose();
    return;
  }
  // Hidden rather than closed, so the sign and its current frame are kept for an update that finds
  // the model shown again.
  if (!building->m_actor || !building->m_actor->shown) {
    Hide();
    return;
  }
  Show();
  // 1 - m_frame flips between 0 and 1, which moves the source x between 0 and 50 in the image
  // already set.
  if (m_sign >= 0 && cGameTimer::GameTime() - m_frameTime > kFrameTime) {
    m_frame = static_cast<int16_t>(1 - m_frame);
    m_frameTime = cGameTimer::GameTime();
    auto* sign = static_cast<cFloatingGraphic*>(m_children[m_sign]);
    if (sign->m_images.size() == 1) sign->m_images[0].sourceX = static_cast<int16_t>(50 * m_frame);
  }
  cAttachedPanel::Update(now);
  float point[3];
  if (GetWorldPoint(point)) m_priority = cHealthBar::ViewPriority(point);
}
