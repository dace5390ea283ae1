/*
 * Projects a line between two world points to the virtual screen and draws it as pulsing dots with
 * a marker at its end. SetEnds stores the points and has ProjectEnds find their screen positions;
 * if these moved, ComputeDots clips the line and spaces the dots along it. Draw then shows the
 * stored dots and advances m_counter, which drives both the pulse and the marker's size. SetEnds
 * has to be called again when the view moves, because Draw projects nothing itself.
 */
#include "Game/Objects/cAnimatedLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/ar3d/View.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cVorlTexture.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Framework/Widgets/WidgetNeeds.h"
#include "Game/GameData/PortraitTextures.h"
#include "Game/Map/cUtility.h"

namespace {

// Draw indexes this table with m_counter / 2, and m_counter runs from 0 to 21, so the index stays
// within 0 to 10. The table's length, the remainder by 11 in Draw and kMarkerSize have to change
// together.
constexpr int16_t kDotSizes[11] = {1, 1, 2, 2, 3, 3, 4, 3, 3, 2, 2};
constexpr float kShortLine = 50.0f, kStep = 200.0f;
constexpr int kSteps = 200;

// A world point in virtual pixels.
void Project(const float p[3], int32_t* x, int32_t* y) {
  int sx = -100000, sy = -100000;
  cUtility::WorldToScreen(p[0], p[1], p[2], &sx, &sy);
  if (main_view.width > 0 && main_view.height > 0 && main_view.width != cAnimatedLine::kScreenWidth) {
    // A view 2048 pixels wide turns x = 1000 into 500. The multiplication comes first so that the
    // integer division loses less.
    sx = sx * cAnimatedLine::kScreenWidth / main_view.width;
    sy = sy * cAnimatedLine::kScreenHeight / main_view.height;
  }
  *x = sx;
  *y = sy;
}

// The virtual screen's bounds serve the off-screen test as they serve the clipping.
bool OnScreen(int32_t x, int32_t y) {
  return x >= 0 && x <= cAnimatedLine::kScreenWidth && y >= 0 && y <= cAnimatedLine::kScreenHeight;
}

// `from` moved 10000 pixels towards the projection of p.
void Towards(const int32_t from[2], const float p[3], int32_t out[2]) {
  int32_t qx, qy;
  Project(p, &qx, &qy);
  const float dx = static_cast<float>(qx - from[0]), dy = static_cast<float>(qy - from[1]);
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0f)) {
    out[0] = from[0];
    out[1] = from[1];
    return;
  }
  // From (100, 100) towards a point projected at (103, 104) the length is 5, and the result is
  // (6100, 8100): far outside the screen but in the right direction, which ComputeDots then clips.
  out[0] = static_cast<int32_t>(from[0] + 10000.0f * dx / length);
  out[1] = static_cast<int32_t>(from[1] + 10000.0f * dy / length);
}

}  // namespace

bool cAnimatedLine::ProjectEnds() {
  int32_t s[4];
  Project(m_start, &s[0], &s[1]);
  Project(m_end, &s[2], &s[3]);
  float d[3] = {m_end[0] - m_start[0], m_end[1] - m_start[1], m_end[2] - m_start[2]};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const bool firstOff = !OnScreen(s[0], s[1]), secondOff = !OnScreen(s[2], s[3]);
  // A line shorter than one step has no point between its ends to try: its raw projections serve.
  if (length > kShortLine && (firstOff || secondOff) && length >= kStep) {
    for (float& c : d) c /= length;
    float p[3] = {m_start[0], m_start[1], m_start[2]};
    bool found = false;
    // The walk goes from the first end in steps of 200 world units, at most 200 of them, looking
    // for a point that is on the screen. A visible part that starts beyond 40000 units is not
    // found.
    for (int i = 0; i < kSteps && !found; ++i) {
      for (int c = 0; c < 3; ++c) p[c] += kStep * d[c];
      const float far =
          std::sqrt((p[0] - m_start[0]) * (p[0] - m_start[0]) + (p[1] - m_start[1]) * (p[1] - m_start[1]) +
                    (p[2] - m_start[2]) * (p[2] - m_start[2]));
      if (far > length) break;
      int32_t px, py;
      Project(p, &px, &py);
      found = OnScreen(px, py);
    }
    if (!found) {
      // With four times -1 ComputeDots sees a line wholly left of the screen and leaves no dots.
      std::fill(s, s + 4, -1);
    } else {
      if (firstOff) {
        // The off-screen end is replaced by a far point on the line from the other end through a
        // spot close to the visible point. If both ends are off, the second correction builds on
        // the first one's result.
        const float back[3] = {p[0] - 100.0f * d[0], p[1] - 100.0f * d[1], p[2] - 100.0f * d[2]};
        Towards(s + 2, back, s);
      }
      if (secondOff) {
        const float on[3] = {p[0] + 100.0f * d[0], p[1] + 100.0f * d[1], p[2] + 100.0f * d[2]};
        Towards(s, on, s + 2);
      }
    }
  }
  // A line without dots does not count as unchanged, so SetEnds works it out again at the next
  // call.
  const bool unchanged = std::equal(s, s + 4, m_screen) && m_dotCount > 0;
  std::copy(s, s + 4, m_screen);
  return unchanged;
}

