// The level editor menu: lists the scenarios and loads the chosen one into the editor.
#pragma once

struct cLevelEditorMenu {
  // True when the screen opened.
  static bool Open(int mode);
};
