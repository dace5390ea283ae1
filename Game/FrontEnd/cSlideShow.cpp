/*
 * Plays a picture show described by an XML file: displays appear at set times and move, turn,
 * scale and fade between key frames. Load fills the lists, in which a display names an image by
 * id, the image names a rectangle of a bitmap, and the bitmap holds the texture. Advance moves
 * m_elapsed on by the system clock. Draw asks Place where each display stands at that time, and
 * Place reads the parameters through Value. Draw only reads the time, so nothing moves unless
 * Advance is called between draws.
 */
#include "Game/FrontEnd/cSlideShow.h"

#include <cmath>
#include <cstring>

#include "Engine/ilib/Util.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Text/VorlDisplayLink.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/win32/Win32Time.h"

namespace {

// More entries than any show needs; a file that lists more is cut there rather than load
// thousands of pictures.
const size_t kMaxEntries = 1024;

const float kPi = 3.14159265358979f;

bool Named(const XmlElement* e, const char* name) { return e->name && std::strcmp(e->name, name) == 0; }

// Sets the key frame of (parameter, time), or appends one.
void SetKey(std::vector<cSlideShow::Key>& keys, int32_t parameter, int32_t time, float value) {
  // A second key for the same parameter and time replaces the first in place. That is how a file's
  // key at time 0 overrides the default ReadDisplay has put there.
  for (cSlideShow::Key& k : keys)
    if (k.parameter == parameter && k.time == time) {
      k.value = value;
      return;
    }
  keys.push_back({parameter, value, time});
}

// An absent or unknown name gives 0, which ReadDisplay takes as a key to skip, so no real
// parameter may have the value 0.
int32_t ParameterOf(const char* name) {
  static const struct {
    const char* name;
    int32_t parameter;
  } kNames[] = {{"x", cSlideShow::kX},
                {"y", cSlideShow::kY},
                {"angle", cSlideShow::kAngle},
                {"scale", cSlideShow::kScale},
                {"alpha", cSlideShow::kAlpha}};
  for (const auto& n : kNames)
    if (name && std::strcmp(name, n.name) == 0) return n.parameter;
  return 0;
}

}  // namespace

cSlideShow::cSlideShow() { Reset(); }

cSlideShow::~cSlideShow() {
  if (m_loaded) Reset();
}

// m_fileName is kept, because Load calls this first and then reads the file of that name.
void cSlideShow::Reset() {
  m_loaded = m_running = m_stopped = m_loop = 0;
  m_duration = m_elapsed = 0;
  m_lastTime = timeGetTime();
  m_x = m_y = m_width = m_height = 0;
  m_clears.clear();
  m_bitmaps.clear();
  m_images.clear();
  m_displays.clear();
}

bool cSlideShow::Load() {
  Reset();
  m_loaded = 1;
  cXMLFile xml;
  XmlElement* root = nullptr;
  if (!m_fileName.empty() && xml.SetFileName(m_fileName.c_str()) && xml.Load()) root = xml.FindRoot("SlideShow");
  // The result is true here too: the show counts as loaded, with empty lists for Draw to walk.
  if (!root) {
    StartupLogLine("WARNING: slide show \"%s\" could not be read; it shows nothing\n", m_fileName.c_str());
    return true;
  }
  const char* loop = xml.GetAttribute(root, "loop");
  m_loop = loop && std::strcmp(loop, "on") == 0;
  m_duration = xml.GetAttributeInt(root, "duration");
  m_x = xml.GetAttributeInt(root, "x");
  m_y = xml.GetAttributeInt(root, "y");
  m_width = xml.GetAttributeInt(root, "width");
  m_height = xml.GetAttributeInt(root, "height");
  bool cut = false;
  // Order in the file matters: an Image must come before a Display that takes its size from it.
  // Bitmaps are looked up only when drawing, so they may stand anywhere. The entry limit applies
  // to each kind separately.
  for (int32_t i = 0; i < root->count; ++i) {
    if (root->entries[i].kind != kXmlElement) continue;
    XmlElement* e = root->entries[i].element;
    if (Named(e, "Bitmap")) {
      if ((cut = m_bitmaps.size() >= kMaxEntries)) continue;
      Bitmap b;
      b.id = xml.GetAttributeInt(e, "id");
      const char* file = xml.GetAttribute(e, "file");
      b.file = file ? file : "";
      m_bitmaps.push_back(std::move(b));
    } else if (Named(e, "Image")) {
      if ((cut = m_images.size() >= kMaxEntries)) continue;
      m_images.push_back({xml.GetAttributeInt(e, "id"), xml.GetAttributeInt(e, "bitmap"), xml.GetAttributeInt(e, "x"),
                          xml.GetAttributeInt(e, "y"), xml.GetAttributeInt(e, "width"),
                          xml.GetAttributeInt(e, "height")});
    } else if (Named(e, "Clear")) {
      if ((cut = m_clears.size() >= kMaxEntries)) continue;
      m_clears.push_back({Util::saturate16(xml.GetAttributeInt(e, "x")), Util::saturate16(xml.GetAttributeInt(e, "y")),
                          Util::saturate16(xml.GetAttributeInt(e, "width")),
                          Util::saturate16(xml.GetAttributeInt(e, "height"))});
    } else if (Named(e, "Display")) {
      if ((cut = m_displays.size() >= kMaxEntries)) continue;
      ReadDisplay(xml, e);
    }
  }
  if (cut)
    StartupLogLine("ERROR: slide show \"%s\" lists too many entries; the rest is left out\n", m_fileName.c_str());
  for (Bitmap& b : m_bitmaps) {
    std::unique_ptr<cVorlTexture> texture(new cVorlTexture());
    texture->Load(b.file.c_str(), 1, false);
    // Without a device yet the texture is made when first drawn; a picture that is not there
    // never will be.
    const int16_t made = texture->CreateDeviceTexture();
    if (made == kTextureOpenFailed || (made == kTextureImageFailed && VorlDisplayLink::GetDevice())) {
      StartupLogLine("ERROR: slide show \"%s\": picture \"%s\" could not be read\n", m_fileName.c_str(),
                     b.file.c_str());
      // The bitmap stays listed without a texture, and Draw passes over displays that lead to it.
      continue;
    }
    b.texture = std::move(texture);
  }
  return true;
}

