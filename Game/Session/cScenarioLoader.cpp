#include "Game/Session/cScenarioLoader.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/ScreenGlow.h"
#include "Engine/ar3d/View.h"
#include "Engine/LightSys.h"
#include "Framework/Base/XmlParser.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Services/cSoundSystem.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/DynGrass/cDynGrassManager.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/UnitEffectivenessTable.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Hud/cBackPanel.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cMenuButton.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/InGame/cAnimMenu.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/Level/cLevel.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Input/cKeyManager.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/MapDrawing/cCameraTransparencyManager.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/VQRMain/Globals.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Scenario/cScenarioFiles.h"

namespace {

constexpr int32_t kNoFileVersion = cScenarioFile::kVersion;

// "Begin <call>" and "End <call>" around one step.
template <class Step>
void Logged(const char* call, Step step) {
  const std::string text(call);
  MemoryMark(__FILE__, __LINE__, ("Begin " + text).c_str());
  step();
  MemoryMark(__FILE__, __LINE__, ("End " + text).c_str());
}

std::string DirectoryText(int index) { return cDirectorySupport::FolderText(index); }

bool PathOpens(const std::string& path) {
  cCompressedFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  file.Close();
  return true;
}

// The body's version, read ahead of the sections; -1 when the file does not give one.
int32_t BodyVersion(const char* path) {
  cCompressedFile file;
  if (!file.Open(path, kFileRead)) return -1;
  FieldReader in(file);
  const int32_t version = in.I32();
  file.Close();
  return in.Ok() ? version : -1;
}

// The game data file read element by element into the definition managers, once per path.
void LoadGameDefinitions(cString* remembered) {
  cString path("");
  GetGameDataPath(path);
  const char* text = path.GetText() ? path.GetText() : "";
  const char* before = remembered->GetText() ? remembered->GetText() : "";
  if (std::strcmp(text, before) != 0 || text[0] == 0) {
    *remembered = "";
    std::unique_ptr<cGameDataDocument> own;
    cGameDataDocument* data = cGameDataLoad::Open(text, &own);
    cXMLFile& xml = data->Xml();
    if (XmlElement* root = data->Root()) {
      int index = 0;
      while (XmlElement* e = NextXmlChild(root, &index)) {
        if (gamedata::NameIs(e, "Age")) {
          cAgeManager::ReadElement(xml, e);
        } else if (gamedata::NameIs(e, "Realm")) {
          cRealmManager::ReadElement(xml, e);
        } else if (gamedata::NameIs(e, "Civ")) {
          cCivManager::ReadElement(xml, e);
        } else if (gamedata::NameIs(e, "Tech")) {
          cTechManager::ReadElement(xml, e);
        } else if (gamedata::NameIs(e, "AttackSpeed")) {
          if (xml.HasAttribute(e, "speed") && xml.HasAttribute(e, "duration")) {
            const int speed = xml.GetAttributeInt(e, "speed");
            const float duration = xml.GetAttributeFloat(e, "duration");
            if (speed >= 0 && speed <= 22 && duration >= 20.0f)
              SetAttackDuration(speed, static_cast<int32_t>(duration));
          }
        }
      }
      cAgeManager::EndElementPass();
      cRealmManager::EndElementPass();
      cCivManager::EndElementPass();
      cTechManager::EndElementPass();
      *remembered = path;
    }
  } else {
    cTechManager::GetInstance()->ResetAll();
  }
  cActiveObjectManager::GetInstance()->LoadScripts();
}

}  // namespace

// The diagnostic time-stamp files: each line the seconds since the line before. A file that
// cannot be made only loses its lines.
class cLoadTimeStamps {
public:
  // The lines go to the user's log folder: the game folder may be read-only.
  explicit cLoadTimeStamps(const char* name) : m_open(m_file.Open(GetDebugLogPath(name), kFileWrite)), m_last(Now()) {}
  ~cLoadTimeStamps() {
    if (m_open) m_file.Close();
  }
  cLoadTimeStamps(const cLoadTimeStamps&) = delete;
  cLoadTimeStamps& operator=(const cLoadTimeStamps&) = delete;
  // Seconds since the previous line.
  double Line(const char* format) {
    const double now = Now();
    const double seconds = now - m_last;
    m_last = now;
    if (m_open) {
      char text[160];
      const int n = std::snprintf(text, sizeof text, format, seconds);
      if (n > 0) m_file.Write(text, n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1);
    }
    return seconds;
  }

  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

private:
  cFile m_file;
  bool m_open;
  double m_last;
};

