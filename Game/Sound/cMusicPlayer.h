// The background music: the intro on the menus, random tracks otherwise, and silence while a
// tutorial voice speaks. A music file can take long to load, so a worker thread loads; the
// main thread posts requests into a one-slot exchange guarded by a mutex and starts playback
// once the worker reports the track loaded. The worker never plays and touches nothing else.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "Platform/win32/Win32Types.h"

class cAssetSound;

class cMusicPlayer {
public:
  enum RequestState { kIdle = 0, kLoadRequested = 1, kLoaded = 2 };

  // Starts the worker.
  cMusicPlayer();
  // Stops the worker when Shutdown has not.
  ~cMusicPlayer();
  cMusicPlayer(const cMusicPlayer&) = delete;
  cMusicPlayer& operator=(const cMusicPlayer&) = delete;

  // Once per main-loop pass; never waits for the worker.
  void Tick(uint32_t now);
  void PlayIntro();
  void PlayRandomTrack();
  void Stop(int32_t fade);
  void Resume();
  // Ends the worker, also in the middle of a load, and closes the mutex. Idempotent.
  void Shutdown();

  // Called at the start of every Tick when set: tests count the main loop's passes by it.
  static void SetTickObserverForTesting(void (*observer)());

  // The exchange as it stands (takes the mutex).
  int32_t GetRequestState();
  bool IsWorkerRunning() const { return m_worker.joinable(); }

  uint8_t m_introPlaying;
  uint8_t m_stopped;
  int32_t m_track;

private:
  void RequestLoad(cAssetSound* asset);
  void MarkLoaded(cAssetSound* asset);
  void ClearRequest();
  void WorkerLoop();

  HANDLE m_mutex;
  int32_t m_requestState;
  cAssetSound* m_requestAsset;
  std::atomic<bool> m_exit;
  std::thread m_worker;
};
