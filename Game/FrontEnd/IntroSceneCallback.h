// The intro scene's named draw callback, which draws the scene into its widget's rectangle.
#pragma once

#include <cstdint>

struct UserDrawRecord;

void IntroSceneCallback(int32_t value, UserDrawRecord* record);
