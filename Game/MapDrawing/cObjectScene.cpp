/*
 * Turns the held scene into XML text and back. Write builds the whole text in one string, first
 * the view settings, then the actors and particles in list order, and hands it to the file in one
 * go. Load empties the lists, picks a scene element and passes its children to ReadElement, which
 * fills the view members or appends a record. Both directions must agree on element and attribute
 * names, since a name known to one side only is lost on the way. Reading a scene does not create
 * engine objects; Clear calls Deactivate before it drops the records.
 */
#include "Game/MapDrawing/cObjectScene.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/ParticleEmitter.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/AnimDef.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Services/cDice.h"

namespace {

// Appends printf-formatted text of any length: names in a scene may be long, and a line cut at
// a fixed size would leave an element that no longer parses.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring call below uses up args, so the second pass that really writes needs its own
  // copy, taken first.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const size_t at = out.size();
    // One extra character makes room for the terminating zero vsnprintf always writes; the second
    // resize cuts it off again. Appending "abc" to a 10-character string goes to 14, then back to
    // 13.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// Colours are packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the cast
// drops the higher bits.
uint8_t Red(D3DCOLOR c) { return static_cast<uint8_t>(c >> 16); }
uint8_t Green(D3DCOLOR c) { return static_cast<uint8_t>(c >> 8); }
uint8_t Blue(D3DCOLOR c) { return static_cast<uint8_t>(c); }

// Attribute names of this format compare exactly, case included (the framework's own lookup
// forgives case).
const char* Attribute(XmlElement* e, const char* name) {
  // The first match wins. An attribute without a value gives an empty string, so null means only
  // that the attribute is absent.
  for (int i = 0; i < e->count; ++i) {
    const XmlEntry& entry = e->entries[i];
    if (entry.kind == kXmlAttribute && entry.attribute && entry.attribute->name &&
        std::strcmp(entry.attribute->name, name) == 0)
      return entry.attribute->value ? entry.attribute->value : "";
  }
  return nullptr;
}

// An absent attribute leaves *out untouched, which is how defaults survive a sparse element. Text
// that is no number still counts as present and stores 0.
bool ReadFloat(XmlElement* e, const char* name, float* out) {
  const char* v = Attribute(e, name);
  if (!v) return false;
  *out = static_cast<float>(std::atof(v));
  return true;
}

bool ReadInt(XmlElement* e, const char* name, int32_t* out) {
  const char* v = Attribute(e, name);
  if (!v) return false;
  *out = std::atoi(v);
  return true;
}

void ReadText(XmlElement* e, const char* name, cString* out) {
  if (const char* v = Attribute(e, name)) out->Assign(v);
}

// The low byte of an integer attribute replaces one colour channel.
void ReadChannel(XmlElement* e, const char* name, D3DCOLOR* colour, int shift) {
  // Only the addressed byte changes: 0xFFF0F0F0 with red="18" and shift 16 becomes 0xFF12F0F0. A
  // value beyond 255 wraps, so 300 stores 44.
  int32_t v;
  if (!ReadInt(e, name, &v)) return;
  *colour = (*colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(v & 0xFF) << shift);
}

// The top byte is never read from the file and keeps what the colour already had.
void ReadColour(XmlElement* e, D3DCOLOR* colour) {
  ReadChannel(e, "red", colour, 16);
  ReadChannel(e, "green", colour, 8);
  ReadChannel(e, "blue", colour, 0);
}

bool Named(XmlElement* e, const char* name) { return e && e->name && std::strcmp(e->name, name) == 0; }

// The index is the attach code, 0 to 3. Writer and reader share this table, so its order must
// follow the SCENE_ATTACH values.
const char* const kAttachNames[4] = {"O", "RH", "LH", "HEAD"};

}  // namespace

std::string EscapeXmlText(const char* text) {
  std::string out;
  // Null text gives an empty result. Each source character is looked at once, so the ampersand of
  // an entity just added is not escaped again.
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += *p;
    }
  }
  return out;
}

cObjectScene::cObjectScene() {
  camera.init();
  bounds = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
}

cObjectScene::~cObjectScene() {
  // Clear comes first because it deactivates the scene while the sky, lights and view are still
  // there.
  Clear();
  sky_box.remove();
  lights.remove();
  main_view.release();
}

