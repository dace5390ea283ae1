/*
 * Shows what a production option costs, needs and does. Update drives it: the panel is up only
 * while a function page is open and m_item names a building, and its texts are filled again when
 * the item, the detail state or the costs change or kRefillPeriod has passed. FillContent resolves
 * m_item and picks a filler by option kind; the fillers write into fixed child texts whose indexes
 * the constructor stored. LayOut has to run after a fill, since the box width and the cost
 * positions follow from the title and m_costCount.
 */
#include "Game/HudCommand/cProductionInfoPanel.h"

#include <cstdio>
#include <cstring>

#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/TextFormat.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cSite.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"

namespace {

constexpr int16_t kCostIconX = 335, kCostIconW = 18, kCostIconH = 20;
// The skin's y of cost icon 1..8.
constexpr int16_t kCostIconY[9] = {0, 928, 905, 813, 951, 882, 836, 859, 974};

// Pairs a resource with the number of its picture, an index into kCostIconY.
struct CostSlot {
  int resource;
  int icon;
};
// The entries stand in the order in which SetCostRow fills the pairs. Mortal gold is icon 3, cut
// from y 813 of the skin.
constexpr CostSlot kMortalCosts[3] = {
    {cResourceAmounts::REPUTATION, 1}, {cResourceAmounts::FOOD, 5}, {cResourceAmounts::GOLD, 3}};
constexpr CostSlot kDemonCosts[3] = {
    {cResourceAmounts::REPUTATION, 8}, {cResourceAmounts::STONE, 4}, {cResourceAmounts::BLOOD, 2}};

// A text is assigned only if it differs, so a periodic refill with the same content leaves the
// widget alone. The value must not be null, as strcmp reads it.
void SetText(cFloatingText* text, const char* value) {
  if (!text) return;
  const char* shown = text->m_text.GetText();
  if (!shown || std::strcmp(shown, value) != 0) text->m_text = value;
}

// Keeps the length at size - 1 or below, although snprintf returns the length it wanted. With size
// 512, length 505 and 20 characters to add, the length becomes 511 and later calls return at once.
void Append(char* out, int size, int* length, const char* text) {
  if (*length >= size - 1) return;
  const int n = std::snprintf(out + *length, static_cast<size_t>(size - *length), "%s", text);
  *length = n < 0 ? *length : std::min(size - 1, *length + n);
}

// The kind is tested first because the static_cast checks nothing itself; null or an object of
// another kind gives null.
cBuildingInstance* AsBuilding(cMapObjectActiveInstance* object) {
  return object && object->m_activeKind == KIND_BUILDING ? static_cast<cBuildingInstance*>(object) : nullptr;
}

// The building itself or one attached to it holds the local tech.
bool FamilyHoldsTech(const cBuildingInstance& building, int16_t techId) {
  if (building.HasLocalTech(techId)) return true;
  for (InstanceId id : building.m_attached)
    if (const cBuildingInstance* child = command::LiveBuilding(id))
      if (child->HasLocalTech(techId)) return true;
  return false;
}

}  // namespace

void cProductionInfoPanel::ClearItem() {
  if (!PeekInstance()) return;
  PeekInstance()->m_item = ProductionKey();
  PeekInstance()->m_detail = 0;
}

void cProductionInfoPanel::CostsChanged() {
  if (!PeekInstance()) return;
  // m_dirty alone could be lost, since Update clears it while the panel is hidden. The reset
  // m_shownItem still differs from a real item and forces the fill when the panel comes back.
  PeekInstance()->m_shownItem = ProductionKey();
  PeekInstance()->m_dirty = 1;
}

