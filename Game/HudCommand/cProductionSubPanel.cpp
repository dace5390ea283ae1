/*
 * Fills a page of buttons with what the selected building can produce, and turns clicks on them
 * into queue items or into the placing of a building. Refresh is the entry: it finds the building,
 * has BuildButtons weigh and paint the options, then settles the hovered button and the help line.
 * A ProductionKey stored per button, not a pointer, ties it to its option; OnItemClick and
 * OnItemHover look that key up on the page cFunctionPanel names as active. The helpers at the top
 * pass an ItemLook from step to step until PaintButton turns it into pictures.
 */
#include "Game/HudCommand/cProductionSubPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/AI/SideManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Framework/Text/TextFormat.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cProductionInfoPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Objects/PlacementRules.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

constexpr int16_t kLackIconY = 869, kLackIconW = 26, kLackIconH = 25, kOverlaySize = 23;
constexpr int16_t kBadgeX = 988, kBadgeW = 26, kBadgeH = 18, kLevelBadgeY = 181, kDoneBadgeY = 291;
constexpr int16_t kIconSource = 64, kPopulationIconX = 658;

// The low 16 bits of the id name the type. Null comes back when the manager does not exist or the
// type found is of another class, so callers test the result.
const cMapObjectActive* ActiveType(int32_t id) {
  if (!cActiveObjectManager::HasInstance()) return nullptr;
  return dynamic_cast<const cMapObjectActive*>(
      cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(id & 0xFFFF)));
}

// Everything a rebuild reads once for all the page's buttons.
struct PageContext {
  int16_t side = -1;
  bool demon = false;
  cResourceAmounts stock;
  int32_t armies = 0;
  // Souls for demons, population for mortals; armies is weighed against it.
  int32_t limit = 0;
};

// What one button shows.
struct ItemLook {
  bool enabled = false;
  int16_t lackX = 0;  // overlay icon x in the skin; 0 none
  bool done = false;  // techs and spells: held, researching or known
  int16_t level = 0;  // techs: the level badge
  int16_t icon = -1, iconX = 0, iconY = 0;
  bool tech = false;
};

// Writes the images of one state list in place, so that a rebuild that shows the same thing
// again allocates nothing.
class ListWriter {
public:
  ListWriter(cFloatingImageList& list, int16_t resolution) : m_list(list), m_resolution(resolution) {}
  // Drops what an earlier, longer list left behind: after three Put calls on a list of five, the
  // last two entries are erased. The list is therefore complete only once the writer has gone out
  // of scope.
  ~ListWriter() {
    while (m_list.size() > m_count) m_list.erase(m_list.size() - 1);
  }
  void Put(const cFloatingImage& image) {
    const cFloatingImage built = BuildFloatingImage(2, m_resolution, image);
    if (m_count < m_list.size())
      m_list[m_count] = built;
    else
      m_list.push_back(built);
    ++m_count;
  }

private:
  cFloatingImageList& m_list;
  int16_t m_resolution;
  int m_count = 0;
};

bool PopulationBelowOne(const cBuildingInstance& building) {
  if (const auto* city = dynamic_cast<const cCityInstance*>(&building)) return city->m_city.population < 1.0f;
  if (const auto* village = dynamic_cast<const cVillageInstance*>(&building))
    return village->m_village.population < 1.0f;
  return false;
}

// Assigns only on a difference, since each rebuild passes through here; a line whose GetText gives
// null counts as different.
void SetLineText(cFloatingText* line, const char* text) {
  if (!line) return;
  const char* shown = line->m_text.GetText();
  if (!shown || std::strcmp(shown, text) != 0) line->m_text = text;
}

PageContext ReadPageContext() {
  PageContext context;
  context.side = command::LocalSide();
  context.demon = command::LocalIsDemon();
  if (const cGameSide* side = cGameScenarioData::SideInGame(context.side)) context.stock = side->m_resources;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  context.armies = table->GetArmyCount(context.side);
  context.limit = context.demon ? SideManager::GetMaxSouls(context.side) : SideManager::GetMaxPopulation(context.side);
  return context;
}

