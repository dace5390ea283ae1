/*
 * Shows the portrait, name, bars and details of one map object in a HUD panel. Update calls
 * Refresh, where ChooseObject goes down a list of sources, from the object under the mouse to a
 * remembered building, and takes the first id it gets. If that object is alive, the panel opens
 * after a delay and BuildContents fills it; if not, HideContents hides the children. Texts, fonts
 * and bar images are compared with what is already shown before they are replaced, and
 * HideContents resets the cached values for the next object. Clicks on the arrows and portrait act
 * on the id last shown.
 */
#include "Game/Hud/cInfoPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Framework/Text/cFont.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Framework/Text/TextFormat.h"
#include "Game/Hud/HudObject.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Platform/win32/Win32Time.h"

namespace {

constexpr int32_t kAnchor = 9;
constexpr int16_t kX = 188, kY = -183;
constexpr int32_t kCentreBoth = 0x14, kVCentre = 0x10;
constexpr int16_t kValueFont = 10, kRaisedFont = 17, kLoweredFont = 18;
// The name line reaches to the panel's right edge, where no row stands beside it. A name too
// wide for its heading face takes the next smaller one, so that "(home city)" or an army's type
// after its own name still shows; one too wide for the smallest ends in dots.
constexpr int16_t kNameX = 25, kNameWidth = 300;
// Tried from left to right; the last one is used even when the name does not fit.
constexpr int16_t kNameFonts[] = {7, 12, 13};
constexpr uint32_t kEllipsis = 0x40;
// Portrait cells are this big in their texture.
constexpr int16_t kPortraitCell = 64;

// The side's record while the game's scenario stands; a panel of a game being torn down or set
// up may ask before it does.
const cGameSide* GameSide(int16_t side) {
  return cGameScenarioData::HasInstance() ? cGameScenarioData::SideInGame(side) : nullptr;
}

cMapObjectActiveInstance* LiveObject(int32_t id) {
  cMapObjectActiveInstance* object = HudObject(id);
  return object && object->m_alive ? object : nullptr;
}

cFloatingText* NewText(int16_t x, int16_t y, int16_t width, int16_t height, int16_t font, int32_t flags) {
  cFloatingText* text = new cFloatingText(PackPosition(x, y), width, height, font, "");
  text->m_justification = flags;
  text->m_mouseEnabled = 0;
  return text;
}

// The best of the selection: the army with the highest final leadership (the first on a tie),
// else the first selected building; -1 for an empty selection.
int32_t BestOfSelection() {
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 1, -1);
  int32_t first = -1, best = -1;
  // Starting at 0 means a leadership of 0 or less does not win here; with 0, 5 and 5 the second
  // army is taken, and with zeros alone the first.
  int16_t most = 0;
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (first == -1) first = o->m_id;
    const int16_t leadership = o->m_stats.m_leadership[2];
    if (leadership > most) {
      best = o->m_id;
      most = leadership;
    }
  }
  if (best == -1) best = first;
  if (best != -1) return best;
  it.Init(cListManager::LIST_SELECTION, 2, -1);
  const cMapObjectActiveInstance* building = it.First();
  return building ? building->m_id : -1;
}

}  // namespace

int16_t cInfoPanel::LocalSide() { return cGameMode::Get().GetLocalSide(); }

const char* cInfoPanel::TagText(const char* tag) { return cTextLibrary::Text(tag); }

void cInfoPanel::ShowInstance() {
  if (cInfoPanel* panel = GetInstance()) panel->Show();
}

void cInfoPanel::HideInstance() {
  if (PeekInstance()) PeekInstance()->Hide();
}

void cInfoPanel::ClearObject() {
  if (!PeekInstance()) return;
  // The next Refresh chooses again, so this lasts until then.
  PeekInstance()->m_shownObject = -1;
  PeekInstance()->HideContents();
}

int32_t cInfoPanel::ShownObject() { return PeekInstance() ? PeekInstance()->m_shownObject : -1; }

void cInfoPanel::OnClose() { DestroyInstance(); }