void cSlideShow::ReadDisplay(cXMLFile& xml, XmlElement* e) {
  Display d;
  d.image = xml.GetAttributeInt(e, "image");
  d.start = xml.GetAttributeInt(e, "start");
  d.duration = xml.GetAttributeInt(e, "duration");
  if (const Image* image = FindImage(d.image)) {
    d.width = image->width;
    d.height = image->height;
  }
  // Each attribute replaces only its own side: a width of 50 on a 100 by 80 image gives 50 by 80.
  if (xml.HasAttribute(e, "width")) d.width = xml.GetAttributeInt(e, "width");
  if (xml.HasAttribute(e, "height")) d.height = xml.GetAttributeInt(e, "height");
  // Where a display starts unless its keys say otherwise: in place, full size, level, opaque.
  float last[6] = {0, 0, 0, 0, 1.0f, 1.0f};
  for (int32_t p = kX; p <= kAlpha; ++p) SetKey(d.keys, p, 0, last[p]);
  for (int32_t i = 0; i < e->count; ++i) {
    if (e->entries[i].kind != kXmlElement || !Named(e->entries[i].element, "Key")) continue;
    XmlElement* k = e->entries[i].element;
    const int32_t parameter = ParameterOf(xml.GetAttribute(k, "parameter"));
    if (parameter == 0 || d.keys.size() >= kMaxEntries) continue;
    const float value = xml.GetAttributeFloat(k, "value");
    SetKey(d.keys, parameter, xml.GetAttributeInt(k, "time"), value);
    // Remembered for the closing key below. With a duration of 1000 and one alpha key of 0 at 500,
    // alpha falls from 1 to 0 by 500 and stays 0 to the end.
    last[parameter] = value;
  }
  // The values reached hold to the display's end.
  for (int32_t p = kX; p <= kAlpha; ++p) SetKey(d.keys, p, d.duration, last[p]);
  m_displays.push_back(std::move(d));
}

void cSlideShow::Start() {
  m_elapsed = 0;
  m_lastTime = timeGetTime();
  m_stopped = 0;
  m_running = 1;
}

// Freezes the time but hides nothing: Draw goes on showing what is due at m_elapsed. Start begins
// again from 0 rather than resuming.
void cSlideShow::Stop() {
  m_stopped = 1;
  m_running = 0;
}

void cSlideShow::Advance() {
  const uint32_t now = timeGetTime();
  if (!m_stopped) {
    // The unsigned difference stays right when the millisecond clock wraps round to 0. For a loop
    // of 1000, 2500 becomes 2499 % 1000 + 1 = 500, and 2000 becomes 1000.
    int64_t elapsed = static_cast<int64_t>(m_elapsed) + static_cast<uint32_t>(now - m_lastTime);
    // One step of the remainder however far the clock jumped; a time of exactly the loop's
    // length stays at its end.
    if (m_loop && m_duration > 0 && elapsed > m_duration) elapsed = (elapsed - 1) % m_duration + 1;
    m_elapsed = static_cast<int32_t>(elapsed > INT32_MAX ? INT32_MAX : elapsed);
  }
  // Updated while stopped as well, so the time spent stopped is never added later.
  m_lastTime = now;
}

