// Saving a running game and loading one back: the level loader's saved-game branch, the file's
// header alone for the load screen, and the campaign scripts' own values.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cMemoryFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Rules/EventManager.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/Globals.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Path.h"

namespace {

// Statuses of a saved game beyond the stored records' own.
constexpr int16_t kNoEndMark = kStoredTruncated;

// The scripts' values of the save being written or read. Writing collects them so that their
// count can stand before them; reading takes the counted values whole, so a script that reads
// a different number of them than it wrote reads zeros or leaves some, and nothing else moves.
struct ScriptValues {
  bool writing = false;
  bool reading = false;
  savedgame::ScriptValueBlock block;
  size_t readAt = 0;
  bool overread = false;
  bool overflow = false;
};
ScriptValues s_script;

bool PutScriptValue(uint32_t bits) {
  if (!s_script.writing) return false;
  if (s_script.block.values.size() >= static_cast<size_t>(savedgame::kMaxScriptValues)) {
    if (!s_script.overflow)
      StartupLogLine("ERROR: saved game: the campaign scripts write more than %d values\n",
                     savedgame::kMaxScriptValues);
    s_script.overflow = true;
    return false;
  }
  s_script.block.values.push_back(bits);
  return true;
}

uint32_t TakeScriptValue() {
  if (!s_script.reading) return 0;
  if (s_script.readAt >= s_script.block.values.size()) {
    if (!s_script.overread)
      StartupLogLine("ERROR: saved game: the campaign scripts read more values than the %d saved\n",
                     static_cast<int>(s_script.block.values.size()));
    s_script.overread = true;
    return 0;
  }
  return s_script.block.values[s_script.readAt++];
}

// The campaign's scripts of the scenario: every ".lua" of "Assets\Campaign\<scenario file
// name>". A name that would leave that folder runs none.
void LoadCampaignScripts(const char* scenarioName) {
  std::string name = TextOf(scenarioName);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  if (!cScenarioLoader::IsSafeScenarioStem(name.c_str())) return;
  std::vector<std::string> files;
  ListFilesWithExtension(&files, ("Assets\\Campaign\\" + name).c_str(), ".lua");
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  for (const std::string& file : files) scripts->LoadScript(file.c_str());
}

std::vector<uint8_t> Contents(cMemoryFile& file) {
  std::vector<uint8_t> out(static_cast<size_t>(file.GetSize()));
  file.Seek(0, 0);
  if (!out.empty()) file.Read(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

// What each object is in the middle of: its action, the animation it plays (an idle one too,
// whose end draws the next) and the attack it swings at its target, with the game times of the
// swing's strike, effects and end. The objects' own records leave this out, and a game loaded
// without it would start every action afresh, drawing and striking at other times than the saved
// game would have. What an attack brings with it (its effects, missile, callback) comes from the
// attack itself, so a file can name only an attack its object has.
struct ObjectAction {
  int32_t id = kNoInstance;
  ActionState action;
  int32_t animAction = ACTION_NONE;
  int16_t attack = -1;
  uint8_t strikeDone = 0, effectDone = 0, secondaryDone = 0;
  int32_t animStart = 0, animEnd = 0, strikeTime = 0, effectTime = 0, secondaryTime = 0;

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("id", id);
    f.Check(id >= 0 && id < kMaxInstances);
    f("targetId", action.targetId);
    f("targetX", action.targetCell.x);
    f("targetY", action.targetCell.y);
    f("action", action.action);
    f("changed", action.changed);
    f("animAction", animAction);
    f.Check(animAction >= 0 && animAction <= ACTION_NONE);
    f("attack", attack);
    f.Check(attack >= -1);
    f("strikeDone", strikeDone);
    f("effectDone", effectDone);
    f("secondaryDone", secondaryDone);
    f("animStart", animStart);
    f("animEnd", animEnd);
    f("strikeTime", strikeTime);
    f("effectTime", effectTime);
    f("secondaryTime", secondaryTime);
  }
};

struct ObjectActions {
  std::vector<ObjectAction> list;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f.template List<int32_t>("actions", list, kMaxInstances, [&](ObjectAction& a) { f.Record("action", a, at); });
  }

  // Every living object that has begun an action.
  void Take() {
    list.clear();
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id) {
      const cMapObjectActiveInstance* o = table->GetObject(id);
      if (!o || !o->m_alive || o->m_animAction == ACTION_NONE) continue;
      list.push_back({id, o->m_action, o->m_animAction, o->m_currentAttack, o->m_strikeDone, o->m_effectDone,
                      o->m_secondaryDone, o->m_animStart, o->m_animEnd, o->m_strikeTime, o->m_effectTime,
                      o->m_secondaryTime});
    }
  }
  // Each action back on its object; one of an object the file does not hold, or an attack its
  // object does not have, is refused.
  bool Give() const {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (const ObjectAction& a : list) {
      cMapObjectActiveInstance* o = table->GetObject(a.id);
      if (!o) return false;
      o->SetCurrentAttack(a.attack);
      if (o->m_currentAttack != a.attack) return false;
      o->m_action = a.action;
      o->m_animAction = a.animAction;
      o->m_strikeDone = a.strikeDone;
      o->m_effectDone = a.effectDone;
      o->m_secondaryDone = a.secondaryDone;
      o->m_animStart = a.animStart;
      o->m_animEnd = a.animEnd;
      o->m_strikeTime = a.strikeTime;
      o->m_effectTime = a.effectTime;
      o->m_secondaryTime = a.secondaryTime;
    }
    return true;
  }
};

