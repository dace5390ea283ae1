#include "Game/InGame/InGameNeeds.h"

#include "Game/Input/InputNeeds.h"
#include "Game/VQRMain/NeedsTrace.h"

// The in-game menu will open centred over the map; it does not exist, so it is never open.
bool cInGameMenu::IsOpen() { return false; }
void cInGameMenu::OpenCentred() { needs_call("cInGameMenu::OpenCentred"); }
void cInGameMenu::Close() { needs_call("cInGameMenu::Close"); }

// The game input handler will give the selection its order at the cell (move, attack, enter);
// until the orders exist nothing is ordered.
void cGameInputHandler::CommandAtCell(int16_t x, int16_t y) { needs_call("cGameInputHandler::CommandAtCell %d %d", x, y); }
