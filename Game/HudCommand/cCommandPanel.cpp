/*
 * Keeps nine command buttons and two help lines in step with the current selection. Callers set a
 * flag through RequestRefresh, and Update turns that flag, or a period of one second, into a
 * Refresh, which blanks the grid and hands it to the army, building or upgrade-choice layout. The
 * layouts ask the command functions for state and put commands into numbered slots, mostly through
 * Place, which also records in m_slotCommand what each slot carries. Several commands share a
 * slot, so the blanking has to come before the layout. The help lines follow the input mode and
 * are set on every update, apart from the grid's rebuilds.
 */
#include "Game/HudCommand/cCommandPanel.h"

#include <cstring>

#include "Framework/Text/cTextLibrary.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/GameData/cVillage.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/CommandTooltips.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"

// Slots are numbered down the columns while positions run along the rows, so position p is slot 3
// * (p % 3) + p / 3: position 1, second in the top row, is slot 3. Slot 8 has no position, because
// the back button takes it during the upgrade choice.
const int kCommandPositionSlots[cCommandPanel::kPositions] = {0, 3, 6, 1, 4, 7, 2, 5};

namespace {

// The slot of each command type; the demonstone, upgrade and destroy buttons move to the first
// column when nothing is selected.
constexpr int kCommandSlots[] = {4, 1, 4, 7, -1, 1, 2, 2, 0, 3, 6, 1, 8, 5, 4, 8, 8, 6};
// Counted from the table, so the range checks follow its length; the table itself must stay in the
// order of CommandButtonType.
constexpr int kCommandTypes = static_cast<int>(sizeof kCommandSlots / sizeof kCommandSlots[0]);

struct Callbacks {
  FloatingClickCallback click;
  FloatingHoverCallback hover;
};

// By command type; the upgrade choice's buttons take the choice's pair instead.
Callbacks CallbacksOf(int32_t command) {
  using namespace command;
  switch (command) {
    case CMD_PROMOTE: return {OnPromoteClick, OnPromoteHover};
    case CMD_DIPLOMACY: return {OnDiplomacyClick, OnDiplomacyHover};
    case CMD_ESPIONAGE: return {OnEspionageClick, OnEspionageHover};
    case CMD_DEMONSTONE: return {OnDemonstoneClick, OnDemonstoneHover};
    case CMD_REPAIR: return {OnRepairClick, OnRepairHover};
    case CMD_UPGRADE: return {OnUpgradeClick, OnUpgradeHover};
    case CMD_DESTROY: return {nullptr, nullptr};  // building or armies: set by the layout
    case CMD_ATTITUDE: return {OnAttitudeClick, OnAttitudeHover};
    case CMD_PROTECT: return {OnProtectClick, OnProtectHover};
    case CMD_COMBAT_MODE: return {OnCombatModeClick, OnCombatModeHover};
    case CMD_STOP: return {OnStopClick, OnStopHover};
    case CMD_DESTROY_PORTAL: return {OnDestroyBuildingClick, OnDestroyBuildingHover};
    case CMD_ARMY_RALLY: return {OnArmyRallyClick, OnRallyHover};
    case CMD_BUILDING_RALLY: return {OnBuildingRallyClick, OnRallyHover};
    case CMD_BACK: return {OnBackClick, OnBackHover};
    case CMD_SPELL: return {OnSpellClick, OnSpellHover};
    default: return {nullptr, nullptr};
  }
}

// Mortal pictures sit in one column of the sheet, demon pictures eight columns further right.
int16_t RaceColumn(int32_t race, int16_t mortalColumn) {
  // Example: mortal column 8 stays 8 for race 0 and becomes 16 for any other race.
  return static_cast<int16_t>(race == 0 ? mortalColumn : mortalColumn + 8);
}

// A null tag hides the line and leaves its old text in place; a null line is ignored, since
// HelpLine can return one.
void SetLine(cFloatingText* line, const char* tag) {
  if (!line) return;
  if (!tag) {
    line->m_visible = 0;
    return;
  }
  const char* text = cTextLibrary::GetInstance()->GetText(tag);
  if (!text) text = "";
  // Only a changed text is copied: the lines are set after every update.
  const char* shown = line->m_text.GetText();
  if (!shown || std::strcmp(shown, text) != 0) line->m_text = text;
  line->m_visible = 1;
}

// The tests run in order and the first match wins, so a spell flagged for both indirect targets
// and units gets the indirect help. An unknown or undirected spell gives null, which SetLine turns
// into a hidden line.
const char* DirectedSpellHelp(int32_t spellId) {
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(spellId);
  if (!spell || !(spell->SpellFlags & SpellFlag_Directed)) return nullptr;
  if (spell->SpellFlags & SpellFlag_TargetsIndirect) return "[DIRECTED_SPELL_INDIRECTED_TARGET_HELP]";
  if (spell->SpellFlags & SpellFlag_TargetsUnits) return "[DIRECTED_SPELL_TARGET_UNIT_HELP]";
  if (spell->SpellFlags & SpellFlag_TargetsBuildings) return "[DIRECTED_SPELL_TARGET_BUILDING_HELP]";
  return "";
}

}  // namespace