// The visitor of a save's blocks: the writer's or the reader's, which also notes where each
// block begins (the writer, for the tests that compare saves block by block) and which block it
// is in (the reader, to name a damaged one). Only a reader carries out the steps that follow a
// block it read (AfterRead): the set-up the rest of the file relies on.
template <class F>
class BlockVisitor {
public:
  static constexpr bool kReading = F::kReading;

  BlockVisitor(F& inner, std::vector<savedgame::BlockStart>* starts) : m_f(inner), m_starts(starts) {}

  template <class T>
  void operator()(const char* name, T& v) {
    Start(name);
    m_f(name, v);
  }
  template <class W, class T>
  void As(const char* name, T& v) {
    Start(name);
    m_f.template As<W>(name, v);
  }
  template <class R>
  void Record(const char* name, R& record, const StoredContext& at) {
    Start(name);
    m_f.Record(name, record, at);
  }
  template <class P>
  void Part(const char* name, P& part, const StoredContext& at) {
    Start(name);
    m_f.Part(name, part, at);
  }
  template <class Save, class Load>
  void PartBy(const char* name, Save save, Load load) {
    Start(name);
    m_f.PartBy(name, save, load);
  }
  void Check(bool ok) { m_f.Check(ok); }
  template <class Step>
  void AfterRead(Step step) {
    if constexpr (kReading)
      if (m_f.Ok()) step();
  }

  const char* Block() const { return m_block; }

private:
  void Start(const char* name) {
    if (!m_f.Ok()) return;
    m_block = name;
    if (m_starts) m_starts->push_back({name, m_f.Stream().Seek(0, 1)});
  }

  F& m_f;
  std::vector<savedgame::BlockStart>* m_starts;
  const char* m_block = "header";
};

// A running game as a save holds it: its blocks in file order, one list for the writer and the
// reader. The file's own blocks go by the file's version; the records before the scenario body
// by the smaller of it and the newest record version; the rest by the body's own version.
struct SavedGameBlocks {
  explicit SavedGameBlocks(cScenarioLoader& loader) : loader(loader) {}

  cScenarioLoader& loader;
  // The file read, for the log.
  std::string path;
  savedgame::Header header;
  uint8_t campaignGame = 0;
  int32_t bodyVersion = cScenarioFile::kVersion;
  // The clock goes back as the file is read, before the objects whose times count from it; the
  // random streams only once the load is done, so that no draw of the load itself moves them.
  savedgame::RunningState running;
  // Given back to the objects once they are all there.
  ObjectActions actions;

  template <class F>
  void Fields(F& f);

private:
  int16_t WriteCampaignScriptValues(cFile& s, const StoredContext& at) const;
  int16_t ReadCampaignScriptValues(cFile& s, const StoredContext& at) const;
  static int16_t ReadCamera(cInputHandler* input, cFile& s, const StoredContext& at);
};

