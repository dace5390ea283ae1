// A full selection for the HUD's benchmarks: armies 0 .. count - 1 of the local side 0, all of one
// walking type, standing on a grid of cells and selected. The type lives here, so the armies let
// go of it before it goes; the tables themselves belong to the benchmark's ArmyTableScope.
#pragma once

#include <memory>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"

class SelectedArmies {
public:
  // Spells go on the type (Type().m_spells) before the armies are made by Select().
  SelectedArmies() {
    cMapObjectBase base;
    base.name = "bench_walker";
    m_type = std::make_unique<cArmy>(1, cObjectTypeStats(), base, cPortraitRecord(), 0, cTypeRequirements(),
                                     cAttackSet(), cLevelDisplayRecord(), 0);
  }
  ~SelectedArmies() {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int i = 0; i < m_count; ++i) table->GetObject(i)->m_type = nullptr;
  }
  SelectedArmies(const SelectedArmies&) = delete;
  SelectedArmies& operator=(const SelectedArmies&) = delete;

  cArmy& Type() { return *m_type; }
  // Makes and selects the armies; each is handed to `each` before it is selected.
  template <class Each>
  void Select(int count, Each each) {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (int i = 0; i < count; ++i) {
      cArmyInstance* army = table->CreateBlankArmy(i);
      army->m_side = 0;
      army->m_type = m_type.get();
      army->AttachActors();
      army->m_gridPos = GridPos(static_cast<int16_t>(i % 16), static_cast<int16_t>(i / 16));
      each(i, army);
      army->Select();
      m_count = i + 1;
    }
  }

private:
  std::unique_ptr<cArmy> m_type;
  int m_count = 0;
};