void cObjectScene::WriteViewPart(std::string& out) const {
  Append(out,
         "\t<Camera cam_type=\"%d\" pos_x=\"%f\" pos_y=\"%f\" pos_z=\"%f\" h_dir=\"%f\" v_dir=\"%f\" rot_a=\"%f\" "
         "cam_dist=\"%f\" perspect_field=\"%f\" parallel_zoom=\"%f\" />\r\n",
         camera.projection, camera.target.x, camera.target.y, camera.target.z, camera.heading, camera.pitch,
         camera.roll, camera.distance, camera.fov_tangent, camera.ortho_scale);
  // With fog off, only the flag is written; the distances and colour are not stored, and a later
  // read leaves those members as they were.
  if (fog_on)
    Append(out, "\t<Fog fog=\"%d\" near=\"%f\" far=\"%f\" red=\"%d\" green=\"%d\" blue=\"%d\" />\r\n", fog_on, fog_near,
           fog_far, Red(fog_colour), Green(fog_colour), Blue(fog_colour));
  else
    Append(out, "\t<Fog fog=\"%d\" />\r\n", fog_on);
  Append(out, "\t<AmbientLight red=\"%d\" green=\"%d\" blue=\"%d\" />\r\n", Red(lights.ambient), Green(lights.ambient),
         Blue(lights.ambient));
  Append(out,
         "\t<DirectionalLight red=\"%d\" green=\"%d\" blue=\"%d\" brightness=\"%f\" h_dir=\"%f\" v_dir=\"%f\" />\r\n",
         Red(lights.directional), Green(lights.directional), Blue(lights.directional), lights.brightness,
         lights.heading, lights.pitch);
  // The escaped temporary string lives until the end of the full statement, so its c_str pointer
  // is valid throughout the Append call.
  Append(out, "\t<SkyBox name=\"%s\" />\r\n", EscapeXmlText(TextOf(sky_box.name)).c_str());
}

void cObjectScene::WriteActorLine(std::string& out, const SceneActor& a) {
  Append(out, "\t<Actor name=\"%s\" path=\"%s\" animdef=\"%s\"", EscapeXmlText(TextOf(a.name)).c_str(),
         EscapeXmlText(TextOf(a.path)).c_str(), EscapeXmlText(TextOf(a.animdef)).c_str());
  Append(out,
         " pos_x=\"%f\" pos_y=\"%f\" pos_z=\"%f\" h_dir=\"%f\" v_dir=\"%f\" rot_a=\"%f\" scale=\"%f\" "
         "side_color=\"%d\" play_anim=\"%s\" motion_speed=\"%f\"",
         a.position.x, a.position.y, a.position.z, a.heading, a.pitch, a.roll, a.scale, a.side_color,
         EscapeXmlText(TextOf(a.play_anim)).c_str(), a.motion_speed);
  // Codes 0 to 3 go out by name and higher ones as a number. A negative code writes no attribute,
  // and the reader's new record then keeps its default of none.
  if (a.attach >= 0 && a.attach <= 3)
    Append(out, " attach_bone=\"%s\"", kAttachNames[a.attach]);
  else if (a.attach >= 0)
    Append(out, " attach_bone=\"%d\"", a.attach);
  out += " />\r\n";
}

void cObjectScene::WriteParticleLine(std::string& out, const SceneParticle& p) {
  Append(out,
         "\t<Particle name=\"%s\" pos_x=\"%f\" pos_y=\"%f\" pos_z=\"%f\" h_dir=\"%f\" v_dir=\"%f\" rot_a=\"%f\" />\r\n",
         EscapeXmlText(TextOf(p.name)).c_str(), p.position.x, p.position.y, p.position.z, p.heading, p.pitch, p.roll);
}

bool cObjectScene::WriteFile(cFile& file, const std::string& text) {
  // Success means that every byte was taken. The file is closed in either case before the result
  // is returned.
  const bool ok = file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  file.Close();
  return ok;
}

bool cObjectScene::Write(const char* path) const {
  cFile file;
  // The file is opened before any text is built, so a null path or a failed open ends here at no
  // further cost.
  if (!path || !file.Open(path, 2)) return false;
  std::string out = "<ObjectScene>\r\n";
  WriteViewPart(out);
  // List order is kept because an attached actor depends on the one placed before it.
  for (const auto& a : actors) WriteActorLine(out, *a);
  for (const auto& p : particles) WriteParticleLine(out, *p);
  out += "</ObjectScene>\r\n";
  return WriteFile(file, out);
}

bool cObjectScene::Load(const char* path) {
  // Clearing comes before the path is checked, so a failed load also leaves both lists empty.
  Clear();
  cXMLFile xml;
  if (!path || !xml.SetFileName(path) || !xml.Load()) return false;
  XmlElement* root = xml.FindRoot("ObjectScene");
  // The root is compared again by exact name, which also covers a null result.
  if (Named(root, "ObjectScene")) return ReadChildren(xml, root);
  root = xml.FindRoot("RandomObjectScene");
  if (!Named(root, "RandomObjectScene")) return false;
  XmlElement* chosen = nullptr;
  int32_t n = 0;
  for (int i = 0; i < root->count; ++i) {
    if (root->entries[i].kind != kXmlElement || !Named(root->entries[i].element, "ObjectScene")) continue;
    ++n;
    // Picks one scene in a single pass without counting first: the n-th candidate replaces the
    // choice with chance 1 in n, given an even die. With three scenes, the first stays with 1/2
    // times 2/3, which is 1/3, the same as the others. The first is taken without a roll.
    if (!chosen || cDice::GetInstance()->RollDie(n) == 1) chosen = root->entries[i].element;
  }
  return chosen ? ReadChildren(xml, chosen) : false;
}

