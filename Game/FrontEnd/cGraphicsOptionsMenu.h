// The graphics options: resolution, shadows, texture detail, grass density, anti-aliasing,
// glow, bump mapping, shader quality, HDR with its intensity, gamma, level of detail and the
// overall quality preset. Gamma, contrast, brightness and HDR intensity act at once while the
// screen is open and cancel puts them back exactly; accept changes the display mode only when
// the resolution, windowed or full screen, or the multisampling changed, rebuilds what depends
// on the changed choices and saves the video settings.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/FrontEnd/OptionsWidgets.h"

template <class T>
class Singleton;

class cGraphicsOptionsMenu : public cOptionsScreen, public SingletonBase<cGraphicsOptionsMenu> {
public:
  // Click codes and the event ids the screen description gives its widgets.
  enum {
    kCancel = 0,
    kAccept = 1,
    kShadows = 21,
    kTextureDetail = 22,
    kResolution = 23,
    kAntiAliasing = 24,
    kGlow = 25,
    kHdr = 26,
    kBump = 27,
    kShaderQuality = 28,
    kGraphicQuality = 29,
    kGammaBar = 40,
    kGrassBar = 41,
    kHdrIntensityBar = 42,
    kContrastBar = 43,
    kBrightnessBar = 44,
    kLodLevel = 45,
  };
  // The quality preset that stands for individual choices.
  enum { kCustomQuality = 4 };
  enum { kMaxResolutions = 6 };

  ~cGraphicsOptionsMenu() override;
  int16_t OnDropSel(int32_t source, int32_t) override { return Forward(source); }
  int16_t OnOpen() override;

  // The display mode of each entry of "drop_res".
  int16_t m_Resolutions[kMaxResolutions] = {};
  int32_t m_ResolutionCount = 0;
  // What cancel puts back.
  float m_SavedGamma = 0.0f;
  float m_SavedGammaB = 0.0f;
  float m_SavedContrast = 0.0f;
  float m_SavedBrightness = 0.0f;
  float m_SavedHdrIntensityB = 0.0f;

private:
  friend class Singleton<cGraphicsOptionsMenu>;
  cGraphicsOptionsMenu();
  static void Handle(int code);
  bool HasAllWidgets();
  void Fill();
  void Cancel();
  void Accept();
  void ShowCustomQuality();
  void ShowPreset(int preset);
  void UpdateLabels();
  void UpdateGammaBars();
};
