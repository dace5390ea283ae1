// A ribbon behind a missile in flight: every step-th point of the flight path starts a segment
// that widens or narrows and fades over its lifetime; the segments are drawn as camera-facing
// quads through the missile registry's shared vertex ring.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/d3d9/D3D9Types.h"

struct TrailDefinition;

struct TrailSegment {
  D3DVECTOR from, to;
  int16_t width;
  float alpha;
  int32_t birth;  // game ms
  D3DVECTOR jitter;
};

class cTrail {
public:
  // An empty trail lives this long after its birth before it may go.
  enum { kEmptyLife = 5000 };

  // Born at now; room for the points a flight of `points` points gives, so that feeding it
  // never grows its arrays.
  cTrail(TrailDefinition* definition, int32_t now, int32_t points = 0);
  virtual ~cTrail();
  cTrail(const cTrail&) = delete;
  cTrail& operator=(const cTrail&) = delete;

  // A point the missile passed; `final` when its flight ended before the path's last point.
  void AddPoint(const D3DVECTOR& p, bool final, int32_t now);
  // The missile stopped on an object or the ground: a trail shown only after a hit shows now.
  void Stop(int32_t now);
  // False when the trail may be deleted.
  bool Update(int32_t now);
  // A failed lock or draw gives its code.
  HRESULT Draw();
  void AcquireTexture();
  void ReleaseTexture();

  bool IsShown() const { return m_showState != 0; }
  const std::vector<TrailSegment>& GetSegments() const { return m_segments; }
  int16_t GetPointCount() const { return m_pointCount; }
  bool HoldsTexture() const { return m_textureHeld != 0; }

private:
  D3DVECTOR Jitter() const;

  TrailDefinition* m_definition;  // not owned
  std::vector<TrailSegment> m_segments;
  int16_t m_segmentCount = 0;
  std::vector<D3DVECTOR> m_points;
  int16_t m_pointCount = 0;
  int32_t m_birth;
  int16_t m_lastSampled = 0;
  uint8_t m_textureHeld = 0;
  int16_t m_showState;  // -1 always shown, 0 hidden, 1 shown until the stop time
  int32_t m_stopTime = 0;
};
