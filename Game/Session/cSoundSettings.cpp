/*
 * Creates the shared settings object on first request, opened by its constructor.
 */
#include "Game/Session/cSoundSettings.h"

cSoundSettings* cSoundSettings::GetInstance() { return Instance(true); }

void cSoundSettings::DestroyInstance() { DestroyOne(); }

cSoundSettings::cSoundSettings() { Open(); }
