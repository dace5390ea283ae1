/*
 * Keeps one listener for cost changes; registering another replaces it, and null removes it.
 */
#include "Game/GameData/cCostListener.h"

namespace {
cCostListener* s_listener = nullptr;
}  // namespace

void cCostListener::Register(cCostListener* listener) { s_listener = listener; }

void cCostListener::NotifyCostsChanged() {
  if (s_listener) s_listener->CostsChanged();
}