cProductionInfoPanel::cProductionInfoPanel() : cFloatingPanel(PackPosition(-384, 596), kWidth, kHeight, 0) {
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_skinTexture = manager->LoadTexture("VQR Skin1.tga");
  // Gives back the child index rather than the pointer; Text turns the index into the widget
  // again.
  auto add = [&](int16_t x, int16_t y, int16_t w, int16_t h, int16_t font, int32_t flags) {
    auto* text = new cFloatingText(PackPosition(x, y), w, h, font, "");
    text->m_justification = flags;
    text->m_mouseEnabled = 0;
    return AddChild(text);
  };
  m_titleText = add(12, 6, 280, 16, 7, 0);
  const cFloatingText* title = Text(m_titleText);
  // The lines are stacked by the real font heights, with 16 and 14 as fallbacks. With both
  // fallbacks the requirements start at y 22 and the texts below them at y 36.
  const int16_t h7 = title && title->m_font ? title->m_font->GetLineHeight() : 16;
  m_requirementsText = add(20, static_cast<int16_t>(6 + h7), 280, 16, 5, 20);
  const cFloatingText* requirements = Text(m_requirementsText);
  const int16_t h5 = requirements && requirements->m_font ? requirements->m_font->GetLineHeight() : 14;
  m_infoText = add(20, static_cast<int16_t>(6 + h7 + h5), 280, 40, 4, 20);
  // Shares its place with m_infoText. Each filler leaves at least one of the two empty, or they
  // would be drawn over each other.
  m_descriptionText = add(20, static_cast<int16_t>(6 + h7 + h5), 280, 40, 4, 20);
  // There must be at least three pairs, as SetCostRow can use three. The x given here holds only
  // until LayOut places the pairs from the right edge.
  for (int i = 0; i < kCostPairs; ++i) {
    const int16_t x = static_cast<int16_t>(263 - kCostPitch * i);
    auto* icon = new cFloatingGraphic(PackPosition(x, 9), 14, 16);
    icon->m_mouseEnabled = 0;
    icon->m_visible = 0;
    m_costIcon[i] = AddChild(icon);
    m_costText[i] = add(static_cast<int16_t>(x + 22), 11, 30, 16, 4, 0);
  }
  static constexpr int16_t kStatY[3] = {42, 55, 68};
  // Three columns, filled row by row: index 5 is column 2 of row 1, at x 210 and y 55. LayOut
  // later moves x but keeps y.
  for (int i = 0; i < kStats; ++i)
    m_statText[i] = add(static_cast<int16_t>(10 + 100 * (i % 3)), kStatY[i / 3], 100, 16, 4, 0);
  SetPriority(kPriority);
  // LayOut reaches the icons and texts through their stored indexes, so all children have to exist
  // by now.
  LayOut();
  cFloatingPanel::Hide();
}

cProductionInfoPanel::~cProductionInfoPanel() { ForgetInstance(this); }

void cProductionInfoPanel::OnClose() { DestroyInstance(); }

// An index out of range gives null, but the cast itself is unchecked: the index must belong to a
// text, not to one of the icons in m_costIcon.
cFloatingText* cProductionInfoPanel::Text(int16_t index) const {
  return index >= 0 && index < m_childCount ? static_cast<cFloatingText*>(m_children[index]) : nullptr;
}

void cProductionInfoPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  if (!cFunctionPanel::GetActivePage()) {
    m_dirty = 0;
    if (m_shown) Hide();
    return;
  }
  // The right button or Ctrl, while held, switches to the detailed view. A change marks the panel
  // dirty, so the switch shows at once and not after the refill period.
  const int32_t detail = InputState::s_RightHeld || InputState::IsCtrlDown() ? 1 : 0;
  if (detail != m_detail) m_dirty = 1;
  m_detail = detail;
  if (m_item.building < 0) {
    m_dirty = 0;
    if (m_shown) Hide();
    return;
  }
  if (!m_shown) Show();
  // A negative m_lastFillTime means that nothing was filled yet. The difference is taken in signed
  // 64 bits, so a now below the last fill gives a negative number and not a huge one. The periodic
  // fill also renews the colour of the requirements, which follows the game state.
  if (m_item != m_shownItem || m_dirty || m_lastFillTime < 0 ||
      static_cast<int64_t>(now) - m_lastFillTime > kRefillPeriod) {
    FillContent();
    LayOut();
    m_dirty = 0;
    m_lastFillTime = now;
  }
}