// A page with more options than buttons is reported when its building is not the one reported
// last, not on every rebuild.
void ReportOverfullPage(int page, const cBuildingInstance& building, int total) {
  static int32_t s_reported = -1;
  if (s_reported != building.m_id)
    std::fprintf(stderr, "Production page %d of building %d offers %d options; the first %d get buttons.\n", page,
                 building.m_id, total, cProductionSubPanel::kMaxButtons);
  s_reported = building.m_id;
}

// The option's name and picture, and the tech or spell it is when the page offers those.
const char* NameAndIcon(int kind, const ProductionOption& option, const cMapObjectActive* type, ItemLook& look,
                        const cTech*& tech, const cSpellDefinition*& spell) {
  const char* name = "";
  if (kind <= cProductionSubPanel::PAGE_BUILDINGS) {
    if (type) {
      name = type->m_name.GetText();
      look.icon = type->m_portrait;
      look.iconX = type->m_portraitX;
      look.iconY = type->m_portraitY;
    }
  } else if (kind == cProductionSubPanel::PAGE_TECHS) {
    tech = cTechManager::GetInstance()->GetTechById(option.id & 0xFFFF);
    if (tech) {
      name = tech->m_name.GetText();
      look.icon = tech->m_portrait;
      look.iconX = tech->m_portraitX;
      look.iconY = tech->m_portraitY;
      look.level = tech->m_level;
    }
    // Set even when the tech was not found: the flag picks the button layout in PaintButton, where
    // the picture fills the cell. Spells leave it false and share the smaller icon layout of
    // armies and buildings.
    look.tech = true;
  } else {
    spell = SpellManager::GetInstance()->GetSpell(option.id & 0xFFFF);
    if (spell) {
      name = spell->Name;
      look.icon = spell->Icon;
      look.iconX = spell->IconX;
      look.iconY = spell->IconY;
    }
  }
  return name;
}

// Whether the option can be bought now, and the icon of what it lacks when it cannot.
void WeighEnabled(int kind, const ProductionOption& option, const cMapObjectActive* type, const char* name,
                  const cBuildingInstance& building, const PageContext& context, const cActiveObjectManager* types,
                  ItemLook& look) {
  const bool mortal = !context.demon;
  const bool available = types->IsProductionAvailable(building.m_side, kind, name ? name : "");
  look.enabled = available && option.limit >= 1.0f;
  // Three further conditions for a building: a place left among the attached ones, m_attachReady,
  // and fewer of this type than the limit, whose fraction is cut off. With a limit of 2.0 the
  // second is still offered and the third is not.
  if (kind == cProductionSubPanel::PAGE_BUILDINGS)
    look.enabled = look.enabled && building.m_attachedCount < building.m_values.maxBuildings[2] &&
                   building.m_attachReady && building.CountAttachedOfType(option.id) < static_cast<int>(option.limit);
  bool affordable = true;
  bool population = false;
  // An option already refused is not weighed against the stock, so it gets no icon of a lacking
  // resource.
  if (look.enabled) {
    const bool priced = kind >= cProductionSubPanel::PAGE_TECHS || type;
    if (priced && !context.stock.CanAfford(option.cost)) {
      affordable = false;
      look.lackX = cProductionSubPanel::LackIconX(context.stock.GetShortfall(option.cost), mortal);
    } else if (kind == cProductionSubPanel::PAGE_BUILDINGS && context.demon &&
               option.cost.m_amount[cResourceAmounts::SOULS] > 0.0f &&
               context.armies + option.cost.m_amount[cResourceAmounts::SOULS] > context.limit) {
      // Armies already held count too: with 38 of a limit of 40, a building costing 3 souls comes
      // to 41 and is refused.
      affordable = false;
      look.lackX = cProductionSubPanel::LackIconX(cResourceAmounts::SOULS, mortal);
    }
  }
  // Armies made at a lair, city or village also need room under the side's limit. A demon army
  // takes as many places as it costs souls, a mortal one takes 1: with 40 of 40 used, 40 + 1
  // exceeds the limit. A demon army costing less than one soul takes no place and goes straight to
  // the unit cap check.
  if (kind == cProductionSubPanel::PAGE_ARMIES && look.enabled && type &&
      (building.m_kind == BK_LAIR || building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE)) {
    const int32_t places = context.demon ? static_cast<int32_t>(option.cost.m_amount[cResourceAmounts::SOULS]) : 1;
    if (places > 0 && context.armies + places > context.limit) {
      population = true;
      look.enabled = false;
    } else if (!cUnitCapManager::GetInstance()->CanCreateUnit(context.side, type->m_id)) {
      look.enabled = false;
    }
  }
  // A price the stock cannot meet disables a building. Armies, techs and spells are not disabled
  // for it here and merely carry the icon of what is short.
  if (kind == cProductionSubPanel::PAGE_BUILDINGS && !affordable) look.enabled = false;
  // The population check: demons count souls, mortals heads.
  if (population)
    look.lackX = context.demon ? cProductionSubPanel::LackIconX(cResourceAmounts::SOULS, mortal) : kPopulationIconX;
}

