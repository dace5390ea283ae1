/*
 * Builds, updates and disposes of the bars that float over map objects. EnsureFor finds an
 * object's bar in one shared list or makes it; the constructor adds the bar to that list and the
 * destructor takes it out. Update ends a bar whose object is gone, hides one that has no reason to
 * show, and otherwise moves it and calls Refresh. Refresh rebuilds strips and icons where their
 * cached values differ and sets the priority from the distance to the camera target. A bar deletes
 * itself in OnClose, so a pointer to it must not be used past that call.
 */
#include "Game/Hud/cHealthBar.h"

#include <algorithm>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/View.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Objects/KindCast.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cGameSettings.h"

namespace {

// Every bar of the game, found by its object's id; the manager's teardown closes them.
std::vector<cHealthBar*>& Bars() {
  static std::vector<cHealthBar*> bars;
  return bars;
}

bool IsDemonstone(const cMapObjectActiveInstance* object) {
  return object->m_activeKind == KIND_BUILDING && KindCast<const cBuildingInstance>(object)->m_kind == BK_DEMONSTONE;
}

float BoundingRadius(const cMapObjectActiveInstance* object) {
  // No actor or no sphere gives 0, and so a bar of width 0.
  BoundingSphere sphere{};
  if (!object->m_actor || !object->m_actor->get_bounding_sphere(&sphere)) return 0.0f;
  return sphere.radius;
}

// Strip source columns of "VQR Skin1.tga": an army's is 32 wide, any other object's 100.
constexpr int16_t kArmyStripX = 896, kOtherStripX = 694, kPowerStripX = 962;
constexpr int16_t kFillY = 795, kBackY = 800;
constexpr int16_t kDigitX = 736, kDigitY = 815, kBadgeY = 844, kCommanderX = 934;
constexpr int16_t kLevelX[4] = {870, 886, 902, 918};  // levels 2 to 5

// Replaces a piece's one image in place: the per-frame redraw allocates nothing.
void ReplaceImage(cFloatingGraphic* piece, const cFloatingImage& image) {
  if (piece->m_images.size() == 1)
    piece->m_images[0] = BuildFloatingImage(2, piece->m_resolution, image);
  else
    piece->SetImage(image);
}

}  // namespace

cHealthBar* cHealthBar::Find(int32_t instanceId) {
  for (cHealthBar* bar : Bars())
    if (bar->m_instanceId == instanceId) return bar;
  return nullptr;
}

cHealthBar* cHealthBar::EnsureFor(cMapObjectActiveInstance* object) {
  if (!object) return nullptr;
  if (cHealthBar* bar = Find(object->m_id)) return bar;
  // The new bar enters the list in its constructor, so the next call for this id finds it.
  return new cHealthBar(object);
}

void cHealthBar::DropFor(int32_t instanceId) {
  if (cHealthBar* bar = Find(instanceId)) bar->OnClose();
}

int cHealthBar::Count() { return static_cast<int>(Bars().size()); }

int16_t cHealthBar::BarWidth(int32_t activeKind, bool demonstone, float radius) {
  const float factor = activeKind == KIND_ARMY ? 0.8f : demonstone ? 0.6f : 0.4f;
  // The fraction is cut off before the cap: an army of radius 30 gets 24, one of radius 50 would
  // get 40 and is held to 32.
  const int32_t width = static_cast<int32_t>(radius * factor);
  return static_cast<int16_t>(std::min(width, activeKind == KIND_ARMY ? 32 : 100));
}

int16_t cHealthBar::DistancePriority(const float camera[3], const float point[3]) {
  // The sum is the squared distance in units of 100, so no root is needed for the order. Points
  // 300 apart on one axis and 400 on another give 9 + 16 = 25 and priority -25.
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = (camera[i] - point[i]) / 100.0f;
    sum += d * d;
  }
  return sum >= 32768.0f ? int16_t{-32768} : static_cast<int16_t>(-static_cast<int32_t>(sum));
}

