// The ".sav" saved game. The first byte chooses what the rest is: the file itself, or the blocks
// of a save that are given their end mark first, so that the mutations reach the blocks behind
// the whole-file check. The header read and the load both take the file; a load refused before
// the blocks must leave the level that was there, and any load is taken down again.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/SavedGameFile.h"
#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Platform/win32/LittleEndian.h"

namespace {

void Unload() {
  cScenarioLoader::GetInstance()->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cListManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cScenarioLoader::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool rows = (data[0] & 1) != 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (rows) {
    uint8_t mark[savedgame::kEndMarkSize];
    put_le32(mark, static_cast<uint32_t>(bytes.size()));
    std::memcpy(mark + 4, savedgame::kEndTag, sizeof savedgame::kEndTag);
    bytes.insert(bytes.end(), mark, mark + sizeof mark);
  }
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("input.sav", bytes.data(), bytes.size(), &path)) return 0;
  const cScenarioLoader::SaveHeader header = cScenarioLoader::ReadSaveHeader(path.c_str());
  if (header.valid && (header.scenarioName[sizeof header.scenarioName - 1] != 0 || header.date[sizeof header.date - 1] != 0))
    std::abort();

  // A level that a refused file must leave as it was.
  cMapSystem::GetInstance()->Initialize(3, 3);
  std::vector<uint8_t> checked;
  const bool refusedWhole = savedgame::ReadChecked(path.c_str(), &checked) != 0;
  const int16_t status = cScenarioLoader::GetInstance()->LoadGame(path.c_str());
  if (refusedWhole && (status == 0 || !cMapSystem::GetInstance()->m_initialised)) std::abort();
  Unload();
  fuzz::clear_folder();
  return 0;
}
