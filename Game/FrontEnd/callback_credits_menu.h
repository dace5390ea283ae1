// The credits screen's named draw callback.
#pragma once

#include <cstdint>

struct UserDrawRecord;

void callback_credits_menu(int32_t value, UserDrawRecord* record);
