#include "Game/FrontEnd/cCutScene.h"
#include "Game/FrontEnd/cMediaClip.h"
#include "Game/FrontEnd/cMoviePlayer.h"
#include "Game/VQRMain/Globals.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/HdrBloomNeeds.h"
#include "Engine/ar3d/PlaneNeeds.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Framework/Base/Singleton.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/ProfileSystem.h"
#include "Framework/Widgets/WidgetNeeds.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/HudObjectListener.h"
#include "Game/Hud/HudOrderLines.h"
#include "Game/Armies/OrderLine.h"
#include "Game/HudCommand/HudCommandObjectListener.h"
#include "Game/HudCommand/cProductionInfo.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/GameData/cCostListener.h"
#include "Game/InGame/InGameRulesListener.h"
#include "Game/Input/InputObjectListener.h"
#include "Game/Input/InputRulesListener.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/AI/SidesMapListener.h"
#include "Game/DynGrass/DynGrassMapListener.h"
#include "Game/Editor/EditorMapListener.h"
#include "Game/MapDrawing/CameraTransparencyObjectListener.h"
#include "Game/MapDrawing/StratMapListener.h"
#include "Game/Map/cMapListener.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/VQRMain/LevelSceneMapListener.h"
#include "Game/VQRMain/ScreenMessages.h"
#include "Game/VQRMain/SessionListener.h"
#include "Game/InGame/DiplomaticResultPanel.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Input/cInputHandler.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cSessionListener.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Rules/cMissileManager.h"
#include "Game/Rules/cRulesListener.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Sound/cMusicPlayer.h"

namespace {

cGameGlobals* s_Globals = nullptr;

int32_t GameClockTotal() { return cGameTimer::GetInstance()->m_total; }

int32_t ShadowQuality() { return cVideoSettings::GetInstance()->GetShadows(); }

float LodRangeModifier() { return cVideoSettings::GetInstance()->GetLodRangeModifier(); }

void HdrSettings(HDRSettings* out) { *out = cVideoSettings::GetInstance()->GetHDRSettings(); }

void EngineStartupLine(const char* text) { StartupLogLine("%s", text); }

// The video settings the render device is created from and builds its gamma ramp from.
void VideoSettings(GameVideoSettings* out) {
  const cVideoSettings* video = cVideoSettings::GetInstance();
  out->fullscreen = video->GetFullscreen();
  out->bitdepth = video->GetBitdepth();
  out->antialiasing = video->GetAntiAliasing();
  out->gamma = video->GetGammaValue();
  out->contrast = video->GetContrastValue();
  out->brightness = video->GetBrightnessValue();
  out->shader_quality = video->GetShaderQuality();
}

// A render texture the card could not make: rate it again and keep what that gives.
void AdapterFailed() {
  cVideoSettings* video = cVideoSettings::GetInstance();
  video->ApplyAdapterRating(video->RateAdapter());
  video->Save();
}

void DeviceLost() { ORVMain::GetInstance()->OnDeviceLost(); }

void DeviceReset() { ORVMain::GetInstance()->OnDeviceReset(); }

int32_t ReflectionSetting() { return cVideoSettings::GetInstance()->GetReflection(); }

// Particle effects in the fog of war are hidden from the local side, as the cells they stand on.
int32_t CellHidden(int32_t x, int32_t y) {
  if (!cGameMode::Get().IsRunningGame()) return 0;
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised || x < 0 || y < 0 || x >= map->m_width || y >= map->m_height) return 0;
  const cGameScenarioData* scenario = cGameScenarioData::InGame();
  if (!scenario->m_fogOfWar || cGameMode::Get().GetLocalSide() < 0) return 0;
  const GridPos cell(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return GlobalVisibilityMap::GetVisibility(cell,
                                            GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide())) != 0;
}

bool MoviePlayingHook() {
  const ORVMain* app = Singleton<ORVMain>::Peek();
  return app != nullptr && app->m_moviePlaying != 0;
}
void ActivateHook() {
  if (ORVMain* app = Singleton<ORVMain>::Peek()) app->OnActivate();
}
void DeactivateHook() {
  if (ORVMain* app = Singleton<ORVMain>::Peek()) app->OnDeactivate();
}
int16_t QuitHook() {
  ORVMain* app = Singleton<ORVMain>::Peek();
  return app ? app->Quit() : 1;
}

// Asked every HDR frame.
int32_t RunMode() { return cGameMode::Get().GetRunMode(); }