void cProductionInfoPanel::FillContent() {
  // Recorded before the lookup, so an item that does not resolve is not tried again at every
  // update. The texts then stay as they were.
  m_shownItem = m_item;
  const ProductionOption* option = m_item.Resolve();
  if (!option) return;
  // Kinds 0 and 1 are both object types, 2 is a tech and 3 a spell, the same numbers as the
  // function panel's pages.
  switch (option->kind) {
    case 0:
    case 1: FillObject(*option); break;
    case 2: FillTech(*option); break;
    case 3: FillSpell(*option); break;
    default: break;
  }
}

void cProductionInfoPanel::ClearStats() {
  for (int16_t index : m_statText) SetText(Text(index), "");
}

void cProductionInfoPanel::FillObject(const ProductionOption& option) {
  // The low 16 bits of the option's id are the type id: 0x1002A gives 0x2A, which is 42.
  const auto* type = dynamic_cast<const cMapObjectActive*>(
      cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(option.id & 0xFFFF)));
  if (!type) return;
  SetText(Text(m_titleText), cTextLibrary::Text(type->m_text.GetText()));
  // The type itself decides between building and army, not the option's kind.
  if (dynamic_cast<const cBuilding*>(type))
    FillBuilding(option, *type);
  else
    FillArmy(option, *type);
}

void cProductionInfoPanel::FillArmy(const ProductionOption& option, const cMapObjectActive& type) {
  // The stat lines lie over the area of the description, so each of the two views empties the
  // texts of the other.
  if (m_detail) {
    SetText(Text(m_requirementsText), "");
    SetText(Text(m_descriptionText), "");
    static const char* const kStatTags[kStats] = {"[COMBAT_]", "[DAMAGE_]", "[RANGE_]",     "[LIFE_]",
                                                  "[ARMOR_]",  "[POWER_]",  "[MOVESPEED_]", "[ATTACKSPEED_]"};
    const cObjectTypeStats& s = type.m_stats;
    // The values stand in the order of kStatTags, so the two lists have to be changed together.
    const int32_t values[kStats] = {s.m_combat, s.m_damage, s.m_range,     s.m_life,
                                    s.m_armor,  s.m_power,  s.m_walkspeed, s.m_attackspeed};
    for (int i = 0; i < kStats; ++i) {
      char line[128];
      const FormatValue value = FormatValue::Int(values[i]);
      FormatFigure(cTextLibrary::Text(kStatTags[i]), &value, 1, line, sizeof line);
      SetText(Text(m_statText[i]), line);
    }
  } else {
    SetText(Text(m_descriptionText), cTextLibrary::Text(type.m_requirements.texthelp.GetText()));
    SetRequirements(type.m_requirements);
    ClearStats();
  }
  SetText(Text(m_infoText), "");
  SetCostRow(option.cost, !command::LocalIsDemon());
}

void cProductionInfoPanel::FillBuilding(const ProductionOption& option, const cMapObjectActive& type) {
  SetCostRow(option.cost, !command::LocalIsDemon());
  SetText(Text(m_requirementsText), "");
  SetText(Text(m_descriptionText), "");
  SetRequirements(type.m_requirements);
  ClearStats();
  const char* description = cTextLibrary::Text(type.m_requirements.texthelp.GetText());
  const auto* site = dynamic_cast<const cSite*>(&type);
  const cBuildingInstance* selected = AsBuilding(cSelectionManager::GetSelectedObject());
  // The -1 keeps a building that is not a site out of the two resource cases below.
  const int resource = site ? site->m_own.siteType : -1;
  // Site types 0 and 1 get a longer text while an own building is selected: the description with a
  // figure filled in, 20 for type 0 and 10 for type 1, then a help line that depends on the kind
  // of the selected building.
  if (site && (resource == 0 || resource == 1) && selected && selected->m_side == command::LocalSide()) {
    const bool farm = resource == 0;
    const char* help = "";
    if (selected->m_kind == BK_LAIR || selected->m_kind == BK_CITY) help = farm ? "[FARM_CHELP]" : "[MINE_CHELP]";
    if (selected->m_kind == BK_VILLAGE) help = farm ? "[FARM_VHELP]" : "[MINE_VHELP]";
    char amount[256];
    const FormatValue value = FormatValue::Int(farm ? 20 : 10);
    FormatChecked(description, &value, 1, amount, sizeof amount);
    char info[512];
    std::snprintf(info, sizeof info, "%s %s", amount, cTextLibrary::Text(help));
    SetText(Text(m_infoText), info);
    return;
  }
  SetText(Text(m_infoText), description);
}

