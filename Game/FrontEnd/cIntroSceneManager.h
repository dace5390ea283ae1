// The moving background behind the front end's menus: a named object scene when the file
// reads as one, otherwise the front end's slide show of that name.
#pragma once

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

private:
  static void PlaySlideShow(const char* sceneFile);
};
