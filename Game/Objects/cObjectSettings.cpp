#include "Game/Objects/cObjectSettings.h"

namespace {

// A new player's choices: buildings in the way marked, blood shown, no computer debugging.
class cNewPlayerSettings final : public cObjectSettings {
public:
  int32_t GetBuildingVisibility() const override { return 2; }
  bool ShowsBlood() const override { return true; }
  int32_t GetAiDebugLevel() const override { return 0; }
};

cObjectSettings* s_settings = nullptr;

}  // namespace

void cObjectSettings::Register(cObjectSettings* settings) { s_settings = settings; }

void cObjectSettings::Unregister(const cObjectSettings* settings) {
  if (s_settings == settings) s_settings = nullptr;
}

const cObjectSettings& cObjectSettings::Get() {
  static const cNewPlayerSettings newPlayer;
  if (s_settings) return *s_settings;
  return newPlayer;
}