namespace {

// The file's sections as the load reads them: each between its memory-log entries and followed
// by its time-stamp line, in the file of the step it belongs to. The map part's lines go to
// "load_map_time_stamp.txt", made as the map section begins; the set-up after the file goes on
// in it.
class LevelSections final : public cScenarioSectionListener {
public:
  explicit LevelSections(cLoadTimeStamps& level) : m_level(level) {}
  void SectionBegins(const char* section) override {
    const Step* step = Find(section);
    if (!step) return;
    if (step->mapFile && !m_map) m_map.emplace("load_map_time_stamp.txt");
    if (std::strcmp(section, "terrain particles") == 0) {
      // A fresh table for the level's particles.
      Logged("cTerrainParticleInstanceManager::GetInstance()->Initialize()",
             [] { cTerrainParticleInstanceManager::GetInstance()->Initialize(); });
      m_map->Line("Completed cTerrainParticleInstanceManager::Initialize - Time: %f\n");
    }
    if (step->call) MemoryMark(__FILE__, __LINE__, (std::string("Begin ") + step->call).c_str());
  }
  void SectionRead(const char* section) override {
    const Step* step = Find(section);
    if (!step) return;
    if (step->call) MemoryMark(__FILE__, __LINE__, (std::string("End ") + step->call).c_str());
    (step->mapFile ? *m_map : m_level).Line(step->line);
  }
  // Null until the map section began.
  cLoadTimeStamps* MapStamps() { return m_map ? &*m_map : nullptr; }

private:
  struct Step {
    const char* section;
    const char* call;  // the memory log's text; none for the steps it does not bracket
    const char* line;
    bool mapFile;
  };
  static const Step* Find(const char* section) {
    static const Step kSteps[] = {
        {"scenario info", nullptr, "Completed LoadScenarioInfo - Time: %f\n", false},
        {"map", "cMapSystem::GetInstance()->Load()", "Completed Load - Time: %f\n", true},
        {"features", "cFeatureInstanceManager::GetInstance()->Load()",
         "Completed cFeatureInstanceManager::Load - Time: %f\n", true},
        {"terrain particles", "cTerrainParticleInstanceManager::GetInstance()->Load()",
         "Completed cTerrainParticleInstanceManager::Load - Time: %f\n", true},
        {"research", "cTechManager::GetInstance()->Load()", "Completed cTechManager::Load - Time: %f\n", true},
        {"zone flags", "cFlagInstanceManager::GetInstance()->Load()",
         "Completed cFlagInstanceManager::Load - Time: %f\n", true},
        {"armies", nullptr, "Completed LoadArmies - Time: %f\n", false},
    };
    for (const Step& step : kSteps)
      if (std::strcmp(step.section, section) == 0) return &step;
    return nullptr;
  }

  cLoadTimeStamps& m_level;
  std::optional<cLoadTimeStamps> m_map;
};

}  // namespace

int cScenarioLoader::ReadScenarioInfo(const char* path) { return cScenarioFile::ReadScenarioInfo(path); }

bool cScenarioLoader::IsSafeScenarioStem(const char* stem) {
  if (stem == nullptr || stem[0] == 0) return false;
  if (std::strstr(stem, "..") != nullptr) return false;
  if (std::strchr(stem, '/') != nullptr || std::strchr(stem, '\\') != nullptr || std::strchr(stem, ':') != nullptr)
    return false;
  return true;
}

void cScenarioLoader::SetupScene() {
  BoundingBox box;
  box.min = {-8000.0f, -8000.0f, -8000.0f};
  box.max = {12000.0f, 12000.0f, 12000.0f};
  main_scene.reset(&box);
}

