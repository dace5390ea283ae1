/*
 * Runs the panel that shows the current selection, through static calls that act on one shared
 * instance. Apart from ShowInstance, these calls work through PeekInstance and fall back to doing
 * nothing, false, -1 or an empty string when it gives null. Rebuild and bar requests only raise
 * flags; the next Update spends them, then checks the info panel and hides a shown panel once
 * nothing is selected. Rebuild picks one of three views, and the health bars listed by that view
 * then drive the power bars. Later refreshes find each unit again from child indices and stored
 * ids.
 */
#include "Game/HudCommand/cSelectionsPanel.h"

#include <cstring>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scripting/ScriptCall.h"

namespace {

// The system clock the floating manager passes each frame, widened so that the first refresh
// time (-1) lies before any of it.
bool Due(int64_t next, uint32_t now) { return next < static_cast<int64_t>(now); }

// Only the object GetSelectedObject returns has its side checked; the other selected objects are
// not looked at.
bool IsOwnSelection() {
  const cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
  return command::SelectedCount() > 0 && selected && selected->m_side == command::LocalSide();
}

}  // namespace

void cSelectionsPanel::ShowInstance() {
  if (cSelectionsPanel* panel = GetInstance()) panel->Show();
}

void cSelectionsPanel::HideInstance() {
  if (PeekInstance()) PeekInstance()->Hide();
}

void cSelectionsPanel::RequestRebuild() {
  if (PeekInstance()) PeekInstance()->m_rebuildRequested = 1;
}

void cSelectionsPanel::RequestBars() {
  if (PeekInstance()) PeekInstance()->m_barsRequested = 1;
}

void cSelectionsPanel::RefreshUnitButtons() {
  if (PeekInstance()) PeekInstance()->RefreshButtons();
}

void cSelectionsPanel::KeepCurrentUnit() {
  if (PeekInstance()) PeekInstance()->m_keepCurrentUnit = 1;
}

int32_t cSelectionsPanel::GetCurrentUnit() { return PeekInstance() ? PeekInstance()->m_currentUnit : -1; }

int16_t cSelectionsPanel::GetFloatingId() { return PeekInstance() ? PeekInstance()->m_id : -1; }

// Negative n reads the attack buttons, shifted by 4: -4 gives slot 0 and -1 gives slot 3. From 0
// to RUN_DIVIDER inclusive, n indexes the button run directly. For any other n the result is false
// and *value is left untouched.
bool cSelectionsPanel::GetButtonValue(int32_t n, int16_t* value) {
  if (!PeekInstance()) return false;
  if (n >= -4 && n <= -1) {
    *value = PeekInstance()->m_attackButtons[n + 4];
    return true;
  }
  if (n >= 0 && n <= RUN_DIVIDER) {
    *value = PeekInstance()->m_buttonRun[n];
    return true;
  }
  return false;
}

// A refused call leaves the earlier callback in place. A name of exactly kMaxCallbackName
// characters is still accepted.
bool cSelectionsPanel::SetSpellButtonFunction(int32_t which, const char* function) {
  if (!PeekInstance() || (which != 0 && which != 1) || !function) return false;
  // A bounded copy: a script cannot make the panel keep an unbounded name.
  if (std::strlen(function) > kMaxCallbackName) return false;
  PeekInstance()->m_callbacks[which].Assign(function);
  return true;
}

cString cSelectionsPanel::GetSpellButtonCallback(int32_t which) {
  return PeekInstance() && (which == 0 || which == 1) ? PeekInstance()->m_callbacks[which] : cString();
}

cString cSelectionsPanel::GetPromoteCallback() {
  return PeekInstance() ? PeekInstance()->m_callbacks[CALLBACK_PROMOTE] : cString();
}

cString cSelectionsPanel::GetCommanderCallback() {
  return PeekInstance() ? PeekInstance()->m_callbacks[CALLBACK_COMMANDER] : cString();
}

