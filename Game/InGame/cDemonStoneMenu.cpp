/*
 * Runs the demon stone screen and its hover help. Opening fetches the local side's unit groups and
 * fills the widgets: power rows from each kind's values for the side's race, unit slots from the
 * fetched groups, with the side's essence deciding what is greyed or red. A click uses a stone's
 * power or passes a summon to the input handler, and the screen closes. Widgets are found by names
 * built from a prefix and indices, and a missing one is passed over. cDemonStoneHelpMenu shows the
 * text popup for the kind under the pointer.
 */
#include "Game/InGame/cDemonStoneMenu.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>

#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/GameMode.h"

using ingame::SetLook;
using ingame::WidgetLook;

// A unit's price depends on its column alone, not on its type. The cost text, the button state and
// the summon request all read this table, so they agree.
const int16_t cDemonStoneMenu::kColumnCost[cDemonStoneMenu::kColumns] = {200, 320, 440};

namespace {

// "Cost: 200 Points"
std::string CostText(int32_t cost) {
  char text[128];
  // Text beyond 127 characters is cut off, which bounds long translations of the two tags.
  std::snprintf(text, sizeof text, "%s: %i %s", cTextLibrary::Text("[COST]"), static_cast<int>(cost),
                cTextLibrary::Text("[POINTS]"));
  return text;
}

std::string Name(const char* prefix, int32_t a) { return prefix + std::to_string(a); }
// The two numbers are joined without a separator, so "is_" with 1 and 2 gives "is_12". Both must
// stay single digits, or 1 with 12 and 11 with 2 would name the same widget.
std::string Name(const char* prefix, int32_t a, int32_t b) { return prefix + std::to_string(a) + std::to_string(b); }

void Place(cVorlMenu* menu, const std::string& name, int32_t x, int32_t y) {
  if (cWindow* w = menu->FindWidget(name.c_str())) w->SetPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void ShowWidget(cVorlMenu* menu, const std::string& name, bool shown) {
  SetLook(menu, name.c_str(), shown ? WidgetLook::kEnabled : WidgetLook::kHidden);
}

// A picture laid under other widgets: shown, it takes no press, which would otherwise land on it
// rather than on the summon button it lies under.
void ShowBackground(cVorlMenu* menu, const std::string& name, bool shown) {
  ShowWidget(menu, name, shown);
  // The flag goes off after the look is set, because the enabled look is one that takes input.
  if (cWindow* w = menu->FindWidget(name.c_str())) w->m_Input = false;
}

// Red is 255, 0, 0 and marks a cost the side cannot pay; otherwise the text is white.
void Colour(cVorlMenu* menu, const std::string& name, bool red) {
  ingame::SetTextColor(menu, name.c_str(), 255, red ? 0 : 255, red ? 0 : 255);
}

// An inactive button stays visible but greyed, unlike ShowWidget, which hides.
void Button(cVorlMenu* menu, const std::string& name, bool active) {
  SetLook(menu, name.c_str(), active ? WidgetLook::kEnabled : WidgetLook::kDisabled);
}

// One race's half of a stone type's values. UseStone reads targetMode: 0 takes effect at once, 1
// waits for the player to pick a target.
struct Power {
  int16_t cooldown = 0;  // seconds
  int16_t cost = 0;
  uint8_t targetMode = 0;
  std::string name;
};

// The power of the kind for the local side's race; false when the registry has no such type.
// The name is left out where only the numbers are read (the icons, every frame).
bool PowerOf(int16_t kind, Power* out, bool withName = true) {
  const cDemonStone* type = cDemonstoneManager::KindType(kind);
  // The output keeps its former contents here, so a caller that ignores the result sees the
  // defaults of a fresh Power.
  if (!type) return false;
  const cDemonStoneValues& v = type->m_own;
  const bool demon = ingame::LocalSideIsDemon();
  out->cooldown = demon ? v.deCooldown : v.huCooldown;
  out->cost = demon ? v.deCost : v.huCost;
  out->targetMode = demon ? v.deCastType : v.huCastType;
  if (!withName) return true;
  const char* name = demon ? v.deSpellName : v.huSpellName;
  // The length is bounded by the field's size, so a name that fills the field without a terminator
  // is still read correctly.
  out->name.assign(name, strnlen(name, cDemonStoneValues::SPELL_NAME_SIZE));
  // A power without a name of its race's own is called by its stone's name.
  if (out->name.empty() && type->m_text.GetText()) out->name = type->m_text.GetText();
  return true;
}

// The activated stone of the kind; null when the side has not activated that kind. The list is
// in activation order, so the kind is looked up, never the list's k-th entry.
const cActivatedStone* Activated(int16_t kind) {
  for (const cActivatedStone& stone : cDemonstoneManager::GetInstance()->GetActivatedStones(LocalSide()))
    if (stone.kind == kind && stone.activated) return &stone;
  return nullptr;
}

int32_t Essence() { return cDemonstoneManager::GetInstance()->GetEssence(LocalSide()); }

}  // namespace

cDemonStoneMenu::cDemonStoneMenu() { Load("Assets\\Screens\\DemonStoneMenu.xml"); }
cDemonStoneMenu::~cDemonStoneMenu() = default;

void cDemonStoneMenu::OpenCentred() {
  // Closing first takes the screen off the open-screen count, which OnOpen raises again.
  if (m_Open) Close();
  Open(-1, -1);
}

int16_t cDemonStoneMenu::OnOpen() {
  ingame::CountOpenScreen(true);
  // Loaded at the first opening that finds the floating manager; a negative index means not loaded
  // yet, so a failed load is tried again next time.
  if (m_iconTexture < 0 && cFloatingManager::HasInstance())
    m_iconTexture = cFloatingManager::GetInstance()->LoadTexture("VQR Demonstones.tga");
  RefreshUse();
  RefreshIcons();
  // The groups are kept for as long as the screen is up, so that OnClick resolves a button to the
  // same unit that was drawn on it.
  m_unitGroups = cDemonstoneManager::GetInstance()->GetUnitGroups(LocalSide());
  RefreshUnitGroups();
  // Must follow RefreshUnitGroups, which enables the button of each filled slot; this call then
  // greys those the side cannot pay for.
  RefreshUnitButtons();
  return 0;
}

int16_t cDemonStoneMenu::Close() {
  // Without this check a second close would take another screen off the count.
  if (!m_Open) return 0;
  ingame::CountOpenScreen(false);
  cDemonStoneHelpMenu::CloseIfOpen();
  return cVorlMenu::Close();
}

int16_t cDemonStoneMenu::OnClose() {
  if (cGameInputHandler::HasInstance()) cGameInputHandler::GetInstance()->OnAfterMove();
  return cVorlMenu::OnClose();
}

int16_t cDemonStoneMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kClose) {
    Close();
  } else if (source >= kFirstUse && source < kFirstUse + kKinds) {
    UseStone(static_cast<int16_t>(source - kFirstUse));
    // The screen closes whether or not UseStone could do anything.
    Close();
  } else if (source >= kFirstUnit && source < kEndUnit) {
    // Unit buttons are numbered group by group. With three columns, kFirstUnit + 5 is group 5 / 3
    // = 1, column 5 % 3 = 2.
    const size_t group = static_cast<size_t>((source - kFirstUnit) / kColumns);
    const size_t column = static_cast<size_t>((source - kFirstUnit) % kColumns);
    // A place without a group or a column without a unit type is ignored, and the screen stays
    // open.
    if (group < m_unitGroups.size() && column < m_unitGroups[group].types.size() && cGameInputHandler::HasInstance()) {
      cGameInputHandler* input = cGameInputHandler::GetInstance();
      input->m_mode = INPUT_SUMMON_TARGET;
      // The unit and its price are only handed on here; the summon itself waits for the target
      // mode, so the screen gets out of the way of the map.
      input->SetSummonTarget(LocalSide(), m_unitGroups[group].types[column], kColumnCost[column]);
      Close();
    }
  }
  return 0;
}

