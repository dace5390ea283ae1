// What the HUD widgets take from parts of the HUD that are not built yet, under their owners'
// names. The bodies in HudNeeds.cpp are minimal stand-ins, each replaced by its owner:
//   the floating manager's texture table (cFloatingManager::GetTexture): until the manager
//   exists a slot is whatever the framework's HUD texture hook gives, which is nothing until
//   the manager fills it.
#pragma once

#include "Game/VQRMain/VQRMainNeeds.h"