cSelectionsPanel::cSelectionsPanel() : cFloatingPanel(PackPosition(kX, kY), kWidth, kHeight, kAnchor) {
  m_id = kFloatingId;
  for (int32_t& entry : m_unitTable) entry = -1;
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_textures[SKIN1] = manager->LoadTexture("VQR Skin1.tga");
  m_textures[SKIN2] = manager->LoadTexture("VQR Skin2.tga");
  m_textures[FUNCTION_BUTTONS] = manager->LoadTexture("FunctionButtons.tga");
  m_textures[PIXEL] = manager->LoadTexture("VQR_1_pixel.tga");
  m_race = command::LocalRace();
  // m_race must be set before this, as it picks the background: the two images sit one above the
  // other in the skin, rows 1 to 205 and rows 209 to 413. The 425 x 205 source is drawn at 320 x
  // 184.
  SetImage(m_textures[SKIN2], 426, m_race == 0 ? 209 : 1, 425, 205, kImageBase, 255, 0, 0, 320, 184);
  SetPriority(kPriority);
}

cSelectionsPanel::~cSelectionsPanel() { ForgetInstance(this); }

void cSelectionsPanel::OnClose() { DestroyInstance(); }

// The position is worked out from the anchor on every call, even when the panel is already shown.
void cSelectionsPanel::Show() {
  m_position = PackPosition(AnchorX(m_anchor, kX), AnchorY(m_anchor, kY));
  if (!m_shown) cFloatingPanel::Show();
}

void cSelectionsPanel::Hide() {
  // Pinned, the panel stays on screen once shown: an empty selection leaves the background.
  if (m_shown && !m_pinned) cFloatingPanel::Hide();
}

// A rebuild takes precedence over a bar refresh, since Rebuild clears both requests and makes the
// bars again.
void cSelectionsPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  if (m_rebuildRequested) {
    Rebuild();
  } else {
    if (m_barsRequested) RefreshBars();
    // A negative m_bandsEnd means no end is awaited. It is compared with the army clock, not with
    // the now passed in, so the two times must not be mixed.
    const bool bandEnded = m_bandsEnd >= 0 && m_bandsEnd <= cArmyInstance::Now();
    // The selection is tested again because it may have changed since the rebuild that set
    // m_ownSelectionShown. The end of a band brings the refresh forward without waiting for the
    // period.
    if (m_ownSelectionShown && (bandEnded || Due(m_nextButtonRefresh, now)) && !command::SelectedBuilding() &&
        IsOwnSelection()) {
      m_nextButtonRefresh = static_cast<int64_t>(now) + kButtonRefreshPeriod;
      RefreshButtons();
    }
  }
  FollowInfoPanel();
  if (m_shown) HideWhenNothingSelected();
}

// The help is added only to a panel without children, so it never joins a unit view and is not
// added twice. It is taken away once the info panel shows nothing (-1), not when it moves on to
// another object.
void cSelectionsPanel::FollowInfoPanel() {
  const int32_t shown = cInfoPanel::ShownObject();
  if (m_childCount == 0) {
    const cBuildingInstance* building = command::LiveBuilding(shown);
    if (building && building->m_kind == BK_DEMONSTONE) AddDemonStoneHelp();
  } else if (m_childCount == 1 && m_helpTextIndex == 0 && shown == -1) {
    // Only the help stands, so the rebuild leaves an empty panel and is not repeated.
    Rebuild();
  }
}

void cSelectionsPanel::HideWhenNothingSelected() {
  if (cSelectionManager::GetMarkerCount() == 0) Hide();
}

