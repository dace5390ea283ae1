// The ".sav" saved game, loaded whole through the game's entry point. The first byte chooses
// what the rest is: the file itself, or the blocks of a save that are given their end mark
// first, so that the mutations reach the blocks behind the whole-file check. The header read and
// the load both take the file; a load refused before the blocks must leave the level that was
// there, and one refused among the blocks must leave no level at all. A load that succeeds is
// saved, the save loaded and saved again: both saves must hold the same bytes but the date.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Session/cScenarioLoader.h"

namespace {

// After a load refused among the blocks: no scenario, no map, no object.
bool NothingLoaded() {
  if (cEditorScenarioData::HasInstance()) return false;
  if (cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised) return false;
  if (!cActiveObjectInstanceManager::HasInstance()) return true;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id < kMaxInstances; ++id)
    if (table->GetObject(id)) return false;
  return true;
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The save's date is the clock's, not the game's.
  const size_t date = 4 + savedgame::kNameSize;
  for (size_t i = date; i < date + savedgame::kDateSize && i < bytes.size(); ++i) bytes[i] = 0;
  return bytes;
}

void Unload() {
  cScenarioLoader::GetInstance()->UnloadAll();
  cEditorScenarioData::DestroyInstance();
  cGameScenarioData::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  cScenarioLoader::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool rows = (data[0] & 1) != 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (rows) {
    // The mark a complete save ends in, as the writer puts it there.
    savedgame::EndMark end;
    end.bodySize = static_cast<int32_t>(bytes.size());
    cMemoryFile file;
    file.Open("end mark", kFileWrite);
    WriteRecord(file, end, SavedGameAt(savedgame::kVersion));
    uint8_t mark[savedgame::kEndMarkSize] = {};
    file.Seek(0, 0);
    file.Read(mark, sizeof mark);
    bytes.insert(bytes.end(), mark, mark + sizeof mark);
  }
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("input.sav", bytes.data(), bytes.size(), &path)) return 0;
  const cScenarioLoader::SaveHeader header = cScenarioLoader::ReadSaveHeader(path.c_str());
  if (header.valid &&
      (header.scenarioName[sizeof header.scenarioName - 1] != 0 || header.date[sizeof header.date - 1] != 0))
    std::abort();

  // A level that a refused file must leave as it was.
  cMapSystem::GetInstance()->Initialize(3, 3);
  std::vector<uint8_t> checked;
  const bool refusedWhole = savedgame::ReadChecked(path.c_str(), &checked) != 0;
  cScenarioLoader* loader = cScenarioLoader::GetInstance();
  const int16_t status = loader->LoadGame(path.c_str());
  if (refusedWhole && (status == 0 || !cMapSystem::GetInstance()->m_initialised)) std::abort();
  if (!refusedWhole && status != 0 && !NothingLoaded()) std::abort();
  if (status == 0) {
    const std::string first = fuzz::folder() + "/first.sav", second = fuzz::folder() + "/second.sav";
    if (savedgame::WriteFile(first.c_str(), false) == 0) {
      if (loader->LoadGame(first.c_str()) != 0) std::abort();
      if (savedgame::WriteFile(second.c_str(), false) != 0) std::abort();
      if (FileBytes(first) != FileBytes(second)) std::abort();
    }
  }
  Unload();
  fuzz::clear_folder();
  return 0;
}
