// The HUD's notification panel, whose notices and pings the mini-map points at and to which
// the input handler's keys post.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"

struct cNotificationPanel {
  struct Notice {
    uint8_t hasCell;
    GridPos cell;
    uint8_t hasObject;
    int32_t objectId;
    uint32_t startTime;  // timeGetTime, milliseconds
  };
  struct Ping {
    GridPos cell;
    uint32_t startTime;
    uint32_t endTime;
  };
  // Null while no panel exists (it exists only in a running game).
  static cNotificationPanel* GetInstance();
  // A notice with a title and a body text.
  static void AddMessage(const char* title, const char* body);
  // A notice tied to a map cell: its icon moves the camera there.
  static void AddMessageAtCell(const char* text, GridPos cell);
  // Around a resolution change.
  static void Show();
  static void Hide();
  VectorDynArray<Notice> m_notices;
  VectorDynArray<Ping> m_pings;
};
