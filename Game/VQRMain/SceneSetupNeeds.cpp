/*
 * Defines the one shared sky configuration, which starts from its struct's defaults.
 */
#include "Game/VQRMain/SceneSetupNeeds.h"

SkyConfiguration g_SkyConfiguration;

