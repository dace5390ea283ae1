#include "Game/AI/cAIPlayer.h"

// Not built yet: the computer players' tally of stone drainers
void cAIPlayer::CountStoneDrainer(int16_t, cMapObjectActiveInstance*, bool) {}