// Types can share a slot because they belong to different selections: promote, espionage and the
// building rally all map to 4. Example: CMD_UPGRADE (6) reads 2 from the table, but 0 with nothing
// selected; CMD_NONE and types outside the table give -1.
int CommandSlot(int32_t type, bool nothingSelected) {
  if (type < 0 || type >= kCommandTypes) return -1;
  if (nothingSelected && type == CMD_DEMONSTONE) return 1;
  if (nothingSelected && (type == CMD_UPGRADE || type == CMD_DESTROY)) return 0;
  return kCommandSlots[type];
}

// Goes through GetInstance, whereas hiding and refreshing only peek and do nothing while there is
// no panel.
void cCommandPanel::ShowInstance() {
  if (cCommandPanel* panel = GetInstance()) panel->Show();
}

void cCommandPanel::HideInstance() {
  if (PeekInstance()) PeekInstance()->Hide();
}

// Only sets flags, so several requests between two updates cost a single rebuild.
void cCommandPanel::RequestRefresh(bool leaveUpgradeChoice) {
  if (!PeekInstance()) return;
  PeekInstance()->m_refreshRequested = 1;
  if (leaveUpgradeChoice) PeekInstance()->m_upgradeChoiceMode = 0;
}

int16_t cCommandPanel::GetFloatingId() { return PeekInstance() ? PeekInstance()->m_id : -1; }

int16_t cCommandPanel::GetButton(int32_t type) {
  const cFloatingButton* button = PeekInstance() ? PeekInstance()->GetButtonFor(type) : nullptr;
  return button ? button->m_id : -1;
}

void cCommandPanel::ToggleRepair() { command::OnRepairClick(-1, 1, 1); }

void cCommandPanel::PromoteSelection(int confirmed) { command::PromoteSelected(confirmed); }

// Lays out the one button at once so that its picture does not wait for the next update; the flag
// still has the whole grid rebuilt then.
void cCommandPanel::RefreshAttackModeButton() {
  if (!PeekInstance()) return;
  PeekInstance()->m_refreshRequested = 1;
  PeekInstance()->LayoutAttitudeButton();
}

void cCommandPanel::RefreshCombatModeButton() {
  if (!PeekInstance()) return;
  PeekInstance()->m_refreshRequested = 1;
  PeekInstance()->LayoutCombatModeButton();
}