const cSlideShow::Image* cSlideShow::FindImage(int32_t id) const {
  for (const Image& i : m_images)
    if (i.id == id) return &i;
  return nullptr;
}

const cSlideShow::Bitmap* cSlideShow::FindBitmap(int32_t id) const {
  for (const Bitmap& b : m_bitmaps)
    if (b.id == id) return &b;
  return nullptr;
}

float cSlideShow::Value(const Display& display, int32_t parameter, int32_t r) {
  const Key* before = nullptr;
  const Key* after = nullptr;
  // The scan ends at the first key later than r, so one parameter's keys must stand in rising time
  // order. Keys of other parameters may lie between them.
  for (const Key& k : display.keys) {
    if (k.parameter != parameter) continue;
    if (k.time <= r) {
      before = &k;
    } else {
      after = &k;
      break;
    }
  }
  if (!before || !after) return 0.0f;
  const float span = static_cast<float>(static_cast<int64_t>(after->time) - before->time);
  // Linear between the two keys: from 0 at 200 to 90 at 600, r = 300 gives f = 0.25 and a value of
  // 22.5.
  const float f = static_cast<float>(static_cast<int64_t>(r) - before->time) / span;
  return before->value + (after->value - before->value) * f;
}

bool cSlideShow::Place(const Display& d, int32_t t, Placement* out) const {
  // A display starting at 100 and lasting 50 shows from 100 to 149, so r runs from 0 to 49 and
  // stays below the closing key's time. The sums are 64-bit so that large times from the file
  // cannot overflow.
  if (static_cast<int64_t>(t) < d.start || static_cast<int64_t>(t) > static_cast<int64_t>(d.start) + d.duration - 1)
    return false;
  const int32_t r = static_cast<int32_t>(static_cast<int64_t>(t) - d.start);
  const float x = static_cast<float>(m_x) + Value(d, kX, r);
  const float y = static_cast<float>(m_y) + Value(d, kY, r);
  const float alpha = Value(d, kAlpha, r) * 255.0f;
  const float s = Value(d, kScale, r);
  out->width = s * static_cast<float>(d.width);
  out->height = s * static_cast<float>(d.height);
  // Scaling keeps the picture's centre where it is.
  out->left = x + static_cast<float>(d.width) / 2.0f - out->width / 2.0f;
  // For example, a height of 100 at scale 0.5 and y = 10 gives 10 + 50 - 25 = 35; the centre stays
  // at 60.
  out->top = y + static_cast<float>(d.height) / 2.0f - out->height / 2.0f;
  out->angle = Value(d, kAngle, r) * kPi / 180.0f;
  // The negated test also turns a NaN into 0, which a plain comparison with 0 would let through to
  // the cast.
  out->alpha = static_cast<uint8_t>(!(alpha > 0.0f) ? 0.0f : alpha > 255.0f ? 255.0f : alpha);
  return true;
}

void cSlideShow::Draw() {
  // The rotation centre is given in screen pixels, which the virtual screen is stretched to.
  const float fx = g_ScreenWidth > 0 ? static_cast<float>(g_ScreenWidth) / 1024.0f : 1.0f;
  const float fy = g_ScreenHeight > 0 ? static_cast<float>(g_ScreenHeight) / 768.0f : 1.0f;
  // Displays are drawn in file order, so a later one covers an earlier one where they overlap.
  for (const Display& d : m_displays) {
    Placement p;
    if (!Place(d, m_elapsed, &p)) continue;
    const Image* image = FindImage(d.image);
    const Bitmap* bitmap = image ? FindBitmap(image->bitmap) : nullptr;
    if (!bitmap || !bitmap->texture) continue;
    // On a screen 1280 wide fx is 1.25, so a picture 200 wide turns about 125 pixels from its left
    // edge. Position and size are still passed in virtual units.
    const int16_t centre[2] = {Util::truncate16(p.width * fx / 2.0f), Util::truncate16(p.height * fy / 2.0f)};
    bitmap->texture->DrawTinted(Util::saturate16(image->x), Util::saturate16(image->y), Util::saturate16(image->width),
                                Util::saturate16(image->height), p.left, p.top, Util::truncate16(p.width),
                                Util::truncate16(p.height), (static_cast<uint32_t>(p.alpha) << 24) | 0xFFFFFFu, p.angle,
                                centre);
  }
}
