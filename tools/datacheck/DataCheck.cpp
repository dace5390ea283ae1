#include "tools/datacheck/DataCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Engine/LightSys.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScript.h"
#include "Engine/ar3d/TextureManager.h"
#include "Framework/Core/ScreenFactory.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cVillage.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/Rules/ParticleDefinition.h"
#include "Game/Rules/cMissile.h"
#include "Game/Rules/cMissileManager.h"
#include "Platform/win32/Win32Path.h"
#include "tools/common/NullTextures.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>* s_errors = nullptr;

void Report(const std::string& text) {
  if (s_errors) s_errors->push_back("ERROR: " + text);
}

// The texture manager's lines are its refusals: a name no texture file answers, or a file it
// cannot read.
void TextureLine(const char* line) {
  std::string text = line ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  Report("texture: " + text);
}

bool ReadWhole(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

// The files of a folder (matched without regard to case, as the game finds them) whose
// extension is one of `extensions`, by name.
std::vector<fs::path> FilesIn(const char* folder, std::initializer_list<const char*> extensions) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    for (const char* wanted : extensions)
      if (strcasecmp(extension.c_str(), wanted) == 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Compiled as the engine's script library and the game's effects compile them; the compile
// loads each sequence's texture, so a name that misses shows as the texture manager's line.
void CheckParticleScripts() {
  for (const char* folder : {"SCRIPT/PSCRIPT", "Assets/Particle"})
    for (const fs::path& path : FilesIn(folder, {".txt", ".psys"})) {
      std::string text;
      if (!ReadWhole(path, &text)) {
        Report(path.string() + ": cannot be read");
        continue;
      }
      const size_t before = s_errors->size();
      ParticleEmitter emitter;
      emitter.init();
      if (!emitter.compile(text.c_str())) Report(path.string() + ": " + particle_compile_message);
      // Name the script on the texture lines its compile gave.
      for (size_t i = before; i < s_errors->size(); ++i)
        if ((*s_errors)[i].find(path.string()) == std::string::npos) (*s_errors)[i] += " (in " + path.string() + ")";
    }
}

void CheckSkyFiles() {
  const char* const kFolder = "Assets/Ardune/Sky";
  std::string texts[4];
  const char* const names[4] = {"common.lgt", "common.sca", "special.lgt", "special.sca"};
  for (int i = 0; i < 4; ++i)
    if (!ReadWhole(fs::path(kFolder) / names[i], &texts[i])) {
      Report(std::string(kFolder) + "/" + names[i] + ": cannot be read");
      return;
    }
  SkySets common, special;
  std::string error;
  if (!sky_read_sets(names[0], texts[0].data(), static_cast<int>(texts[0].size()), names[1], texts[1].data(),
                     static_cast<int>(texts[1].size()), false, &common, &error) ||
      !sky_read_sets(names[2], texts[2].data(), static_cast<int>(texts[2].size()), names[3], texts[3].data(),
                     static_cast<int>(texts[3].size()), true, &special, &error)) {
    Report(error);
    return;
  }
  for (const fs::path& path : FilesIn(kFolder, {".day"})) {
    std::string text;
    SkyDay day;
    if (!ReadWhole(path, &text))
      Report(path.string() + ": cannot be read");
    else if (!sky_read_day(path.string().c_str(), text.data(), static_cast<int>(text.size()), common.sets, &day,
                           &error))
      Report(error);
  }
}

void CheckScreens() {
  for (const fs::path& path : FilesIn("Assets/Screens", {".xml"})) {
    cVorlMenu menu;
    const std::string name = "Assets\\Screens\\" + path.filename().string();
    if (menu.Load(name.c_str()) != 0) Report(path.string() + ": the screen description cannot be read");
    menu.Unload();
  }
}

bool Exists(const std::string& path) {
  std::string real;
  return win32::ResolvePath(path.c_str(), real) == win32::PathState::Exists;
}

// Each definition read as the game reads it, and the files it names there to be found.
void CheckMissiles() {
  for (const fs::path& path : FilesIn("Assets/Missiles", {".xml"})) {
    const std::string name = "Assets\\Missiles\\" + path.filename().string();
    const std::unique_ptr<cMissile> missile = cMissileManager::ReadMissileFile(name.c_str());
    if (!missile) {
      Report(path.string() + ": not a complete missile type");
      continue;
    }
    std::vector<std::string> files;
    if (!missile->m_texture.IsEmpty())
      files.push_back(std::string("Assets\\Missiles\\") + missile->m_texture.GetText());
    for (const std::unique_ptr<TrailDefinition>& trail : missile->m_trails)
      if (!trail->texture.IsEmpty()) files.push_back(std::string("Assets\\Missiles\\") + trail->texture.GetText());
    if (!missile->GetInitSound().IsEmpty())
      files.push_back(std::string("Assets/Sounds/Missiles/") + missile->GetInitSound().GetText());
    for (const std::string& file : files)
      if (!Exists(file)) Report(path.string() + ": \"" + file + "\" is missing");
  }
}

// The game's own particle definitions read as the renderer reads them, and their textures found.
void CheckParticleDefinitions() {
  for (const fs::path& path : FilesIn("Assets/Particle", {".xml"})) {
    const std::string name = "Assets\\Particle\\" + path.filename().string();
    cXMLFile xml;
    ParticleDefinition definition;
    if (!xml.SetFileName(name.c_str()) || !xml.Load() || !ReadParticleDefinition(xml, &definition)) {
      Report(path.string() + ": not a complete particle definition");
      continue;
    }
    const std::string texture = std::string("Assets\\Particle\\") + definition.texture;
    if (!Exists(texture)) Report(path.string() + ": \"" + texture + "\" is missing");
  }
}

// The unit groups that demonstone essence calls up name army types: the game passes over any
// other name, so a misspelt one would only leave a column empty.
void CheckUnitGroups(const cActiveObjectManager& types, const char* owner,
                     const std::vector<UnitGroupDefinition>& groups) {
  for (const UnitGroupDefinition& group : groups)
    for (const std::string& name : group.types)
      if (!dynamic_cast<const cArmy*>(types.GetType(name.c_str())))
        Report(std::string("Assets/GameData.xml: ") + owner + "'s unit group " + group.heading + " names \"" + name +
               "\", which is no army type");
}

// The souls room a settlement type gives its side; -1 for a type that is no settlement.
int32_t SoulsRoom(const cMapObject* type) {
  if (const cLair* lair = dynamic_cast<const cLair*>(type)) return lair->m_own.demonSouls;
  if (const cCity* city = dynamic_cast<const cCity*>(type)) return city->m_own.demonSouls;
  if (const cVillage* village = dynamic_cast<const cVillage*>(type)) return village->m_own.demonSouls;
  return -1;
}

// A demon army's souls are the room it asks of its side's souls. One that a settlement offers but
// whose souls exceed the room that settlement gives cannot be raised by a side holding only it,
// and a computer side that chose it would wait on it for good.
void CheckSoulsRoom(const cActiveObjectManager& types) {
  for (int i = 0; i < types.GetTypeCount(); ++i) {
    const cBuilding* settlement = dynamic_cast<const cBuilding*>(types.GetTypeAt(i));
    const int32_t room = SoulsRoom(settlement);
    if (room < 0) continue;
    for (const cProductionEntry& entry : settlement->m_production.lists[1][0]) {
      const float souls = entry.cost.m_amount[cResourceAmounts::SOULS];
      const cArmy* army = types.GetArmyType(entry.id);
      if (army && souls > static_cast<float>(room))
        Report(std::string("Assets/GameData.xml: ") + settlement->m_name.GetText() + " offers " +
               army->m_name.GetText() + ", whose " + std::to_string(static_cast<int>(souls)) +
               " souls exceed the room of " + std::to_string(room) + " it gives");
    }
  }
}

void DestroyDefinitionLists() {
  cCivManager::DestroyInstance();
  cRealmManager::DestroyInstance();
  cAgeManager::DestroyInstance();
}

void CheckGameData() {
  gamedata::ResetErrors();
  DestroyDefinitionLists();
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  types->LoadData();
  if (gamedata::ErrorCount() > 0)
    Report("Assets/GameData.xml: " + std::to_string(gamedata::ErrorCount()) +
           " types refused, the last: " + gamedata::LastError());
  const cCivManager* civs = cCivManager::GetInstance();
  for (int i = 0; i < civs->GetCount(); ++i) CheckUnitGroups(*types, civs->Get(i)->name, civs->Get(i)->unitGroups);
  const cRealmManager* realms = cRealmManager::GetInstance();
  for (int i = 0; i < realms->GetCount(); ++i)
    CheckUnitGroups(*types, realms->Get(i)->name, realms->Get(i)->unitGroups);
  CheckSoulsRoom(*types);
  cActiveObjectManager::DestroyInstance();
  DestroyDefinitionLists();
}

}  // namespace

std::vector<std::string> CheckGameFolder() {
  std::vector<std::string> errors;
  s_errors = &errors;
  win32::ClearPathCache();

  // Textures are loaded as the game loads them, into a device that keeps them in memory.
  {
    const demo_tools::NullTextures textures(&TextureLine);
    CheckParticleScripts();
    CheckSkyFiles();
    CheckScreens();
    CheckMissiles();
    CheckParticleDefinitions();
    CheckGameData();
  }

  s_errors = nullptr;
  return errors;
}