int16_t cScenarioLoader::LoadScenario(const char* name) {
  MemoryMark(__FILE__, __LINE__, "Begin LoadScenario()");
  MemoryIndent();
  cVorlCursor::Hide();
  // The effects are silent while the level builds and come back however the load ends.
  struct MutedEffects {
    // A level loaded by a tool or a test may have no sound system.
    cSoundSystem* sound = cSoundSystem::HasInstance() ? cSoundSystem::GetInstance() : nullptr;
    float volume = sound ? sound->GetEffectsVolume() : 0.0f;
    MutedEffects() {
      if (sound) sound->SetEffectsVolume(0.0f);
    }
    ~MutedEffects() {
      if (sound) sound->SetEffectsVolume(volume);
    }
  } quiet;
  int32_t version = kNoFileVersion;
  m_activateDemonstones = 1;
  // Every reader of the game data during the load reads one parse of it.
  cGameDataLoad gameData;

  BeginLevel();

  const std::string given = name ? name : "";
  SetLevelScenarioName(given.c_str());
  cLoadTimeStamps stamps("time_stamp.txt");

  // The side this computer plays is the one the start chose (side selection or campaign) in the
  // game's scenario data; the editor plays none.
  cGameMode::SetLocalSide(cGameMode::Get().IsGame() ? cGameScenarioData::GetInstance()->m_localSide : int16_t(-1));
  ShowProgress(6, "[PRE_LOAD_SETUP]");
  PreLoadSetup();
  for (double& seconds : m_stepSeconds) seconds = 0;
  m_stepSeconds[STEP_PRELOAD] = stamps.Line("Completed PreLoadSetup - Time: %f\n");
  SetLevelScenarioName(given.c_str());

  // Every failure after this point leaves no level behind and the cursor as it was.
  auto fail = [this](int16_t status) {
    UnloadAll();
    cEditorScenarioData::DestroyInstance();
    cVorlCursor::Unhide();
    MemoryOutdent();
    MemoryMark(__FILE__, __LINE__, "End LoadScenario()");
    return status;
  };

  std::string opened;
  if (given.empty()) {
    // A new map: flat, of the size the new-map screen gives, with a scenario of defaults.
    const cNewMapMenu* menu = cNewMapMenu::GetOpenInstance();
    const int16_t map =
        menu ? cMapSystem::GetInstance()->Load(nullptr, ScenarioAt(version), menu->m_width, menu->m_height)
             : cMapSystem::GetInstance()->Load(nullptr, ScenarioAt(version));
    if (map != kStoredOk) return fail(map);
    cEditorScenarioData::GetInstance()->SetDefaults();
    LoadMap(false, ScenarioAt(version));
  } else {
    if (cGameMode::Get().IsGame()) {
      opened = given;
    } else {
      // In the editor the name is a scenario's stem: the game's folder first, then the user's.
      if (!IsSafeScenarioStem(given.c_str())) {
        StartupLogLine("ERROR: scenario name \"%s\" refused: it leaves its folder\n", given.c_str());
        return fail(cScenarioFile::kCannotOpen);
      }
      for (const std::string& folder : {std::string("Scenario\\"), DirectoryText(cDirectorySupport::kScenario)}) {
        const std::string path = folder + given + "\\" + given + ".qsc";
        if (PathOpens(path)) {
          opened = path;
          break;
        }
      }
    }
    if (opened.empty() || !PathOpens(opened)) {
      StartupLogLine("ERROR: scenario \"%s\" cannot be opened\n", given.c_str());
      return fail(cScenarioFile::kCannotOpen);
    }
    version = BodyVersion(opened.c_str());
    LevelSections sections(stamps);
    const double readStart = cLoadTimeStamps::Now();
    const int16_t status = cScenarioFile::LoadScenario(opened.c_str(), &sections);
    SetLevelScenarioName(given.c_str());
    if (status != kStoredOk) return fail(status);
    stamps.Line("Completed Load - Time: %f\n");
    m_stepSeconds[STEP_MAP] = cLoadTimeStamps::Now() - readStart;
    const int16_t map = LoadMap(true, ScenarioAt(version), sections.MapStamps());
    if (map != 0) return fail(map);
    m_stepSeconds[STEP_INSTANCES] = stamps.Line("Completed LoadMap - Time: %f\n");
    if (!cGameMode::Get().IsGame()) cScenarioFiles::GetInstance()->ReadTextHeader(opened.c_str(), nullptr, true);
  }

  PostLoadSetup(cGameMode::Get().IsGame() ? given.c_str() : opened.c_str(), ScenarioAt(version));
  m_stepSeconds[STEP_SCENE] = stamps.Line("Completed PostLoadSetup - Time: %f\n");

  if (cGameMode::Get().IsGame()) {
    if (!given.empty()) RunTransferredScripts();
    m_stepSeconds[STEP_SCRIPTS] = stamps.Line("Completed Scripts - Time: %f\n");
    if (m_activateDemonstones != 0) {
      // Only the host scatters; the others receive what it placed.
      cActiveObjectInstanceManager::GetInstance()->ScatterDemonStones(cDemonstoneManager::kStartStones);
      cActiveObjectInstanceManager::GetInstance()->ScatterChests(cActiveObjectManager::GetInstance()->m_chestMax);
    }
    SideManager::SetUpDemonSides();
    // The buildings and armies the level itself placed are the map's, not a side's doing: the
    // end-of-game statistics count from here, or a hands-off player "built" his start city.
    cStatisticsManager::Reset();
  }

  cStatisticsManager::RestartClocks();
  cStatisticsManager::RefreshRaceFlags();
  cGameTimer::GetInstance()->Resync();
  cVorlCursor::SetDrawnPosition(512 | (384 << 16));
  cVorlCursor::Unhide();
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->SetWaitingCursor(false);  // as for Progress
  MemoryOutdent();
  MemoryMark(__FILE__, __LINE__, "End LoadScenario()");
  m_loadedFromSave = 0;
  return 0;
}

