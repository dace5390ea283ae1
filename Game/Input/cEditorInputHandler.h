// The input handler of the scenario editor: the base's camera, keys and mouse, plus the
// editor's tools.
#pragma once

#include "Game/Input/cInputHandler.h"

class cEditorInputHandler : public cInputHandler {
public:
  static cEditorInputHandler* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void OnAfterMove() override;
  void Update() override;
  // The placement tool's rotation in radians, given to what the editor places; the editor's
  // input will turn it.
  float m_rotation = 0.0f;
  // The tool the panes chose: 0 to 4, 9 and 11 the terrain brushes, 5 features, 6 buildings,
  // 7 particles, 8 armies, 10 zone flags, 12 none.
  int32_t m_tool = 0;
  // The terrain brushes' size and magnitude, as the terrain pane's bars set them.
  int16_t m_brushSize = 10;
  int16_t m_magnitude = 10;
};
