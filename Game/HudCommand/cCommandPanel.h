// The command panel in the bottom-right corner of a running game: a grid of three by three
// command buttons for the current selection (the local side's armies, a building of the local
// side, a foreign building, or the choice among a building's upgrades) and two help lines above
// it for the pending map click. It keeps no game state beyond what it draws: every refresh reads
// the selection, the instances, the types, the spells and the sides anew. The buttons' clicks and
// tooltips are the command actions (CommandActions.cpp, CommandTooltips.cpp).
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"

class cArmyInstance;
class cBuildingInstance;
class cFloatingText;
class cMapObjectActiveInstance;

// The key by which actions, tooltips and the script host find a command's button.
enum CommandButtonType : int32_t {
  CMD_PROMOTE = 0,
  CMD_DIPLOMACY = 1,
  CMD_ESPIONAGE = 2,
  CMD_DEMONSTONE = 3,
  CMD_NONE = 4,
  CMD_REPAIR = 5,
  CMD_UPGRADE = 6,
  CMD_DESTROY = 7,
  CMD_ATTITUDE = 8,
  CMD_PROTECT = 9,
  CMD_COMBAT_MODE = 10,
  CMD_STOP = 11,
  CMD_DESTROY_PORTAL = 12,
  CMD_ARMY_RALLY = 13,
  CMD_BUILDING_RALLY = 14,
  CMD_NO_COMMAND = 15,
  CMD_BACK = 16,
  CMD_SPELL = 17,
};

class cCommandPanel final : public cFloatingPanel, public GamePanelInstance<cCommandPanel> {
public:
  enum { kButtons = 9, kPositions = 8, kButtonSize = 42, kCellSize = 50, kIconSize = 64 };
  enum { kWidth = 208, kHeight = 221, kAnchor = 12, kPriority = 80, kRefreshPeriod = 1000 };
  // The panel's HUD handle, by which scripts find it among the floating panels.
  enum { kFloatingId = 1601 };

  // The level loader's calls around a level's start and a change of resolution.
  static void ShowInstance();
  static void HideInstance();
  // The buttons are rebuilt at the next update; a change of selection or a production notice
  // also leaves the upgrade choice.
  static void RequestRefresh(bool leaveUpgradeChoice);

  // The script host's view: the panel's handle (-1 while there is no panel) and the child index
  // of the button of a command type (-1 for none).
  static int16_t GetFloatingId();
  static int16_t GetButton(int32_t type);

  // The game keys' entry points: the repair of the selected own building (as a left press), the
  // promotion of the selection (confirmed), and the attitude button (the keys' attack mode) and
  // the combat-mode button after the keys changed the armies; both also ask for a rebuild.
  static void ToggleRepair();
  static void PromoteSelection(int confirmed);
  static void RefreshAttackModeButton();
  static void RefreshCombatModeButton();

  ~cCommandPanel() override;
  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void Hide() override;

  // Rebuilds the grid for the selection.
  void Refresh();
  void HideAllButtons();
  // The button of a command type, or null (type 4 or above 17).
  cFloatingButton* GetButtonFor(int32_t type) const;
  // The button at a row-major position 0..7 and its child index; null / -1 outside.
  cFloatingButton* GetButtonAt(int position) const;
  int16_t GetButtonIndexAt(int position) const;
  // The row-major position of the button with that child index; 0 when none has it.
  int PositionOfChild(int16_t child) const;
  cFloatingButton* ButtonInSlot(int slot) const;
  void LayoutAttitudeButton();
  void LayoutCombatModeButton();
  void LayoutPromoteButton();

  // Layout pieces, public for the actions that re-lay one button.
  void LayoutArmies();
  void LayoutBuilding(cBuildingInstance& building);
  void LayoutUpgradeChoice(cBuildingInstance& building);
  void LayoutHelpLines();

  // The race whose pictures the buttons use: 0 mortal, else demon.
  int32_t m_race = 0;
  int32_t m_currentObjectId = -1;
  int16_t m_buttonTexture = -1;
  int16_t m_skinTexture = -1;
  int16_t m_buttonIndex[kButtons] = {};
  uint8_t m_refreshRequested = 0;
  int64_t m_nextRefreshTime = -1;
  int16_t m_upperHelpLineIndex = -1, m_lowerHelpLineIndex = -1;
  int32_t m_commonAttitude = -1;
  int32_t m_commonCombatMode = -1;
  uint8_t m_damaged = 0;
  int16_t m_buttonCount = 0;
  uint8_t m_alwaysShown = 1;
  // Set while the commands are shown; the panel itself stays on screen without them.
  uint8_t m_commandsShown = 0;
  uint8_t m_upgradeChoiceMode = 0;
  int32_t m_chosenUpgradeRule = 0;
  // The spell the spell button casts: its full id, beside the button's own 16-bit value.
  int32_t m_spellId = -1;
  // Which command each slot carries now (-1 none), for the tooltips and the script host.
  int32_t m_slotCommand[kButtons] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

private:
  cCommandPanel();
  friend class Singleton<cCommandPanel>;
  cFloatingText* HelpLine(int16_t index) const;
  // The four pictures of a cell of the button sheet: normal, hover, pressed, disabled.
  void SetCells(cFloatingButton* button, int16_t column, int16_t row) const;
  // A 64 x 64 icon drawn as the spell and upgrade-choice buttons draw it.
  static void SetIcon(cFloatingButton* button, int16_t texture, int16_t x, int16_t y);
  // Whether the button's normal picture is already that piece of the texture.
  static bool ShowsPiece(const cFloatingButton& button, int16_t texture, int16_t x, int16_t y, int16_t destX);
  // Puts a command in a slot: its pictures, visibility, enabled state and callbacks.
  cFloatingButton* Place(int slot, int32_t command, int16_t column, int16_t row, bool enabled);
  void LayoutSpellOrCombatMode();
  // The first selected army belongs to the local side: its commands are the player's.
  static bool OwnArmiesSelected();
  // The attitude and combat-mode buttons, which cycle through their values.
  void PlaceCycleButton(int slot, int32_t type, int16_t row, FloatingHoverCallback hover);
};

// The row-major position (0..7) to grid slot order in which the upgrade choice fills the grid.
extern const int kCommandPositionSlots[cCommandPanel::kPositions];
// The grid slot of a command type; -1 for none.
int CommandSlot(int32_t type, bool nothingSelected);