int16_t cDemonStoneMenu::OnHover(int32_t source, int16_t x, int16_t y, int16_t value) {
  int32_t kind = -1;
  // Three runs of widgets, starting at 20, 100 and 110, stand for the same kinds, so hovering over
  // any of them brings the same help. With at least three kinds, 112 is kind 2.
  for (int32_t first : {20, 100, 110})
    if (source >= first && source < first + kKinds) kind = source - first;
  if (kind < 0) return 0;
  cDemonStoneHelpMenu* help = cDemonStoneHelpMenu::GetInstance();
  if (!help) return 0;
  // Only the low byte decides: nonzero opens the help, zero closes it, and a value such as 0x100
  // counts as zero.
  if (value & 0xFF) {
    help->Open(-1, -1);
    help->ShowHelp(static_cast<int16_t>(kind), ingame::LocalSideIsDemon(), x, y);
  } else {
    help->Close();
  }
  return 0;
}

// Uses the power of a kind through the currently chosen stone. Nothing happens when the kind is
// not registered, no stone is chosen or the manager refuses.
void cDemonStoneMenu::UseStone(int16_t kind) {
  Power power;
  if (!PowerOf(kind, &power)) return;
  const int32_t stone = cResourcesPanel::GetCurrentDemonstone();
  if (stone == -1) return;
  cDemonstoneManager* manager = cDemonstoneManager::GetInstance();
  // Modes above 1 have no branch below, so they stop here together with a refused use.
  if (power.targetMode > 1 || !manager->CanUseDemonStone(LocalSide(), stone, kind, -1)) return;
  if (power.targetMode == 0) {
    manager->UseDemonStone(LocalSide(), stone, kind, -1);
  } else if (cGameInputHandler::HasInstance()) {
    cGameInputHandler* input = cGameInputHandler::GetInstance();
    // A targeted power is not used yet: the handler receives the kind and the stone and waits for
    // the target.
    input->m_mode = INPUT_DEMONSTONE_TARGET;
    input->SetDemonstoneTarget(kind, stone);
  }
}

