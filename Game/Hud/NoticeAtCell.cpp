#include "Game/Hud/NoticeAtCell.h"

// Not built yet: the notification panel's notices tied to a cell
void AddMessageAtCell(const char*, GridPos) {}