void cSelectionsPanel::Rebuild() {
  m_rebuildRequested = 0;
  m_barsRequested = 0;
  if (cGameInputHandler* input = cGameInputHandler::GetInstance()) input->m_panelHoveredObject = -1;
  // The popups are hidden while the old children still exist, before a view below replaces them.
  for (int16_t i = 0; i < m_childCount; ++i) cPopupHelp::HideFor(m_children[i]);
  // A selected building wins over the unit views. In each branch the view comes before
  // BuildPowerBars, which reads the health bars that the view listed.
  if (command::SelectedBuilding()) {
    BuildBuildingView();
    BuildPowerBars();
    m_currentUnit = -1;
    m_ownSelectionShown = 0;
  } else if (IsOwnSelection()) {
    BuildOwnSelectionGrid();
    BuildPowerBars();
    // Unlike the other two branches, this one does not reset m_currentUnit to -1.
    BuildUnitButtons();
    m_ownSelectionShown = 1;
  } else {
    BuildSelectionGrid();
    BuildPowerBars();
    m_currentUnit = -1;
    m_ownSelectionShown = 0;
  }
  // A button under a cursor that has not moved is hovered at once.
  if (cFloatingManager::HasInstance()) cFloatingManager::GetInstance()->m_mouseTaken = 0;
  if (cGameInputHandler* input = cGameInputHandler::GetInstance()) {
    const int32_t screen = GetScreenPosition();
    // OnMouse expects the parent's coordinates, so the panel's screen origin is swapped for its
    // own position: with the mouse at x 500, the panel on screen at 480 and X() at 30, the result
    // is 50.
    const int32_t parentSpace = PackPosition(static_cast<int16_t>(input->m_mouseX - PositionX(screen) + X()),
                                             static_cast<int16_t>(input->m_mouseY - PositionY(screen) + Y()));
    OnMouse(parentSpace, 0);
  }
}

// Children come in pairs sharing one table entry: children 6 and 7 both give entry 3. The negative
// test must come first, because -1 / 2 is 0 in C++ and would name the first unit. An entry whose
// object is not an army gives null.
cArmyInstance* cSelectionsPanel::UnitOfChild(int16_t child) const {
  if (child < 0) return nullptr;
  const int entry = child / 2;
  if (entry >= kUnitTable) return nullptr;
  return dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(m_unitTable[entry]));
}

cFloatingButton* cSelectionsPanel::ButtonChild(int16_t index) const {
  return dynamic_cast<cFloatingButton*>(Child(index));
}

// One 16-bit slot holds both flags, a byte each: which 0 is the low byte, 1 the high byte.
// Clearing which 1 in 0x0101 masks out 0xFF00 and leaves 0x0001. Other values of which do not fit.
void cSelectionsPanel::SetCastableFlag(int which, bool castable) {
  uint16_t flags = static_cast<uint16_t>(m_buttonRun[RUN_CASTABLE]);
  const uint16_t bit = static_cast<uint16_t>(0xFF << (8 * which));
  flags = static_cast<uint16_t>(castable ? (flags & ~bit) | (1 << (8 * which)) : flags & ~bit);
  m_buttonRun[RUN_CASTABLE] = static_cast<int16_t>(flags);
}

namespace {
// Image 0 is the bar's background and image 1 its fill. The fill is rounded down: 50 percent gives
// 16 of 32 pixels on a large bar and 13 of 26 on a small one, while 3 percent of a small bar gives
// 0 and so no fill piece.
void SetBar(cFloatingGraphic* bar, int16_t texture, int16_t sourceX, int32_t percent, bool large) {
  if (!bar) return;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const int16_t width = large ? 32 : 26, height = large ? 4 : 3;
  const int16_t fill = static_cast<int16_t>(width * percent / 100);
  cFloatingImageList& images = bar->m_images;
  // The bars are filled anew on every life change: a bar already drawn keeps its pieces and only
  // its fill's width changes, so that a refresh allocates nothing.
  if (images.size() == 0 || images[0].texture != texture || images[0].sourceX != sourceX)
    bar->SetImage(texture, sourceX, 801, 32, 4, kImageBase, 255, 0, 0, width, height);
  // A width of 0 would take the source's: an empty fill is no piece at all.
  if (fill <= 0) {
    while (images.size() > 1) images.erase(images.size() - 1);
  } else if (images.size() > 1) {
    // Only the width is touched, as the texture and source column were matched above.
    images[1].destWidth = fill;
  } else {
    bar->AddImage(texture, sourceX, 796, 32, 4, kImageBase, 255, 0, 0, fill, height);
  }
  bar->m_mouseEnabled = 0;
}

// The negated test also turns a NaN into 0, and the cap is applied before the cast so that the
// float always fits the integer. Fractions are dropped: 1 of 300 gives 0.
int32_t Percent(float value, int16_t maximum) {
  if (maximum <= 0 || !(value > 0.0f)) return 0;
  const float percent = value * 100.0f / static_cast<float>(maximum);
  return percent >= 100.0f ? 100 : static_cast<int32_t>(percent);
}
}  // namespace

