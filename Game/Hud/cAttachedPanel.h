// A panel that follows a map object or a world point: every frame it projects that point to the
// screen and moves there, hidden while its rectangle lies off the screen.
#pragma once

#include <cstdint>

#include "Game/Hud/cFloatingPanel.h"
#include "Game/Map/InstanceId.h"

class cMapObjectActiveInstance;

class cAttachedPanel : public cFloatingPanel {
public:
  enum { kAttachNone = 0, kAttachObject = 1, kAttachPoint = 2 };

  cAttachedPanel(int16_t width, int16_t height, cMapObjectActiveInstance* object, int32_t anchor);
  cAttachedPanel(int16_t width, int16_t height, const float point[3], int32_t anchor);
  ~cAttachedPanel() override;

  void Update(uint32_t now) override;
  void Hide() override;
  // False when there is no point: nothing attached, or the object is gone.
  virtual bool GetWorldPoint(float out[3]);
  virtual void AttachToObject(cMapObjectActiveInstance* object);
  virtual void AttachToPoint(const float point[3]);

  // The attached object, or null when it is gone or its id is out of range.
  cMapObjectActiveInstance* AttachedObject() const;
  // The object's point raised by its type's height offset, scaled with the object: where the
  // bars pinned over it stand.
  bool GetRaisedWorldPoint(float out[3]);

  // Places the panel at its projected point, or hides it at (-1, -1).
  void Reproject();
  // Where the panel goes for a projected point in virtual-screen pixels; false when its
  // rectangle lies off the 1024 x 768 screen.
  bool PlaceAt(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const;

  // Ids are 32-bit: a 16-bit field would name another object above 32767.
  InstanceId m_instanceId = kNoInstance;
  float m_worldPoint[3] = {-1.0f, -1.0f, -1.0f};
  int32_t m_attachment = kAttachNone;
  int32_t m_alignment = 0;
  int16_t m_offset[2] = {0, 0};

private:
  void FirstProjection();
};