void cProductionInfoPanel::FillTech(const ProductionOption& option) {
  const cTech* tech = cTechManager::GetInstance()->GetTechById(option.id & 0xFFFF);
  if (!tech) return;
  SetText(Text(m_titleText), cTextLibrary::Text(tech->m_text.GetText()));
  SetCostRow(option.cost, !command::LocalIsDemon());
  SetRequirements(tech->m_requirements);
  SetText(Text(m_descriptionText), cTextLibrary::Text(tech->m_requirements.texthelp.GetText()));
  ClearStats();
  SetText(Text(m_infoText), "");
}

void cProductionInfoPanel::FillSpell(const ProductionOption& option) {
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(option.id & 0xFFFF);
  if (!spell) return;
  SetText(Text(m_titleText), cTextLibrary::Text(spell->Text.GetText()));
  char info[512];
  // The two texts are joined with no separator, so a gap between them has to come from the texts
  // themselves.
  std::snprintf(info, sizeof info, "%s%s", cTextLibrary::Text(option.name.GetText()),
                cTextLibrary::Text(spell->Description.GetText()));
  SetText(Text(m_infoText), info);
  cFloatingText* requirements = Text(m_requirementsText);
  const char* requirement = spell->Requirement.GetText();
  // A spell's requirement is a single text, shown in white without being tested, unlike the lists
  // that SetRequirements colours.
  if (requirements && requirement && *requirement) {
    char line[512];
    std::snprintf(line, sizeof line, "%s  %s", cTextLibrary::Text("[REQUIRES_]"), cTextLibrary::Text(requirement));
    SetText(requirements, line);
    requirements->m_visible = 1;
    requirements->SetColour(255, 255, 255);
  } else if (requirements) {
    // SetRequirements makes the text visible again when a later item has a line to show.
    requirements->m_visible = 0;
  }
  SetText(Text(m_descriptionText), "");
  ClearStats();
  SetCostRow(option.cost, !command::LocalIsDemon());
}

void cProductionInfoPanel::SetRequirements(const cTypeRequirements& requirements) {
  cFloatingText* text = Text(m_requirementsText);
  if (!text) return;
  char line[512];
  BuildRequirementsText(requirements, line, sizeof line);
  SetText(text, line);
  // An empty line has nothing to draw, so visibility and colour are left alone.
  if (!*line) return;
  text->m_visible = 1;
  if (AreRequirementsMet(requirements))
    text->SetColour(255, 255, 255);
  else
    text->SetColour(255, 0, 0);
}

