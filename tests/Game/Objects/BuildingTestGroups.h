// Unit groups for building tests, played through the building's needs while the army code
// does not exist: a table of member lists that the garrison creates, fills and deletes.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "Game/Objects/BuildingNeeds.h"
#include "Game/Objects/ObjectsNeeds.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

class TestUnitGroup : public UnitGroup {
public:
  int16_t GetCount() const override { return static_cast<int16_t>(members.size()); }
  cArmyInstance* GetUnit(int16_t i) const override {
    if (i < 0 || i >= GetCount() || !cActiveObjectInstanceManager::HasInstance()) return nullptr;
    return dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(members[i]));
  }
  void AddUnit(int32_t id) override { members.push_back(id); }
  void RemoveUnit(int32_t id) override { members.erase(std::remove(members.begin(), members.end(), id), members.end()); }
  void RemoveEntry(int16_t i) override {
    if (i >= 0 && i < GetCount()) members.erase(members.begin() + i);
  }
  std::vector<int32_t> members;
};

struct TestGroups {
  static std::map<int32_t, std::unique_ptr<TestUnitGroup>>& Table() {
    static std::map<int32_t, std::unique_ptr<TestUnitGroup>> table;
    return table;
  }
  static int32_t& Next() {
    static int32_t next = 0;
    return next;
  }
  // Fills the hooks; the table starts empty.
  static void Install() {
    Table().clear();
    Next() = 0;
    g_BuildingNeeds.createGroup = [] {
      const int32_t id = Next()++;
      Table()[id].reset(new TestUnitGroup);
      return id;
    };
    g_BuildingNeeds.deleteGroup = [](int32_t id) { Table().erase(id); };
    g_BuildingNeeds.getGroup = [](int32_t id) -> UnitGroup* {
      const auto at = Table().find(id);
      return at == Table().end() ? nullptr : at->second.get();
    };
  }
};
