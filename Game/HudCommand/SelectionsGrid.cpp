// The selections panel's grid views: the selected armies in blocks of 2 x 2 cells (a large unit
// fills a block, four small ones share one), and the selected building with its garrison or only
// the garrison's rough size; what hovering and clicking a unit there does.
#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cVillage.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Rules/cStatisticsManager.h"

namespace {

// Most units the selection grids show at once; the building view's room is the unit table.
constexpr int kMaxGridUnits = cSelectionsPanel::kUnitTable;

// A type that is missing or not a cArmy counts as small, so such a unit still gets a place in the
// grid.
bool IsLarge(const cArmyInstance& army) {
  const auto* type = dynamic_cast<const cArmy*>(army.m_type);
  return type && type->m_large != 0;
}

// AddUnit uses this to raise the health bar and leave a gap for the power bar. The test is on the
// final maximum, so a unit whose power is used up keeps the gap.
bool HasPower(const cArmyInstance& army) { return army.m_stats.m_maxPower[cObjectStats::FINAL] > 0; }

// The selected armies of one size, in list order, into a fixed table.
int SelectedOfSize(bool large, cArmyInstance** out) {
  // The out table must have room for kMaxGridUnits entries. The count test comes before the write,
  // so a longer selection is cut off there instead of running past the table.
  int count = 0;
  command::ForEachSelectedArmy([&](cArmyInstance* army) {
    if (count < kMaxGridUnits && army && IsLarge(*army) == large) out[count++] = army;
  });
  return count;
}

}  // namespace

// DeleteChildren makes the stored child indexes meaningless, so they are reset here together with
// it. -1 stands for "no such child"; RUN_CASTABLE holds flags instead of an index and therefore
// goes back to 0. A build has to start here, because AddUnit derives its table entry from the
// number of children.
void cSelectionsPanel::ClearView(int32_t viewKind) {
  m_viewKind = viewKind;
  m_healthBars.clear();
  m_powerBars.clear();
  m_powerBarUnits.clear();
  DeleteChildren();
  for (int32_t& entry : m_unitTable) entry = -1;
  for (int16_t& index : m_attackButtons) index = -1;
  for (int16_t& tag : m_attackTags) tag = -1;
  m_buttonRun[RUN_SPELL0] = m_buttonRun[RUN_SPELL1] = -1;
  m_buttonRun[RUN_CASTABLE] = 0;
  m_buttonRun[RUN_PROMOTE] = m_buttonRun[RUN_COMMANDER] = m_buttonRun[RUN_DIVIDER] = -1;
  m_spellIds[0] = m_spellIds[1] = -1;
  m_garrisonLabelIndex = m_helpTextIndex = m_garrisonHelpIndex = -1;
  m_unitsLeftOut = 0;
}