// A tech held, being researched or known, or a spell the side knows, is shown done and cannot
// be bought again.
void MarkDone(const ProductionOption& option, const cTech* tech, const cSpellDefinition* spell,
              const cBuildingInstance& building, const PageContext& context, ItemLook& look) {
  // A local tech belongs to the building: it is done when this building holds it or has it at the
  // head of its queue, and one further back does not count as running. Other techs are read from
  // the research arrays indexed by side, hence the range test on context.side.
  if (tech) {
    const bool holds = tech->m_localTech ? building.HasLocalTech(tech->m_id) : false;
    const cProductionInfo::Item* head = building.m_production.GetItem(0);
    const bool running = tech->m_localTech ? head && head->kind == cProductionInfo::ITEM_TECH && head->id == tech->m_id
                                           : context.side >= 0 && context.side < 8 && tech->m_researching[context.side];
    const bool researched =
        tech->m_localTech ? holds : context.side >= 0 && context.side < 8 && tech->m_researched[context.side];
    look.done = researched || running || holds;
  }
  if (spell) {
    const cGameSide* side = cGameScenarioData::SideInGame(context.side);
    look.done =
        side && std::find(side->m_spells.begin(), side->m_spells.end(), option.id & 0xFFFF) != side->m_spells.end();
  }
  if (look.done) {
    look.enabled = false;
    look.lackX = 0;
  }
}

