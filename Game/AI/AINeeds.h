// What the vision counters take from the armies' AI, which is not built yet, under its owner's
// name. The body in AINeeds.cpp is a minimal stand-in that notes its call (needs_call); the
// unit AI (cUnitAI) replaces it.
#pragma once

class cArmyInstance;

// The army's unit AI thinks again within 16 ms (cUnitAI::WakeUp): a cell it stands on came into
// or went out of another side's sight.
void WakeUnitAI(cArmyInstance* army);
