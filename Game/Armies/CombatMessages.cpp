// The handlers of the combat messages: attacks, damage, knockdowns and the boss fight. (The
// captures and the enlisting of camps are handled beside their buildings in Game/Objects/.)
#include "Game/Multiplayer/NetMessageHandlers.h"

// Not built yet: attacks over the network.
void HandleNetMessage(int16_t, uint32_t, const cAttackMessage&) {}
// Not built yet: damage over the network.
void HandleNetMessage(int16_t, uint32_t, const cDamageMessage&) {}
// Not built yet: knockdowns over the network.
void HandleNetMessage(int16_t, uint32_t, const cKnockdownMessage&) {}
// Not built yet: the boss fight's notices.
void HandleNetMessage(int16_t, uint32_t, const cBossAttackedMessage&) {}
// Not built yet: the boss fight's notices.
void HandleNetMessage(int16_t, uint32_t, const cBossHealthMessage&) {}
// Not built yet: the boss fight's points and death.
void HandleNetMessage(int16_t, uint32_t, const cBossKilledMessage&) {}
