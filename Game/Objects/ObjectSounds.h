// The sounds the live objects make. The objects own this interface and keep the samples and
// channels it answers; the game's sound player implements it and is the one player from its
// creation to its end. While there is none the objects are silent.
#pragma once

#include <cstdint>

class cObjectSoundPlayer {
public:
  // The player while one exists, else null.
  static cObjectSoundPlayer* Get();

  // The channel when returnChannel is set, else the sample id; -1 when nothing played.
  virtual int32_t PlayWorldSound(const char* name, int32_t sampleId, float x, float y, float z, bool fade, bool loop,
                                 bool returnChannel, bool highPriority) = 0;
  // The channel, or -1. x of -1 plays at the centre.
  virtual int32_t PlayScreenSound(const char* name, int32_t x, int32_t y, int32_t fadeControl, int32_t category) = 0;
  virtual int32_t StopSound(int32_t sampleId, int32_t channel, int32_t fadeSeconds) = 0;
  // An army's voice when selected on the map or ordered from elsewhere, avoiding the variant
  // heard last; the variant, or -1.
  virtual int32_t PlaySelectionSound(int32_t id, int32_t avoidVariant) = 0;
  virtual int32_t PlayOrderSound(int32_t id, int32_t avoidVariant) = 0;
  virtual int32_t PlayIdleSound(int32_t id, int32_t variant) = 0;
  // An army's cry as it falls; the sample, or -1.
  virtual int32_t PlayDeathSound(int32_t id) = 0;
  virtual int32_t PlayBuildingSelectSound(int32_t id, int32_t keptSampleId) = 0;
  virtual int32_t PlayDestructionSound(int32_t id) = 0;
  // A building's loop (fire): started, kept up and stopped; each answers the loop's channel,
  // -1 once it is stopped.
  virtual int32_t PlayBuildingStateSound(int32_t id, int32_t state) = 0;
  virtual int32_t UpdateBuildingSound(int32_t id) = 0;
  virtual int32_t StopBuildingSound(int32_t id) = 0;

  cObjectSoundPlayer(const cObjectSoundPlayer&) = delete;
  cObjectSoundPlayer& operator=(const cObjectSoundPlayer&) = delete;

protected:
  // The player made last is the one the objects hear through, until it ends.
  cObjectSoundPlayer();
  virtual ~cObjectSoundPlayer();
};

// A sample at a world position, faded at the screen's edges.
inline void PlayWorldSoundAt(const char* file, const float position[3]) {
  if (!file || !position) return;
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get())
    sound->PlayWorldSound(file, -1, position[0], position[1], position[2], true, false, false, false);
}