void cSelectionsPanel::SetHealthBar(cFloatingGraphic* bar, int32_t percent, bool large) const {
  SetBar(bar, m_textures[SKIN1], 896, percent, large);
}

void cSelectionsPanel::SetPowerBar(cFloatingGraphic* bar, int32_t percent, bool large) const {
  SetBar(bar, m_textures[SKIN1], 962, percent, large);
}

int32_t cSelectionsPanel::LifePercent(const cArmyInstance& army) {
  return Percent(army.m_stats.m_life, army.m_stats.m_maxLife[cObjectStats::FINAL]);
}

int32_t cSelectionsPanel::PowerPercent(const cArmyInstance& army) {
  return Percent(army.m_stats.m_power, army.m_stats.m_maxPower[cObjectStats::FINAL]);
}

// Needs m_healthBars filled by the view just built. Each bar goes directly below its unit's health
// bar at the same size, and a unit whose maximum power is 0 gets none.
void cSelectionsPanel::BuildPowerBars() {
  m_powerBars.clear();
  m_powerBarUnits.clear();
  for (int i = 0; i < m_healthBars.size(); ++i) {
    auto* health = dynamic_cast<cFloatingGraphic*>(Child(m_healthBars[i]));
    // The health bar is the second child of its pair, so the index before it belongs to the same
    // unit.
    cArmyInstance* army = health ? UnitOfChild(static_cast<int16_t>(m_healthBars[i] - 1)) : nullptr;
    if (!army || army->m_stats.m_maxPower[cObjectStats::FINAL] <= 0) continue;
    auto* bar = new cFloatingGraphic(PackPosition(health->X(), static_cast<int16_t>(health->Y() + health->m_height)),
                                     health->m_width, health->m_height);
    SetPowerBar(bar, PowerPercent(*army), health->m_width == 32);
    const int16_t index = AddChild(bar);
    if (index < 0) {
      // A negative index means the panel did not take the bar, so it is still owned here and must
      // be deleted.
      delete bar;
      return;
    }
    m_powerBars.push_back(index);
    // The unit id is kept beside the index because power bars do not follow the pair rule of
    // UnitOfChild. Both lists must grow together, as RefreshBars reads them with one index.
    m_powerBarUnits.push_back(army->m_id);
  }
}

// Updates existing bars without adding or removing children. A bar whose unit can no longer be
// found keeps its last fill until the next rebuild.
void cSelectionsPanel::RefreshBars() {
  m_barsRequested = 0;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (int i = 0; i < m_healthBars.size(); ++i) {
    auto* bar = dynamic_cast<cFloatingGraphic*>(Child(m_healthBars[i]));
    cArmyInstance* army = UnitOfChild(static_cast<int16_t>(m_healthBars[i] - 1));
    if (bar && army) SetHealthBar(bar, LifePercent(*army), bar->m_width == 32);
  }
  for (int i = 0; i < m_powerBars.size(); ++i) {
    auto* bar = dynamic_cast<cFloatingGraphic*>(Child(m_powerBars[i]));
    auto* army = dynamic_cast<cArmyInstance*>(table->GetObject(m_powerBarUnits[i]));
    if (bar && army) SetPowerBar(bar, PowerPercent(*army), bar->m_width == 32);
  }
}

// Spell callbacks receive the child index, the pressed state and the mouse button as numbers; the
// promote and commander callbacks are called without arguments. An unset callback makes the click
// do nothing here.
void cSelectionsPanel::RunCallback(int which, int16_t child, int32_t pressed, int32_t button) const {
  if (m_callbacks[which].IsEmpty()) return;
  ScriptCall call(m_callbacks[which].GetText(), 0);
  if (which == CALLBACK_SPELL0 || which == CALLBACK_SPELL1)
    call.Call(ScriptValue(static_cast<double>(child)), ScriptValue(static_cast<double>(pressed)),
              ScriptValue(static_cast<double>(button)));
  else
    call.Call();
}
