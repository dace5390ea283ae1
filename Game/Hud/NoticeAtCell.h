// The notification panel's notice tied to a map cell (cNotificationPanel::AddMessageAtCell):
// its icon moves the camera there.
#pragma once

#include "Game/Map/GridPos.h"

void AddMessageAtCell(const char* text, GridPos cell);