cInfoPanel::cInfoPanel() : cFloatingPanel(PackPosition(kX, kY), 328, 184, kAnchor) {
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_skin1 = manager->LoadTexture("VQR Skin1.tga");
  m_skin2 = manager->LoadTexture("VQR Skin2.tga");
  const cGameSide* side = GameSide(LocalSide());
  // Without a side record the mortal background is used.
  const bool demon = side && side->m_race != cSide::kMortal;
  AddImage(m_skin2, 0, demon ? 1 : 209, 425, 205, kImageBase, 255, 0, 0, 328, 184);
  // The id of a child is its index in the panel, which owns it from here on; the members are plain
  // pointers for later updates.
  const auto child = [this](cFloatingObject* object) { object->m_id = AddChild(object); };

  m_badge = new cFloatingGraphic(PackPosition(11, 30), 14, 15);
  m_badge->SetImage(m_skin2, 221, 452, 18, 19, kImageBase, 255, 0, 0, 14, 15);
  m_badge->m_mouseEnabled = 0;
  child(m_badge);
  child(m_name = NewText(kNameX, 28, kNameWidth, 30, kNameFonts[0], kEllipsis));
  child(m_description = NewText(80, 77, 222, 90, 22, 0x11));
  child(m_description2 = NewText(80, 122, 244, 45, 22, kCentreBoth));
  m_portrait = new cFloatingButton(PackPosition(10, 49), 64, 64);
  m_portrait->m_clickCallback = OnPortraitClick;
  child(m_portrait);
  m_statsFrame = new cFloatingGraphic(PackPosition(76, 70), 252, 100);
  m_statsFrame->SetImage(m_skin2, 9, 496, 294, 113, kImageBase, 255, 0, 0, 252, 100);
  m_statsFrame->m_mouseEnabled = 0;
  child(m_statsFrame);
  child(m_lifeBar = new cFloatingGraphic(PackPosition(18, 115), 50, 10));
  child(m_powerBar = new cFloatingGraphic(PackPosition(18, 140), 50, 10));
  for (int r = 0; r < kStatRows; ++r) {
    // Rows 0 to 3 go in the left column and later ones in the right, 18 apart: row 5 would have
    // its label at 207, 52 and its value at 295, 52.
    const int16_t y = static_cast<int16_t>(34 + 18 * (r % 4));
    child(m_statLabels[r] = NewText(r < 4 ? 81 : 207, y, 88, 18, kValueFont, kVCentre));
    child(m_statValues[r] = NewText(r < 4 ? 169 : 295, y, 38, 18, kValueFont, kVCentre));
  }
  child(m_lifeText = NewText(-8, 122, 102, 20, kValueFont, kCentreBoth));
  child(m_powerText = NewText(-8, 147, 102, 20, kValueFont, kCentreBoth));
  for (int i = 0; i < kConditions; ++i)
    child(m_conditions[i] = new cFloatingGraphic(PackPosition(static_cast<int16_t>(80 + 12 * i), 55), 10, 10));
  // Morale and rank read like the statistics above them: the value stands on its label's line,
  // the explanation on the lines below.
  child(m_morale[0] = NewText(81, 106, 50, 18, kValueFont, kVCentre));
  child(m_morale[1] = NewText(133, 106, 74, 18, 9, kVCentre));
  for (int i = 2; i < kMoraleTexts; ++i)
    child(m_morale[i] = NewText(81, static_cast<int16_t>(129 + 12 * (i - 2)), 126, 12, 9, kVCentre));
  child(m_rank[0] = NewText(207, 106, 40, 18, kValueFont, kVCentre));
  child(m_rank[1] = NewText(249, 106, 84, 18, 9, kVCentre));
  child(m_rank[4] = NewText(272, 129, 126, 12, 9, kVCentre));
  child(m_rank[2] = NewText(207, 129, 126, 12, 9, kVCentre));
  child(m_rank[3] = NewText(207, 141, 126, 12, 9, kVCentre));
  const auto arrow = [&](int16_t x, int16_t sourceX, FloatingClickCallback click) {
    cFloatingButton* button = new cFloatingButton(PackPosition(x, 150), 19, 11);
    // One image for each of three states: source rows 405, 420 and 435 with the masks 1, 2 and 4.
    for (int state = 0; state < 3; ++state)
      button->SetImage(m_skin1, sourceX, static_cast<int16_t>(405 + 15 * state), 25, 15,
                       static_cast<int16_t>(1 << state), 255, 0, 0, 19, 11);
    button->m_clickCallback = click;
    child(button);
    return button;
  };
  m_previous = arrow(14, 233, OnPreviousClick);
  m_next = arrow(54, 258, OnNextClick);
  child(m_population = NewText(104, 67, 180, 100, 11, 0x0c));
}

cInfoPanel::~cInfoPanel() { ForgetInstance(this); }

void cInfoPanel::Show() {
  if (m_shown) return;
  m_position = PackPosition(AnchorX(m_anchor, kX), AnchorY(m_anchor, kY));
  cFloatingPanel::Show();
}

