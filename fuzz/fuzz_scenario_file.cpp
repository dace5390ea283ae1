// The ".qsc" scenario file, loaded whole through the game's entry points. The first byte chooses
// what the rest is: the file itself (the compressed stream's header and data), or a scenario
// body that is compressed into a file first, so that the mutations reach the sections. The
// information-only read and the whole load both take the file; a load that is refused must
// leave no level behind. One that succeeds is saved, the save loaded and saved again: both
// saves must hold the same bytes, so what a file loads is what it saves.
#include "tests/Game/TestLevel.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Framework/Base/cCompressedFile.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/KindCast.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "ObjectKinds.h"

namespace {

bool NothingLoaded() {
  if (cEditorScenarioData::HasInstance()) return false;
  if (cMapSystem::HasInstance() && cMapSystem::GetInstance()->m_initialised) return false;
  if (cFeatureInstanceManager::HasInstance() && cFeatureInstanceManager::GetInstance()->m_count != 0) return false;
  if (!cActiveObjectInstanceManager::HasInstance()) return true;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (table->GetObject(id)) return false;
  return true;
}

void Unload() {
  cEditorScenarioData::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  RenewHeldLevel();
  cMapSystem::DestroyInstance();
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeldLevel();
  if (size < 1) return 0;
  const bool body = (data[0] & 1) != 0;
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("input.qsc", data + 1, body ? 0 : size - 1, &path)) return 0;
  if (body) {
    cCompressedFile file;
    if (!file.Open(path.c_str(), kFileWrite)) return 0;
    if (size > 1) file.Write(data + 1, static_cast<int32_t>(size - 1));
    file.Close();
  }
  cScenarioFile::ReadScenarioInfo(path.c_str());
  cEditorScenarioData::DestroyInstance();
  if (cScenarioFile::LoadScenario(path.c_str()) != 0) {
    if (!NothingLoaded()) std::abort();
  } else {
    if (!KindsMatchClasses()) std::abort();
    const std::string first = fuzz::folder() + "/first.qsc", second = fuzz::folder() + "/second.qsc";
    if (cScenarioFile::SaveScenario(first.c_str()) == 0) {
      Unload();
      if (cScenarioFile::LoadScenario(first.c_str()) != 0) std::abort();
      if (cScenarioFile::SaveScenario(second.c_str()) != 0) std::abort();
      if (FileBytes(first) != FileBytes(second)) std::abort();
    }
  }
  Unload();
  cScenarioLoader::DestroyInstance();
  fuzz::clear_folder();
  return 0;
}
