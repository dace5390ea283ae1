/*
 * Loads, shows and starts campaign content around the single shared cCampaignData.
 * LoadCampaignById fills it, and ShowChapter and BeginRunningBattle read it, so a campaign must be
 * loaded first. Cinematics go to the movie player or the cut-scene player. A battle is only
 * readied here: copying its rules and sides and launching it are left to the caller.
 */
#include "Game/FrontEnd/CampaignScreens.h"

#include <string>

#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/FrontEnd/cCutScene.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/VQRMain/ORVMain.h"

namespace frontend {

cCampaignData* LoadCampaignById(int32_t id) {
  cCampaignData* data = cCampaignData::GetInstance();
  data->ClearChapters();
  data->m_progress.Reset();
  data->m_header = cCampaignInfo();
  // Set after the header is replaced, which would wipe the name, and before LoadCampaign, which is
  // given no name of its own.
  data->m_header.fileName = cCampaignManager::GetInstance()->FileNameOf(id);
  data->LoadCampaign();
  return data;
}

cCampaignChapter ShowChapter(cVorlMenu* screen, int32_t chapter) {
  const cCampaignData* data = cCampaignData::GetInstance();
  const cCampaignChapter shown = data->GetChapter(chapter);
  const std::string& video = shown.video.empty() ? data->m_header.video : shown.video;
  // When neither the chapter nor the campaign names a video, one that is already playing is left
  // running.
  if (!video.empty()) {
    cIntroSceneManager::Stop();
    cIntroSceneManager::SetEnabled(true);
    cIntroSceneManager::Play(video.c_str());
  }
  SetWidgetText(screen, "str_chap1", shown.subtitle.c_str());
  if (shown.picture.empty() || !cVorlAssetSystem::HasInstance()) return shown;
  cAssetBitmap* bitmap = dynamic_cast<cAssetBitmap*>(cVorlAssetSystem::GetInstance()->FindAsset("bmp_3dbackdrop"));
  if (bitmap && bitmap->m_Texture) bitmap->m_Texture->Reload(shown.picture.c_str());
  return shown;
}

bool PlayCinematic(const cCampaignEpisode& episode) {
  if (!episode.scene.empty()) {
    cString language;
    cTextLibrary::GetInstance()->GetLanguageName(language, -1);
    // Movies are kept by language: "English" and the scene "intro" give "English\intro".
    const std::string movie = std::string(language.GetText() ? language.GetText() : "") + "\\" + episode.scene;
    if (!ORVMain::HasInstance()) return false;
    ORVMain::GetInstance()->PlayMovie(movie.c_str());
    return true;
  }
  if (episode.file.empty()) return false;
  cCutScene* scene = cCutScene::GetInstance();
  if (!scene->Load(episode.file.c_str())) {
    StartupLogLine("ERROR: cut scene \"%s\" could not be read\n", episode.file.c_str());
    return false;
  }
  scene->Start();
  return true;
}

const cCampaignEpisode* BeginRunningBattle(std::string* stem) {
  const cCampaignEpisode* episode = cCampaignData::GetInstance()->RunningEpisode();
  std::string path;
  // The name is checked before anything is hosted, so a bad episode never opens a session.
  if (!episode || episode->kind != cCampaignEpisode::kBattle || !EpisodeScenarioPath(episode->file, &path, stem)) {
    FailBattleStart(Text("[LEVELFILEBAD]"));
    return nullptr;
  }
  // Both calls report their own failure, so nothing is shown here a second time.
  return HostLocalBattle() && ReadBattleInfo(path) ? episode : nullptr;
}

}  // namespace frontend