cCommandPanel::cCommandPanel() : cFloatingPanel(PackPosition(-kWidth, -kHeight), kWidth, kHeight, kAnchor) {
  m_id = kFloatingId;
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_buttonTexture = manager->LoadTexture("FunctionButtons.tga");
  m_skinTexture = manager->LoadTexture("VQR Skin1.tga");
  m_race = command::LocalRace();
  SetImage(m_skinTexture, m_race == 0 ? 467 : 233, 451, 233, 248, kImageBase, 255, 0, 0, kWidth, kHeight);
  // The help lines run across the whole screen just above the panel.
  for (int16_t above : {55, 35}) {
    // The offset -X() cancels the panel's own x, so the line starts at the left edge of the screen
    // rather than at the panel's.
    auto* line =
        new cFloatingText(PackPosition(static_cast<int16_t>(-X()), static_cast<int16_t>(-above)), 1024, 20, 10, "");
    line->m_justification = 0x14;
    line->m_visible = 0;
    // The lines stretch over the map, so they must not take the mouse from it.
    line->m_mouseEnabled = 0;
    (above == 55 ? m_upperHelpLineIndex : m_lowerHelpLineIndex) = AddChild(line);
  }
  SetPriority(kPriority);
  // Columns form the outer loop, which fixes the slot number as 3 * c + r; kCommandSlots and
  // kCommandPositionSlots both depend on that order. Example: slot 5 is c = 1, r = 2, placed at x
  // = 87, y = 154.
  for (int16_t c = 0; c < 3; ++c)
    for (int16_t r = 0; r < 3; ++r) {
      auto* button = new cFloatingButton(
          PackPosition(static_cast<int16_t>(33 + 54 * c), static_cast<int16_t>(46 + 54 * r)), kButtonSize, kButtonSize);
      SetCells(button, 0, 0);
      m_buttonIndex[m_buttonCount++] = AddChild(button);
    }
  // The mode buttons sit on the free grid slots and go with the panel.
  if (cFunctionPanel* functions = cFunctionPanel::GetInstance()) {
    functions->m_visible = 0;
    // A negative index means the panel did not take the child, so it is deleted here.
    if (AddChild(functions) < 0) delete functions;
  }
  m_commonAttitude = -1;
  HideAllButtons();
  // Below any clock value, so the first update rebuilds the grid.
  m_nextRefreshTime = -1;
  m_refreshRequested = 1;
  m_upgradeChoiceMode = 0;
  Show();
}

cCommandPanel::~cCommandPanel() { ForgetInstance(this); }

void cCommandPanel::OnClose() { DestroyInstance(); }

// The deadline is kept in 64 bits, which leaves room for -1 beside the whole range of the clock.
// The comparison is strict: after a rebuild at 5000 the next timed one comes with the first update
// past 6000.
void cCommandPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  if (m_nextRefreshTime < static_cast<int64_t>(now) || m_refreshRequested) {
    m_nextRefreshTime = static_cast<int64_t>(now) + kRefreshPeriod;
    // Cleared before Refresh, because LayoutUpgradeChoice may set it again during the rebuild;
    // clearing it afterwards would lose that request.
    m_refreshRequested = 0;
    Refresh();
  }
  LayoutHelpLines();
}

// The position is computed on every call, even when the commands are already shown, so that a call
// after a change of resolution moves the panel to its corner. The rest runs only on the change
// from hidden to shown.
void cCommandPanel::Show() {
  m_position = PackPosition(AnchorX(m_anchor, -kWidth), AnchorY(m_anchor, -kHeight));
  if (!m_commandsShown) {
    m_commandsShown = 1;
    cFunctionPanel::Activate();
    cFloatingPanel::Show();
  }
}

void cCommandPanel::Hide() {
  if (!m_commandsShown) return;
  cFunctionPanel::Deactivate();
  m_commandsShown = 0;
  HideAllButtons();
  // The panel keeps its place on screen: an empty selection leaves the background alone.
  if (!m_alwaysShown) cFloatingPanel::Hide();
}

// Visibility and the slot's command are reset together, so that a hidden button leaves no old
// command behind in m_slotCommand.
void cCommandPanel::HideAllButtons() {
  for (int slot = 0; slot < kButtons; ++slot) {
    if (cFloatingButton* button = ButtonInSlot(slot)) button->m_visible = 0;
    m_slotCommand[slot] = -1;
  }
}

cFloatingButton* cCommandPanel::ButtonInSlot(int slot) const {
  if (slot < 0 || slot >= m_buttonCount) return nullptr;
  // The cast holds because the constructor fills m_buttonIndex only with the indices of the
  // cFloatingButton children it creates.
  return static_cast<cFloatingButton*>(m_children[m_buttonIndex[slot]]);
}

// Finds the button by slot alone, whatever the slot carries now: with an army selected, asking for
// espionage returns the button that shows promote. m_slotCommand tells which command is really
// there.
cFloatingButton* cCommandPanel::GetButtonFor(int32_t type) const {
  if (type < 0 || type >= kCommandTypes || type == CMD_NONE) return nullptr;
  return ButtonInSlot(CommandSlot(type, m_currentObjectId == -1));
}