void cAnimatedLine::SetEnds(const float start[3], const float end[3]) {
  for (int i = 0; i < 3; ++i) {
    m_start[i] = start[i];
    m_end[i] = end[i];
  }
  if (ProjectEnds() || !m_animated) return;
  ComputeDots(m_screen[0], m_screen[1], m_screen[2], m_screen[3]);
}

void cAnimatedLine::ComputeDots(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m_dotX.clear();
  m_dotY.clear();
  m_dotCount = 0;
  const int32_t a[2] = {static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
  const int32_t b[2] = {static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
  const int32_t* left = a[0] < b[0] ? a : b;
  const int32_t* right = a[0] < b[0] ? b : a;
  if (right[0] < 0 || left[0] >= kScreenWidth) return;
  int32_t l[2] = {left[0], left[1]}, r[2] = {right[0], right[1]};
  // The line was found to reach x = 0 or beyond, so right lies strictly right of left and the
  // division is sound. A line from (-100, 0) to (100, 100) enters at y = 100 * 100 / 200 = 50.
  if (left[0] < 0) {
    l[0] = 0;
    l[1] = left[1] + (0 - left[0]) * (right[1] - left[1]) / (right[0] - left[0]);
  }
  if (right[0] >= kScreenWidth) {
    r[0] = kScreenWidth - 1;
    r[1] = left[1] + (kScreenWidth - 1 - left[0]) * (right[1] - left[1]) / (right[0] - left[0]);
  }
  // The ends already cut at the sides are sorted anew by height and cut at the top and bottom.
  const int32_t* top = l[1] <= r[1] ? l : r;
  const int32_t* bottom = l[1] <= r[1] ? r : l;
  if (bottom[1] < 0 || top[1] >= kScreenHeight) return;
  int32_t t[2] = {top[0], top[1]}, u[2] = {bottom[0], bottom[1]};
  if (top[1] < 0) {
    t[0] = top[0] + (0 - top[1]) * (bottom[0] - top[0]) / (bottom[1] - top[1]);
    t[1] = 0;
  }
  if (bottom[1] >= kScreenHeight) {
    u[0] = top[0] + (kScreenHeight - 1 - top[1]) * (bottom[0] - top[0]) / (bottom[1] - top[1]);
    u[1] = kScreenHeight - 1;
  }
  // Sorting lost the direction of the line. The clipped end nearer to the first point becomes the
  // start again, as the wave has to run from first to second.
  auto nearness = [&](const int32_t* p) { return std::max(std::abs(p[0] - a[0]), std::abs(p[1] - a[1])); };
  const int32_t* start = nearness(t) < nearness(u) ? t : u;
  const int32_t* end = start == t ? u : t;
  const int32_t dx = end[0] - start[0], dy = end[1] - start[1];
  // A length of 100 pixels gives 12 - 1 = 11 dots, the last of them on the end itself. Below 16
  // pixels there are none.
  const int32_t count =
      static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)) / 8 - 1;
  m_dotCount = static_cast<int16_t>(std::max(count, -1));
  for (int32_t i = 0; i < count; ++i) {
    m_dotX.push_back(start[0] + (i + 1) * dx / count);
    m_dotY.push_back(start[1] + (i + 1) * dy / count);
  }
}

void cAnimatedLine::Draw() {
  if (!m_visible || !g_Vorl || !g_Vorl->m_Display || !g_Vorl->m_Display->m_DrawWidgets) return;
  // The skin comes from the HUD's texture table, through the interfaces it serves below it.
  if (m_skin < 0) m_skin = cPortraitTextures::Load("VQR Skin1.tga");
  cVorlTexture* skin = m_skin >= 0 ? HudTexture(m_skin) : nullptr;
  if (g_VorlSprite) g_VorlSprite->Begin(D3DXSPRITE_ALPHABLEND);
  if (skin && m_animated) {
    int phase = m_counter / 2;
    // The phase grows from the last dot back to the first, so as m_counter rises a given size
    // moves towards the second point, one dot every two draws.
    for (int n = static_cast<int>(m_dotX.size()) - 1; n >= 0; --n) {
      const int16_t size = kDotSizes[phase];
      skin->Draw(399, 810, 22, 22, static_cast<float>(m_dotX[n] - (size >> 1)),
                 static_cast<float>(m_dotY[n] - (size >> 1)), size, size, 0.0f, false);
      phase = (phase + 1) % 11;
    }
  }
  const int32_t x2 = m_screen[2], y2 = m_screen[3];
  if (skin && m_endMarker && x2 >= 0 && x2 < kScreenWidth && y2 >= 0 && y2 < kScreenHeight) {
    const int16_t side = EndMarkerSize();
    skin->Draw(430, 810, 22, 22, static_cast<float>(x2 - (side >> 1)), static_cast<float>(y2 - (side >> 1)), side, side,
               0.0f, false);
  }
  if (g_VorlSprite) g_VorlSprite->End();
  m_counter = static_cast<int16_t>((m_counter + 1) % kMarkerSize);
}