int16_t SavedGameBlocks::WriteCampaignScriptValues(cFile& s, const StoredContext& at) const {
  LoadCampaignScripts(LevelScenarioName().GetText());
  s_script = ScriptValues();
  s_script.writing = true;
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  if (scripts->IsFunctionDefined("OnLevelSaveGame")) scripts->CallFunction("OnLevelSaveGame");
  s_script.writing = false;
  const int16_t status = WriteRecord(s, s_script.block, at);
  s_script = ScriptValues();
  return status;
}

int16_t SavedGameBlocks::ReadCampaignScriptValues(cFile& s, const StoredContext& at) const {
  s_script = ScriptValues();
  const int16_t status = ReadRecord(s, s_script.block, at);
  if (status != kStoredOk) return status;
  LoadCampaignScripts(LevelScenarioName().GetText());
  s_script.reading = true;
  ScriptingEngine* scripts = ScriptingEngine::GetInstance();
  if (scripts->IsFunctionDefined("OnLevelLoadGame")) scripts->CallFunction("OnLevelLoadGame");
  if (s_script.readAt < s_script.block.values.size())
    StartupLogLine("ERROR: saved game \"%s\": the campaign scripts read %d of their %d values\n", path.c_str(),
                   static_cast<int>(s_script.readAt), static_cast<int>(s_script.block.values.size()));
  s_script = ScriptValues();
  cCampaignData::Reload();
  cScenarioMenu::SetSeriesGame(cCampaignData::GetInstance()->m_runningCampaign ==
                               cCampaignManager::GetInstance()->FindCampaignId("IQSC"));
  return status;
}

// Without a camera the block still stands, so that every later block keeps its place. A camera
// no view can take is logged and the start camera kept; the block is read all the same.
int16_t SavedGameBlocks::ReadCamera(cInputHandler* input, cFile& s, const StoredContext& at) {
  if (input) {
    if (input->Load(s, at) == kStoredOk) input->ApplyLoadedCamera();
    return kStoredOk;
  }
  uint8_t skipped[cInputHandler::kCameraBlockSize];
  if (at.version > 13 && s.Read(skipped, sizeof skipped) != static_cast<int32_t>(sizeof skipped))
    return kStoredTruncated;
  return kStoredOk;
}