cFloatingButton* cCommandPanel::GetButtonAt(int position) const {
  return position >= 0 && position < kPositions ? ButtonInSlot(kCommandPositionSlots[position]) : nullptr;
}

int16_t cCommandPanel::GetButtonIndexAt(int position) const {
  return position >= 0 && position < kPositions ? m_buttonIndex[kCommandPositionSlots[position]] : -1;
}

// The inverse of GetButtonIndexAt. Zero is also a real position, so a caller cannot tell "none"
// from the first button; the button in slot 8 gives 0 as well.
int cCommandPanel::PositionOfChild(int16_t child) const {
  for (int position = 0; position < kPositions; ++position)
    if (GetButtonIndexAt(position) == child) return position;
  return 0;
}

cFloatingText* cCommandPanel::HelpLine(int16_t index) const {
  return index >= 0 && index < m_childCount ? static_cast<cFloatingText*>(m_children[index]) : nullptr;
}

// The four states lie side by side in the sheet, so a column names the first of four cells.
// Example: column 8, row 2 starts at x = 400, y = 100, with hover at 450, pressed at 500 and
// disabled at 550.
void cCommandPanel::SetCells(cFloatingButton* button, int16_t column, int16_t row) const {
  const int16_t x = static_cast<int16_t>(kCellSize * column), y = static_cast<int16_t>(kCellSize * row);
  const int16_t size = kButtonSize;
  if (ShowsPiece(*button, m_buttonTexture, x, y, 0)) return;
  button->SetImage(m_buttonTexture, x, y, kCellSize, kCellSize, kImageBase, 255, 0, 0, size, size);
  button->SetImage(m_buttonTexture, static_cast<int16_t>(x + kCellSize), y, kCellSize, kCellSize, kImageHover, 255, 0,
                   0, size, size);
  button->SetImage(m_buttonTexture, static_cast<int16_t>(x + 2 * kCellSize), y, kCellSize, kCellSize, kImagePressed,
                   255, 0, 0, size, size);
  button->SetImage(m_buttonTexture, static_cast<int16_t>(x + 3 * kCellSize), y, kCellSize, kCellSize, kImageDisabled,
                   255, 0, 0, size, size);
}

// One piece of the texture serves all four states. Hover grows it from 38 to 46 around the same
// centre (6 + 19 = 2 + 23 = 25), and disabled passes 120 where the others pass 255.
void cCommandPanel::SetIcon(cFloatingButton* button, int16_t texture, int16_t x, int16_t y) {
  if (ShowsPiece(*button, texture, x, y, 6)) return;
  button->SetImage(texture, x, y, kIconSize, kIconSize, kImageBase, 255, 6, 6, 38, 38);
  button->SetImage(texture, x, y, kIconSize, kIconSize, kImageHover, 255, 2, 2, 46, 46);
  button->SetImage(texture, x, y, kIconSize, kIconSize, kImagePressed, 255, 6, 6, 38, 38);
  button->SetImage(texture, x, y, kIconSize, kIconSize, kImageDisabled, 120, 2, 2, 46, 46);
}

// Every rebuild lays the buttons out anew: a picture already shown is kept, so that a rebuild
// with an unchanged selection replaces no image records.
bool cCommandPanel::ShowsPiece(const cFloatingButton& button, int16_t texture, int16_t x, int16_t y, int16_t destX) {
  if (button.m_images.size() == 0) return false;
  const cFloatingImage& shown = button.m_images[0];
  // SetCells and SetIcon replace the four pictures together, so the first one speaks for all.
  // Comparing destX tells an icon (6) from a sheet cell (0), even at equal source coordinates.
  return shown.texture == texture && shown.sourceX == x && shown.sourceY == y && shown.destX == destX;
}

// Returns null when the slot has no button, so callers that go on to change the button must test
// the result. Any callbacks of the caller's own must be set after this call, which overwrites
// both.
cFloatingButton* cCommandPanel::Place(int slot, int32_t command, int16_t column, int16_t row, bool enabled) {
  cFloatingButton* button = ButtonInSlot(slot);
  if (!button) return nullptr;
  // A negative column leaves the pictures alone, for a caller that sets an icon itself.
  if (column >= 0) SetCells(button, column, row);
  const Callbacks callbacks = CallbacksOf(command);
  button->m_clickCallback = callbacks.click;
  button->m_hoverCallback = callbacks.hover;
  button->m_visible = 1;
  button->m_enabled = enabled ? 1 : 0;
  m_slotCommand[slot] = command;
  return button;
}