// The pictures of every state of a button, written in place.
void PaintButton(cFloatingButton& button, const ItemLook& look, bool mortal, int16_t skin) {
  using Panel = cProductionSubPanel;
  const int16_t frameX = mortal ? 724 : 789;
  const int16_t full = Panel::kAlphaFull, dim = Panel::kAlphaDim;
  // The frame, picture and level badge of a finished tech keep full alpha in the disabled state,
  // which sets it apart from a tech that cannot be bought yet.
  const int16_t dimmed = look.done ? full : dim;
  auto frame = [&](int16_t alpha) {
    return cFloatingObject::PackImage(skin, frameX, 10, 64, 64, alpha, 0, 0, Panel::kCell, Panel::kCell);
  };
  auto icon = [&](int16_t at, int16_t size, int16_t alpha) {
    return cFloatingObject::PackImage(look.icon, look.iconX, look.iconY, kIconSource, kIconSource, alpha, at, at, size,
                                      size);
  };
  const cFloatingImage overlay = cFloatingObject::PackImage(skin, look.lackX, kLackIconY, kLackIconW, kLackIconH,
                                                            Panel::kAlphaOverlay, 3, 3, kOverlaySize, kOverlaySize);
  // Level 1 gives y 181, level 2 gives 203. At level 0 the y would lie above the first badge, but
  // the image is put into a list only from level 1 on.
  const cFloatingImage badge =
      cFloatingObject::PackImage(skin, kBadgeX, static_cast<int16_t>(kLevelBadgeY + 22 * (look.level - 1)), kBadgeW,
                                 kBadgeH, Panel::kAlphaFull, 23, 31, kBadgeW, kBadgeH);
  const cFloatingImage done = cFloatingObject::PackImage(skin, kBadgeX, kDoneBadgeY, kBadgeW, kBadgeH,
                                                         Panel::kAlphaFull, 3, 31, kBadgeW, kBadgeH);
  cFloatingImageList* lists[4] = {&button.m_images, &button.m_hoverImages, &button.m_pressedImages,
                                  &button.m_disabledImages};
  // States 0 to 3 are normal, hover, pressed and disabled, in the order of the list pointers
  // above. Each list starts with the frame; picture, badge, lack icon and done mark follow as they
  // apply.
  for (int state = 0; state < 4; ++state) {
    ListWriter out(*lists[state], button.m_resolution);
    const bool disabled = state == 3;
    out.Put(frame(disabled ? (look.tech ? dimmed : dim) : full));
    // The picture grows about a fixed centre: 36 pixels at 8, 48 at 2 and 64 at -6 all have their
    // middle at 26. A tech's picture thus reaches past the cell while hovered or pressed.
    if (look.tech) {
      if (state == 0) out.Put(icon(0, Panel::kCell, Panel::kAlphaFull));
      if (state == 1 || state == 2) out.Put(icon(-6, 64, Panel::kAlphaFull));
      if (disabled) out.Put(icon(0, Panel::kCell, dimmed));
      if (look.level >= 1) {
        cFloatingImage b = badge;
        if (disabled) b.alpha = dimmed;
        out.Put(b);
      }
    } else {
      if (state == 0) out.Put(icon(8, 36, Panel::kAlphaFull));
      if (state == 1) out.Put(icon(2, 48, Panel::kAlphaFull));
      if (state == 2) out.Put(icon(0, Panel::kCell, Panel::kAlphaFull));
      if (disabled) out.Put(icon(8, 36, Panel::kAlphaDim));
    }
    if (look.lackX != 0) out.Put(overlay);
    // The disabled list alone needs the done mark, since MarkDone has cleared enabled for such an
    // option.
    if (disabled && look.done) out.Put(done);
  }
}

}  // namespace

// ---- cControlSubPanel --------------------------------------------------------------------------

cControlSubPanel::cControlSubPanel(int32_t position, int32_t anchor)
    : cFloatingPanel(PackPosition(PositionX(position), static_cast<int16_t>(PositionY(position) - kLift)), kWidth,
                     kHeight, anchor) {}

void cControlSubPanel::Update(uint32_t now) { cFloatingPanel::Update(now); }

void cControlSubPanel::Open(int) { cFloatingPanel::Show(); }

// ---- ProductionKey ------------------------------------------------------------------------------

const ProductionOption* ProductionKey::Resolve() const {
  // The key is checked from scratch at each use, because the building may be gone or its lists may
  // have changed since the page was built. The final id comparison covers a list that moved: if
  // index 3 now holds another id, the result is null and not the wrong option. The pointer
  // returned leads into the building's own list, so use it at once and do not store it.
  const cBuildingInstance* building = command::LiveBuilding(this->building);
  if (!building || race < 0 || race >= cBuildingInstance::kRaces || kind < 0 || kind >= 4 || index < 0) return nullptr;
  const ProductionOptionList& list = building->m_productionOptions[race][kind];
  if (static_cast<size_t>(index) >= list.size()) return nullptr;
  const ProductionOption& option = list[static_cast<size_t>(index)];
  return option.id == id ? &option : nullptr;
}

// ---- cProductionSubPanel ------------------------------------------------------------------------