template <class F>
void SavedGameBlocks::Fields(F& f) {
  using savedgame::ReadBlock;
  using savedgame::WriteBlock;
  f.Record("header", header, SavedGameAt(savedgame::kVersion));
  f.Check(header.version >= 0 && header.version <= savedgame::kVersion);
  const StoredContext file = SavedGameAt(header.version);
  const StoredContext records = SavedGameAt(std::min<int32_t>(header.version, savedgame::kRecordVersion));
  f.AfterRead([&] { SetLevelScenarioName(header.scenarioName); });
  if (header.version >= savedgame::kRunningStateFrom) {
    f.Record("running state", running, file);
    f.AfterRead([&] { cGameTimer::GetInstance()->m_total = running.gameTime; });
    f.Record("actions", actions, file);
  }
  const auto block = [&](const char* name, savedgame::SavedBlock b) {
    f.PartBy(
        name, [&](cFile& s) { return WriteBlock(b, s, file); }, [&](cFile& s) { return ReadBlock(b, s, file); });
  };
  if (records.version >= savedgame::kSetupFrom) {
    f.PartBy(
        "map selection", [&](cFile& s) { return cMapSelection::Save(s, records); },
        [&](cFile& s) { return cMapSelection::Load(s, records); });
    f.PartBy(
        "side selection", [&](cFile& s) { return cSideSelection::Save(s, records); },
        [&](cFile& s) { return cSideSelection::Load(s, records); });
  }
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  f.PartBy(
      "game scenario", [&](cFile& s) { return game->Save(&s, records); },
      [&](cFile& s) { return game->Load(&s, records); });
  // Everything built from here on sees the side the saved game was played from.
  f.AfterRead([&] {
    cGameMode::SetLocalSide(game->m_localSide);
    // The game's rules take the victory type the saved game was played to.
    cVictoryConditions::SetVictoryType(game->m_victoryType);
  });
  f.template As<uint8_t>("campaign flag", campaignGame);
  f.AfterRead([&] {
    cCampaignMenu::SetCampaignGame(campaignGame != 0);
    // The campaign block below tells a series battle from a campaign one.
    cScenarioMenu::ClearSeriesGame();
  });
  block("statistics", savedgame::kStatisticsBlock);

  // The scenario body in its saved-game form: its own version gates the blocks from here on.
  f("scenario body", bodyVersion);
  f.Check(bodyVersion >= 0 && bodyVersion <= savedgame::kRecordVersion);
  const StoredContext at = SavedGameAt(bodyVersion);
  f.PartBy(
      "scenario info", [&](cFile& s) { return cScenarioFile::SaveScenarioInfo(s, at); },
      [&](cFile& s) { return cScenarioFile::LoadScenarioInfo(s, at); });
  f.PartBy(
      "map", [&](cFile& s) { return cScenarioFile::SaveMap(s, at); },
      [&](cFile& s) {
        const int16_t status = cScenarioFile::LoadMap(s, at);
        return status == kStoredOk ? loader.LoadMap(true, at) : status;
      });
  if (at.version >= 3) f.Part("environment", *cEnvironmentSettings::GetInstance(), at);

  block("demonstones", savedgame::kDemonstoneBlock);
  if (at.version >= savedgame::kMoraleFrom) block("morale", savedgame::kMoraleBlock);
  block("missiles", savedgame::kMissileBlock);
  f.Part("modifications", *cModificationManager::GetInstance(), at);
  block("events", savedgame::kEventBlock);
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  if (at.version >= savedgame::kRegistryFrom)
    f.PartBy(
        "object types", [&](cFile& s) { return types->SaveAvailability(s, at); },
        [&](cFile& s) { return types->LoadAvailability(s, at); });
  f.AfterRead([&] {
    if (!LevelScenarioName().IsEmpty()) loader.PostLoadSetup(LevelScenarioName().GetText(), at);
  });

  if (campaignGame) {
    f.PartBy(
        "campaign", [&](cFile& s) { return cCampaignData::Save(s, at); },
        [&](cFile& s) { return cCampaignData::Load(s, at); });
    // The campaign's scripts give their values while the save is written and take them back
    // once the level is set up again.
    f.PartBy(
        "campaign script values", [&](cFile& s) { return WriteCampaignScriptValues(s, at); },
        [&](cFile& s) { return ReadCampaignScriptValues(s, at); });
  }

  // A saved game without a camera still holds the block.
  cInputHandler* input = cInputHandler::GetCurrent(StoredFile::kSavedGame);
  f.PartBy(
      "camera", [&](cFile& s) { return input ? input->Save(s, at) : WriteRecord(s, CameraBlock{}, at); },
      [&](cFile& s) { return ReadCamera(input, s, at); });
  cGameInputHandler* handler = dynamic_cast<cGameInputHandler*>(input);
  f.PartBy(
      "group shortcuts", [&](cFile& s) { return cGameInputHandler::SaveGroupShortcuts(handler, s, at); },
      [&](cFile& s) { return cGameInputHandler::LoadGroupShortcuts(handler, s, at); });
  block("resource bar", savedgame::kResourceBarBlock);
}

// Every block of the running game, in file order, into the stream; with blocks, where each
// begins.
int16_t WriteRows(cFile& stream, bool campaignGame, std::vector<savedgame::BlockStart>* blocks) {
  SavedGameBlocks game(*cScenarioLoader::GetInstance());
  std::snprintf(game.header.scenarioName, sizeof game.header.scenarioName, "%s", TextOf(LevelScenarioName().GetText()));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const cTextLibrary* text = cTextLibrary::GetInstance();
  savedgame::FormatDate(local, text ? text->GetLanguage() : 0, game.header.date);
  game.campaignGame = campaignGame ? 1 : 0;
  game.running.gameTime = std::max<int32_t>(0, cGameTimer::GetInstance()->m_total);
  game.running.random = GetGameRandom();
  game.actions.Take();
  FieldWriter out(stream);
  BlockVisitor<FieldWriter> visit(out, blocks);
  game.Fields(visit);
  return out.Status();
}

int16_t RefuseFile(const char* path, int16_t status, const char* field, int32_t offset, const char* why) {
  StartupLogLine("ERROR: saved game \"%s\": %s (field %s, offset %d)\n", TextOf(path), why, field, offset);
  return status;
}

}  // namespace

// --- The file -------------------------------------------------------------------------------