// An empty selection ends here after Hide, which blanks the buttons and function panel. Otherwise
// the layouts place only the commands that apply and rely on the grid being blank beforehand.
void cCommandPanel::Refresh() {
  const cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
  m_currentObjectId = selected ? selected->m_id : -1;
  if (!selected) {
    if (m_commandsShown) Hide();
    return;
  }
  HideAllButtons();
  if (!m_commandsShown) Show();
  cFunctionPanel::Activate();
  // May be null although a building is selected; the grid then stays blank rather than being laid
  // out as armies.
  cBuildingInstance* building = selected->m_activeKind == KIND_BUILDING ? command::SelectedBuilding() : nullptr;
  if (building) {
    LayoutBuilding(*building);
  } else if (selected->m_activeKind != KIND_BUILDING) {
    cFunctionPanel::SetMembersVisible(false);
    LayoutArmies();
  }
  // Comes after the layout, which may still change m_currentObjectId and the visibility of the
  // function panel's members.
  cFunctionPanel::Refresh(m_currentObjectId);
}

// The first selected army decides for the whole selection: its side whether commands appear at
// all, its race which pictures they use. With no army, or a foreign one in front, only the
// demonstone remains.
void cCommandPanel::LayoutArmies() {
  cArmyInstance* first = command::FirstSelectedArmy();
  const cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
  // The demonstone needs no ownership: every selection may open its screen.
  if (selected) Place(CommandSlot(CMD_DEMONSTONE, false), CMD_DEMONSTONE, 0, 0, true);
  if (!first || first->m_side != command::LocalSide()) return;
  // Must precede the layout calls below, which choose their pictures by m_race.
  m_race = first->GetRace();
  LayoutAttitudeButton();
  Place(1, CMD_STOP, RaceColumn(m_race, 8), 2, true);
  // CallbacksOf gives CMD_DESTROY no callbacks, since the same command destroys either armies or a
  // building; the army pair is filled in here.
  if (cFloatingButton* destroy = Place(2, CMD_DESTROY, RaceColumn(m_race, 4), 9, command::AllSelectedDestructible())) {
    destroy->m_clickCallback = command::OnDestroyArmiesClick;
    destroy->m_hoverCallback = command::OnDestroyArmiesHover;
  }
  Place(3, CMD_PROTECT, RaceColumn(m_race, 8), 1, true);
  LayoutPromoteButton();
  Place(5, CMD_ARMY_RALLY, RaceColumn(m_race, 8), 7, true);
  m_currentObjectId = selected ? selected->m_id : -1;
  LayoutSpellOrCombatMode();
}

bool cCommandPanel::OwnArmiesSelected() {
  const cArmyInstance* first = command::FirstSelectedArmy();
  return first && first->m_side == command::LocalSide();
}

// Uses m_race as the last layout left it. Hiding the tooltip and calling the hover callback again
// replaces a tooltip that would still describe the previous value.
void cCommandPanel::PlaceCycleButton(int slot, int32_t type, int16_t row, FloatingHoverCallback hover) {
  cFloatingButton* button = Place(slot, type, RaceColumn(m_race, 4), row, true);
  // A button under the mouse shows its new tooltip at once.
  if (button && button->m_mouseState != kStateIdle) {
    command::HideTooltip();
    hover(button->m_id, 1);
  }
}

void cCommandPanel::LayoutAttitudeButton() {
  if (!OwnArmiesSelected()) return;
  m_commonAttitude = command::CommonAttitude();
  // Attitude n uses row n + 4, so attitude 2 shows row 6; a negative value, meaning no common
  // attitude, shows row 8.
  PlaceCycleButton(0, CMD_ATTITUDE, static_cast<int16_t>(m_commonAttitude < 0 ? 8 : m_commonAttitude + 4),
                   command::OnAttitudeHover);
}