void cInfoPanel::Hide() {
  if (m_shown) cFloatingPanel::Hide();
}

void cInfoPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  Refresh(now);
}

// The order of the tests is the order of precedence: mouse, last jump, current unit, command
// panel, best of the selection, remembered building. Some of these ids are returned without a test
// for life, which Refresh makes afterwards.
int32_t cInfoPanel::ChooseObject() const {
  const cInputHandler* input = cInputHandler::GetCurrent();
  const cStratMapMenu* strat = cStratMapMenu::HasInstance() ? cStratMapMenu::GetInstance() : nullptr;
  // What lies under the mouse counts only where the mouse is on the map itself.
  if (input && !input->m_overHud && !(strat && strat->m_Open && strat->IsMouseOver()) && input->m_hoveredObject != -1)
    return input->m_hoveredObject;
  // The settlement the player stepped to counts while it stays selected: the cursor is never
  // cleared, and would otherwise hold the panel on it past every later selection.
  if (input && input->m_lastJump != -1) {
    const cMapObjectActiveInstance* jumped = LiveObject(input->m_lastJump);
    if (jumped && jumped->m_selected) return input->m_lastJump;
  }
  const int32_t unit = cSelectionsPanel::GetCurrentUnit();
  if (unit != -1) return unit;
  if (cCommandPanel::HasInstance() && cCommandPanel::GetInstance()->m_currentObjectId != -1)
    return cCommandPanel::GetInstance()->m_currentObjectId;
  const int32_t best = BestOfSelection();
  if (best != -1) return best;
  // The remembered building counts only while it is still alive and selected, so an old one does
  // not come back by itself.
  const cMapObjectActiveInstance* remembered = LiveObject(m_rememberedBuilding);
  if (remembered && remembered->m_selected && remembered->m_activeKind == KIND_BUILDING) return remembered->m_id;
  return -1;
}

void cInfoPanel::Refresh(uint32_t now) {
  // While sliding the panel drops to 10, below the default priority of 50; at rest it stands at
  // 1010, above it.
  SetPriority(m_slide.active ? 10 : 1010);
  const int32_t chosen = ChooseObject();
  // A dead object ends the choice: the later rules are not asked for a stand-in.
  const cMapObjectActiveInstance* object = LiveObject(chosen);
  m_shownObject = object ? chosen : -1;
  if (!object) {
    // Clearing the deadline makes the next object wait the full delay again if the panel is still
    // closed. An open panel stays open with its children hidden.
    m_openTime = -1;
    HideContents();
    return;
  }
  if (object->m_activeKind == KIND_BUILDING && object->m_selected) m_rememberedBuilding = object->m_id;
  if (!m_shown) {
    // The first call with an object sets the deadline and the later ones wait for it. The sum is
    // taken in 64 bits, as a 32-bit sum near the timer's end would wrap to a small number and open
    // the panel at once.
    if (m_openTime == -1) m_openTime = static_cast<int64_t>(now) + kOpenDelay;
    if (static_cast<int64_t>(now) < m_openTime) return;
    Show();
    m_openTime = -1;
  }
  BuildContents();
}

void cInfoPanel::HideContents() {
  for (int16_t i = 0; i < m_childCount; ++i) m_children[i]->m_visible = 0;
  m_rememberedBuilding = -1;
  m_namedObject = -1;
  // No real value is -1: bar widths run from 0 to 50 and badge cells from 0 to 8, so the first
  // build for the next object replaces the images.
  m_lifeFill = m_powerFill = m_badgeCell = -1;
}

void cInfoPanel::SetNameLine(const char* value) {
  cString* shown = m_name->GetText();
  m_name->m_visible = 1;
  // The same text has been measured already, so the font search is skipped.
  if (std::strcmp(shown->GetText() ? shown->GetText() : "", value) == 0) return;
  shown->Assign(value);
  // Without the font system nothing is measured and the first face is taken.
  int16_t font = kNameFonts[0];
  if (cFontSystem::HasInstance())
    for (int16_t candidate : kNameFonts) {
      // Kept when the loop runs out, which leaves the last face for a name wider than 300 in every
      // one.
      font = candidate;
      if (cFont(candidate).GetTextWidth(value) <= kNameWidth) break;
    }
  if (font != m_name->m_fontIndex) m_name->SetFont(font);
}

void cInfoPanel::SetText(cFloatingText* text, const char* value) {
  cString* shown = text->GetText();
  // The string is assigned only when it differs, as an unchanged text may be set again at each
  // refresh.
  if (std::strcmp(shown->GetText() ? shown->GetText() : "", value) != 0) shown->Assign(value);
  text->m_visible = 1;
}