// Share of the cooldown already over, from 0 to 100. It is also 0 for a kind that is not activated
// or has no cooldown, which also keeps the division from meeting a zero.
int32_t cDemonStoneMenu::RechargePercent(int16_t kind) const {
  Power power;
  const cActivatedStone* stone = Activated(kind);
  if (!stone || !PowerOf(kind, &power, false) || power.cooldown <= 0) return 0;
  const int64_t remaining = std::max<int32_t>(stone->cooldown, 0);
  // The stone counts down in milliseconds while the type's cooldown is in seconds. With 60 s and
  // 15000 ms left this is 100 - 1500000 / 60000 = 75.
  const int64_t percent = 100 - remaining * 100 / (static_cast<int64_t>(power.cooldown) * 1000);
  // More time left than the type's cooldown would go negative, as 90000 ms of 60 s gives -50, and
  // is held at 0.
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(percent, 0), 100));
}

void cDemonStoneMenu::RefreshIcons() {
  // The sheet holds one row of icons for each race, with the kinds side by side in it.
  const int16_t row = ingame::LocalSideIsDemon() ? kDemonRow : 0;
  for (int16_t k = 0; k < kKinds; ++k) {
    cStaticIcon* icon = dynamic_cast<cStaticIcon*>(FindWidget(Name("icon_stone", k).c_str()));
    if (!icon) continue;
    VorlHudImage cell{m_iconTexture,
                      static_cast<int16_t>(k * kIconWidth),
                      row,
                      kIconWidth,
                      kIconHeight,
                      255,
                      255,
                      255,
                      255,
                      0,
                      0,
                      kIconWidth,
                      kIconHeight};
    const int32_t percent = RechargePercent(k);
    // Only a recharge that is partly through needs the two layers below; otherwise the plain cell
    // is enough.
    if (percent <= 0 || percent >= 100) {
      icon->SetFloatingImage(cell);
      continue;
    }
    VorlHudImage grey = cell;
    // 128 of 255 draws the base picture at about half brightness.
    grey.red = grey.green = grey.blue = 128;
    icon->SetFloatingImage(grey);
    // The recharged share of the lit copy, 32 pixels below, from the left.
    VorlHudImage lit = cell;
    lit.sourceY = static_cast<int16_t>(row + kIconHeight);
    // Source and drawn width shrink together, so the picture is cropped and not squeezed. At 75
    // percent an icon 64 wide would show 48 pixels.
    lit.sourceWidth = lit.width = static_cast<int16_t>(percent * kIconWidth / 100);
    icon->AddFloatingImage(lit);
  }
}

void cDemonStoneMenu::RefreshUse() { RefreshPowers(false); }
void cDemonStoneMenu::RefreshActivation() { RefreshPowers(true); }