void cCommandPanel::LayoutCombatModeButton() {
  // Slot 6 is shared with the spell button, which has precedence: a refresh of the combat mode
  // alone must not overwrite it.
  if (!OwnArmiesSelected() || m_slotCommand[6] == CMD_SPELL) return;
  m_commonCombatMode = command::CommonCombatMode();
  PlaceCycleButton(6, CMD_COMBAT_MODE, static_cast<int16_t>(m_commonCombatMode < 0 ? 3 : m_commonCombatMode),
                   command::OnCombatModeHover);
}

void cCommandPanel::LayoutPromoteButton() {
  if (!OwnArmiesSelected()) return;
  const bool mortal = m_race == 0;
  // The two races' pictures differ in row as well as column, so RaceColumn does not fit here.
  Place(4, CMD_PROMOTE, mortal ? 0 : 16, mortal ? 1 : 9, command::PromoteEnabled());
}

void cCommandPanel::LayoutSpellOrCombatMode() {
  m_spellId = command::SelectionSpell();
  const cSpellDefinition* spell = m_spellId >= 0 ? SpellManager::GetInstance()->GetSpell(m_spellId) : nullptr;
  if (!spell) {
    m_spellId = -1;
    // Frees the slot so that the check in LayoutCombatModeButton lets the combat mode in.
    m_slotCommand[6] = -1;
    LayoutCombatModeButton();
    return;
  }
  // Column -1 keeps Place from drawing a sheet cell; the spell's own icon follows.
  cFloatingButton* button = Place(6, CMD_SPELL, -1, 0, true);
  if (!button) return;
  SetIcon(button, spell->Icon, spell->IconX, spell->IconY);
}

// Three cases in order: a pending upgrade choice, a building of the local side, and a building of
// another side. The first takes the whole grid and checks for itself that the choice still
// applies.
void cCommandPanel::LayoutBuilding(cBuildingInstance& building) {
  if (m_upgradeChoiceMode) {
    cFunctionPanel::SetMembersVisible(false);
    LayoutUpgradeChoice(building);
    return;
  }
  const int16_t side = command::LocalSide();
  m_race = command::LocalRace();
  if (building.m_side == side) {
    cFunctionPanel::SetMembersVisible(true);
    m_damaged = command::IsDamaged(building) ? 1 : 0;
    Place(1, CMD_REPAIR, RaceColumn(m_race, 8), 6, m_damaged && building.m_complete && building.m_repairable);
    const std::vector<const cUpgradeRule*> rules = command::UpgradeRules(building);
    const bool destructible = building.m_destructibleByOwner != 0;
    // Destroy and upgrade share slot 2, so a building with upgrade rules gets no ordinary destroy
    // button; a portal with rules gets its own in slot 8.
    if (rules.empty()) {
      if (cFloatingButton* destroy = Place(2, CMD_DESTROY, 0, 2, destructible)) {
        destroy->m_clickCallback = command::OnDestroyBuildingClick;
        destroy->m_hoverCallback = command::OnDestroyBuildingHover;
      }
    } else {
      // A single rule leaves nothing to choose, so its index is stored right away.
      if (rules.size() == 1) m_chosenUpgradeRule = rules[0]->index;
      const bool shown =
          rules[0]->action != UPGRADE_NONE && building.m_complete && command::UpgradeAllowed(building, rules);
      // With two or more rules the button only opens the choice, where each rule's cost is checked
      // on its own; a single rule must be affordable here.
      const bool payable = rules.size() >= 2 || command::LocalCanAfford(rules[0]->cost);
      if (shown) Place(2, CMD_UPGRADE, RaceColumn(m_race, 8), 3, payable && !building.m_production.m_active);
      if (command::IsPortal(building)) Place(8, CMD_DESTROY_PORTAL, 0, 2, destructible);
    }
    // Reduces every race other than 0 to index 1 for the production options.
    const int race = m_race == 0 ? 0 : 1;
    if (cActiveObjectManager::GetInstance()->IsProductionKindAvailable(side, 0) &&
        building.m_productionOptionCount[race][0] > 0) {
      Place(4, CMD_BUILDING_RALLY, RaceColumn(m_race, 8), 7, building.m_complete != 0);
      m_currentObjectId = building.m_id;
    }
    return;
  }
  cFunctionPanel::SetMembersVisible(false);
  const bool mortal = m_race == 0;
  // Guards the per-side arrays below: a side outside 0 to 7 is never used as an index and leaves
  // both buttons disabled.
  const bool inRange = side >= 0 && side < 8;
  // Shown for every race but enabled only for mortals with at least one ambassador inside.
  Place(1, CMD_DIPLOMACY, 0, 3, mortal && inRange && building.m_ambassadorsInside[side] >= 1);
  const cVillage* village = dynamic_cast<const cVillage*>(building.m_type);
  const bool camp = building.m_kind == BK_VILLAGE && village && village->m_own.isCamp;
  if (!camp) {
    // Mortals count their spies and other races their succubi; one agent inside is enough to
    // enable espionage, which a village camp does not offer at all.
    const int32_t agents = !inRange ? 0 : mortal ? building.m_spiesInside[side] : building.m_succubiInside[side];
    Place(4, CMD_ESPIONAGE, 0, mortal ? 4 : 7, agents >= 1);
  }
}

