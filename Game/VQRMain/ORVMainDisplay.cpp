// The display mode change that the options screens ask for: the device, the framework's
// display, the views and the in-game screens follow the new mode together.
#include "Engine/ar3d/DisplayMode.h"
#include "Engine/ar2d/ScreenView.h"
#include "Engine/ar3d/HdrBloom.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Engine/ar3d/Scene.h"
#include "Engine/ar3d/View.h"
#include "Engine/ar3d/SceneObject.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/cVorl.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/InGame/cStratMapMenu.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/MapDrawing/StratMap.h"

namespace {
void (*s_ResolutionObserver)(bool, int16_t, bool) = nullptr;

bool Unchanged(bool windowed, int16_t resolution) {
  return resolution == g_Vorl->m_Resolution && windowed == g_Vorl->m_Windowed;
}
}  // namespace

void ORVMain::SetResolutionObserverForTesting(void (*observer)(bool, int16_t, bool)) {
  s_ResolutionObserver = observer;
}

void ORVMain::ChangeResolution(bool windowed, int16_t resolution, bool force) {
  if (s_ResolutionObserver) s_ResolutionObserver(windowed, resolution, force);
  if (!g_Vorl) return;
  if (!force && Unchanged(windowed, resolution)) return;
  // A window cannot be larger than the desktop: it takes the largest mode that fits.
  if (!g_Vorl->IsResolutionSupported(resolution) || (windowed && resolution > RenderDevice::mode_limit)) {
    resolution = static_cast<int16_t>(RenderDevice::mode_limit);
    if (!force && Unchanged(windowed, resolution)) return;
  }

  if (cGameMode::Get().IsRunningGame()) cScenarioLoader::HidePanels();
  screen_view.release();
  // Only a mode the device took becomes the framework's.
  if (const DisplayMode* mode = get_display_mode(resolution)) {
    if (RenderDevice::change_mode(windowed ? 1 : 0, mode->width, mode->height))
      g_Vorl->SetDisplayMode(windowed, resolution, 0);
  }
  main_view.set_target(&back_buffer_surface, &depth_surface, current_display_mode.view_x0, current_display_mode.view_y0,
                       current_display_mode.view_x1, current_display_mode.view_y1);
  screen_view.init();
  if (RenderDevice::hdr_bloom) RenderDevice::hdr_bloom->check_resize();

  if (cGameMode::Get().IsRunningGame()) cScenarioLoader::ShowPanels();
  if (cGameMode::Get().IsRunningEditor() || cGameMode::Get().IsRunningGame()) {
    StratMap::GetInstance()->Reinitialize();
    if (cStratMapMenu* strat = cStratMapMenu::GetInstance()) strat->Show();
  }
}
