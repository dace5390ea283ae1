// The input handler of a running game: the base's camera, keys and mouse, plus the game's own
// keys and key bindings, game speed, pause, quick save and cheats; selection and orders by
// mouse; the targeting modes that HUD buttons and screens start; the building placement's
// confirmation; the hovered object and the mouse cursor.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/GridPos.h"

struct KeyBinding;

// What the next map click does.
enum GameInputMode : int32_t {
  INPUT_NORMAL = 0,
  INPUT_SPELL_TARGET = 1,
  INPUT_DEMONSTONE_TARGET = 3,
  INPUT_PROTECT_TARGET = 4,
  INPUT_ARMY_RALLY = 5,
  INPUT_BUILDING_RALLY = 6,
  INPUT_SUMMON_TARGET = 7,
};

class cGameInputHandler : public cInputHandler, public SingletonBase<cGameInputHandler> {
public:
  // The cheat-toggle key (Ctrl+C, which no other key of the game and no binding the game data
  // ships uses) and the presses that turn cheats on.
  enum { kCheatToggleKey = KEY_CTRL + 'C', kCheatTogglePresses = 3 };
  // The value of the program-wide cheat flag while cheats are on.
  enum { kCheatsOn = 3 };
  // The cursor table's size, and a press that moved less than this many pixels from where it
  // began counts as the same spot.
  enum { kCursorRows = 7, kCursorColumns = 12, kNearPixels = 8 };
  // The playfield: the mouse beyond it scrolls.
  enum { kEdgeLeft = 5, kEdgeRight = 1019, kEdgeTop = 4, kEdgeBottom = 764 };

  cGameInputHandler();
  ~cGameInputHandler() override;

  int16_t OnKey(int16_t key) override;
  int16_t OnLeftDown(int16_t x, int16_t y) override;
  int16_t OnRightDown(int16_t x, int16_t y) override;
  int16_t OnLeftUp(int16_t x, int16_t y) override;
  int16_t OnRightUp(int16_t x, int16_t y) override;
  int16_t OnMouseMove(int16_t x, int16_t y) override;
  // The hovered object and the cursor, after every mouse move and camera scroll.
  void OnAfterMove() override;
  void Update() override;

  // The stored targets of demonstone and summon targeting; the caller sets the mode.
  void SetDemonstoneTarget(int16_t kind, int32_t demonstone);
  void SetSummonTarget(int16_t side, int32_t unitType, int16_t cost);

  // The selection's order at a cell: move in formation (appended with SHIFT or while laying
  // waypoints), a waypoint loop closed on its first point, or a producing building's rally
  // point.
  void OrderToCell(int16_t x, int16_t y);
  // The selection's order on an object: guard, garrison, attack, open a chest; or the object
  // selected when nothing of the local side can act on it.
  void OrderOnObject(cMapObjectActiveInstance* target);

  // The cursor table: selection context (row) against target context (column).
  static int32_t CursorAt(int row, int column);
  // The table's row for the reference object (the selected building or first selected army)
  // and its column for the hovered object; the strategic map's pad counts as column 11.
  static int CursorRow(const cMapObjectActiveInstance* reference, bool shift);
  static int CursorColumn(const cMapObjectActiveInstance* hovered, bool overStratPad);

  // The ten group shortcuts: a unit group id each, -1 none. The keys reach slots 1 to 5; scripts
  // and saved games all ten. Slot accessors ignore a slot outside 0..9 (scripts pass any number).
  enum { kGroupShortcuts = 10 };
  int16_t FindGroupShortcut(int32_t groupId) const;
  void SetGroupShortcut(int16_t slot, int32_t groupId);
  int32_t GetGroupShortcut(int16_t slot) const;
  // A deleted group is forgotten by every slot that held it.
  void ClearGroupShortcut(int32_t groupId);
  // Selects the slot's group; a second recall of the same slot within a second centres on it.
  void RecallGroup(int16_t slot);
  // A group wholly selected leaves the selection; otherwise its missing members join it.
  void ToggleGroupInSelection(int16_t slot);
  // The cycling keys: the previous or next own army of the leader's type (F9, F10), of class 1
  // (G), a hero (H) or a greater one (J); the info panel's previous and next building of a kind.
  void SelectPreviousOfType();
  void SelectNextOfType();
  void SelectNextOfClassOne();
  void SelectNextHero();
  void SelectNextGreater();
  void SelectPreviousBuildingOfKind();
  void SelectNextBuildingOfKind();
  // The saved game's ten slots with their groups, after the camera block; without a handler
  // the block still stands (empty slots) or is read and dropped. A bad block changes nothing.
  static int16_t SaveGroupShortcuts(const cGameInputHandler* input, cFile& stream, const StoredContext& at);
  static int16_t LoadGroupShortcuts(cGameInputHandler* input, cFile& stream, const StoredContext& at);

  // The program-wide press count of the cheat-toggle key.
  static int32_t s_cheatPresses;

  // 1 when the player's side is of the mortal race; the level loader sets it.
  uint8_t m_mortalSide = 0;
  // The heading the level started the camera with.
  float m_heading = 0.0f;

  uint8_t m_ctrlHeld = 0;
  int32_t m_mode = INPUT_NORMAL;
  int32_t m_spellId = -1;
  // An InstanceId, or the local side's index for a spell cast by the side itself.
  int32_t m_caster = -1;
  int32_t m_groupShortcuts[kGroupShortcuts] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int16_t m_pressX = -1, m_pressY = -1;
  uint8_t m_objectPressed = 0;
  GridPos m_cursorCell;
  int32_t m_cursorCache = 0;
  int16_t m_demonstoneKind = 0;
  int32_t m_demonstone = -1;
  int16_t m_summonSide = -1;
  int32_t m_summonType = -1;
  int16_t m_summonCost = 0;

private:
  // Keys (cGameInputHandlerKeys.cpp).
  void RunBinding(const KeyBinding& binding);
  void BindArmy(const KeyBinding& binding);
  void BindParticle(const KeyBinding& binding);
  void BindSpell(const KeyBinding& binding);
  bool RunBuiltInKey(int16_t key);
  // Groups and cycling (cGameInputHandlerGroups.cpp); true when the key was one of theirs.
  bool RunGroupKey(int16_t key);
  void SelectOfType(int step);
  void SelectNextMeeting(bool (*meets)(const cMapObjectActiveInstance*));
  void SelectBuildingOfKind(int step);
  void ChangeSpeed(int step);
  void TogglePause();
  void ToggleCheats();
  void RunCheat(int16_t key);
  void WriteUnitList();
  // Mouse (cGameInputHandlerMouse.cpp).
  // The modal screen, blocking conversation and camera-drag gates of the four button events.
  bool Gated() const;
  void EndPlacement();
  // The targeting modes' left press; true when the press ends there.
  bool TargetingPress(int16_t x, int16_t y);
  void NormalPress(int16_t x, int16_t y);
  // True when the release ends there.
  bool ConfirmPlacement();
  void PlaceOnHost();
  void SelectOnRelease(int16_t x, int16_t y);
  bool MouseNearPress(int16_t x, int16_t y) const;
  // The object under a point, alive or not; null when none.
  cMapObjectActiveInstance* PickAt(int16_t x, int16_t y, int16_t mask);
  // The cell under a point; false when the point is off the map.
  bool CellAt(int16_t x, int16_t y, GridPos* cell);
  // Cursor (cGameInputHandlerCursor.cpp).
  int32_t ChooseCursor();
  int32_t SummonCursor();
};