int16_t cScenarioLoader::LoadMap(bool withFile, const StoredContext& at, cLoadTimeStamps* read) {
  MemoryMark(__FILE__, __LINE__, "Begin LoadMap()");
  MemoryIndent();
  std::optional<cLoadTimeStamps> own;
  cLoadTimeStamps& stamps = read ? *read : own.emplace("load_map_time_stamp.txt");
  // The map part itself is read with the file; here are the set-up steps that follow it.
  ShowProgress(40, "[DISPLAY_SETUP]");
  if (withFile) {
    ShowProgress(55, "[LOADING_MAP_OBJECTS]");
    if (cGameMode::Get().IsGame() && !at.SavedGame()) {
      Logged("cEditorScenarioData::GetInstance()->SetupGameBuildings()",
             [] { cScenarioObjects(*cEditorScenarioData::GetInstance()).SetupGameBuildings(); });
      stamps.Line("Completed SetupGameBuildings - Time: %f\n");
    } else if (!cGameMode::Get().IsGame()) {
      Logged("cEditorScenarioData::GetInstance()->SetupEditorBuildings()",
             [] { cScenarioObjects(*cEditorScenarioData::GetInstance()).SetupEditorBuildings(); });
    }
    ShowProgress(60, "[FEATURES_SETUP]");
    Logged("cMapSystem::GetInstance()->PreProcessCoverAndElevation()",
           [] { cMapSystem::GetInstance()->PreProcessCoverAndElevation(); });
    stamps.Line("Completed PreProcessCoverAndElevation::Load - Time: %f\n");
    Logged("cCameraTransparencyManager::GetInstance()->Initialize()",
           [] { cCameraTransparencyManager::GetInstance()->Initialize(); });
    stamps.Line("Completed cCameraTransparencyManager::Initialize - Time: %f\n");
    // The strategic map is the screens': a level loaded without them has none.
    if (StratMap::HasInstance()) StratMap::GetInstance()->m_terrainDirty = 1;
  }
  MemoryOutdent();
  MemoryMark(__FILE__, __LINE__, "End LoadMap()");
  return 0;
}

void cScenarioLoader::BeginLevel() {
  UnloadAll();
  main_scene.init();
  main_view.init();
  cGameTimer::GetInstance();
  cStatisticsManager::Reset();
}

void cScenarioLoader::UnloadAll() { UnloadAll(cGameMode::Get().IsLoadingGame()); }

