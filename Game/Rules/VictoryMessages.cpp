// The handlers of the spell, victory, defeat, time and points messages.
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Rules/SpellManager.h"

void HandleNetMessage(int16_t, uint32_t, const cCastSpellMessage& m) {
  SpellManager::GetInstance()->CarryOutCast(m.caster, m.spell, m.x, m.y);
}
// Not built yet: the victory conditions' end of a game by message.
void HandleNetMessage(int16_t, uint32_t, const cVictoryMessage&) {}
// Not built yet: the victory conditions' defeat of a side by message.
void HandleNetMessage(int16_t, uint32_t, const cDefeatMessage&) {}
// Not built yet: the time limit's extension by message.
void HandleNetMessage(int16_t, uint32_t, const cTimeExtendedMessage&) {}
// Not built yet: the sides' points by message.
void HandleNetMessage(int16_t, uint32_t, const cSidePointsMessage&) {}
