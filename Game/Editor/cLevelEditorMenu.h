// The editor's file menu: continue, load, new, save, save as, settings and quit. From the front
// end it is the way into the editor and stands on a backdrop; in a running editor the panel
// opens it and Escape closes it again.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Editor/cSimpleMenu.h"

class cLevelEditorMenu : public cSimpleMenu<cLevelEditorMenu>, public SingletonBase<cLevelEditorMenu> {
public:
  static constexpr const char* kEditorScreen = "Assets\\Screens\\LevelEditorMenu.xml";
  static constexpr const char* kFrontEndScreen = "Assets\\Screens\\LevelEditorMenu2.xml";

  cLevelEditorMenu();
  int16_t Close() override;
  int16_t OnLBtn(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnOpen() override;
  virtual void Refresh();

  using cVorlMenu::Show;  // the plain open stays callable beside this one
  // Loads the description of the run mode unless it holds it already, then opens, on the
  // backdrop when asked.
  void Show(bool backdrop);
  static void Quit();
  // Writes the map under the name being edited; a new map or one of the game's folder goes to
  // the save screen instead.
  static void QuickSave();

  bool m_backdrop = false;
};
