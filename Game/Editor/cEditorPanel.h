// The scenario editor's tool panel: the row of tabs that shows one pane at a time (terrain,
// buildings, features, sides, settings, particles, characters, flags) and sets the editor
// input handler's tool to match, and the way into the level editor menu.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Editor/cSimpleMenu.h"

class cEditorPanel : public cSimpleMenu<cEditorPanel>, public SingletonBase<cEditorPanel> {
public:
  // Pane numbers: 0 terrain, 1 buildings, 2 features, 3 sides used, 4 settings, 8 the level
  // editor menu (the current number stays), 9 particles, 10 characters, 12 flags, 15 the
  // current pane again; 5, 6, 7 and 11 open nothing.
  enum { kTerrain = 0, kMenu = 8, kCurrent = 15 };

  cEditorPanel();
  // Closes the panes and destroys every pane that exists, so the next editor builds fresh ones.
  int16_t Close() override;
  int16_t OnOpen() override;
  virtual void Refresh();

  // Nothing while the editor input handler does not exist.
  static void SelectPane(int number);
  // The tab radio of the current pane number.
  static void UpdateTabRadio();
  static void SetRadioButton(const char* name, int32_t value);
  // Every editor pane singleton, closed and destroyed.
  static void DestroyPanes();

  int32_t m_currentPane = 0;

private:
  void Select(int number);
  void ShowTab();
};