// The makers registered before the game's own, put back at its end: a program that runs the game
// and then builds maps of its own (the benchmarks) keeps its sectors and lines.
cOrderLineMaker* s_OrderLineMakerBefore = nullptr;
cMapSectorMaker* s_SectorMakerBefore = nullptr;
cScreenMessageHandler* s_ScreenMessagesBefore = nullptr;
cDiplomaticResultBar* s_ResultBarBefore = nullptr;

}  // namespace

cGameGlobals* cGameGlobals::Create() {
  if (!s_Globals) s_Globals = new cGameGlobals;
  return s_Globals;
}

void cGameGlobals::Destroy() {
  if (!s_Globals) return;
  delete s_Globals;
  s_Globals = nullptr;
  // The whole run's profile, kept where the program ran, for a look after it ended.
  g_ProfileSystem.WriteSummary();
}

cGameGlobals* cGameGlobals::Get() { return s_Globals; }

cGameGlobals::cGameGlobals()
    : m_startupLog("Startup.log", cLogger::FLAG_TITLE_FOLDER, 3, true),
      m_moveMsgLog("MoveMsgLog.txt", 0, 3, false),
      m_armyDieLog("ArmyDieLog.txt", 0, 3, false),
      m_commsLog("MyCommsLog.txt", 0, 3, false) {
  // The engine and the framework sit below the game: they reach its clock, its settings, its
  // start-up log, its window handling and its fog through these, filled here and nowhere else.
  g_StartupLog = &m_startupLog;
  game_hooks.startup_log = &EngineStartupLine;
  game_hooks.game_time = &GameClockTotal;
  game_hooks.shadows = &ShadowQuality;
  game_hooks.hdr_settings = &HdrSettings;
  game_hooks.video_settings = &VideoSettings;
  game_hooks.device_lost = &DeviceLost;
  game_hooks.device_reset = &DeviceReset;
  game_hooks.adapter_failed = &AdapterFailed;
  game_hooks.lod_range_modifier = &LodRangeModifier;
  // What the HDR render draws of the game into its scene in the game and the editor.
  hdr_game_hooks.run_mode = &RunMode;
  hdr_game_hooks.render_missiles = &cMissileManager::Render;
  hdr_game_hooks.render_particles = [](uint32_t) { cParticleRenderer::GetInstance()->Render(); };
  hdr_game_hooks.render_overlays = &RenderMapOverlays;
  reflection_setting_hook = &ReflectionSetting;
  actor_game_hooks.cell_hidden = &CellHidden;
  actor_game_hooks.remove_actor_particle_systems = &ParticleSystemManager::OnActorDeinit;
  // The framework's window procedure and widgets reach the game through these.
  g_VorlGameHooks.moviePlaying = &MoviePlayingHook;
  g_VorlGameHooks.onActivate = &ActivateHook;
  g_VorlGameHooks.onDeactivate = &DeactivateHook;
  g_VorlGameHooks.quit = &QuitHook;
  g_VorlGameHooks.pollSession = [] { cDirectPlayPeer::GetInstance()->Poll(false); };
  g_VorlGameHooks.inputHandler = &cInputHandler::CurrentForRouter;
  g_VorlGameHooks.tickMiniMap = [] { StratMap::GetInstance()->Tick(); };
  g_VorlGameHooks.movieMessage = &cMoviePlayer::MovieInputFilter;
  g_VorlGameHooks.drawMovieFrame = &cMoviePlayer::MovieFrameHook;
  g_VorlGameHooks.startCutScenes = &cCutScene::CutSceneStartupHook;
  g_VorlGameHooks.stopCutScene = &cCutScene::CutSceneShutdownHook;
  g_VorlGameHooks.cutScenePlaying = &cCutScene::CutScenePlaying;
  g_VorlGameHooks.cutSceneMessage = &cCutScene::CutSceneInputFilter;
  g_VorlGameHooks.drawCutScene = &cCutScene::CutSceneFrameHook;
  g_VorlGameHooks.startMediaClips = &cMediaClip::MediaClipStartupHook;
  g_VorlGameHooks.stopMediaClips = &cMediaClip::MediaClipShutdownHook;
  g_VorlGameHooks.mediaClipShown = &cMediaClip::MediaClipShown;
  g_VorlGameHooks.mediaClipMessage = &cMediaClip::MediaClipInputFilter;
  g_VorlGameHooks.drawMediaClips = &cMediaClip::MediaClipFrameHook;
  g_VorlHudHooks.texture = &cFloatingManager::TableTexture;
  // Inside the game the live objects tell the HUD and the input of their events through the
  // objects' own listener list, so that they name neither.
  cObjectListeners::Add(HudCommandObjectListener());
  cObjectListeners::Add(HudObjectListener());
  cObjectListeners::Add(InputObjectListener());
  cObjectListeners::Add(CameraTransparencyObjectListener());
  // The map tells the grass, the strategic map, the scene and the editor of itself in the same way.
  cMapListeners::Add(DynGrassMapListener());
  cMapListeners::Add(StratMapListener());
  cMapListeners::Add(LevelSceneMapListener());
  cMapListeners::Add(EditorMapListener());
  cMapListeners::Add(SidesMapListener());
  // The network session tells the application of the host leaving and of its own end.
  cSessionListeners::Add(ApplicationSessionListener());
  // The messages that the screens take reach them through the dispatcher's one handler.
  s_ScreenMessagesBefore = cScreenMessageHandler::Registered();
  cScreenMessageHandler::Register(ApplicationScreenMessages());
  // The diplomatic registry shows its results in the HUD's balloon.
  s_ResultBarBefore = cDiplomaticResultBar::Registered();
  cDiplomaticResultBar::Register(DiplomaticResultBar());
  // A modification that changes the local player's costs tells the production info panel.
  cCostListener::Register(ProductionInfoCostListener());
  // A chat line that arrives goes to the chat overlay.
  cChatLineListener::Register(cMultiplayerChat::LineListener());
  // The rules tell the input, then the in-game screens, of the game's end and of deleted groups.
  cRulesListeners::Add(InputRulesListener());
  cRulesListeners::Add(InGameRulesListener());
  // The orders' lines are drawn by the HUD.
  s_OrderLineMakerBefore = cOrderLineMaker::Registered();
  cOrderLineMaker::Register(HudOrderLineMaker());
  // The map's sectors are made with their drawing.
  s_SectorMakerBefore = cMapSectorMaker::Registered();
  cMapSectorMaker::Register(DrawingSectorMaker());
}

