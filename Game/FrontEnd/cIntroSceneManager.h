// The moving background behind the front end's menus: a named object scene when the file
// reads as one, otherwise the front end's slide show of that name.
#pragma once

class cSlideShow;

class cIntroSceneManager {
public:
  static void SetEnabled(bool enabled);
  static bool IsEnabled();
  // Starts the scene of that file, stopping a slide show before it. While an object scene plays,
  // and while the same slide show runs, a request changes nothing: only Stop ends them.
  static void Play(const char* sceneFile);
  static void Stop();
  // True while an object scene shows.
  static bool IsScenePlaying();
  // The slide show running, or null.
  static cSlideShow* GetSlideShow();
  // Each frame where a screen places it: advances and draws the slide show while enabled.
  static void DrawFrame();

private:
  static void PlaySlideShow(const char* sceneFile);
};
