// The game's own sound player over the framework's sound system: game events become sound files
// by fixed naming rules under "Assets\Sounds\", world sounds take a stereo pan and an edge fade
// from their place on the screen, sounds in the local player's fog stay silent, repeated voices
// are held back, and the looping sounds of visible armies and buildings run while they are seen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Objects/ObjectSounds.h"
#include "Platform/win32/Win32Types.h"

class cMapObjectActiveInstance;
struct GridPos;

class cvqrSoundManager final : public cObjectSoundPlayer, public SingletonBase<cvqrSoundManager> {
public:
  // Fixed buffers the file names are formed in; a name that would not fit is refused.
  enum { kMaxFileName = 260 };
  enum { kFirstSampleId = 100, kMaxLoops = 5, kChannelCount = 32 };
  enum { kUpdateIntervalMs = 200, kRepeatWindowMs = 180, kArmyVoicePauseMs = 1000, kBuildingSelectPauseMs = 5000 };
  enum { kHalfRangeX = 712, kHalfRangeY = 584, kRangeX = 1424, kRangeY = 1168 };
  enum { kVoiceCategory = 2, kStateFire = 3 };

  // Where the player's times come from; null restores timeGetTime.
  static void SetClockForTesting(DWORD (*clock)());
  // The projection of a world point to the screen; null restores the game view's. Tests place
  // their sounds on the screen with it.
  static void SetProjectionForTesting(bool (*project)(float x, float y, float z, int* sx, int* sy));
  // The map cell under a screen point while an input handler is current; null restores the
  // handler's own. False when no handler is current (no fog test is made then).
  static void SetCellLookupForTesting(bool (*lookup)(int16_t sx, int16_t sy, GridPos* cell));

  cvqrSoundManager(const cvqrSoundManager&) = delete;
  cvqrSoundManager& operator=(const cvqrSoundManager&) = delete;

  void Reset(bool enabled) { m_enabled = enabled; }
  void StopAll();
  void Update(uint32_t now);

  // The channel when returnChannel is set, else the sample id; -1 when nothing played.
  int32_t PlayWorldSound(const char* name, int32_t sampleId, float x, float y, float z, bool fade, bool loop,
                         bool returnChannel, bool highPriority) override;
  // The channel, or -1. x of -1 plays at the centre.
  int32_t PlayScreenSound(const char* name, int32_t x, int32_t y, int32_t fadeControl, int32_t category) override;
  int32_t LoadSound(const char* name, bool loop);
  int32_t StopSound(int32_t sampleId, int32_t channel, int32_t fadeSeconds) override;
  bool IsPlaying(int32_t sampleId);

  int32_t PlaySelectionSound(int32_t id, int32_t avoidVariant) override;
  int32_t PlayOrderSound(int32_t id, int32_t avoidVariant) override;
  int32_t PlayDeathSound(int32_t id) override;
  // The sound of an army's idle animation variant 0 to 2, from its display; only in a running
  // game and for an army on the map. The sample id, or -1.
  int32_t PlayIdleSound(int32_t id, int32_t variant) override;
  int32_t PlayAttackSound(int32_t id);
  int32_t PlayBuildingAttackSound(int32_t id);
  int32_t PlayBuildingSelectSound(int32_t id, int32_t keptSampleId) override;
  int32_t PlayDestructionSound(int32_t id) override;
  int32_t PlayBuildingStateSound(int32_t id, int32_t state) override;
  int32_t UpdateBuildingSound(int32_t id) override;
  int32_t StopBuildingSound(int32_t id) override;

  // The pan 0 .. 1023/1024 of a world point, with its screen point.
  float ScreenPan(float x, float y, float z, int32_t* screenX, int32_t* screenY) const;
  // 1 at the centre of a 1024 x 768 screen, falling to 0 at 200 units beyond each edge.
  float EdgeFade(int32_t screenX, int32_t screenY) const;

  bool m_enabled = true;
  int32_t m_nextSampleId = kFirstSampleId;
  uint32_t m_lastUpdateTime = 0;
  uint32_t m_lastArmyVoiceTime = 0;
  uint32_t m_lastBuildingSelectTime = 0;

  struct Loop {
    int32_t id;
    int16_t channel;
    int32_t sampleId;
  };
  std::vector<Loop> m_loops;
  // Keyed by the caller's text buffer itself, not by its text: a voice formed again in the same
  // buffer is a repeat whatever it now holds.
  struct RepeatEntry {
    uintptr_t key;
    uint32_t time;
  };
  std::vector<RepeatEntry> m_repeatGuard;
  // Looked up by the caller's text without making a string of it.
  std::map<std::string, int32_t, std::less<>> m_sampleIds;

private:
  friend class Singleton<cvqrSoundManager>;
  cvqrSoundManager();
  ~cvqrSoundManager() override;

  static uint32_t Now();
  // The object of the id while sounds are on; null when they are off or it is gone.
  cMapObjectActiveInstance* EnabledObject(int32_t id) const;
  // A voice of a kind that would speak again within the pause after the last is dropped; one
  // in time becomes the last.
  static bool TooSoon(uint32_t* last, int32_t pauseMs);
  int32_t SampleIdFor(const char* name, bool* isNew);
  int32_t PlayArmyVoice(int32_t id, int32_t avoidVariant, const char* folder, const char* kind,
                        char (&out)[kMaxFileName]);
  int32_t PlayWeaponSound(int32_t id, bool buildingAttack);
  int32_t PlayAt(cMapObjectActiveInstance* object, const char* name, bool fade, bool loop, bool channel, bool high);
  // Pan and fade at the object's place; the fade is 0 or below when it should fall silent.
  float FadeAt(const cMapObjectActiveInstance* object, float* pan) const;
  void StopLoops();

  // The update's candidates, kept so that a pass allocates nothing once it has grown.
  std::vector<Loop> m_candidates;

  float m_fadeX[kHalfRangeX + 1];
  float m_fadeY[kHalfRangeY + 1];
  // Each formed name lives in its own buffer, as the repeat guard keys by buffer.
  char m_selectionName[kMaxFileName] = {};
  char m_orderName[kMaxFileName] = {};
  char m_deathName[kMaxFileName] = {};
  char m_attackName[kMaxFileName] = {};
  char m_buildingAttackName[kMaxFileName] = {};
  char m_buildingSelectName[kMaxFileName] = {};
  char m_destructionName[kMaxFileName] = {};
  char m_stateName[kMaxFileName] = {};
};
