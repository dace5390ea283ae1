/*
 * Opens the sound settings as soon as they are constructed.
 */
#include "Game/Settings/cSoundSettings.h"

cSoundSettings* cSoundSettings::GetInstance() { return Instance(true); }

void cSoundSettings::DestroyInstance() { DestroyOne(); }

cSoundSettings::cSoundSettings() { Open(); }
