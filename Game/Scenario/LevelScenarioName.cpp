/*
 * Holds one scenario name, built on first use; null stores empty text.
 */
#include "Game/Scenario/LevelScenarioName.h"

namespace {
cString& Name() {
  static cString name("");
  return name;
}
}  // namespace

const cString& LevelScenarioName() { return Name(); }

void SetLevelScenarioName(const char* name) { Name() = name ? name : ""; }
