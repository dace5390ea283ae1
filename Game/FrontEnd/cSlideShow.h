// A slide show: pictures cut from bitmaps and shown at timed moments, each moving, scaling,
// turning and fading by key frames, described by a "SlideShow" XML file. The menus' backdrops
// and the cut scenes play them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cVorlTexture;

class cSlideShow {
public:
  enum Parameter : int32_t { kX = 1, kY = 2, kAngle = 3, kScale = 4, kAlpha = 5 };
  struct ClearRect {
    int16_t x, y, width, height;
  };
  struct Key {
    int32_t parameter;
    float value;
    int32_t time;  // ms from the display's start
  };
  struct Bitmap {
    int32_t id = 0;
    std::string file;
    std::unique_ptr<cVorlTexture> texture;
  };
  struct Image {
    int32_t id, bitmap, x, y, width, height;
  };
  struct Display {
    int32_t image = 0, start = 0, duration = 0, width = 0, height = 0;
    std::vector<Key> keys;
  };
  // Where a display stands at a moment, in the 1024 x 768 virtual screen.
  struct Placement {
    float left, top, width, height;
    float angle;  // radians
    uint8_t alpha;
  };

  cSlideShow();
  ~cSlideShow();
  cSlideShow(const cSlideShow&) = delete;
  cSlideShow& operator=(const cSlideShow&) = delete;

  void Reset();
  void SetFileName(const char* name) { m_fileName = name ? name : ""; }
  const std::string& GetFileName() const { return m_fileName; }
  // Always true: a file that cannot be read gives an empty show that draws nothing.
  bool Load();
  void Start();
  // Freezes the clock: the pictures of that moment stay drawable.
  void Stop();
  void Advance();
  void Draw();

  const Image* FindImage(int32_t id) const;
  const Bitmap* FindBitmap(int32_t id) const;
  // A key frame value at `r` ms into the display: linear between the key frames around it, 0
  // without one on either side.
  static float Value(const Display& display, int32_t parameter, int32_t r);
  // False when the display is not visible at the show's time `t`.
  bool Place(const Display& display, int32_t t, Placement* out) const;

  std::vector<ClearRect> m_clears;
  std::string m_fileName;
  uint8_t m_loaded = 0;
  uint8_t m_running = 0;
  int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  int32_t m_duration = 0;
  int32_t m_elapsed = 0;
  uint32_t m_lastTime = 0;
  uint8_t m_stopped = 0;
  uint8_t m_loop = 0;
  std::vector<Bitmap> m_bitmaps;
  std::vector<Image> m_images;
  std::vector<Display> m_displays;

private:
  void ReadDisplay(class cXMLFile& xml, struct XmlElement* element);
};