cHealthBar::cHealthBar(cMapObjectActiveInstance* object)
    : cAttachedPanel(BarWidth(object->m_activeKind, IsDemonstone(object), BoundingRadius(object)), 4, object, 4) {
  m_skin = cFloatingManager::GetInstance()->LoadTexture("VQR Skin1.tga");
  m_side = object->m_side;
  const int16_t w = m_width;
  struct Made {
    int16_t y, width, height;
    bool shown;
  };
  const Made made[kChildren] = {{0, w, 4, true},  {0, w, 4, true},    {4, w, 4, false},
                                {4, w, 4, false}, {0, 10, 10, false}, {0, 15, 15, false}};
  for (int i = 0; i < kChildren; ++i) {
    auto* piece = new cFloatingGraphic(PackPosition(0, made[i].y), made[i].width, made[i].height);
    piece->m_visible = made[i].shown ? 1 : 0;
    piece->m_mouseEnabled = 0;
    // A full panel returns -1 and leaves the piece with the caller, so it is deleted here; Piece
    // later turns that -1 into null.
    m_children[i] = AddChild(piece);
    if (m_children[i] < 0) delete piece;
  }
  if (cFloatingGraphic* group = Piece(kGroupIcon))
    group->SetImage(PackImage(m_skin, kDigitX, kDigitY, 10, 10, 255, 20, -10, 10, 10));
  if (cFloatingGraphic* level = Piece(kLevelIcon))
    level->SetImage(PackImage(m_skin, kLevelX[0], kBadgeY, 15, 15, 255, 0, -12, 15, 15));
  Bars().push_back(this);
  UpdateImages(object);
  UpdateIcons(object);
  Reproject();
}