void cInfoPanel::BuildNameLine(const cMapObjectActiveInstance& object) {
  m_namedObject = object.m_id;
  // An object's own name stands as given (or as its tag's text); a type's identifier is no
  // name for a player, its text tag is.
  const char* own = object.m_name.GetText();
  // The order is the object's own name, its type's text, then whatever the library gives for a
  // null tag.
  const char* name = own && own[0]   ? TagText(own)
                     : object.m_type ? TagText(object.m_type->m_text.GetText())
                                     : TagText(nullptr);
  const cGameSide* side = GameSide(LocalSide());
  // Home means the start city of the local side, so another side's start city gets no suffix.
  const bool home = object.m_activeKind == KIND_BUILDING && side && side->m_startCity == object.m_id;
  char line[kLineSize];
  if (home) {
    const bool lair = static_cast<const cBuildingInstance&>(object).m_kind == BK_LAIR;
    const FormatValue values[2] = {FormatValue::Text(name),
                                   FormatValue::Text(TagText(lair ? "[HOME_LAIR]" : "[HOME_CITY]"))};
    FormatChecked("%s %s", values, 2, line, sizeof line);
  } else {
    // Passed as an argument, so a percent sign in a name prints as it is; a long name is cut to
    // the buffer.
    std::snprintf(line, sizeof line, "%s", name);
  }
  SetNameLine(line);
}

void cInfoPanel::SetBar(cFloatingGraphic* bar, cFloatingText* text, int32_t value, int32_t maximum, int16_t fillY,
                        int16_t* fill) {
  char line[32];
  std::snprintf(line, sizeof line, "%d/%d", value, maximum);
  SetText(text, line);
  // A maximum of 0 or less leaves the bar empty rather than dividing by it.
  const int32_t percent = maximum > 0 ? std::clamp<int64_t>(static_cast<int64_t>(value) * 100 / maximum, 0, 100) : 0;
  // For 30 of 80 the percentage is 37 and the fill 18 of the 50 columns; 120 of 100 is held to the
  // full 50.
  const int16_t width = static_cast<int16_t>(percent * 50 / 100);
  bar->m_visible = 1;
  // The numbers above can change while the width does not; then the images stay.
  if (width == *fill) return;
  *fill = width;
  // The back is set first and the fill added after it; an empty bar gets the back alone.
  bar->SetImage(m_skin1, 643, 796, 50, 10, kImageBase, 255, 0, 0, 50, 10);
  if (width > 0) bar->AddImage(m_skin1, 592, fillY, width, 10, kImageBase, 255, 0, 0, width, 10);
}

void cInfoPanel::BuildContents() {
  cMapObjectActiveInstance* object = LiveObject(m_shownObject);
  if (!object) return;
  // Name and portrait belong to the object and are set when it changes; BuildNameLine records the
  // id, so later refreshes skip this block.
  if (m_namedObject != object->m_id) {
    BuildNameLine(*object);
    if (object->m_type) {
      m_portrait->SetImage(object->m_type->m_portrait, object->m_type->m_portraitX, object->m_type->m_portraitY,
                           kPortraitCell, kPortraitCell, 0xff, 255, 3, 3, 58, 58);
      m_portrait->AddImage(m_skin1, 854, 10, 65, 65, 0xff, 255, 0, 0, 64, 64);
    }
  }
  m_name->m_visible = 1;
  m_portrait->m_visible = 1;
  const cObjectStats& stats = object->m_stats;
  const int16_t local = LocalSide();
  // Objects of class 6 keep a life for each side, and the local side's is shown if that side lies
  // in 0 to 7.
  const float life = stats.m_class == 6 && local >= 0 && local < 8 ? stats.m_sideLife[local] : stats.m_life;
  SetBar(m_lifeBar, m_lifeText, static_cast<int32_t>(life), stats.m_maxLife[2], 796, &m_lifeFill);
  if (stats.m_maxPower[2] < 1) {
    m_powerBar->m_visible = 0;
    m_powerText->m_visible = 0;
  } else {
    SetBar(m_powerBar, m_powerText, static_cast<int32_t>(stats.m_power), stats.m_maxPower[2], 785, &m_powerFill);
  }
  // Side 0 takes cell 1 and side 7 cell 8; a side outside 0 to 7 takes cell 0. Side 2 gives cell 3
  // and so source column 221 + 60 = 281.
  const int16_t cell = object->m_side >= 0 && object->m_side < 8 ? static_cast<int16_t>((object->m_side + 1) % 9) : 0;
  if (cell != m_badgeCell) {
    m_badgeCell = cell;
    m_badge->SetImage(m_skin2, static_cast<int16_t>(221 + 20 * cell), 452, 18, 19, kImageBase, 255, 0, 0, 14, 15);
  }
  m_badge->m_visible = 1;
  // The casts below rest on m_activeKind telling the real class of the object.
  if (object->m_activeKind == KIND_ARMY)
    BuildArmyPage(static_cast<const cArmyInstance&>(*object));
  else if (object->m_activeKind == KIND_CHEST)
    BuildDescriptionPage(*object);
  else if (object->m_activeKind == KIND_BUILDING)
    BuildBuildingPage(static_cast<cBuildingInstance&>(*object));
}