// Adds one unit as a button followed by its health bar, and returns false when the button found no
// place. Column and row count cells of 32 pixels, not blocks.
bool cSelectionsPanel::AddUnit(cArmyInstance& army, int16_t column, int16_t row, bool large) {
  // Halving the child count gives the pair's entry even if a single text was added first: with the
  // text at index 0 the button lands at 1, and 1 / 2 is still entry 0.
  const int entry = m_childCount / 2;
  // A button and its bar take two children; the unit table has one entry per pair.
  if (entry >= kUnitTable || m_childCount + 2 > kMaxChildren) {
    ++m_unitsLeftOut;
    return false;
  }
  // Column 4, row 2 gives x = 10 + 128 = 138 and y = 32 + 64 = 96. A large button of 64 pixels
  // covers exactly two cells each way.
  const int16_t x = static_cast<int16_t>(10 + 32 * column), y = static_cast<int16_t>(32 + 32 * row);
  const int16_t size = large ? 64 : 32;
  auto* button = new cFloatingButton(PackPosition(x, y), size, size);
  const int16_t frameX = m_race == 0 ? 724 : 789;
  button->SetImage(m_textures[SKIN1], frameX, 10, 64, 64, kImageBase | kImageHover | kImagePressed, 255, 0, 0, size,
                   size);
  button->SetImage(m_textures[SKIN1], frameX, 10, 64, 64, kImageDisabled, 120, 0, 0, size, size);
  if (const cMapObjectActive* type = army.m_type) {
    const int16_t p = type->m_portrait, px = type->m_portraitX, py = type->m_portraitY;
    // The portrait grows from base to hover to pressed. The hover size is centred by half the
    // difference: (64 - 60) / 2 = 2 for a large unit, (32 - 30) / 2 = 1 for a small one.
    const int16_t inset = large ? 8 : 4, inner = large ? 48 : 24, hover = large ? 60 : 30;
    button->AddImage(p, px, py, 64, 64, kImageBase, 255, inset, inset, inner, inner);
    button->AddImage(p, px, py, 64, 64, kImageHover, 255, (size - hover) / 2, (size - hover) / 2, hover, hover);
    button->AddImage(p, px, py, 64, 64, kImagePressed, 255, 0, 0, size, size);
    button->AddImage(p, px, py, 64, 64, kImageDisabled, 120, inset, inset, inner, inner);
  }
  button->m_hoverCallback = OnUnitButtonHover;
  button->m_clickCallback = OnUnitButtonClick;
  const int16_t buttonIndex = AddChild(button);
  // A negative index means the panel did not take the child, so it is still owned here and has to
  // be deleted. The unit then counts as left out.
  if (buttonIndex < 0) {
    delete button;
    ++m_unitsLeftOut;
    return false;
  }
  // The id is stored, not the pointer, so a later hover or click looks the unit up again.
  m_unitTable[buttonIndex / 2] = army.m_id;
  // A unit with power lifts its health bar to make room for the power bar beneath.
  const int16_t lift = HasPower(army) ? (large ? 4 : 3) : 0;
  // The bars are centred: 16 + 32 + 16 fills a large button, 3 + 26 + 3 a small one. With power, a
  // large unit's bar moves up from y + 58 to y + 54.
  auto* bar =
      large
          ? new cFloatingGraphic(PackPosition(static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 58 - lift)), 32, 4)
          : new cFloatingGraphic(PackPosition(static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 28 - lift)), 26, 3);
  SetHealthBar(bar, LifePercent(army), large);
  const int16_t barIndex = AddChild(bar);
  // Without its bar the unit is still shown and clickable, so this counts as success.
  if (barIndex < 0) {
    delete bar;
    return true;
  }
  m_healthBars.push_back(barIndex);
  return true;
}

