// The editor pane of a placed city: its owner, its alignment to a mortal side and start city
// choice, how its type is picked when a game starts, how many sites it may hold and the sites
// to add, its events and its deletion.
#pragma once

#include "Game/Editor/AlignedBuildingPane.h"

class cCityEditorPane : public cAlignedBuildingPane<cCityEditorPane, cCityOptions> {
public:
  static const building_editor::AlignedKind<cCityOptions> kKind;
  cCityEditorPane();
};