void cScenarioLoader::UnloadAll(bool keepDefinitions) {
  screen_glow.release();
  // Whatever scripts locked, the level's selection goes (the unload before a first level finds no
  // lists); the move flags leave the sectors' scenes before the map does.
  if (cListManager::HasInstance()) {
    cListManager::SetAllowsSelectionChanges(1);
    cSelectionManager::ClearSelection();
  }
  cSelectionManager::ClearMovePoints(true);
  cvqrSoundManager::GetInstance()->StopAll();

  UnitEffectivenessTable::DestroyInstance();
  cMoraleManager::DestroyInstance();
  cMultiplayerChat::DestroyInstance();
  cNetContext::GetCurrent()->DropHeld();
  ScriptingEngine::DestroyInstance();
  cCombat::DestroyInstance();
  cVisibleUnitsPool::DestroyInstance();

  // The unload before a first level finds no strategic map.
  if (StratMap::HasInstance()) StratMap::GetInstance()->Uninitialize();

  cDynGrassManager::DestroyInstance();
  // Its tables point into the map's cells.
  PathFinder::DestroyInstance();
  DestroyLevelObjects();
  // Objects leaving the map still ask the time.
  cGameTimer::DestroyInstance();
  cMapSystem::DestroyInstance();
  // The level's own managers, in the reverse of the order they were made.
  m_level.reset();
  SideManager::DestroyInstance();
  cCameraTransparencyManager::DestroyInstance();
  SpellManager::DestroyInstance();
  EffectManager::DestroyInstance();
  EventManager::DestroyInstance();

  if (keepDefinitions) {
    // The models loaded so far stay too: the end of the loading frees those the loaded level
    // did not ask for again, and keeps the rest from being read twice. A saved game loaded from
    // the menu may find no displays loaded yet.
    if (cMapObjectDisplayManager::HasInstance()) cMapObjectDisplayManager::GetInstance()->MarkAllUnused();
  } else {
    cActiveObjectManager::DestroyInstance();
    cMapObjectDisplayManager::DestroyInstance();
    cAgeManager::DestroyInstance();
    cCivManager::DestroyInstance();
    cRealmManager::DestroyInstance();
    cTechManager::DestroyInstance();
    m_gameDataPath = "";
  }

  cTerrainSystem::DestroyInstance();
  cEnvironmentSettings::DestroyInstance();
  cSkyManager::DestroyInstance();
  cEnvSoundManager::DestroyInstance();
  cTutorialMenu::DestroyInstance();
  cAnimMenu::DestroyInstance();
  cKeyManager::DestroyInstance();
  ParticleSystemManager::DestroyInstance();

  // The move flags are HUD panels: the selection lets go of them before the HUD closes the rest.
  cSelectionManager::DestroyInstance();
  cFloatingManager::DestroyInstance();

  LightSys::clear();
  main_scene.release();
  main_view.release();

  cInputHandler::DestroyHandlers();
}

cScenarioLoader::cScenarioLoader() = default;
cScenarioLoader::~cScenarioLoader() = default;

std::unique_ptr<cLevel> cScenarioLoader::MakeLevel() {
  // A game runs at the speed the player last chose, which the settings keep: a game loaded back
  // goes on as fast as it was played. A network game's clock keeps the normal speed (the timer
  // refuses the change there), and a paused speed from a settings file is not a start.
  cGameTimer* clock = cGameTimer::GetInstance();
  if (cGameMode::Get().IsGame()) clock->SetSpeed(std::max(1, cGameSettings::GetInstance()->GetGameSpeed()));
  auto level = std::make_unique<cLevel>();
  cActiveObjectInstanceManager::GetInstance();
  cMissileInstanceManager::GetInstance();
  cMapSystem::GetInstance();
  // A game's sides, alliances, fog and the conditions that end it live in its scenario data,
  // its victory conditions and its objectives; the editor edits the scenario's own record and
  // has none of them. The objectives stay past the level for the statistics screen.
  if (cGameMode::Get().IsGame()) {
    cGameScenarioData::GetInstance();
    cVictoryConditions::GetInstance();
    cObjectivesManager::GetInstance();
  }
  // A result table left from a game whose table was never shown starts again.
  cVictoryDefeatMPMenu::DestroyInstance();
  return level;
}