cGameGlobals::~cGameGlobals() {
  game_hooks = GameHooks();
  hdr_game_hooks = HdrGameHooks();
  reflection_setting_hook = nullptr;
  actor_game_hooks = ActorGameHooks();
  g_VorlGameHooks = VorlGameHooks();
  g_VorlHudHooks = VorlHudHooks();
  cChatLineListener::Unregister(cMultiplayerChat::LineListener());
  cRulesListeners::Remove(InGameRulesListener());
  cRulesListeners::Remove(InputRulesListener());
  cOrderLineMaker::Register(s_OrderLineMakerBefore);
  cMapSectorMaker::Register(s_SectorMakerBefore);
  cCostListener::Register(nullptr);
  cDiplomaticResultBar::Register(s_ResultBarBefore);
  cScreenMessageHandler::Register(s_ScreenMessagesBefore);
  cSessionListeners::Remove(ApplicationSessionListener());
  cMapListeners::Remove(SidesMapListener());
  cMapListeners::Remove(EditorMapListener());
  cMapListeners::Remove(LevelSceneMapListener());
  cMapListeners::Remove(StratMapListener());
  cMapListeners::Remove(DynGrassMapListener());
  cObjectListeners::Remove(CameraTransparencyObjectListener());
  cObjectListeners::Remove(InputObjectListener());
  cObjectListeners::Remove(HudObjectListener());
  cObjectListeners::Remove(HudCommandObjectListener());
  if (g_StartupLog == &m_startupLog) g_StartupLog = nullptr;
}

cMemoryLog* MemoryLog() { return s_Globals ? &s_Globals->m_memoryLog : nullptr; }

void MemoryMark(const char* source, int line, const char* text) {
  cMemoryLog* log = MemoryLog();
  if (!log) return;
  const char* slash = std::strrchr(source, '/');
  log->Marker(slash ? slash + 1 : source, line, text);
}

void MemoryIndent() {
  if (cMemoryLog* log = MemoryLog()) log->PushLevel();
}

void MemoryOutdent() {
  if (cMemoryLog* log = MemoryLog()) log->PopLevel();
}

cMusicPlayer* MusicPlayer() { return s_Globals ? &s_Globals->m_musicPlayer : nullptr; }
