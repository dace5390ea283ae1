// The unit the floating manager knows: a rectangle of the HUD with its own background images, up
// to 500 owned children, a priority that decides what lies on top, show and hide, and a slide.
#pragma once

#include <cstdint>

#include "Game/Hud/cFloatingButton.h"

class cFloatingPanel : public cFloatingButton {
public:
  enum { kMaxChildren = 500, kDefaultPriority = 50 };

  struct SlideState {
    uint8_t active = 0;
    int16_t targetX = -1, targetY = -1;
    int16_t startX = -1, startY = -1;
    int32_t endTime = -1;
    int32_t startTime = -1;
    int16_t clip[4] = {-1, -1, -1, -1};  // x, y, width, height; x -1: none
  };

  // The position is read through the anchor; the panel registers with the manager.
  cFloatingPanel(int32_t position, int16_t width, int16_t height, int32_t anchor);
  ~cFloatingPanel() override;

  bool OnMouse(int32_t position, int32_t button) override;
  void Update(uint32_t now) override;
  // The manager's draw pass: the background at the panel's position, the children, then the
  // texts queued so far, so that a later panel covers them.
  virtual void DrawPanel(int32_t offset);
  // The manager calls it at its teardown, after unregistering the panel: the panel disposes of
  // itself.
  virtual void OnClose() = 0;
  virtual void Show();
  virtual void Hide();

  // The child's index, or -1 when the panel is full (the caller keeps the child then).
  int16_t AddChild(cFloatingObject* child);
  void DeleteChildren();
  void SetPriority(int16_t priority);
  void Unregister();
  // From and to are read through the anchor; clip is (x, y, width, height) or null.
  void Slide(int32_t from, int32_t to, int32_t duration, const int16_t* clip);
  // Whether the background lets the mouse through at a point of the parent's space.
  bool IsTransparentAt(int32_t position) const;

  static int16_t AnchorX(int32_t anchor, int16_t x);
  static int16_t AnchorY(int32_t anchor, int16_t y);

  int16_t m_registered = 0;
  int32_t m_anchor;
  uint8_t m_clickThrough = 0;
  cFloatingObject* m_children[kMaxChildren] = {};
  int16_t m_childCount = 0;
  uint8_t m_shown = 0;
  SlideState m_slide;
  int16_t m_priority = kDefaultPriority;

protected:
  // The system timer in ms, which slides measure.
  static int32_t Now();
};
