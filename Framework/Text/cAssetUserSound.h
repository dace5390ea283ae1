// A sound the game makes itself: the named user function is told to play or to stop.
#pragma once

#include "Framework/Text/cAsset.h"

class cAssetUserSound : public cAudioAsset {
public:
  cAssetUserSound();

  bool IsUserDefined() override { return true; }
  void Init(const char* tag, const char* callback, int32_t userValue);

  bool Resolve() override;
  void Play() override;
  void Stop() override;

  cString m_Callback;
  int32_t m_UserValue;
  UserAssetFunction m_Function;

private:
  void Call(uint8_t stop);
};
