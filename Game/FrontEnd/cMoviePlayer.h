// The movie player: one full-screen movie at a time, a file or an entry of its own table,
// fitted to the screen without distortion, on its own clock; while it runs, the window's input
// is filtered so that the player can skip it.
#pragma once

#include <cstdint>

#include "Engine/uti3d/Video.h"
#include "Framework/Base/Singleton.h"
#include "Platform/win32/Win32Types.h"

class cMoviePlayer : public SingletonBase<cMoviePlayer> {
public:
  // Update's statuses, those of the engine's video.
  enum { NOTHING = 0, PLAYING = 1, NEW_FRAME = 2, FINISHED = 3, FINISHED_NEW_FRAME = 4 };
  // A movie given by file name has no table index.
  enum { kFileMovie = 255 };
  // A movie that shows no new picture for this long is taken as ended: a damaged file must not
  // hold the player in front of a black screen.
  static const uint32_t kStallMs = 5000;

  // Index 1 is the intro movie; any other index plays nothing.
  void PlayIndex(int index);
  void PlayFile(const char* path);
  void Stop();
  int Update();
  bool IsOpen() const { return m_video.is_open != 0; }
  // Null before the first picture.
  IDirect3DTexture9* GetFrameTexture() const;
  // Draws the current picture, fitted, through the framework's sprite batch.
  void DrawFrame();

  // The whole picture centred on the screen: the smaller of the two ratios, bands on two sides.
  static void Fit(int screenWidth, int screenHeight, int videoWidth, int videoHeight, float* scale, float* offsetX,
                  float* offsetY);
  // The window messages while a movie runs: true when consumed.
  static bool MovieInputFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Each frame: ends an asynchronous movie when it is over and draws the picture.
  static void MovieFrameHook();

  cMoviePlayer();
  ~cMoviePlayer();
  cMoviePlayer(const cMoviePlayer&) = delete;
  cMoviePlayer& operator=(const cMoviePlayer&) = delete;

  int m_number = 0;
  Video m_video;
  float m_offset[2] = {0, 0};
  float m_scale[2] = {0, 0};
  VideoAudioTarget m_sound;
  uint32_t m_stopTime = 0;
  // 0 until the first Update after a start.
  uint32_t m_startTime = 0;
  uint32_t m_lastPictureTime = 0;
  bool m_picture = false;

private:
  void Open(const char* path);
};
