#include "Game/InGame/InGameWidgets.h"

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"

namespace ingame {

bool LocalSideIsDemon() {
  const int16_t side = cGameMode::Get().GetLocalSide();
  return side >= 0 && side < 8 && cStatisticsManager::IsDemonSide(side);
}

bool SetIcon(cVorlMenu* menu, const char* widget, const char* picture) {
  cStaticIcon* icon = dynamic_cast<cStaticIcon*>(menu->FindWidget(widget));
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(picture);
  if (!icon || !asset || !asset->IsGraphic()) return false;
  icon->SetImage(static_cast<cGraphicAsset*>(asset));
  return true;
}

}  // namespace ingame
