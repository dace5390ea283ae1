// The production info panel, which shows the costs of the selected production option.
#pragma once

// Clears the panel's selected entry and asks it to refresh; nothing outside the game modes.
void RefreshProductionInfoCosts();

class cCostListener;

// The panel as the game data's listener of changed costs; the game's static objects register it.
cCostListener* ProductionInfoCostListener();
