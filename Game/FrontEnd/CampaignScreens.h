// What the campaign screen and the scenario series screen share: loading a campaign by its id,
// the chapter's backdrop and picture, and playing a cinematic episode.
#pragma once

#include <cstdint>
#include <string>

#include "Game/FrontEnd/cCampaignData.h"

class cVorlMenu;

namespace frontend {

// The catalogue's definition of the id (or the one named "undefined"), loaded afresh with its
// progress.
cCampaignData* LoadCampaignById(int32_t id);
// The chapter of the loaded campaign on a screen: its video (else the campaign's) played behind
// it, its subtitle in "str_chap1" and its picture in the texture of "bmp_3dbackdrop". The
// chapter is returned (an empty one for an index out of range).
cCampaignChapter ShowChapter(cVorlMenu* screen, int32_t chapter);
// A cinematic: its movie when it names a scene, else its cut-scene file. False when nothing
// could be started (no scene and an empty or unreadable file).
bool PlayCinematic(const cCampaignEpisode& episode);

// The running episode's battle readied for its start: its scenario name (`stem`), the local
// session hosted and the scenario's header and sides read. Null when any of it fails (the player
// was told, the session is closed).
const cCampaignEpisode* BeginRunningBattle(std::string* stem);

// The developer keys both screens take: Alt+F1 marks every episode done (written to the progress
// file), Alt+C shows every chapter. True when the key was one of them.
template <class Screen>
bool CampaignDeveloperKey(Screen* screen, int16_t code) {
  if (code == Screen::kKeyAllDone) {
    cCampaignData::GetInstance()->SetAllEpisodesDone();
    screen->Refresh();
    return true;
  }
  if (code != Screen::kKeyShowAll) return false;
  screen->m_showAll = 1;
  screen->Refresh();
  screen->Refresh();
  return true;
}

// After a won episode: the one after (chapter, episode), when it is a cinematic, is marked done,
// the screen shows it and it plays. A battle there is not started.
template <class Screen>
void PlayNextCinematic(Screen* screen, int32_t chapter, int32_t episode) {
  cCampaignData* data = cCampaignData::GetInstance();
  int32_t nextChapter, nextEpisode;
  if (!data->NextEpisode(chapter, episode, &nextChapter, &nextEpisode)) return;
  const cCampaignEpisode* next = data->FindEpisode(nextChapter, nextEpisode);
  if (!next || next->kind != cCampaignEpisode::kCinematic) return;
  data->SetEpisodeDone(nextChapter, nextEpisode);
  screen->Refresh();
  PlayCinematic(*next);
}

}  // namespace frontend