cProductionSubPanel::cProductionSubPanel(int page, int32_t position)
    : cControlSubPanel(position, kAnchor), m_page(page) {
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_skinTexture = manager->LoadTexture("VQR Skin1.tga");
  m_greyPortraitTexture = manager->LoadTexture("Portrait_MortalArmiesGrey.png");
  // The buttons and the help line are made once and reused by every rebuild.
  for (int i = 0; i < kMaxButtons; ++i) {
    auto* button = new cFloatingButton(PackPosition(0, 0), kCell, kCell);
    button->m_hoverCallback = OnItemHover;
    button->m_clickCallback = OnItemClick;
    button->m_visible = 0;
    // The buttons have to be the first children added: Button uses its index directly as a child
    // index and casts what it finds there.
    AddChild(button);
  }
  auto* help = new cFloatingText(PackPosition(2 * kCell - 512, kHeight + 4), 512, 20, 10, "");
  help->m_justification = 18;
  help->SetColour(255, 255, 0);
  help->m_mouseEnabled = 0;
  m_helpTextIndex = AddChild(help);
  SetPriority(kPriority);
}

cProductionSubPanel::~cProductionSubPanel() {
  // HasInstance is asked first, so that closing down does not call GetInstance for a function
  // panel that does not exist.
  if (cFunctionPanel::HasInstance()) cFunctionPanel::GetInstance()->ForgetPage(this);
}

// The page frees itself, so it must have been made with new and nothing may touch it after this
// call.
void cProductionSubPanel::OnClose() { delete this; }

cFloatingButton* cProductionSubPanel::Button(int index) const {
  return index >= 0 && index < kMaxButtons ? static_cast<cFloatingButton*>(m_children[index]) : nullptr;
}

cFloatingText* cProductionSubPanel::HelpLine() const {
  return m_helpTextIndex >= 0 ? static_cast<cFloatingText*>(m_children[m_helpTextIndex]) : nullptr;
}

// Shows the page without filling it; that is left to Refresh, which in turn does nothing while the
// page is hidden. A page already open keeps its building id.
void cProductionSubPanel::Open(int) {
  if (m_shown) return;
  cControlSubPanel::Open(0);
  m_buildingId = -1;
}

void cProductionSubPanel::Hide() {
  if (!m_shown) return;
  cFloatingPanel::Hide();
  // The mouse states are reset along with the visibility, since Refresh derives m_hovered from
  // them when the page is next opened.
  for (int i = 0; i < kMaxButtons; ++i) {
    Button(i)->m_visible = 0;
    Button(i)->m_mouseState = kStateIdle;
  }
  m_itemCount = 0;
  SetLineText(HelpLine(), "");
  cProductionInfoPanel::ClearItem();
  m_shown = 0;
}

const ProductionOption* cProductionSubPanel::GetItem(int index) const {
  const ProductionKey* key = GetKey(index);
  return key ? key->Resolve() : nullptr;
}

// The first kRows options fill the right column from the bottom up. The next ones go to the left
// column, at x 0, counted from the end: the last option, n = total - 1, gets y 0 and the one
// before it sits one pitch lower. The total must therefore be known before the first button is
// placed.
int32_t cProductionSubPanel::LayoutPosition(int n, int total) {
  const int16_t x = static_cast<int16_t>(kPitch - (n / kRows) * kPitch);
  const int16_t y = static_cast<int16_t>(n < kRows ? (kRows - 1 - n) * kPitch : (total - n - 1) * kPitch);
  return PackPosition(x, y);
}

// Gives the x of an icon in the skin, or 0 for a value that is none of these resources, which
// PaintButton takes as no icon. Reputation has one picture for mortals and another for demons.
int16_t cProductionSubPanel::LackIconX(int resource, bool mortal) {
  switch (resource) {
    case cResourceAmounts::FOOD: return 682;
    case cResourceAmounts::GOLD: return 802;
    case cResourceAmounts::REPUTATION: return mortal ? 706 : 754;
    case cResourceAmounts::BLOOD: return 634;
    case cResourceAmounts::SOULS: return 778;
    case cResourceAmounts::STONE: return 730;
    default: return 0;
  }
}

