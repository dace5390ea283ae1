/*
 * Hands out one shared message handler, built at the first call.
 */
#include "Game/VQRMain/ScreenMessages.h"

cApplicationScreenMessages* ApplicationScreenMessages() {
  static cApplicationScreenMessages handler;
  return &handler;
}
