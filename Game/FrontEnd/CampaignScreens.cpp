#include "Game/FrontEnd/CampaignScreens.h"

#include <string>

#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/FrontEnd/cCampaignData.h"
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
  data->m_header.fileName = cCampaignManager::GetInstance()->FileNameOf(id);
  data->LoadCampaign();
  return data;
}

void PlayChapterBackdrop(const cCampaignData& data, int32_t chapter) {
  const cCampaignChapter shown = data.GetChapter(chapter);
  const std::string& video = shown.video.empty() ? data.m_header.video : shown.video;
  if (video.empty()) return;
  cIntroSceneManager::Stop();
  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play(video.c_str());
}

void ShowChapterPicture(const cCampaignData& data, int32_t chapter) {
  const cCampaignChapter shown = data.GetChapter(chapter);
  if (shown.picture.empty() || !cVorlAssetSystem::HasInstance()) return;
  cAssetBitmap* bitmap = dynamic_cast<cAssetBitmap*>(cVorlAssetSystem::GetInstance()->FindAsset("bmp_3dbackdrop"));
  if (bitmap && bitmap->m_Texture) bitmap->m_Texture->Reload(shown.picture.c_str());
}

bool PlayCinematic(const cCampaignEpisode& episode) {
  if (!episode.scene.empty()) {
    cString language;
    cTextLibrary::GetInstance()->GetLanguageName(language, -1);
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

}  // namespace frontend
