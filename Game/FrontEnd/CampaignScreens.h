// What the campaign screen and the scenario series screen share: loading a campaign by its id,
// the chapter's backdrop and picture, and playing a cinematic episode.
#pragma once

#include <cstdint>

class cCampaignData;
struct cCampaignEpisode;

namespace frontend {

// The catalogue's definition of the id (or the one named "undefined"), loaded afresh with its
// progress.
cCampaignData* LoadCampaignById(int32_t id);
// The chapter's video, else the campaign's, played behind the screen when there is one.
void PlayChapterBackdrop(const cCampaignData& data, int32_t chapter);
// The chapter's picture into the texture of "bmp_3dbackdrop"; nothing without a picture.
void ShowChapterPicture(const cCampaignData& data, int32_t chapter);
// A cinematic: its movie when it names a scene, else its cut-scene file. False when nothing
// could be started (no scene and an empty or unreadable file).
bool PlayCinematic(const cCampaignEpisode& episode);

}  // namespace frontend
