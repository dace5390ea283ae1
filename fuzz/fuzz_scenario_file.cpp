// The ".qsc" scenario file: the input is the file itself (the compressed stream's header and
// data). The information-only read and the whole load both take it; a load that is refused
// must leave no level behind, and one that succeeds is taken down again.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cEditorScenarioData.h"
#include "Game/Session/cScenarioFile.h"
#include "Game/VQRMain/VorlSystemNeeds.h"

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
  fuzz::InFolder here;
  std::string path;
  if (!fuzz::write_file("input.qsc", data, size, &path)) return 0;
  cScenarioFile::ReadScenarioInfo(path.c_str());
  cEditorScenarioData::DestroyInstance();
  if (cScenarioFile::LoadScenario(path.c_str()) != 0 && !NothingLoaded()) std::abort();
  Unload();
  fuzz::clear_folder();
  return 0;
}