// The block position is passed by pointer and survives the call, so a second call goes on where
// the first stopped. After two large units with four blocks per row it stands at column 4; five
// small units then fill that block and put the fifth at column 6. A negative rowLimit means no
// limit.
void cSelectionsPanel::AddBlocks(cArmyInstance* const* units, int count, bool large, int blocksPerRow, int rowLimit,
                                 int16_t* blockColumn, int16_t* blockRow) {
  // Small units fill a block top left, bottom left, top right, bottom right.
  static const int16_t kOffsets[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  const int perBlock = large ? 1 : 4;
  for (int i = 0; i < count; i += perBlock) {
    // Rows count cells and a block is two high, so a limit of 4 admits the block rows at 0 and 2.
    // The units from i onward are counted as left out.
    if (rowLimit >= 0 && *blockRow >= rowLimit) {
      m_unitsLeftOut += count - i;
      return;
    }
    for (int k = 0; k < perBlock && i + k < count; ++k) {
      const int16_t column = static_cast<int16_t>(*blockColumn + (large ? 0 : kOffsets[k][0]));
      const int16_t row = static_cast<int16_t>(*blockRow + (large ? 0 : kOffsets[k][1]));
      AddUnit(*units[i + k], column, row, large);
    }
    *blockColumn = static_cast<int16_t>(*blockColumn + 2);
    // With four blocks per row the column runs 0, 2, 4, 6; on reaching 8 it returns to 0 and the
    // row moves down by 2.
    if (*blockColumn >= 2 * blocksPerRow) {
      *blockColumn = 0;
      *blockRow = static_cast<int16_t>(*blockRow + 2);
    }
  }
}

// Forgets the current unit before building, unlike BuildOwnSelectionGrid, which leaves
// m_currentUnit alone so that it can be carried over.
void cSelectionsPanel::BuildSelectionGrid() {
  m_currentUnit = -1;
  BuildGrid(4);
}

// Three blocks end at x = 10 + 6 * 32 = 202, which leaves the space from the divider at 225 onward
// for the unit's command buttons. Four blocks would reach 266.
void cSelectionsPanel::BuildOwnSelectionGrid() { BuildGrid(3); }

void cSelectionsPanel::BuildGrid(int blocksPerRow) {
  ClearView(0);
  // The large units first, then the small ones from the block where the large ones stopped;
  // two block rows at most.
  cArmyInstance* units[kMaxGridUnits];
  int16_t column = 0, row = 0;
  for (bool large : {true, false})
    AddBlocks(units, SelectedOfSize(large, units), large, blocksPerRow, 4, &column, &row);
  // The panel is hidden when no markers are left, and shown when at least one unit's pair of
  // children was added.
  if (cSelectionManager::GetMarkerCount() == 0) {
    if (m_shown) Hide();
  } else if (m_childCount > 1 && !m_shown) {
    Show();
  }
}

void cSelectionsPanel::AddText(const char* tag, int16_t x, int16_t y, int16_t width, int16_t height, int16_t font,
                               int16_t* index) {
  // Without a text library, or without an entry for the tag, the tag itself is displayed.
  const char* shown = cTextLibrary::GetInstance() ? cTextLibrary::GetInstance()->GetText(tag) : nullptr;
  auto* text = new cFloatingText(PackPosition(x, y), width, height, font, shown ? shown : tag);
  text->m_justification = 20;
  const int16_t added = AddChild(text);
  if (added < 0) delete text;
  // On failure the caller's index receives the negative result, so it has to be checked before
  // use.
  if (index) *index = added;
}

void cSelectionsPanel::AddDemonStoneHelp() {
  const char* tag =
      cStatisticsManager::IsDemonSide(command::LocalSide()) ? "[DS_CASTER_HELP_DEMON]" : "[DS_CASTER_HELP_HUMAN]";
  AddText(tag, 40, 50, 248, 120, 10, &m_helpTextIndex);
}

namespace {
// The rough size an outsider sees of a garrison.
const char* GarrisonSizeTag(int count, bool camp) {
  // A camp gets its own text whatever the count. Otherwise the upper bounds are inclusive: 7 units
  // give GARRISONSIZE2, 8 give GARRISONSIZE3.
  if (camp) return "[GARRISONSIZE5]";
  if (count <= 0) return "[GARRISONSIZE0]";
  if (count <= 3) return "[GARRISONSIZE1]";
  if (count <= 7) return "[GARRISONSIZE2]";
  if (count <= 12) return "[GARRISONSIZE3]";
  return "[GARRISONSIZE4]";
}

bool HasAgentInside(const cBuildingInstance& building, int16_t side) {
  // The side indexes the per-side counters below, so a value outside 0 to 7 must be turned away
  // first.
  if (side < 0 || side > 7) return false;
  return building.m_spiesInside[side] > 0 || building.m_ambassadorsInside[side] > 0 ||
         building.m_succubiInside[side] > 0;
}

bool IsCamp(const cBuildingInstance& building) {
  if (building.m_kind != BK_VILLAGE) return false;
  const auto* village = dynamic_cast<const cVillage*>(building.m_type);
  return village && village->m_own.isCamp != 0;
}
}  // namespace

void cSelectionsPanel::BuildBuildingView() {
  ClearView(1);
  m_currentUnit = -1;
  cBuildingInstance* building = command::SelectedBuilding();
  if (!building) return;
  UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(building->m_garrisonGroup);
  const int count = group ? group->GetCount() : 0;
  const bool camp = IsCamp(*building);
  const int16_t local = command::LocalSide();
  const cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  // The units themselves are shown to the owner, to allies, to a side with an agent inside, and
  // when the AI debug level is above 0. An agent does not open up a camp.
  const bool visible = building->m_side == local || (scenario && scenario->AreAllied(building->m_side, local)) ||
                       (HasAgentInside(*building, local) && !camp) ||
                       (cGameSettings::GetInstance() && cGameSettings::GetInstance()->m_ai_debug_level > 0);
  if (visible) {
    if (building->m_kind == BK_DEMONSTONE) AddDemonStoneHelp();
    cArmyInstance* units[kUnitTable];
    int16_t column = 0, row = 0;
    // Two passes over the group put the large units first. The limit of -1 lets the garrison use
    // as many rows as the unit table allows.
    for (bool large : {true, false}) {
      int n = 0;
      for (int16_t i = 0; i < count; ++i) {
        cArmyInstance* army = group->GetUnit(i);
        if (army && IsLarge(*army) == large && n < kUnitTable) units[n++] = army;
      }
      AddBlocks(units, n, large, 4, -1, &column, &row);
    }
    // While a production page is open its own help line speaks for the garrison.
    const cFunctionPanel* functions = cFunctionPanel::HasInstance() ? cFunctionPanel::GetInstance() : nullptr;
    const bool modeChosen = functions && functions->GetMember(functions->m_selected) != nullptr;
    if (count > 0 && building->m_side == local && !modeChosen) {
      AddText("[GARRISON_HELP]", static_cast<int16_t>(-X()), -40, 1024, 20, 10, &m_garrisonHelpIndex);
      // The line is 1024 wide, so it is taken out of mouse handling. The child is looked up again
      // because AddText may have failed.
      if (cFloatingObject* line = Child(m_garrisonHelpIndex)) line->m_mouseEnabled = 0;
    }
  } else if (building->m_kind == BK_DEMONSTONE) {
    AddDemonStoneHelp();
  } else {
    AddText(GarrisonSizeTag(count, camp), 40, 70, 248, 30, 11, &m_helpTextIndex);
  }
  // The caption and its background are created even without garrison room and merely made
  // invisible.
  const bool capacity = building->GetGarrisonCapacity() > 0;
  auto* label = new cFloatingGraphic(PackPosition(80, 6), 160, 20);
  label->SetImage(m_textures[SKIN1], 913, 870, 85, 17, kImageBase, 255, 0, 0, 160, 20);
  label->m_visible = capacity ? 1 : 0;
  if (AddChild(label) < 0) delete label;
  AddText("[GARRISON]", 80, 6, 160, 20, 11, &m_garrisonLabelIndex);
  if (cFloatingObject* text = Child(m_garrisonLabelIndex)) text->m_visible = capacity ? 1 : 0;
  if (!m_shown) Show();
}

void cSelectionsPanel::OnUnitButtonHover(int16_t id, int32_t entered) {
  cSelectionsPanel* panel = GetInstance();
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  if (!panel || !input) return;
  cArmyInstance* army = panel->ButtonChild(id) ? panel->UnitOfChild(id) : nullptr;
  // The id is read from the table as well, because the army may be gone by the time the mouse
  // leaves. Clearing just a matching id keeps a late leave from erasing the unit another button
  // has set since.
  const int32_t unit = id >= 0 && id / 2 < kUnitTable ? panel->m_unitTable[id / 2] : -1;
  if (entered && army) {
    input->m_panelHoveredObject = army->m_id;
  } else if (input->m_panelHoveredObject == unit) {
    input->m_panelHoveredObject = -1;
  }
}

void cSelectionsPanel::OnUnitButtonClick(int16_t id, int32_t pressed, int32_t button) {
  cSelectionsPanel* panel = GetInstance();
  // The click acts on release; the call with pressed set is ignored.
  if (!panel || pressed) return;
  cArmyInstance* army = panel->UnitOfChild(id);
  if (!army || !panel->ButtonChild(id)) return;
  if (panel->m_viewKind == 1) {
    // In the building view a click with button 1 orders the unit out, provided it belongs to the
    // local side. Other clicks there do nothing.
    if (button == 1 && army->m_side == command::LocalSide()) army->QueueUngarrisonOrder(0, false);
    return;
  }
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  if (input && input->m_mode == INPUT_SPELL_TARGET) {
    SpellManager* spells = SpellManager::GetInstance();
    const cSpellDefinition* spell = spells ? spells->GetSpell(input->m_spellId) : nullptr;
    // While such a spell is being aimed, the click belongs to the spell. If the cast is refused,
    // the mode stays on for another target and the selection is untouched. Spells with neither
    // flag fall through to normal selection.
    if (spell && (spell->SpellFlags & (SpellFlag_Directed | SpellFlag_TargetsUnits))) {
      const uint32_t cell = army->m_gridPos.Packed();
      if (army->m_alive && spells->CanCastSpellAt(input->m_spellId, input->m_caster, cell) == 1) {
        spells->CastSpell(input->m_spellId, input->m_caster, cell);
        input->m_mode = INPUT_NORMAL;
      }
      return;
    }
  }
  if (button == 1) {
    if (InputState::IsShiftDown()) {
      army->Deselect();
    } else {
      cSelectionManager::ClearSelection();
      army->Select();
    }
  } else if (button == 2) {
    // The id has to be set first, since ShowUnitButtons reads the unit from m_currentUnit.
    panel->m_currentUnit = army->m_id;
    panel->ShowUnitButtons();
  }
}
