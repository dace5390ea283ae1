// The cut-scene player: a full-screen cinematic of a slide show, one voice recording and timed
// subtitles, described by a "CutScene" XML file in the language's folder. While it plays it
// takes the screen and the window's input until it ends or the player skips it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/win32/Win32Types.h"

#include "Framework/Text/cFont.h"

class cAssetSound;
class cSlideShow;

class cCutScene {
public:
  enum { kMaxTexts = 12, kTextBytes = 511 };
  // A click sooner than this after the start is taken for the one that started the scene.
  static const uint32_t kClickGuardMs = 400;
  struct Text {
    // Room for the longest text and a terminator of the widest character unit.
    char text[kTextBytes + 2];
    int32_t time;
    int32_t display;
  };

  // The one player, which lives as long as the program.
  static cCutScene* GetInstance();

  cCutScene();
  virtual ~cCutScene();
  cCutScene(const cCutScene&) = delete;
  cCutScene& operator=(const cCutScene&) = delete;

  // The file in the current language's folder; false (texts cleared, logged) when it has no
  // CutScene root.
  bool Load(const char* file);
  // Plays the loaded scene; a scene whose load failed is not started.
  void Start();
  void Stop(bool silent = false);
  // The timed step: each timer event while playing.
  void Update();
  void Draw();
  bool IsPlaying() const { return m_playing != 0; }

  // The text shown at `elapsed` ms, or -1.
  int CurrentText(int32_t elapsed) const;
  // Every text is over at `elapsed` (none with no texts).
  bool TextsOver(int32_t elapsed) const;

  // The framework's hooks.
  static void CutSceneStartupHook();
  static void CutSceneShutdownHook();
  static bool CutScenePlaying();
  static bool CutSceneInputFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void CutSceneFrameHook();

  std::string m_file;
  std::string m_voicePath;
  std::string m_soundTag;
  int16_t m_textCount = 0;
  Text m_texts[kMaxTexts];
  uint32_t m_startTime = 0;
  int32_t m_duration = 0;
  int32_t m_voiceDelay = 0;
  uint8_t m_voiceStarted = 0;
  int16_t m_textX = 0, m_textY = 0;
  int16_t m_boxWidth = 800, m_boxHeight = 100;
  cFont m_font;
  uint8_t m_playing = 0;
  uint8_t m_loaded = 0;
  std::unique_ptr<cSlideShow> m_slideShow;
  uint8_t m_musicLowered = 0;
  float m_musicVolume = 0.0f;

private:
  void ClearTexts();
  // The voice's sound asset, found by its tag each time: the asset library may be closed and
  // opened again while the player lives. Null without a voice.
  cAssetSound* Voice() const;
  void DrawClears();
};