// Takes the building from the command panel each time instead of keeping an earlier id, and hides
// the page when that building is gone, unfinished or not the local side's. The help line comes
// last because it needs the keys from BuildButtons and the hovered index found here.
void cProductionSubPanel::Refresh() {
  if (!m_shown) return;
  const cCommandPanel* command = cCommandPanel::HasInstance() ? cCommandPanel::GetInstance() : nullptr;
  m_buildingId = command ? command->m_currentObjectId : -1;
  cBuildingInstance* building = command::LiveBuilding(m_buildingId);
  if (!building || !building->m_complete || building->m_side != command::LocalSide()) {
    Hide();
    return;
  }
  BuildButtons(*building);
  m_hovered = -1;
  for (int i = 0; i < m_itemCount && m_hovered < 0; ++i) {
    const int16_t state = Button(i)->m_mouseState;
    // The range test relies on the mouse states from hover to middle button being consecutive
    // values; the first button found in it wins.
    if (state >= kStateHover && state <= kStateMiddle) m_hovered = static_cast<int16_t>(i);
  }
  SetHelpLine(*building);
}

// Picks one sentence by page, testing the overriding states first. An active placement outranks a
// building with no place left; on the army page a city or village with a population below 1
// outranks the hovered unit, and the garrison text appears when nothing is hovered. Where no case
// applies the line is emptied.
void cProductionSubPanel::SetHelpLine(cBuildingInstance& building) {
  cFloatingText* line = HelpLine();
  if (!line) return;
  const char* text = "";
  // Declared at this level because text may point into it until the SetLineText call at the end.
  char formatted[256];
  if (m_page == PAGE_TECHS) {
    text = cTextLibrary::Text("[HELP_BUILDTECH]");
  } else if (m_page == PAGE_SPELLS) {
    text = cTextLibrary::Text("[HELP_BUILDSPELL]");
  } else if (m_page == PAGE_BUILDINGS) {
    const cGameInputHandler* input = cGameInputHandler::HasInstance() ? cGameInputHandler::GetInstance() : nullptr;
    if (input && input->m_placement.m_active)
      text = cTextLibrary::Text("[HELP_PLACEBUILDINGS]");
    else if (m_hovered >= 0 && building.m_attachedCount >= building.m_values.maxBuildings[2])
      text = cTextLibrary::Text("[HELP_TOOMANYBUILDINGS]");
    else
      text = cTextLibrary::Text("[HELP_BUILDBUILDINGS]");
  } else if ((building.m_kind == BK_CITY || building.m_kind == BK_VILLAGE) && PopulationBelowOne(building)) {
    text = cTextLibrary::Text("[HELP_POPULATION]");
  } else if (m_hovered >= 0) {
    const ProductionOption* option = GetItem(m_hovered);
    const cMapObjectActive* type = option ? ActiveType(option->id) : nullptr;
    if (type) {
      const cUnitCapManager* caps = cUnitCapManager::GetInstance();
      if (caps->CanCreateUnit(command::LocalSide(), type->m_id)) {
        text = cTextLibrary::Text("[HELP_BUILDARMIES]");
      } else {
        const int armyClass = type->m_stats.m_class & 0xFF;
        // Armies of these two classes are quoted kClassLimit, the others the cap of their own
        // type. A cap of -1 or a failed format leaves the line empty.
        const int32_t cap = armyClass == CLASS_TENEBRAE || armyClass == CLASS_DEMONHUNTER ? cUnitCapManager::kClassLimit
                                                                                          : caps->GetCap(type->m_id);
        const FormatValue values[] = {FormatValue::Int(cap),
                                      FormatValue::Text(cTextLibrary::Text(type->m_text.GetText()))};
        if (cap != -1 &&
            FormatChecked(cTextLibrary::Text("[HELP_UNITCAP_REACHED]"), values, 2, formatted, sizeof formatted))
          text = formatted;
      }
    }
  } else if (building.m_garrisonCount > 0) {
    text = cTextLibrary::Text("[GARRISON_HELP]");
  }
  SetLineText(line, text);
}