// Fills the row of each kind for one of two purposes: activating kinds the side does not have yet,
// or using those it has. Only the latter colours the cost and switches the str_act widget.
void cDemonStoneMenu::RefreshPowers(bool activation) {
  const int32_t essence = Essence();
  const bool hasStone = cResourcesPanel::GetCurrentDemonstone() != -1;
  for (int16_t k = 0; k < kKinds; ++k) {
    Power power;
    // An unregistered kind keeps the defaults, so its row shows a cost of 0 and an empty name.
    PowerOf(k, &power);
    const std::string number = Name("str_number", k);
    if (cWindow* w = FindWidget(number.c_str())) w->SetText(CostText(power.cost).c_str());
    const bool affordable = essence >= power.cost;
    const cActivatedStone* stone = Activated(k);
    // Activation needs a kind not yet activated and enough essence. Use needs a chosen stone,
    // enough essence, and an activated stone of the kind whose cooldown has run out.
    const bool active = activation ? !stone && affordable : hasStone && affordable && stone && stone->cooldown <= 0;
    Button(this, Name("butt_activate", k), active);
    if (!activation) {
      Colour(this, number, !affordable);
      ShowWidget(this, Name("str_act", k), affordable);
    }
    ingame::SetTagText(this, Name("str_stone", k).c_str(), power.name.c_str());
  }
  char points[128];
  std::snprintf(points, sizeof points, "%s: %i", cTextLibrary::Text("[ESSENCE]"), static_cast<int>(essence));
  if (cWindow* w = FindWidget("points")) w->SetText(points);
  // The panel's spell buttons are brought up to date along with this screen's.
  if (cResourcesPanel::HasInstance()) cResourcesPanel::GetInstance()->UpdateSpellButtons();
}

// Left edge of group j when n groups stand centred in the place's width. For a width of 800,
// groups of 192 and gaps of 20, three groups take 616, so they start at 92, 304 and 516.
int32_t cDemonStoneMenu::GroupX(int32_t j, int32_t n) {
  // Without the test, n = 0 would count a gap of minus one.
  const int32_t gaps = n < 2 ? 0 : (n - 1) * kGroupGap;
  const int32_t left = (kPlaceWidth - n * kGroupWidth - gaps) / 2;
  return (kGroupWidth + kGroupGap) * j + left;
}

void cDemonStoneMenu::RefreshUnitGroups() {
  static const int32_t kDx[9] = {0, 64, 128, 0, 64, 128, 0, 64, 128};
  // Nine background pieces in three rows; the last row begins only 12 pixels below the second,
  // against 64 between the first two.
  static const int32_t kDy[9] = {0, 0, 0, 64, 64, 64, 76, 76, 76};
  // Groups beyond the number of places are not shown.
  const int32_t n = static_cast<int32_t>(std::min<size_t>(m_unitGroups.size(), kPlaces));
  const int32_t essence = Essence();
  cActiveObjectManager* types = cActiveObjectManager::HasInstance() ? cActiveObjectManager::GetInstance() : nullptr;
  // The loop covers every place, not just the filled ones, so that places without a group get
  // their widgets hidden.
  for (int32_t j = 0; j < kPlaces; ++j) {
    const int32_t x = GroupX(j, n);
    const std::string heading = Name("ish_", j);
    Place(this, heading, x, 213);
    ingame::SetTextColor(this, heading.c_str(), 204, 153, 102);
    if (j < n) ingame::SetTagText(this, heading.c_str(), m_unitGroups[static_cast<size_t>(j)].heading);
    ShowWidget(this, heading, j < n);
    for (int32_t p = 0; p < 9; ++p) {
      Place(this, Name("is_", j, p), x + kDx[p], 228 + kDy[p]);
      ShowBackground(this, Name("is_", j, p), j < n);
    }
    int32_t y = 232;
    // A group's columns are stacked from top to bottom, at y 232, 276, 320 and so on.
    for (int32_t c = 0; c < kColumns; ++c, y += 44) {
      const std::vector<int32_t>* list = j < n ? &m_unitGroups[static_cast<size_t>(j)].types : nullptr;
      const bool has = list && static_cast<size_t>(c) < list->size();
      const cMapObject* type =
          has && types && (*list)[static_cast<size_t>(c)] >= INT16_MIN && (*list)[static_cast<size_t>(c)] <= INT16_MAX
              ? types->GetTypeById(static_cast<int16_t>((*list)[static_cast<size_t>(c)]))
              : nullptr;
      const std::string portrait = Name("isp_", j, c);
      Place(this, portrait, x + 13, y + 3);
      ShowWidget(this, portrait, has);
      // Only active map objects carry a portrait; for another type, or none, the icon's image is
      // not changed.
      const cMapObjectActive* active = dynamic_cast<const cMapObjectActive*>(type);
      // A 64 by 64 piece of the portrait sheet is drawn at 34 by 34, 3 pixels in from the icon's
      // corner.
      if (cStaticIcon* icon = dynamic_cast<cStaticIcon*>(FindWidget(portrait.c_str())); icon && active)
        icon->SetFloatingImage(VorlHudImage{active->m_portrait, active->m_portraitX, active->m_portraitY, 64, 64, 255,
                                            255, 255, 255, 3, 3, 34, 34});
      const std::string name = Name("ist0_", j, c), cost = Name("ist1_", j, c), button = Name("isb_", j, c),
                        mark = Name("ist2_", j, c);
      // The slot's four widgets are switched together before the early exit, so an empty slot is
      // fully hidden.
      for (const std::string* w : {&name, &cost, &button, &mark}) ShowWidget(this, *w, has);
      if (!has) continue;
      Place(this, name, x + 54, y);
      ingame::SetTextColor(this, name.c_str(), 204, 153, 102);
      ingame::SetTagText(this, name.c_str(), type ? type->m_text.GetText() : "");
      Place(this, cost, x + 54, y + 14);
      if (cWindow* w = FindWidget(cost.c_str())) w->SetText(CostText(kColumnCost[c]).c_str());
      Colour(this, cost, essence < kColumnCost[c]);
      Place(this, button, x + 54, y + 28);
      Place(this, mark, x + 70, y + 28);
      // Overrides the look set in the loop above: the mark shows only when the side can pay.
      ShowWidget(this, mark, essence >= kColumnCost[c]);
    }
  }
}