void cCommandPanel::LayoutUpgradeChoice(cBuildingInstance& building) {
  const std::vector<const cUpgradeRule*> rules = command::UpgradeRules(building);
  // Checked again at each rebuild, because the building may have changed sides or lost rules while
  // the choice was open. The mode then ends and the next update lays out the ordinary buttons;
  // until then only the back button shows.
  if (building.m_side != command::LocalSide() || rules.size() < 2) {
    m_upgradeChoiceMode = 0;
    m_refreshRequested = 1;
  } else {
    // The upgrade button that opened the choice shows its idle picture again.
    if (cFloatingButton* opener = ButtonInSlot(CommandSlot(CMD_UPGRADE, false))) opener->m_mouseState = kStateIdle;
    cActiveObjectManager* types = cActiveObjectManager::GetInstance();
    // At most eight rules fit, since the ninth button is the way back. Rule i sits at position i,
    // so PositionOfChild leads from a button back to its rule.
    for (size_t i = 0; i < rules.size() && i < static_cast<size_t>(kPositions); ++i) {
      const cUpgradeRule& rule = *rules[i];
      const int slot = kCommandPositionSlots[i];
      cFloatingButton* button = ButtonInSlot(slot);
      const cMapObject* target =
          rule.targetCount > 0 ? types->GetTypeById(static_cast<int16_t>(rule.targets[0])) : nullptr;
      if (const auto* active = dynamic_cast<const cMapObjectActive*>(target))
        SetIcon(button, active->m_portrait, active->m_portraitX, active->m_portraitY);
      button->m_visible = 1;
      button->m_enabled = rule.action != UPGRADE_NONE && command::LocalCanAfford(rule.cost) ? 1 : 0;
      button->m_clickCallback = command::OnUpgradeChoiceClick;
      button->m_hoverCallback = command::OnUpgradeChoiceHover;
      m_slotCommand[slot] = CMD_UPGRADE;
    }
  }
  Place(8, CMD_BACK, 0, 5, true);
}

// Both tags start as null, so a mode without help, or no input handler at all, hides both lines.
void cCommandPanel::LayoutHelpLines() {
  cFloatingText* upper = HelpLine(m_upperHelpLineIndex);
  cFloatingText* lower = HelpLine(m_lowerHelpLineIndex);
  const cGameInputHandler* input = cGameInputHandler::HasInstance() ? cGameInputHandler::GetInstance() : nullptr;
  const int32_t mode = input ? input->m_mode : INPUT_NORMAL;
  const char* upperTag = nullptr;
  const char* lowerTag = nullptr;
  if (mode == INPUT_ARMY_RALLY) {
    upperTag = "[RALLY_HELP]";
    // The loop hint appears only while fewer than two objects are selected.
    if (command::SelectedCount() < 2) lowerTag = "[RALLY_LOOP_HELP]";
  } else if (mode == INPUT_BUILDING_RALLY) {
    lowerTag = "[RALLY_HELP]";
  } else if (mode == INPUT_SPELL_TARGET) {
    // The input handler exists here, because without one the mode would be INPUT_NORMAL.
    lowerTag = DirectedSpellHelp(input->m_spellId);
  }
  SetLine(upper, upperTag);
  SetLine(lower, lowerTag);
}