void cProductionInfoPanel::SetCostRow(const cResourceAmounts& cost, bool mortal) {
  const CostSlot* slots = mortal ? kMortalCosts : kDemonCosts;
  int16_t used = 0;
  for (int i = 0; i < 3; ++i) {
    // The cast drops any fraction, so an amount below 1 is left out. As used moves on only for a
    // shown cost, the row has no gaps: 0 reputation, 100 food and 50 gold put food in pair 0 and
    // gold in pair 1.
    const int amount = static_cast<int>(cost.m_amount[slots[i].resource]);
    if (amount <= 0) continue;
    auto* icon = static_cast<cFloatingGraphic*>(m_children[m_costIcon[used]]);
    // The icons differ only by their y in the skin, so an equal sourceY means that the right
    // picture is already set.
    const cFloatingImage* shown = icon->m_images.size() == 1 ? &icon->m_images[0] : nullptr;
    if (!shown || shown->sourceY != kCostIconY[slots[i].icon])
      icon->SetImage(m_skinTexture, kCostIconX, kCostIconY[slots[i].icon], kCostIconW, kCostIconH, kImageBase, 255, -1,
                     -1, kCostIconW, kCostIconH);
    icon->m_visible = 1;
    char number[16];
    std::snprintf(number, sizeof number, "%d", amount);
    SetText(Text(m_costText[used]), number);
    Text(m_costText[used])->m_visible = 1;
    ++used;
  }
  m_costCount = used;
  // The remaining pairs may still hold the costs of an earlier item, so they are emptied and
  // hidden.
  for (int16_t i = used; i < kCostPairs; ++i) {
    m_children[m_costIcon[i]]->m_visible = 0;
    SetText(Text(m_costText[i]), "");
    Text(m_costText[i])->m_visible = 0;
  }
}

void cProductionInfoPanel::BuildRequirementsText(const cTypeRequirements& requirements, char* out, int size) {
  out[0] = '\0';
  int wanted = 0;
  // wanted counts the entries listed, at most three, while named counts those that resolved. With
  // five entries of which the second is unknown, the line names the first, third and fourth.
  for (int list = 0; list < cTypeRequirements::LISTS; ++list) wanted += requirements.count[list];
  if (wanted > 3) wanted = 3;
  if (wanted == 0) return;
  int length = 0;
  Append(out, size, &length, cTextLibrary::Text("[REQUIRES_]"));
  Append(out, size, &length, "  ");
  int named = 0;
  // The comma goes in front of each name after the first, so a skipped entry leaves no stray
  // comma.
  auto name = [&](const char* text) {
    if (named >= wanted) return;
    if (named > 0) Append(out, size, &length, ", ");
    Append(out, size, &length, text);
    ++named;
  };
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (int list = 0; list < cTypeRequirements::LISTS; ++list)
    for (int i = 0; i < requirements.count[list] && named < wanted; ++i) {
      const char* entry = requirements.names[list][static_cast<size_t>(i)].GetText();
      if (!entry) continue;
      if (list == cTypeRequirements::TEXT) {
        name(cTextLibrary::Text(entry));
      } else if (list == cTypeRequirements::BUILDING) {
        const cMapObject* type = types->GetType(entry);
        if (type) name(cTextLibrary::Text(type->m_text.GetText()));
      } else if (list == cTypeRequirements::TECH) {
        const cTech* tech = cTechManager::GetInstance()->GetTech(entry);
        if (tech) name(cTextLibrary::Text(tech->m_text.GetText()));
      } else {
        SpellManager* spells = SpellManager::GetInstance();
        const cSpellDefinition* spell = spells->GetSpell(spells->LookupSpellIdFromName(entry));
        if (spell) name(cTextLibrary::Text(spell->Text.GetText()));
      }
    }
}