void cProductionSubPanel::BuildButtons(cBuildingInstance& building) {
  m_itemCount = 0;
  const PageContext context = ReadPageContext();
  const int16_t race = building.GetRace() == 0 ? 0 : 1;
  const cActiveObjectManager* types = cActiveObjectManager::GetInstance();

  // Pages 2 and 3 show the techs and then the spells as one sequence.
  int kinds[2] = {m_page, -1};
  if (m_page >= PAGE_TECHS) {
    kinds[0] = PAGE_TECHS;
    kinds[1] = PAGE_SPELLS;
  }
  int total = 0;
  for (int kind : kinds)
    if (kind >= 0) total += static_cast<int>(building.m_productionOptions[race][kind].size());
  if (total > kMaxButtons) ReportOverfullPage(m_page, building, total);
  const bool mortal = !context.demon;
  int n = 0;
  for (int kind : kinds) {
    if (kind < 0) continue;
    const ProductionOptionList& list = building.m_productionOptions[race][kind];
    for (size_t index = 0; index < list.size(); ++index, ++n) {
      const ProductionOption& option = list[index];
      // Guards the indexing by n below. Leaving the inner loop is enough: n stays at the limit, so
      // a second list stops at its first option.
      if (n >= kMaxButtons) break;
      const cMapObjectActive* type = kind <= PAGE_BUILDINGS ? ActiveType(option.id) : nullptr;
      // A requirement mask the building's unit flags miss: the army takes no place.
      if (kind == PAGE_ARMIES && option.extra != 0 &&
          (static_cast<uint32_t>(option.extra) & building.GetUnitFlags()) == 0)
        continue;
      ItemLook look;
      const cTech* tech = nullptr;
      const cSpellDefinition* spell = nullptr;
      const char* name = NameAndIcon(kind, option, type, look, tech, spell);
      // The order matters: the name found first feeds the availability test, and MarkDone must
      // have the last word on enabled and lackX.
      WeighEnabled(kind, option, type, name, building, context, types, look);
      MarkDone(option, tech, spell, building, context, look);
      cFloatingButton* button = Button(n);
      button->m_position = LayoutPosition(n, total);
      button->m_id = static_cast<int16_t>(n);
      button->m_visible = 1;
      button->m_enabled = look.enabled ? 1 : 0;
      // The kind is stored and not the page, since a page of techs also carries spells and Resolve
      // needs the kind to pick the list.
      m_keys[n] =
          ProductionKey{building.m_id, race, static_cast<int16_t>(kind), static_cast<int16_t>(index), option.id};
      PaintButton(*button, look, mortal, m_skinTexture);
      ++m_itemCount;
    }
  }
  for (int i = m_itemCount; i < kMaxButtons; ++i) {
    Button(i)->m_visible = 0;
    Button(i)->m_mouseState = kStateIdle;
  }
  int16_t mouse[2] = {0, 0};
  GetMousePosition(mouse);
  KeepPressed(mouse[0], mouse[1]);
}

// A rebuild under a held button keeps it pressed; the left button wins.
void cProductionSubPanel::KeepPressed(int16_t mouseX, int16_t mouseY) {
  const int x = mouseX - X(), y = mouseY - Y();
  for (int i = 0; i < m_itemCount; ++i) {
    cFloatingButton* button = Button(i);
    const bool over = x > button->X() && x < button->X() + kCell && y > button->Y() && y < button->Y() + kCell;
    if (!over) {
      button->m_mouseState = kStateIdle;
      continue;
    }
    // A disabled button under the mouse keeps its state, and so does an enabled one while no mouse
    // button is held, which lets a hover survive the rebuild.
    if (!button->m_enabled) continue;
    if (InputState::s_LeftHeld)
      button->m_mouseState = kStateLeft;
    else if (InputState::s_RightHeld)
      button->m_mouseState = kStateRight;
    else if (InputState::s_MiddleHeld)
      button->m_mouseState = kStateMiddle;
  }
}

