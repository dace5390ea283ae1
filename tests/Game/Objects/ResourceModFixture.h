// Building kinds paid through resource modifications: the demo game data with two resource
// modification definitions of the test's own, two live records of them for a building to hold,
// and a building's stored record as bytes.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Objects/cBuildingInstance.h"
#include "ObjectsFixture.h"

class ResourceModFixture : public ObjectsFixture {
protected:
  // `mods`: the two "Mod" elements added to the demo game data, in record order.
  void SetUpWithMods(const char* mods) {
    ObjectsFixture::SetUp();
    LoadDemoWith(mods);
    // The test's two definitions come after the demo's own resource definitions.
    const int16_t first =
        static_cast<int16_t>(cModificationManager::GetInstance()->GetDefinitionCount(MOD_RESOURCE) - 2);
    for (int i = 0; i < 2; ++i) {
      m_records[i].defIndex = static_cast<int16_t>(first + i);
      m_records[i].kind = MOD_RESOURCE;
    }
  }
  void TearDown() override { ObjectsFixture::TearDown(); }
  LiveModification m_records[2];
};