namespace savedgame {

void FormatDate(const std::tm& when, int16_t language, char (&out)[kDateSize]) {
  std::memset(out, 0, sizeof out);
  const char* format = language == 0 ? "%H:%M:%S - %a, %b %d, %Y" : "%H:%M:%S - %d/%m/%Y";
  // The C locale's names are the English ones, whatever the machine's locale.
  char text[kDateMax + 1] = {};
  if (std::strftime(text, sizeof text, format, &when) == 0) text[0] = 0;
  std::memcpy(out, text, sizeof text);
}

std::string TempPath(const char* path) { return std::string(TextOf(path)) + ".tmp"; }

namespace {

// A field whose one value the empty form allows.
template <class T, class F>
void Fixed(F& f, const char* name, T value) {
  T v = value;
  f(name, v);
  f.Check(v == value);
}

}  // namespace

template <class F>
void EmptyBlock::Fields(F& f, const StoredContext&) {
  switch (block) {
    case kStatisticsBlock:
      for (int32_t i = 0; i < SideStatistics::kSides * SideStatistics::kSavedSize; ++i) Fixed<uint8_t>(f, "zero", 0);
      break;
    case kDemonstoneBlock:
      Fixed<int32_t>(f, "stones", 0);  // no taken or activated stones
      for (int32_t side = 0; side < 8; ++side) Fixed<int16_t>(f, "essence", 0);
      break;
    case kMoraleBlock:
      for (int32_t side = 0; side < 8; ++side) {
        Fixed<int32_t>(f, "side", side);
        Fixed<int32_t>(f, "commanders", 0);
      }
      break;
    case kMissileBlock: Fixed<int16_t>(f, "missiles", 0); break;
    case kEventBlock: Fixed<int32_t>(f, "eventSlots", 0); break;
    case kResourceBarBlock:
      Fixed<int32_t>(f, "timers", 2);  // both, off
      Fixed<uint8_t>(f, "firstTimerOn", 0);
      Fixed<uint8_t>(f, "secondTimerOn", 0);
      for (int slot = 0; slot < 5; ++slot) Fixed<int32_t>(f, "quickSpell", -1);
      break;
    default: break;
  }
}

// The tests' round trip and dump reach the list as well as the file's own writer and reader.
template void EmptyBlock::Fields(FieldWriter&, const StoredContext&);
template void EmptyBlock::Fields(FieldReader&, const StoredContext&);
template void EmptyBlock::Fields(FieldDumper&, const StoredContext&);

std::vector<uint8_t> EmptyForm(SavedBlock block) {
  cMemoryFile file;
  file.Open("EmptyBlock", kFileWrite);
  EmptyBlock empty;
  empty.block = block;
  WriteRecord(file, empty, SavedGameAt(kVersion));
  return Contents(file);
}

int16_t WriteBlock(SavedBlock block, cFile& stream, const StoredContext& at) {
  if (Filled(block)) {
    switch (block) {
      case kStatisticsBlock: return cStatisticsManager::Save(stream, SavedGameAt(kRecordVersion));
      case kMoraleBlock: return cMoraleManager::Save(stream, at);
      case kDemonstoneBlock: return cDemonstoneManager::GetInstance()->Save(stream, at);
      case kEventBlock: return EventManager::GetInstance()->Save(stream, at);
      case kMissileBlock: return cMissileInstanceManager::GetInstance()->Save(stream, at);
      case kResourceBarBlock: return cResourcesPanel::Save(stream, SavedGameAt(kRecordVersion));
      default: return kStoredWriteFailed;
    }
  }
  EmptyBlock empty;
  empty.block = block;
  return WriteRecord(stream, empty, at);
}

int16_t ReadBlock(SavedBlock block, cFile& stream, const StoredContext& at) {
  if (Filled(block) && at.version >= kFilledFrom[block]) {
    switch (block) {
      case kStatisticsBlock: return cStatisticsManager::Load(stream, SavedGameAt(kRecordVersion));
      case kMoraleBlock: return cMoraleManager::Load(stream, at);
      case kDemonstoneBlock: return cDemonstoneManager::GetInstance()->Load(stream, at);
      case kEventBlock: return EventManager::GetInstance()->Load(stream, at);
      case kMissileBlock: return cMissileInstanceManager::GetInstance()->Load(stream, at);
      case kResourceBarBlock: return cResourcesPanel::Load(stream, SavedGameAt(kRecordVersion));
      default: return kStoredBadValue;
    }
  }
  if (at.version < kEmptyFormsFrom) return kStoredOk;
  EmptyBlock empty;
  empty.block = block;
  return ReadRecord(stream, empty, at);
}

int16_t WriteFile(const char* path, bool campaignGame, std::vector<BlockStart>* blocks) {
  cFile file;
  if (!path || !file.Open(path, kFileWrite)) return -1;
  // The blocks go to memory first: the end mark counts them, and the disk sees one write.
  cMemoryFile rows;
  rows.Open("SavedGame", kFileWrite);
  if (blocks) blocks->clear();
  int16_t status = WriteRows(rows, campaignGame, blocks);
  EndMark mark;
  mark.bodySize = rows.GetSize();
  if (status == kStoredOk) status = WriteRecord(rows, mark, SavedGameAt(kVersion));
  std::vector<uint8_t> bytes = Contents(rows);
  if (status == kStoredOk && bytes.size() > static_cast<size_t>(kMaxFileSize)) status = kStoredWriteFailed;
  if (status == kStoredOk &&
      file.Write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
    status = kStoredWriteFailed;
  if (!file.Close() && status == kStoredOk) status = kStoredWriteFailed;
  return status;
}

bool ReplaceFile(const char* tempPath, const char* path) {
  std::string from;
  std::string to;
  if (win32::ResolvePath(tempPath, from) != win32::PathState::Exists) return false;
  const win32::PathState state = win32::ResolvePath(path, to);
  if (state == win32::PathState::Invalid || state == win32::PathState::ParentMissing) return false;
  // The new file's bytes reach the disk before its name replaces the old one.
  const int fd = ::open(from.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(from.c_str(), to.c_str()) != 0) return false;
  win32::NotePathRemoved(from);
  win32::NotePathCreated(to);
  const size_t slash = to.find_last_of('/');
  const int dir = ::open(slash == std::string::npos ? "." : to.substr(0, slash + 1).c_str(), O_RDONLY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

int16_t Save(const char* path, bool campaignGame, std::vector<BlockStart>* blocks) {
  if (!path || !path[0]) return -1;
  const std::string temp = TempPath(path);
  const int16_t status = WriteFile(temp.c_str(), campaignGame, blocks);
  if (status == -1) return -1;
  if (status != kStoredOk) {
    StartupLogLine("ERROR: saved game \"%s\" not written (error %d); the earlier save is kept\n", path, status);
    DeleteFileA(temp.c_str());
    return status;
  }
  if (!ReplaceFile(temp.c_str(), path)) {
    StartupLogLine("ERROR: saved game \"%s\" could not take the place of the earlier save\n", path);
    DeleteFileA(temp.c_str());
    return kStoredWriteFailed;
  }
  return kStoredOk;
}

int16_t ReadChecked(const char* path, std::vector<uint8_t>* rows) {
  rows->clear();
  cFile file;
  if (!path || !file.Open(path, kFileRead)) return -1;
  const int32_t size = file.GetSize();
  if (size < 0 || size > kMaxFileSize) {
    file.Close();
    return RefuseFile(path, kStoredBadValue, "size", 0, "the file is larger than any saved game");
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const int32_t got = size > 0 ? file.Read(bytes.data(), size) : 0;
  EndMark mark;
  const bool marked = got == size && size >= kHeaderSize + kEndMarkSize && file.Seek(size - kEndMarkSize, 0) >= 0 &&
                      ReadRecord(file, mark, SavedGameAt(kVersion)) == kStoredOk;
  file.Close();
  if (got != size) return RefuseFile(path, kStoredTruncated, "size", got, "the file could not be read whole");
  if (size < kHeaderSize + kEndMarkSize)
    return RefuseFile(path, kNoEndMark, "end mark", size, "the file ends before its end mark");
  if (!marked || !mark.Ends(size))
    return RefuseFile(path, kNoEndMark, "end mark", size - kEndMarkSize, "the file is cut short or damaged");
  const int32_t version = le_i32(bytes.data());
  if (version < 0 || version > kVersion)
    return RefuseFile(path, kStoredBadValue, "version", 0, "a version this program cannot read");
  bytes.resize(static_cast<size_t>(size - kEndMarkSize));
  rows->swap(bytes);
  return kStoredOk;
}

}  // namespace savedgame

// --- The loader's operations ----------------------------------------------------------------

int16_t cScenarioLoader::SaveGame(const char* path) { return savedgame::Save(path, cCampaignMenu::IsCampaignGame()); }

cScenarioLoader::SaveHeader cScenarioLoader::ReadSaveHeader(const char* path) {
  SaveHeader header;
  cFile file;
  if (!path || !file.Open(path, kFileRead)) return header;
  savedgame::Header stored;
  const int16_t status = ReadRecord(file, stored, SavedGameAt(savedgame::kVersion));
  file.Close();
  if (status != kStoredOk || stored.version < 0 || stored.version > savedgame::kVersion) return SaveHeader();
  std::memcpy(header.scenarioName, stored.scenarioName, sizeof header.scenarioName);
  std::memcpy(header.date, stored.date, sizeof header.date);
  header.valid = 1;
  return header;
}

bool cScenarioLoader::WriteScriptInt(double value) {
  // A script's number truncated toward zero; one outside the 32 bits is held at its end.
  int32_t v = 0;
  if (std::isnan(value)) {
    v = 0;
  } else if (value >= 2147483647.0) {
    v = INT32_MAX;
  } else if (value <= -2147483648.0) {
    v = INT32_MIN;
  } else {
    v = static_cast<int32_t>(value);
  }
  return PutScriptValue(static_cast<uint32_t>(v));
}

bool cScenarioLoader::WriteScriptFloat(double value) {
  const float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return PutScriptValue(bits);
}

int32_t cScenarioLoader::ReadScriptInt() { return static_cast<int32_t>(TakeScriptValue()); }

float cScenarioLoader::ReadScriptFloat() {
  const uint32_t bits = TakeScriptValue();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

int16_t cScenarioLoader::LoadGame(const char* path) {
  MemoryMark(__FILE__, __LINE__, "Begin LoadGame()");
  MemoryIndent();
  cVorlCursor::Hide();
  auto end = [](int16_t status) {
    cVorlCursor::Unhide();
    MemoryOutdent();
    MemoryMark(__FILE__, __LINE__, "End LoadGame()");
    return status;
  };

  // The whole file is read and checked first: one that cannot be loaded leaves the running
  // game as it was.
  std::vector<uint8_t> bytes;
  const int16_t checked = savedgame::ReadChecked(path, &bytes);
  if (checked != kStoredOk) return end(checked);
  const std::string given = TextOf(path);

  // Every reader of the game data during the load reads one parse of it.
  cGameDataLoad gameData;
  BeginLevel();
  ShowProgress(6, "[PRE_LOAD_SETUP]");
  PreLoadSetup();

  cMemoryFile stream;
  stream.Open("SavedGame", kFileWrite);
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Seek(0, 0);
  std::vector<uint8_t>().swap(bytes);

  // Past this point the previous level is gone: a damaged block leaves no level behind.
  auto fail = [this, &end, &given, &stream](int16_t status, const char* block) {
    StartupLogLine("ERROR: saved game \"%s\": the %s block is damaged at offset %d (error %d)\n", given.c_str(), block,
                   stream.Seek(0, 1), status);
    s_script = ScriptValues();
    UnloadAll();
    cEditorScenarioData::DestroyInstance();
    return end(status);
  };

  SavedGameBlocks game(*this);
  game.path = given;
  FieldReader in(stream);
  BlockVisitor<FieldReader> visit(in, nullptr);
  game.Fields(visit);
  if (!in.Ok()) return fail(in.Status(), visit.Block());
  if (stream.Seek(0, 1) != stream.GetSize()) return fail(kStoredBadValue, "end");

  cStatisticsManager::RestartClocks();
  cStatisticsManager::RefreshRaceFlags();
  // Loaded armies are not counted as they are made.
  cUnitCapManager::GetInstance()->RecountAll();
  cGameTimer::GetInstance()->Resync();
  if (game.header.version >= savedgame::kRunningStateFrom) {
    if (!game.actions.Give()) return fail(kStoredBadValue, "actions");
    if (!SetGameRandom(game.running.random)) return fail(kStoredBadValue, "running state");
  }
  cVorlCursor::SetDrawnPosition(512 | (384 << 16));
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->SetWaitingCursor(false);  // as for ShowProgress
  m_loadedFromSave = 1;
  m_lastSavePath = given.c_str();
  return end(kStoredOk);
}