// The press makes the sound and the release acts. The release looks up page, key, building and
// option anew, because the selection or the option lists may have changed since the button was
// painted.
void cProductionSubPanel::OnItemClick(int16_t index, int32_t pressed, int32_t button) {
  if (button == 2) return;
  if (pressed) {
    command::PlayClick();
    return;
  }
  const cProductionSubPanel* page = cFunctionPanel::GetActivePage();
  const ProductionKey* key = page ? page->GetKey(index) : nullptr;
  if (!key) return;
  // Only the building the page was built for, while it is still selected, complete and ours.
  cBuildingInstance* building = command::OwnSelectedBuilding();
  if (!building || building->m_id != key->building || !building->m_complete) return;
  const ProductionOption* option = key->Resolve();
  if (!option) return;
  if (option->kind != PAGE_BUILDINGS) {
    // The limit is tested before AddItem, and a refresh is requested only when the item was
    // accepted.
    if (building->m_production.GetItemCount() < kQueueLimit && building->m_production.AddItem(*option))
      cCommandPanel::RequestRefresh(false);
    return;
  }
  const cBuilding* type = dynamic_cast<const cBuilding*>(ActiveType(option->id));
  cGameInputHandler* input = cGameInputHandler::HasInstance() ? cGameInputHandler::GetInstance() : nullptr;
  if (!type || !input || !building->m_attachReady) return;
  // A placement already under way is removed before its fields are overwritten for the new one.
  // Nothing enters the queue on this path; the placement carries the producing building's id in
  // m_reference.
  if (input->m_placement.m_active) input->RemoveGhost();
  cBuildingPlacement& placement = input->m_placement;
  placement.m_active = 1;
  placement.m_class = PLACEMENT_BUILDING;
  placement.m_displayId = type->m_display ? type->m_display->m_id : -1;
  placement.m_typeIndex = cActiveObjectManager::GetInstance()->GetTypeIndex(type->m_id);
  placement.m_buildingKind = type->m_buildingKind;
  placement.m_reference = building->m_id;
}

void cProductionSubPanel::OnItemHover(int16_t index, int32_t entered) {
  cProductionSubPanel* page = cFunctionPanel::GetActivePage();
  const ProductionKey* key = page ? page->GetKey(index) : nullptr;
  cProductionInfoPanel* box = page ? cProductionInfoPanel::GetInstance() : nullptr;
  if (!key || !box) return;
  if (!entered) {
    // Leaving clears the box only while it still holds this button's option. If the next button's
    // enter arrives before this leave, the box already has the new key and must keep it.
    if (box->m_item == *key) cProductionInfoPanel::ClearItem();
    return;
  }
  // Entering the option the box already holds skips the fill and merely moves the box.
  if (box->m_item != *key) {
    box->m_item = *key;
    box->m_detail = 0;
    box->FillContent();
    box->LayOut();
  }
  const cFloatingButton* button = page->Button(index);
  // Puts the box's right edge at the button's left edge. In y it is raised by half of what
  // kInfoHeight exceeds 64, which centres it on a height of 64 pixels from the button's top.
  int16_t x = static_cast<int16_t>(page->X() + button->X() - box->m_width);
  const int16_t y = static_cast<int16_t>(page->Y() + button->Y() - (kInfoHeight - 64) / 2);
  // For a button of the right column the box moves one pitch further left when the page has enough
  // options to reach the same row in the left column, so that it does not cover the button there.
  if (index < kRows && kMaxButtons - 1 - index < page->m_itemCount) x = static_cast<int16_t>(x - kPitch);
  box->m_position = PackPosition(x, y);
}