int16_t cScenarioLoader::PreLoadSetup() {
  MemoryMark(__FILE__, __LINE__, "Begin PreLoadSetup()");
  MemoryIndent();
  m_level.reset();
  m_level = MakeLevel();
  Logged("SetupScene()", [this] { SetupScene(); });
  EffectManager::GetInstance()->Clear();
  SpellManager::GetInstance()->Clear();
  cFloatingManager::GetInstance();
  MemoryMark(__FILE__, __LINE__, "Begin ParticleSystemManager initialize");
  ParticleSystemManager::GetInstance();
  MemoryMark(__FILE__, __LINE__, "End ParticleSystemManager initialize");
  Logged("ScriptingEngine::GetInstance()->Initialize()", [] {
    ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI, cGameSettings::GetInstance()->m_script_debug_level);
  });
  Logged("EffectManager::GetInstance()->Initialize()", [] { EffectManager::GetInstance()->Initialize(); });
  Logged("SpellManager::GetInstance()->Initialize()", [] { SpellManager::GetInstance()->Initialize(); });
  Logged("cDiplomaticActionManager::GetInstance()->Initialize()", [] { cDiplomaticActionManager::Initialize(); });
  Logged("cMoraleManager::GetInstance()->Initialize()", [] { cMoraleManager::Initialize(); });
  Logged("cDemonstoneManager::GetInstance()->Initialize()", [] { cDemonstoneManager::GetInstance()->Initialize(); });
  Logged("cActiveObjectManager::GetInstance()->LoadScripts()", [this] { LoadGameDefinitions(&m_gameDataPath); });
  Logged("cActiveObjectManager::GetInstance()->LoadData()", [] { cActiveObjectManager::GetInstance()->LoadData(); });
  Logged("cGameTimer::GetInstance()->HouseKeep()", [] { cGameTimer::GetInstance()->HouseKeep(); });
  cFlagInstanceManager::GetInstance()->LoadScripts();
  MemoryMark(__FILE__, __LINE__, "End cFlagInstanceManager::GetInstance()->LoadScripts()");
  MemoryOutdent();
  MemoryMark(__FILE__, __LINE__, "End PreLoadSetup()");
  return 0;
}

int16_t cScenarioLoader::PostLoadSetup(const char* name, const StoredContext& at) {
  MemoryMark(__FILE__, __LINE__, "Begin PostLoadSetup()");
  MemoryIndent();
  // A diagnostic of its own: its header tells which machine built the level.
  cLogger log("mirl1.txt", 0, 3, true);
  auto step = [](int16_t percent, const char* tag, auto body) {
    MemoryMark(__FILE__, __LINE__, (std::string("Begin ") + tag).c_str());
    if (percent >= 0) ShowProgress(percent, tag);
    body();
    MemoryMark(__FILE__, __LINE__, (std::string("End ") + tag).c_str());
  };
  step(63, "[SCENE_INFO_SETUP]", [this, &at] { SetupSceneInfo(at.version); });
  if (cGameMode::Get().IsLoadingGame()) {
    step(65, "[SPELLS_EFFECTS]", [] {
      cTechManager::GetInstance()->ReloadPortraits();
      cActiveObjectManager::GetInstance()->ReloadPortraits();
    });
    step(68, "[PATHFINDER_SETUP]", [name] {
      PathFinder::DestroyInstance();
      PathFinder::GetInstance()->LoadOrBuild(name, *cMapSystem::GetInstance(),
                                             cGameSettings::GetInstance()->m_ai_debug_level > 0);
      cOrder::s_developerLines = cGameSettings::GetInstance()->m_developer > 0;
    });
    step(80, "[UPDATEFOG]", [] { GlobalVisibilityMap::UpdateFog(10); });
    step(85, "[COMBAT_SETUP]", [] {
      UnitEffectivenessTable* table = UnitEffectivenessTable::GetInstance();
      if (table) table->Build();
    });
    Logged("cvqrSoundManager::GetInstance()->Reset()", [] { cvqrSoundManager::GetInstance()->Reset(true); });
    step(87, "[PANELS_SETUP]", [] { cVictoryConditions::Reset(); });
    step(89, "[STRATMAP_SETUP]", [] { ShowPanels(); });
    step(-1, "[GAMEINPUTHANDLER_SETUP]", [] {
      const cGameScenarioData* game = cGameScenarioData::GetInstance();
      const cGameSide* player = game->GetGameSide(cGameMode::Get().GetLocalSide());
      cGameInputHandler::GetInstance()->m_mortalSide = player != nullptr && player->m_race == cSide::kMortal ? 1 : 0;
    });
    step(92, "[AI_SETUP]", [&at] {
      SideManager::CreateAIPlayers();
      // A saved game keeps the neutrals' attitudes, orders and homes, and the stones and
      // cooldowns, it was saved with. A new one rolls each neutral building's attitude toward
      // every side before its neutrals start, on every machine from the same dice.
      if (!at.SavedGame()) {
        cActiveObjectInstanceManager::GetInstance()->SetupNeutralBuildings();
        cActiveObjectInstanceManager::GetInstance()->StartNeutrals();
        cDemonstoneManager::GetInstance()->ActivateAllStones();
      }
    });
    // Every object of the loaded level has built its actors by now, and the duel table has read
    // the armies' animations.
    cMapObjectDisplayManager::GetInstance()->ReleaseUnused();
  }
  cSelectionManager::StartLevel();
  MemoryOutdent();
  MemoryMark(__FILE__, __LINE__, "End PostLoadSetup()");
  return 0;
}

