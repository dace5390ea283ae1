// The HUD's notice board during a game: up to eight timed lines on the left of the screen, each
// with an icon that looks at what the notice is about, two short lists of new and completed
// objectives, a clear-all button, and the strategic map's short-lived pings, which the mini-map
// draws with the lines that point at a cell or an object. Its clock is the system's
// (timeGetTime): notices keep ageing while the game is paused.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Map/GridPos.h"

class cFloatingText;

enum { kNoticeTextSize = 260 };

struct cNotificationLine {
  char heading[kNoticeTextSize];
  char body[kNoticeTextSize];
  int32_t kind;  // 1: an objective's notice, whose icon opens the objectives screen
  uint8_t hasCell;
  GridPos cell;
  uint8_t hasObject;  // cleared for good once the object is gone or no longer the local side's
  int32_t objectId;
  uint32_t duration;
  uint32_t startTime;
  uint32_t endTime;
  uint32_t fadeStart;
};

struct cObjectiveNotice {
  char text[kNoticeTextSize];
  int32_t number;
  uint32_t duration;
  uint32_t startTime;
  uint32_t endTime;
};

struct cStratMapPing {
  GridPos cell;
  uint32_t duration;
  uint32_t startTime;
  uint32_t endTime;
};

class cNotificationPanel final : public cFloatingPanel, public GamePanelInstance<cNotificationPanel> {
public:
  using Notice = cNotificationLine;
  using Ping = cStratMapPing;
  enum { kLines = 8, kRows = 8, kObjectives = 5 };
  enum : uint32_t { kLineTime = 25000, kFadeTime = 500, kObjectiveTime = 25000, kPingTime = 2500, kPulseTime = 150 };
  enum { kIconSize = 30, kPulseFrom = 10 };

  // The level loader's calls around a level's start and a change of resolution.
  static void ShowInstance();
  static void HideInstance();

  // Posts: each passes the gate (a running game that is not over, whose local side has not
  // lost) or is dropped, and needs no panel to be called.
  static void AddMessage(const char* heading, const char* body);
  static void AddMessageOfKind(int32_t kind, const char* heading, const char* body);
  static void AddMessageAtCell(const char* text, GridPos cell);
  static void AddMessageAtCell(const char* heading, const char* body, GridPos cell);
  static void AddMessageForInstance(const char* text, int32_t instanceId);
  static void AddMessageForInstance(const char* heading, const char* body, int32_t instanceId);
  // A cell off the map, or with a negative coordinate, adds nothing.
  static void AddStratMapNotification(GridPos cell);
  static void AddNewObjective(int32_t number, const char* text);
  static void AddCompletedObjective(int32_t number, const char* text);
  // Empties the lines and both objective lists; pings run on.
  static void ClearAll();

  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void Hide() override;
  void UpdateLines(uint32_t now);
  void UpdateNewObjectives(uint32_t now);
  void UpdateCompletedObjectives(uint32_t now);
  void UpdatePings(uint32_t now);

  struct ObjectiveList {
    VectorDynArray<cObjectiveNotice> entries{30};
    cFloatingButton* icon = nullptr;
    cFloatingText* heading = nullptr;
    cFloatingButton* lines[kObjectives] = {};
    int16_t iconWidth = kIconSize, iconHeight = kIconSize;
    int64_t pulseStart = -1;
    int16_t skinX = 0, skinY = 0;
    const char* sound = "";
  };

  VectorDynArray<cNotificationLine> m_notices{30};
  VectorDynArray<cStratMapPing> m_pings{30};
  ObjectiveList m_newObjectives;
  ObjectiveList m_completedObjectives;
  cFloatingText* m_headings[kLines] = {};
  cFloatingText* m_bodies[kLines] = {};
  cFloatingButton* m_icons[kLines] = {};
  cFloatingButton* m_clear = nullptr;
  int16_t m_skin = -1;

private:
  cNotificationPanel();
  ~cNotificationPanel() override;
  friend class Singleton<cNotificationPanel>;
  static cNotificationPanel* Posting();
  void PostLine(int32_t kind, const char* heading, const char* body, const GridPos* cell, const int32_t* instance);
  void PostObjective(ObjectiveList& list, int32_t number, const char* text);
  void UpdateObjectives(ObjectiveList& list, uint32_t now);
  void SetIconImage(ObjectiveList& list, int16_t size);
  bool LineIconEnabled(cNotificationLine& line) const;
  static void OnLineIconClick(int16_t id, int32_t pressed, int32_t button);
  static void OnObjectiveClick(int16_t id, int32_t pressed, int32_t button);
  static void OnClearClick(int16_t id, int32_t pressed, int32_t button);
};
