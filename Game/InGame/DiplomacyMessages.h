// The diplomacy messages this machine sends; their handlers are in DiplomacyMessages.cpp.
#pragma once

class cGameSide;

// The side's ambassador costs and trading percentages to the other players; false when the
// message could not be sent.
bool SendDiplomacyCosts(const cGameSide& side);