void cDemonStoneMenu::RefreshUnitButtons() {
  const int32_t essence = Essence();
  const size_t n = std::min<size_t>(m_unitGroups.size(), kPlaces);
  for (size_t j = 0; j < n; ++j) {
    // The smaller count keeps the index inside kColumnCost and skips slots that have no unit.
    const size_t columns = std::min<size_t>(kColumns, m_unitGroups[j].types.size());
    for (size_t c = 0; c < columns; ++c)
      Button(this, Name("isb_", static_cast<int32_t>(j), static_cast<int32_t>(c)), essence >= kColumnCost[c]);
  }
}

cDemonStoneHelpMenu::cDemonStoneHelpMenu() { Load("Assets\\Screens\\DemonStoneHelpMenu.xml"); }
cDemonStoneHelpMenu::~cDemonStoneHelpMenu() = default;

int16_t cDemonStoneHelpMenu::OnClose() {
  // The null owner matches the one ShowHelp gives, so this takes down the popup it put up.
  cPopupHelp::HideFor(nullptr);
  return cVorlMenu::OnClose();
}

// Builds the four text tags of a stone's help from its type name. The name's own brackets are
// dropped, since the prefix and suffix bring new ones: "[Foo]" for a human side gives
// "[DS_Foo_HUMAN_SPELL]" first. A null name counts as empty.
void cDemonStoneHelpMenu::HelpTags(const char* typeName, bool demon, std::string (&tags)[4]) {
  std::string key;
  for (const char* c = typeName ? typeName : ""; *c; ++c)
    if (*c != '[' && *c != ']') key += *c;
  static const char* const kSuffixes[2][4] = {{"_HUMAN_SPELL]", "_HUMAN_SC]", "_HUMAN0]", "_HUMAN1]"},
                                              {"_DEMON_SPELL]", "_DEMON_SC]", "_DEMON0]", "_DEMON1]"}};
  for (int i = 0; i < 4; ++i) tags[i] = "[DS_" + key + kSuffixes[demon ? 1 : 0][i];
}

void cDemonStoneHelpMenu::ShowHelp(int16_t kind, bool demon, int16_t x, int16_t y) {
  const cDemonStone* type = cDemonstoneManager::KindType(kind);
  // An unregistered kind shows no text.
  if (!type) return;
  std::string tags[4];
  HelpTags(type->m_text.GetText(), demon, tags);
  // The first three texts take a line each, and a blank line sets the fourth apart.
  const std::string lines = std::string(cTextLibrary::Text(tags[0].c_str())) + "\n" +
                            cTextLibrary::Text(tags[1].c_str()) + "\n" + cTextLibrary::Text(tags[2].c_str()) + "\n\n" +
                            cTextLibrary::Text(tags[3].c_str());
  cPopupHelp::ShowTextAt(nullptr, lines.c_str(), x, y);
}
