// The editor pane of a placed lair: its owner, its alignment to a demon side, how its type is
// picked when a game starts, how many portals it may hold and the portals to add, its events
// and its deletion.
#pragma once

#include "Game/Editor/AlignedBuildingPane.h"

class cLairEditorPane : public cAlignedBuildingPane<cLairEditorPane, cLairOptions> {
public:
  static const building_editor::AlignedKind<cLairOptions> kKind;
  cLairEditorPane();
};
