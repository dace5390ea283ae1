// The combat rules' tables, made for each level.
#pragma once

struct cCombatTables {
  static void DestroyInstance();
};
