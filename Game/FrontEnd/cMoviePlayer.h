// The movie player: a movie file or a built-in movie played through the engine's video.
#pragma once

class cMoviePlayer {
public:
  enum { NOTHING = 0, PLAYING = 1, NEW_FRAME = 2, FINISHED = 3, FINISHED_NEW_FRAME = 4 };
  static cMoviePlayer* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  void Open(const char* file);
  void OpenBuiltIn(int number);
  int Update();
  void Stop();
  bool IsOpen() const { return m_open; }
  // The built-in movie playing, or 255 for a file.
  int m_number = 255;
  bool m_open = false;
};
