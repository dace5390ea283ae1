// The editor pane of the map's environment: ambient and directional light, fog, sky and
// ambient sound, each change applied to the scene at once.
#pragma once

#include <cstdint>

#include "Game/Editor/cSimpleMenu.h"

class cEnvironmentPane : public cEditorPane<cEnvironmentPane> {
public:
  cEnvironmentPane();
  int16_t OnOpen() override;
  virtual void FillLists();
  // Every slider, label and check box from the environment, and the sky and sound chosen.
  void Refresh();
  // The answer to whether the new sky's lights and fog should come along.
  static void OnSkyAnswer(bool yes);
};