void cInfoPanel::SetStatLabel(int row, const char* text) {
  if (row >= 0 && row < kStatRows) SetText(m_statLabels[row], text ? text : "");
}

void cInfoPanel::SetStatValue(int row, int32_t base, int32_t final, int16_t shift, bool centred) {
  if (row < 0 || row >= kStatRows) return;
  cFloatingText* value = m_statValues[row];
  char text[16];
  // A value of 0 with a base of 0 prints a dash, while a base of 3 brought down to 0 prints 0 in
  // the lowered font.
  if (final == base && final == 0)
    std::snprintf(text, sizeof text, "-");
  else
    std::snprintf(text, sizeof text, "%d", final);
  SetText(value, text);
  const int16_t font = final > base ? kRaisedFont : final < base ? kLoweredFont : kValueFont;
  if (value->m_fontIndex != font) value->SetFont(font);
  // The column stays the same however often the row is set.
  const int16_t x = static_cast<int16_t>((value->X() <= 169 ? 169 : 295) + shift);
  value->m_position = PackPosition(x, value->Y());
  value->m_justification = centred ? (value->m_justification | kCentreBoth) : (value->m_justification & ~kCentreBoth);
}

void cInfoPanel::SetStatValueReal(int row, float value) {
  if (row < 0 || row >= kStatRows) return;
  char text[32];
  // Zero and above get a plus sign: 1.5 prints as +1.5, 0 as +0.0 and -2 as -2.0.
  std::snprintf(text, sizeof text, value >= 0.0f ? "+%0.1f" : "%0.1f", static_cast<double>(value));
  SetText(m_statValues[row], text);
}

void cInfoPanel::OnPreviousClick(int16_t, int32_t pressed, int32_t button) { StepToNeighbour(pressed, button, -1); }

void cInfoPanel::OnNextClick(int16_t, int32_t pressed, int32_t button) { StepToNeighbour(pressed, button, +1); }

void cInfoPanel::StepToNeighbour(int32_t pressed, int32_t button, int step) {
  // Needs a nonzero pressed and button 1, so a release does nothing.
  if (!pressed || button != 1 || !PeekInstance()) return;
  // Looked up again by id, as the object may have died since the last refresh.
  const cMapObjectActiveInstance* object = LiveObject(PeekInstance()->m_shownObject);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  // The arrows do not step from an object of another side.
  if (!object || !input || object->m_side != LocalSide()) return;
  if (object->m_activeKind == KIND_ARMY) {
    step < 0 ? input->SelectPreviousOfType() : input->SelectNextOfType();
  } else if (object->m_activeKind == KIND_BUILDING) {
    const int32_t kind = static_cast<const cBuildingInstance*>(object)->m_kind;
    // Settlements use the jump, whose target ChooseObject reads back as m_lastJump; other
    // buildings step by their own kind.
    if (kind == BK_CITY || kind == BK_VILLAGE || kind == BK_LAIR)
      step < 0 ? input->JumpToPrevious() : input->JumpToNext();
    else
      step < 0 ? input->SelectPreviousBuildingOfKind() : input->SelectNextBuildingOfKind();
  }
}

void cInfoPanel::OnPortraitClick(int16_t, int32_t pressed, int32_t) {
  // Unlike the arrows, the portrait answers to whichever button is pressed.
  if (!pressed || !PeekInstance()) return;
  const cMapObjectActiveInstance* object = LiveObject(PeekInstance()->m_shownObject);
  cInputHandler* input = cInputHandler::GetCurrent();
  if (!object || !input) return;
  // Only a cell in the local side's sight: the portrait must not show the player the fog.
  if (GlobalVisibilityMap::GetVisibility(object->m_gridPos, GlobalVisibilityMap::GetVisionMask(LocalSide())) != 0)
    return;
  input->MoveCameraToObject(object->m_id, 500);
}
