// The input handler of the scenario editor: the base's camera, keys and mouse, plus the
// editor's tools.
#pragma once

#include "Framework/Base/Singleton.h"
#include "Game/Input/cInputHandler.h"

// One of the editor's ten placement shortcuts: the pane it belongs to (0 none, 1 terrain,
// 2 buildings, 3 features, 4 characters, 5 particles), the pane's category when it was
// recorded, and the line of the pane's list.
struct EditorShortcut {
  int32_t kind = 0;
  int32_t value = 0;
  int32_t line = 0;
};

class cEditorInputHandler : public cInputHandler, public SingletonBase<cEditorInputHandler> {
public:
  cEditorInputHandler();
  // Held buttons apply the tool at most this often, in ms.
  enum { kToolRepeat = 20 };
  enum { kToolBuildings = 6, kToolCharacters = 8 };
  // A placement under a held CTRL waits this much more, so the painter drops one object every
  // 120 ms rather than burying the path.
  enum { kCtrlPlacementPause = 100 };
  // The editor's own keys beyond the characters and the shortcuts.
  enum : int16_t {
    kKeyCellInfo = 467,     // CTRL_C
    kKeyResetLight = 476,   // CTRL_L
    kKeyArmiesStay = 482,   // CTRL_R
    kKeyResetScales = 488,  // CTRL_X
    kKeyUndo = 490,         // CTRL_Z
    kKeyUndoSwitch = 690,   // ALT_Z
  };
  // The guard radius CTRL_R gives every army, so the scenario's armies hold their ground.
  enum { kArmyGuardRadius = 10 };
  // What the object tools pick under the cursor: armies for the characters tool, buildings
  // for the buildings tool.
  enum : int16_t { kPickArmies = 1, kPickBuildings = 2 };
  // A tool as a pane picks it. The non-walkable brush shows the blocked cells while it is the
  // tool (the sectors are redrawn when that changes), and the ghost follows the tool.
  void SetTool(int32_t tool);
  // The steepest a unit can climb between neighbouring cells: straight and diagonal.
  enum { kSteepStraight = 48, kSteepDiagonal = 67 };

  int16_t OnKey(int16_t key) override;
  // A release ends the stroke (the next edit takes an undo step again) and, away from the HUD
  // and the editor's windows and without CTRL, places the object tool's selection once.
  int16_t OnLeftUp(int16_t x, int16_t y) override;
  // As a left release; the buildings tool also gives up placing a portal or a site.
  int16_t OnRightUp(int16_t x, int16_t y) override;
  void OnAfterMove() override;
  bool GhostWearsNoSide() const override { return m_tool == kToolBuildings || m_tool == kToolCharacters; }
  // The base's frame step, then in the running editor the tool under a held button, once per
  // repeat time.
  void Update() override;
  // Every cell not yet blocked that differs in height from a neighbour by more than a unit can
  // climb becomes blocked; the sectors of the cells it blocked are rebuilt.
  static void MarkSteepCells();
  // The clock reading from which a held button may apply the tool again; -1 at once.
  int32_t m_nextToolTime = -1;
  // The placement tool's rotation in radians, given to what the editor places; the editor's
  // input will turn it.
  float m_rotation = 0.0f;
  // The tool the panes chose: 0 to 4, 9 and 11 the terrain brushes, 5 features, 6 buildings,
  // 7 particles, 8 armies, 10 zone flags, 12 none.
  int32_t m_tool = 0;
  // The terrain brushes' size and magnitude, as the terrain pane's bars set them.
  int16_t m_brushSize = 10;
  int16_t m_magnitude = 10;

  // "CTRL_0" to "CTRL_9" store a shortcut, "0" to "9" recall it.
  enum { kShortcutSlots = 10, kStoreFirst = 448 };
  // The first slot 0 to 9 holding exactly that record, -1 when none does.
  int32_t FindShortcut(int32_t kind, int32_t value, int32_t line) const;
  // The pane of the current tool records its selection into the slot, and all ten are saved.
  void StoreShortcut(int32_t slot);
  // The pane the slot names opens and shows the recorded selection; a slot of no known pane
  // does nothing.
  void RecallShortcut(int32_t slot);
  // The ten slots from the registry ("0,0,0" where a value is missing) and back; a key that
  // cannot be opened leaves them as they are.
  void LoadShortcuts();
  void SaveShortcuts() const;
  // A stored slot "kind,value,line": the fields read in order until one is not a number, the
  // rest keep their value. False, with the reason, when the text is not three numbers parted by
  // commas or a number does not fit 32 bits.
  static bool ParseShortcut(const char* text, EditorShortcut* out, const char** error);
  EditorShortcut m_shortcuts[kShortcutSlots];

private:
  // The tool's step at the mouse for the held button.
  void ApplyTool(int32_t button);
  // The object tool's step at the mouse's cell (x, y) with the left button held.
  void ApplyObjectTool(int16_t x, int16_t y);
  // The object tool's selection once, at the ghost (particles at the terrain under the screen
  // point).
  void PlaceObject(int16_t screenX, int16_t screenY);
  // Whether a release at the screen point places the object tool's selection.
  bool PlacesOnRelease(int16_t x, int16_t y) const;
  // The editor's keys after the shortcuts; 1 when the key was one of them.
  int16_t EditorKey(int16_t key);
};
