// The function panel of the HUD's command panels.
#pragma once

#include <cstdint>

struct cFunctionPanel {
  static void Reset();
  // The script function a press of button 1..4 runs; other buttons are ignored.
  static void SetButtonFunction(int32_t button, const char* function);
  // The game keys' and clicks' choice of a function button (0 orders, 1 buildings, 2 the
  // selection's commands, 3 agents), with or without its click sound.
  static void SelectFunction(int function, bool sound);
  // The current function and its radio selection (-1 none), set without a click.
  static void SetCurrentFunction(int function, int radio);
  static void PromptSearchForAgents();
  // The sub-panel of the current function shows its building's options anew.
  static void RefreshCurrentSubPanel();
  // The command panel's calls: shown or not, its mode buttons seen or not (a building of the
  // local side), and the building whose modes it offers after each rebuild.
  static void Activate();
  static void Deactivate();
  static void SetMembersVisible(bool visible);
  static void Refresh(int32_t buildingId);
};