bool cObjectScene::ReadChildren(cXMLFile& xml, XmlElement* parent) {
  // Entries that are not elements are skipped, and the first element refused ends the reading.
  for (int i = 0; i < parent->count; ++i)
    if (parent->entries[i].kind == kXmlElement && parent->entries[i].element &&
        !ReadElement(xml, parent->entries[i].element))
      return false;
  return true;
}

bool cObjectScene::ReadElement(cXMLFile&, XmlElement* e) {
  if (Named(e, "Camera")) {
    // The current projection is the starting value, so a missing cam_type changes nothing. The
    // other view attributes work the same way.
    int32_t type = camera.projection;
    ReadInt(e, "cam_type", &type);
    camera.projection = type;
    ReadFloat(e, "pos_x", &camera.target.x);
    ReadFloat(e, "pos_y", &camera.target.y);
    ReadFloat(e, "pos_z", &camera.target.z);
    ReadFloat(e, "h_dir", &camera.heading);
    ReadFloat(e, "v_dir", &camera.pitch);
    ReadFloat(e, "rot_a", &camera.roll);
    ReadFloat(e, "cam_dist", &camera.distance);
    ReadFloat(e, "perspect_field", &camera.fov_tangent);
    ReadFloat(e, "parallel_zoom", &camera.ortho_scale);
    // Set by the element's mere presence, even if it has no attributes; GetCamera answers from
    // then on.
    camera_set = 1;
  } else if (Named(e, "Fog")) {
    float on;
    // The flag is read as a float and cut to a whole number, so "1.000000" gives 1 and "0.5" gives
    // 0.
    if (ReadFloat(e, "fog", &on)) fog_on = static_cast<uint8_t>(static_cast<int32_t>(on));
    ReadFloat(e, "near", &fog_near);
    ReadFloat(e, "far", &fog_far);
    ReadColour(e, &fog_colour);
  } else if (Named(e, "AmbientLight")) {
    ReadColour(e, &lights.ambient);
  } else if (Named(e, "DirectionalLight")) {
    ReadColour(e, &lights.directional);
    ReadFloat(e, "brightness", &lights.brightness);
    ReadFloat(e, "h_dir", &lights.heading);
    ReadFloat(e, "v_dir", &lights.pitch);
  } else if (Named(e, "SkyBox")) {
    ReadText(e, "name", &sky_box.name);
  } else if (Named(e, "Actor")) {
    auto a = std::make_unique<SceneActor>();
    ReadText(e, "name", &a->name);
    ReadText(e, "path", &a->path);
    ReadText(e, "animdef", &a->animdef);
    ReadText(e, "play_anim", &a->play_anim);
    ReadFloat(e, "pos_x", &a->position.x);
    ReadFloat(e, "pos_y", &a->position.y);
    ReadFloat(e, "pos_z", &a->position.z);
    ReadFloat(e, "h_dir", &a->heading);
    ReadFloat(e, "v_dir", &a->pitch);
    ReadFloat(e, "rot_a", &a->roll);
    ReadFloat(e, "scale", &a->scale);
    ReadFloat(e, "motion_speed", &a->motion_speed);
    // Files of the writer carry "side_color"; older hand-made ones "scale_color". Both are read
    // so that a written scene keeps its side colours.
    ReadInt(e, "scale_color", &a->side_color);
    // Read last, so side_color wins when an element has both names.
    ReadInt(e, "side_color", &a->side_color);
    if (const char* bone = Attribute(e, "attach_bone")) {
      // The number is taken first, then a known name overrides it: "LH" ends as 2, while "7"
      // matches no name and stays 7.
      a->attach = std::atoi(bone);
      for (int32_t code = 0; code < 4; ++code)
        if (std::strcmp(bone, kAttachNames[code]) == 0) a->attach = code;
    }
    actors.push_back(std::move(a));
  } else if (Named(e, "Particle")) {
    auto p = std::make_unique<SceneParticle>();
    ReadText(e, "name", &p->name);
    ReadFloat(e, "pos_x", &p->position.x);
    ReadFloat(e, "pos_y", &p->position.y);
    ReadFloat(e, "pos_z", &p->position.z);
    ReadFloat(e, "h_dir", &p->heading);
    ReadFloat(e, "v_dir", &p->pitch);
    ReadFloat(e, "rot_a", &p->roll);
    particles.push_back(std::move(p));
  }
  // Unknown elements are passed over without failing the load.
  return true;
}

void cObjectScene::Clear() {
  // Must run before the lists are emptied, since the records own the actors, definitions and
  // emitters used while the scene is active.
  Deactivate();
  actors.clear();
  particles.clear();
}

void cObjectScene::SetCamera(View* view) {
  if (!view) return;
  // The view's camera is copied into the scene, and the flag makes it count as set; a null view
  // changes neither.
  view->get_camera(&camera);
  camera_set = 1;
}

CameraParams* cObjectScene::GetCamera(CameraParams* out) const {
  // On a null return, out has not been written.
  if (!camera_set || !out) return nullptr;
  *out = camera;
  return out;
}
