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
};
