/*
 * Holds the one duel matrix: the first request creates it, and after DestroyInstance the next
 * GetInstance builds a fresh, empty one.
 */
#include "Game/AI/cUnitDuelMatrix.h"

namespace {
cUnitDuelMatrix* s_instance = nullptr;
}

cUnitDuelMatrix* cUnitDuelMatrix::GetInstance() {
  if (!s_instance) s_instance = new cUnitDuelMatrix();
  return s_instance;
}

bool cUnitDuelMatrix::HasInstance() { return s_instance != nullptr; }

void cUnitDuelMatrix::Initialize() { GetInstance(); }

void cUnitDuelMatrix::DestroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}