void cScenarioLoader::HidePanels() {
  cBackPanel::HideInstance();
  cSelectionsPanel::HideInstance();
  cInfoPanel::HideInstance();
  cPointPanel::HideInstance();
  cNotificationPanel::HideInstance();
  cCommandPanel::HideInstance();
  cFunctionPanel::Reset();
  if (cStratMapMenu* strat = cStratMapMenu::GetInstance()) strat->Close();
  if (StratMap::HasInstance()) StratMap::GetInstance()->Uninitialize();
  cMenuButton::HideInstance();
  cResourcesPanel::HideInstance();
  cMultiplayerChat::CloseOverlay();
  if (cTutorialMenu::HasInstance()) cTutorialMenu::GetInstance()->Close();  // only a tutorial has one
  cAnimMenu::CloseIfOpen();
}

void cScenarioLoader::ShowProgress(int16_t percent, const char* tag) {
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->ShowLoadProgress(percent, tag);
}

void cScenarioLoader::ShowPanels() {
  cBackPanel::ShowInstance();
  cSelectionsPanel::ShowInstance();
  cInfoPanel::ShowInstance();
  cPointPanel::ShowInstance();
  cCommandPanel::ShowInstance();
  cStratMapMenu* strat = cStratMapMenu::GetInstance();
  if (strat) strat->Close();
  StratMap* map = StratMap::GetInstance();
  map->Uninitialize();
  map->Initialize(150, 150);
  // The screen reads the description of the mode: the editor's has its own.
  if (strat) {
    strat->Rebuild();
    strat->Hide();
  }
  cMenuButton::ShowInstance();
  cResourcesPanel::ShowInstance();
  cNotificationPanel::ShowInstance();
  cAnimMenu::Reopen();
  if (strat) strat->SetPos(0, 568);
  // A one-player session has no one to chat with.
  if (cNetContext::GetCurrent()->HasPeer() && !cDirectPlayPeer::GetInstance()->IsLocalSession())
    cMultiplayerChat::OpenOverlay();
}

void cScenarioLoader::RunTransferredScripts() {
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  std::vector<std::string> files;
  std::string temp = DirectoryText(cDirectorySupport::kTemp);
  if (!temp.empty() && (temp.back() == '\\' || temp.back() == '/')) temp.pop_back();
  ListFilesWithExtension(&files, temp.c_str(), ".lua");
  for (const std::string& file : files) scripts->LoadScript(file.c_str());
  if (scripts->IsFunctionDefined("OnLevelLoad")) {
    scripts->CallFunction("OnLevelLoad");
    scripts->ClearGlobal("OnLevelLoad");
  }
}