cHealthBar::~cHealthBar() {
  std::vector<cHealthBar*>& bars = Bars();
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

bool cHealthBar::OnMouse(int32_t, int32_t) { return false; }

void cHealthBar::OnClose() {
  Unregister();
  // Nothing may touch the bar after this, which is why Update returns straight after OnClose.
  delete this;
}

bool cHealthBar::GetWorldPoint(float out[3]) { return GetRaisedWorldPoint(out); }

cFloatingGraphic* cHealthBar::Piece(int index) const {
  // This m_children holds indices and hides the base class's array of pointers, which is therefore
  // named in full.
  const int16_t child = m_children[index];
  return child >= 0 && child < m_childCount ? static_cast<cFloatingGraphic*>(cFloatingPanel::m_children[child])
                                            : nullptr;
}

bool cHealthBar::ShouldShow(cMapObjectActiveInstance* object) const {
  if (!object || !object->m_alive || object->m_gridPos.IsNone() || !object->IsOnScreen()) return false;
  if (object->m_selected || object->m_hovered) return true;
  const int32_t now = cGameTimer::GetInstance()->m_total;
  // A fight at 50000 keeps the bar up to and including 60000; -1 means no fight.
  return object->m_lastCombatTime != -1 && now - object->m_lastCombatTime <= kCombatShowTime;
}

void cHealthBar::Update(uint32_t now) {
  if (m_attachment != kAttachObject) return;
  cMapObjectActiveInstance* object = AttachedObject();
  // The bar goes with its object: a later object under the same id gets a bar of its own.
  if (!object) {
    OnClose();
    return;
  }
  if (!ShouldShow(object)) {
    Hide();
    return;
  }
  Show();
  cAttachedPanel::Update(now);
  if (X() == -1 && Y() == -1) return;
  Refresh(object);
}

void cHealthBar::Refresh(cMapObjectActiveInstance* object) {
  UpdateImages(object);
  UpdateIcons(object);
  float point[3];
  // Without a world point the last priority stays.
  if (GetWorldPoint(point)) m_priority = ViewPriority(point);
}

int16_t cHealthBar::ViewPriority(const float point[3]) {
  const float camera[3] = {main_view.camera.target.x, main_view.camera.target.y, main_view.camera.target.z};
  return DistancePriority(camera, point);
}

void cHealthBar::UpdateImages(cMapObjectActiveInstance* object) {
  // A new owner draws in its own colours.
  if (object->m_side != m_side) {
    m_side = object->m_side;
    // Forgetting the cached percentages makes the strips be built again below.
    m_lastHealth = m_lastPower = -1;
  }
  const bool army = object->m_activeKind == KIND_ARMY;
  const int16_t stripWidth = army ? 32 : 100;
  int16_t stripX = army ? kArmyStripX : kOtherStripX;
  // The strip for other sides lies one column to the right: 896 + 32 + 1 = 929 for an army, 694 +
  // 100 + 1 = 795 for the rest.
  if (object->m_side != cGameMode::Get().GetLocalSide()) stripX = static_cast<int16_t>(stripX + stripWidth + 1);
  const cObjectStats& stats = object->m_stats;
  // At least 1, since the percentage divides by it.
  const int32_t maxLife = static_cast<int32_t>(stats.m_maxLife[2]) > 0 ? stats.m_maxLife[2] : 1;
  // A boss that each side brings down on its own shows the local side's share of its life.
  const int16_t local = cGameMode::Get().GetLocalSide();
  const float life =
      (stats.m_class & 0xFF) == CLASS_DIABLO && local >= 0 && local < 8 ? stats.m_sideLife[local] : stats.m_life;
  // Life loses its fraction first: 37.9 of 150 counts as 37 and gives 24 percent. Life above the
  // maximum counts as 100.
  const int16_t health = static_cast<int16_t>(std::min(static_cast<int32_t>(life) * 100 / maxLife, 100));
  const auto fill = [&](int back, int front, int16_t x, int16_t percentage) {
    if (cFloatingGraphic* piece = Piece(back))
      ReplaceImage(piece, PackImage(m_skin, x, kBackY, stripWidth, 4, 255, 0, 0, m_width, 4));
    if (cFloatingGraphic* piece = Piece(front)) {
      // At 50 percent a bar 32 wide is filled to 16; at 3 percent the division gives 0 and the
      // fill is hidden.
      const int16_t w = static_cast<int16_t>(percentage * m_width / 100);
      // A zero destination width would take the source's: an empty bar shows no fill.
      ReplaceImage(piece, PackImage(m_skin, x, kFillY, stripWidth, 4, 255, 0, 0, w, 4));
      piece->m_visible = w > 0 ? 1 : 0;
    }
  };
  if (health != m_lastHealth) {
    fill(kHealthBack, kHealthFill, stripX, std::max<int16_t>(health, 0));
    m_lastHealth = health;
  }
  // Without a maximum there is no division, and the power strips stay hidden as the constructor
  // left them.
  if (stats.m_maxPower[2] > 0) {
    const int16_t power = static_cast<int16_t>(std::min(stats.m_power * 100.0f / stats.m_maxPower[2], 100.0f));
    if (power != m_lastPower) {
      fill(kPowerBack, kPowerFill, kPowerStripX, std::max<int16_t>(power, 0));
      if (cFloatingGraphic* piece = Piece(kPowerBack)) piece->m_visible = 1;
      m_lastPower = power;
    }
  }
}

void cHealthBar::UpdateIcons(cMapObjectActiveInstance* object) {
  if (object->m_activeKind == KIND_BUILDING) return;
  if (object->m_activeKind == KIND_ARMY) {
    const int32_t group = KindCast<cArmyInstance>(object)->m_unitGroupId;
    m_groupShown = group;
    const int16_t slot = group >= 0 && cGameInputHandler::HasInstance()
                             ? cGameInputHandler::GetInstance()->FindGroupShortcut(group)
                             : int16_t{-1};
    if (cFloatingGraphic* icon = Piece(kGroupIcon)) {
      const bool shown = slot >= 0 && cGameSettings::GetInstance()->m_show_groupid != 0;
      icon->m_visible = shown ? 1 : 0;
      if (shown) {
        // The digits stand 10 apart with 0 last: slot 1 reads from 736, slot 9 from 816 and slot 0
        // from 826.
        const int16_t x = static_cast<int16_t>(slot == 0 ? kDigitX + 90 : kDigitX + 10 * (slot - 1));
        // The image is rebuilt when the source column changes, not on each frame.
        if (icon->m_images.size() == 0 || icon->m_images[0].sourceX != x)
          ReplaceImage(icon, PackImage(m_skin, x, kDigitY, 10, 10, 255, 20, -10, 10, 10));
      }
    }
  }
  m_levelShown = object->m_stats.m_level;
  int16_t x = -1;
  // Sides outside 0 to 7 are not looked up and count as having no commanders.
  const cCommanderList* commanders =
      object->m_side >= 0 && object->m_side < 8 ? cMoraleManager::GetList(object->m_side) : nullptr;
  // A commander's badge takes the place of the level badge. Level 2 reads from 870 and level 5
  // from 918; a level below 2 or above 5 leaves the icon hidden.
  if (commanders && commanders->Contains(object))
    x = kCommanderX;
  else if (m_levelShown >= 2 && m_levelShown <= 5)
    x = kLevelX[m_levelShown - 2];
  if (cFloatingGraphic* icon = Piece(kLevelIcon)) {
    icon->m_visible = x >= 0 ? 1 : 0;
    if (x >= 0 && (icon->m_images.size() == 0 || icon->m_images[0].sourceX != x))
      ReplaceImage(icon, PackImage(m_skin, x, kBadgeY, 15, 15, 255, 0, -12, 15, 15));
  }
}
