/*
 * Builds the name box once from the object's texts, then on updates keeps it fitted and decides
 * whether it is seen. The constructor gathers the texts, measures them to fix the width, and adds
 * the frame before the text children. Layout derives the height from those children, and Update
 * runs it again before choosing between Show and Hide. The texts themselves are not read from the
 * object again after construction.
 */
#include "Game/Hud/cNameBar.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Text/cFont.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/TextFormat.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Settings/cGameSettings.h"

namespace {

constexpr uint32_t kCentred = 0x14;

// Empty text, or a missing font system, measures 0, so WidthFor still yields its minimum of 128.
int32_t Width(int16_t font, const char* text) {
  return text[0] && cFontSystem::HasInstance() ? cFont(font).GetTextWidth(text) : 0;
}

bool ShowNameBars() { return cGameSettings::GetInstance()->m_show_namebar != 0; }

// What the kind of building adds: a town or village a demon side holds says it is held
// covertly (a camp never is), a demonstone shows its essence. The essence text is a translation
// used as a format: one that does not fit the number shows as written.
void AddKindLines(cMapObjectActiveInstance* object, char* name, size_t nameSize, char* second, size_t secondSize) {
  // A null object casts to null too, so the constructor can pass on whatever it was given.
  auto* building = dynamic_cast<cBuildingInstance*>(object);
  if (!building) return;
  if (building->m_kind == BK_CITY || building->m_kind == BK_VILLAGE) {
    const cGameSide* owner = cGameScenarioData::SideInGame(building->m_side);
    const auto* village = dynamic_cast<const cVillageInstance*>(building);
    if (!owner || owner->m_race != cSide::kDemon || (village && village->IsCampType())) return;
    // The joined text needs its own buffer: snprintf must not read from the buffer it is writing,
    // and name is both source and target here.
    char joined[cNameBar::kTextBytes];
    std::snprintf(joined, sizeof joined, "%s %s", name, cTextLibrary::Text("[COVERT]"));
    std::snprintf(name, nameSize, "%s", joined);
  } else if (building->m_kind == BK_DEMONSTONE) {
    const FormatValue essence = FormatValue::Int(static_cast<const cDemonStoneInstance*>(building)->m_charge);
    const char* format = cTextLibrary::Text("[ESSENCE_PT]");
    if (!FormatChecked(format, &essence, 1, second, static_cast<int>(secondSize)))
      std::snprintf(second, secondSize, "%s", format);
  }
}

}  // namespace

int16_t cNameBar::WidthFor(int32_t widest) {
  // Adding 63 before the division rounds up: a 150 pixel text plus the constructor's 20 gives 170,
  // then 233 / 64 = 3, so 192.
  return static_cast<int16_t>(widest <= 128 ? 128 : (widest + 63) / 64 * 64);
}

cNameBar::cNameBar(cMapObjectActiveInstance* object) : cAttachedPanel(128, 32, object, 4) {
  char name[kTextBytes] = {};
  char second[kTextBytes] = {};
  if (object) object->GetDisplayName(name, sizeof name, second, sizeof second);
  AddKindLines(object, name, sizeof name, second, sizeof second);
  m_nameFont = cPopupHelp::FontOf("font_system");
  m_smallFont = cPopupHelp::FontOf("font_small");
  m_width = WidthFor(std::max(Width(m_nameFont, name), Width(m_smallFont, second)) + 20);
  AddPopupFrame(this);
  m_frameFirst = 0;
  auto* nameText = new cFloatingText(PackPosition(0, 6), m_width, 20, m_nameFont, name);
  nameText->m_justification = kCentred;
  nameText->m_mouseEnabled = 0;
  m_nameText = AddChild(nameText);
  if (m_nameText < 0) delete nameText;
  // Without a second line no child is made and m_secondText stays -1, which Layout skips.
  if (second[0]) {
    auto* secondText = new cFloatingText(PackPosition(0, 23), m_width, 20, m_smallFont, second);
    secondText->m_justification = kCentred;
    secondText->m_mouseEnabled = 0;
    m_secondText = AddChild(secondText);
    if (m_secondText < 0) delete secondText;
  }
  m_offset[0] = 0;
  m_offset[1] = second[0] || !name[0] ? -25 : -5;
  m_alignment = 4;
  Layout();
  Reproject();
  if (!ShowNameBars()) Hide();
}

cNameBar::~cNameBar() { cSelectionManager::ForgetNameBar(this); }

bool cNameBar::OnMouse(int32_t, int32_t) { return false; }

void cNameBar::OnClose() {
  Unregister();
  // Nothing may touch the panel after this; the destructor also makes the selection manager forget
  // it.
  delete this;
}

bool cNameBar::GetWorldPoint(float out[3]) { return GetRaisedWorldPoint(out); }

void cNameBar::Layout() {
  // The lower line is tried first, and the first one with text sets the height: 23 + 20 + 6 = 49
  // with a second line, 6 + 20 + 6 = 32 with the name alone. If both are empty the height stays as
  // it was.
  for (int16_t index : {m_secondText, m_nameText}) {
    if (index < 0 || index >= m_childCount) continue;
    auto* text = static_cast<cFloatingText*>(m_children[index]);
    if (!text->GetText()->GetText() || !text->GetText()->GetText()[0]) continue;
    m_height = static_cast<int16_t>(text->Y() + text->m_height + 6);
    break;
  }
  ResizePopupFrame(this, m_frameFirst);
}

void cNameBar::Update(uint32_t now) {
  if (m_attachment != kAttachObject) return;
  cMapObjectActiveInstance* object = AttachedObject();
  if (!object) return;
  cAttachedPanel::Update(now);
  // With both coordinates at -1 the height and visibility are left as they were.
  if (X() == -1 && Y() == -1) return;
  Layout();
  if (ShowNameBars() && object->m_hovered && !cSelectionManager::IsDragSelecting())
    Show();
  else
    Hide();
}