bool cProductionInfoPanel::AreRequirementsMet(const cTypeRequirements& requirements) {
  const cBuildingInstance* selected = AsBuilding(cSelectionManager::GetSelectedObject());
  const int16_t side = command::LocalSide();
  // Without an own building selected there is nothing to test against, and the requirements count
  // as met.
  if (!selected || selected->m_side != side) return true;
  const cBuildingInstance* parent =
      selected->m_parent != kNoInstance ? command::LiveBuilding(selected->m_parent) : nullptr;
  // A selected building with a live parent is judged by what is attached to that parent. Entries
  // of the TEXT list appear in the requirements line but are not tested here.
  const cBuildingInstance& building = parent ? *parent : *selected;
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (int i = 0; i < requirements.count[cTypeRequirements::BUILDING]; ++i) {
    const int16_t typeId =
        types->GetTypeId(requirements.names[cTypeRequirements::BUILDING][static_cast<size_t>(i)].GetText());
    if (building.CountAttachedOfType(typeId) < 1) return false;
  }
  for (int i = 0; i < requirements.count[cTypeRequirements::TECH]; ++i) {
    const cTech* tech = cTechManager::GetInstance()->GetTech(
        requirements.names[cTypeRequirements::TECH][static_cast<size_t>(i)].GetText());
    // A name without a tech is passed over. A local tech must be held by the building or one
    // attached to it; any other is looked up by side, with 0 to 7 checked before m_researched is
    // indexed.
    if (!tech) continue;
    if (tech->m_localTech ? !FamilyHoldsTech(building, tech->m_id) : side < 0 || side >= 8 || !tech->m_researched[side])
      return false;
  }
  SpellManager* spells = SpellManager::GetInstance();
  for (int i = 0; i < requirements.count[cTypeRequirements::SPELL]; ++i) {
    const int32_t spell =
        spells->LookupSpellIdFromName(requirements.names[cTypeRequirements::SPELL][static_cast<size_t>(i)].GetText());
    // A name that leads to no spell does not count as unmet; only a known spell that the side
    // cannot cast does.
    if (spell >= 0 && spells->GetSpell(spell) && !spells->SideCanCastSpell(spell, side)) return false;
  }
  return true;
}

void cProductionInfoPanel::LayOut() {
  cFloatingText* title = Text(m_titleText);
  const char* text = title ? title->m_text.GetText() : nullptr;
  const int16_t titleWidth =
      static_cast<int16_t>(title && title->m_font && text ? title->m_font->GetTextWidth(text) : 0);
  if (title) title->m_width = titleWidth;
  // The title and the costs share one line, so a long title or more costs widen the box, with
  // kWidth as the least width.
  const int wanted = titleWidth + m_costCount * kCostPitch + kTitleMargin;
  const int16_t width = static_cast<int16_t>(wanted > kWidth ? wanted : kWidth);
  // The background is set again only for a new width, or the first time, when there is no image
  // yet.
  if (width != m_width || m_images.size() == 0) {
    m_width = width;
    // The dark centre of the skin's tooltip frame, stretched over the whole box.
    SetImage(m_skinTexture, 408, 851, 1, 1, kImageBase, 255, 0, 0, width, kHeight);
  }
  // The stats span two column steps of 100 plus the widest line of the third column, so only
  // indexes 2 and 5 are measured.
  int16_t widest = 0;
  for (int i : {2, 5}) {
    const cFloatingText* stat = Text(m_statText[i]);
    const char* value = stat ? stat->m_text.GetText() : nullptr;
    if (stat && stat->m_font && value && *value)
      widest = std::max<int16_t>(widest, static_cast<int16_t>(stat->m_font->GetTextWidth(value)));
  }
  // Centres the columns: a box of 320 with a widest line of 60 gives (320 - 200 - 60) / 2 = 30, so
  // they start at 30, 130 and 230 and end at 290.
  for (int i = 0; i < kStats; ++i)
    if (cFloatingText* stat = Text(m_statText[i]))
      stat->m_position = PackPosition(static_cast<int16_t>((i % 3) * 100 + (width - 200 - widest) / 2), stat->Y());
  // Pair 0 sits furthest right and each further pair kCostPitch to its left, so the row keeps its
  // distance from the right edge when the box widens.
  for (int i = 0; i < kCostPairs; ++i) {
    const int16_t x = static_cast<int16_t>(width - kCostRight - kCostPitch * i);
    m_children[m_costIcon[i]]->m_position = PackPosition(x, 9);
    m_children[m_costText[i]]->m_position = PackPosition(static_cast<int16_t>(x + 22), 11);
  }
  // These texts start at x 20, so taking 40 off the width leaves the same margin on the right.
  for (int16_t index : {m_requirementsText, m_infoText, m_descriptionText})
    if (cFloatingText* t = Text(index)) t->m_width = static_cast<int16_t>(width - 40);
}
