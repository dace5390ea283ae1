/*
 * Ties the widgets of the environment pane to cEnvironmentSettings. Handle stores a changed
 * widget's value together with a dirty mark, calls Apply and then Refresh, which writes the
 * settings back to the widgets. The kSliders table describes each slider, and three functions
 * convert between bar position, stored value and label. The sky and sound lists follow the order
 * of their managers' entries, so a chosen line is also an index there. A new sky leads to a
 * question, whose answer arrives later in OnSkyAnswer.
 */
#include "Game/Editor/cEnvironmentPane.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cSettingsPane.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"

namespace {

enum : int32_t { kReset = 200, kFogOn = 225, kSky = 230, kSound = 240, kBack = 55 };

// One degree in radians, pi / 180. The angles are stored in radians and shown in degrees.
constexpr float kDegree = 0.017453292f;

// How a slider's position becomes its field and back, and what its label shows.
enum class Scale { kColour, kIntensity, kHeading, kElevation, kFogDistance };

// Either field points straight at the value, or it is null and index picks a component of the
// colour that ColourOf finds from the widget id.
struct Slider {
  int32_t widget;
  const char* bar;
  const char* label;
  const char* tag;
  Scale scale;
  float cEnvironmentSettings::*field;
  int index;  // within a colour, else 0
  uint8_t cEnvironmentSettings::*dirty;
};

// The ids serve for more than the lookup: ColourOf tells the colours apart by their range, and
// StoreSlider knows the two fog distances as 223 and 224. Renumbering a row means changing those
// too.
const Slider kSliders[] = {
    {210, "scroll_amb_r", "str_amb_r", "[REDN]", Scale::kColour, nullptr, 0, &cEnvironmentSettings::m_ambientDirty},
    {211, "scroll_amb_g", "str_amb_g", "[GREENN]", Scale::kColour, nullptr, 1, &cEnvironmentSettings::m_ambientDirty},
    {212, "scroll_amb_b", "str_amb_b", "[BLUEN]", Scale::kColour, nullptr, 2, &cEnvironmentSettings::m_ambientDirty},
    {215, "scroll_dir_r", "str_dir_r", "[REDN]", Scale::kColour, nullptr, 0, &cEnvironmentSettings::m_directionalDirty},
    {216, "scroll_dir_g", "str_dir_g", "[GREENN]", Scale::kColour, nullptr, 1,
     &cEnvironmentSettings::m_directionalDirty},
    {217, "scroll_dir_b", "str_dir_b", "[BLUEN]", Scale::kColour, nullptr, 2,
     &cEnvironmentSettings::m_directionalDirty},
    {214, "scroll_dir_i", "str_dir_i", "[INTENSITYN]", Scale::kIntensity,
     &cEnvironmentSettings::m_directionalBrightness, 0, &cEnvironmentSettings::m_directionalDirty},
    {218, "scroll_dir_h", "str_dir_h", "[DIRECTIONN]", Scale::kHeading, &cEnvironmentSettings::m_directionalHeading, 0,
     &cEnvironmentSettings::m_directionalDirty},
    {219, "scroll_dir_v", "str_dir_v", "[ANGLEN]", Scale::kElevation, &cEnvironmentSettings::m_directionalPitch, 0,
     &cEnvironmentSettings::m_directionalDirty},
    {220, "scroll_fog_r", "str_fog_r", "[REDN]", Scale::kColour, nullptr, 0, &cEnvironmentSettings::m_fogDirty},
    {221, "scroll_fog_g", "str_fog_g", "[GREENN]", Scale::kColour, nullptr, 1, &cEnvironmentSettings::m_fogDirty},
    {222, "scroll_fog_b", "str_fog_b", "[BLUEN]", Scale::kColour, nullptr, 2, &cEnvironmentSettings::m_fogDirty},
    {223, "scroll_fog_n", "str_fog_n", "[NEARFOGN]", Scale::kFogDistance, &cEnvironmentSettings::m_fogNear, 0,
     &cEnvironmentSettings::m_fogDirty},
    {224, "scroll_fog_f", "str_fog_f", "[FARFOGN]", Scale::kFogDistance, &cEnvironmentSettings::m_fogFar, 0,
     &cEnvironmentSettings::m_fogDirty},
};

// The colour a colour slider moves: ambient, directional or fog, by its id.
float* ColourOf(cEnvironmentSettings* env, int32_t widget) {
  // Only rows without a field get here: 210 to 212 are ambient, 215 to 217 directional and 220 to
  // 222 fog. Slider 214 lies below 215 but has its own field and never asks.
  if (widget < 215) return env->m_ambientColor;
  if (widget < 220) return env->m_directionalColor;
  return env->m_fogColor;
}

// Returns a reference, so that StoreSlider can write through it what Refresh reads.
float& FieldOf(cEnvironmentSettings* env, const Slider& s) {
  return s.field ? env->*s.field : ColourOf(env, s.widget)[s.index];
}

// Bar position to stored value. Position 50 is a colour of 0.5; position 40 is an elevation of 40
// + 10 = 50 degrees, in radians about 0.873; position 30 is a fog distance of 1500. Intensity
// stops at 2, however far the bar goes.
float ValueFrom(const Slider& s, int32_t p) {
  switch (s.scale) {
    case Scale::kColour: return static_cast<float>(p) / 100.0f;
    case Scale::kIntensity: return std::min(static_cast<float>(p) / 100.0f, 2.0f);
    case Scale::kHeading: return static_cast<float>(p) * kDegree;
    case Scale::kElevation: return static_cast<float>(p + 10) * kDegree;
    case Scale::kFogDistance: return static_cast<float>(p) * 50.0f;
  }
  return 0.0f;
}

// The inverse of ValueFrom, with fractions cut off: a fog distance of 1520 gives 30.4 and so
// position 30, while the label, made from the stored value, still shows 1520.
int32_t PositionFrom(const Slider& s, float v) {
  switch (s.scale) {
    case Scale::kColour:
    case Scale::kIntensity: return static_cast<int32_t>(v * 100.0f);
    // In double, as the label: a stored 50 degrees shows 40, not 39.
    case Scale::kHeading: return static_cast<int32_t>(static_cast<double>(v) / kDegree);
    case Scale::kElevation: return static_cast<int32_t>(static_cast<double>(v) / kDegree - 10.0);
    case Scale::kFogDistance: return static_cast<int32_t>(v / 50.0f);
  }
  return 0;
}

// The label shows the real angle and not the bar position: an elevation bar at 40 is labelled 50.
// Colours and intensity show their stored value as it is.
FormatValue LabelFrom(const Slider& s, float v) {
  switch (s.scale) {
    case Scale::kHeading:
    case Scale::kElevation: return FormatValue::Real(static_cast<double>(v) / kDegree);
    case Scale::kFogDistance: return FormatValue::Int(static_cast<int32_t>(v));
    default: return FormatValue::Real(v);
  }
}

// The first entry whose file is exactly the given one, -1 for none.
template <class Entry>
int16_t FindByFile(const std::vector<Entry>& list, const char* file) {
  // A missing text counts as empty on both sides, since strcmp must not be given null. The
  // comparison is case-sensitive, and of two entries with the same file the first wins.
  for (size_t i = 0; i < list.size(); ++i)
    if (std::strcmp(list[i].file.GetText() ? list[i].file.GetText() : "", file ? file : "") == 0)
      return static_cast<int16_t>(i);
  return -1;
}

// Selects the entry of the file in the drop list; a file the list no longer offers becomes the
// first one's, marked to reach the scene with the next apply.
template <class Entry>
void SelectOffered(cDropList* drop, const std::vector<Entry>& list, cString& file, uint8_t& dirty) {
  if (!drop) return;
  int16_t found = FindByFile(list, file.GetText());
  // With an empty list there is nothing to fall back on: the file is kept unmarked and the
  // selection becomes -1.
  if (found < 0 && !list.empty()) {
    found = 0;
    file = list.front().file;
    dirty = 1;
  }
  drop->SetSelection(found);
}

// The other way: the drop list's chosen entry becomes the file, marked for the next apply;
// false when the choice names no entry.
template <class Entry>
bool TakeChosen(cVorlMenu* pane, const char* name, const std::vector<Entry>& list, cString& file, uint8_t& dirty) {
  const int32_t choice = DropChoice(pane, name, -1);
  if (choice < 0 || choice >= static_cast<int32_t>(list.size())) return false;
  // The line number is used directly as an index, which holds only while the drop list has the
  // same order as the manager's list; FillLists keeps it so.
  file = list[static_cast<size_t>(choice)].file;
  dirty = 1;
  return true;
}

void StoreSlider(cVorlMenu* pane, cEnvironmentSettings* env, const Slider& s) {
  const int32_t p = ScrollPosition(pane, s.bar, 0);
  FieldOf(env, s) = ValueFrom(s, p);
  env->*s.dirty = 1;
  // The fog distances stay ordered: the one moved drags the other along.
  if (s.widget == 223 && env->m_fogNear > env->m_fogFar) env->m_fogFar = env->m_fogNear;
  // A far distance moved to 1000 under a near one of 1500 pulls the near one down to 1000. Both
  // share the fog's dirty mark set above, so the dragged value needs no mark of its own.
  if (s.widget == 224 && env->m_fogFar < env->m_fogNear) env->m_fogNear = env->m_fogFar;
}

void AskAboutSky() {
  cYesNoMenu::GetInstance()->Ask(editor::Text("[SKY_ENV0]"), editor::Text("[SKY_ENV1]"), &cEnvironmentPane::OnSkyAnswer,
                                 editor::Text("[YES]"), editor::Text("[NO]"), 0);
}

// Returns -1 only when the pane or the settings are missing. Apart from going back, each case ends
// in the Refresh below, which also shows values that changed along with the widget, such as a
// dragged fog distance.
int16_t Handle(cSimpleMenu<cEnvironmentPane>*, int32_t widget) {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  cEnvironmentPane* pane = cEnvironmentPane::HasInstance() ? cEnvironmentPane::GetInstance() : nullptr;
  if (!pane || !env) return -1;
  bool skyChosen = false;
  switch (widget) {
    case kReset:
      env->SetDefaults();
      // Runs before Apply because it ends in Refresh, which may replace a default sky or sound
      // that is not offered and mark the replacement; that then reaches the scene with this same
      // Apply.
      pane->FillLists();
      env->Apply();
      break;
    case kFogOn:
      env->m_fogEnabled = editor::ValueOf(pane, "check_fog", 0) != 0 ? 1 : 0;
      env->m_fogDirty = 1;
      env->Apply();
      break;
    case kSky:
      skyChosen = TakeChosen(pane, "drop_sky", cSkyManager::GetInstance()->m_presets, env->m_skyName, env->m_skyDirty);
      if (skyChosen) env->Apply();
      break;
    case kSound:
      if (TakeChosen(pane, "drop_ambsound", cEnvSoundManager::GetInstance()->m_entries, env->m_soundFile,
                     env->m_soundDirty))
        env->Apply();
      break;
    case kBack:
      // Returns straight away, since a closed pane needs no Refresh.
      pane->Close();
      if (cSettingsPane* settings = cSettingsPane::GetInstance()) settings->Open(-1, -1);
      return 0;
    default:
      for (const Slider& s : kSliders)
        if (s.widget == widget) {
          StoreSlider(pane, env, s);
          env->Apply();
        }
      break;
  }
  pane->Refresh();
  // Asked last, when the new sky is already applied and shown; the answer only decides about the
  // rest of its preset.
  if (skyChosen) AskAboutSky();
  return 0;
}

}  // namespace

cEnvironmentPane::cEnvironmentPane() {
  Build("Assets\\Screens\\EnvironmentPane.xml", &Handle);
  FillLists();
}

int16_t cEnvironmentPane::OnOpen() {
  // Filled again on every opening, although the constructor did it too, so that changes made to
  // the settings while the pane was closed are shown.
  FillLists();
  return 0;
}

// Adds one line for each entry in the managers' order. An entry without text becomes an empty line
// instead of being skipped, or the lines after it would point to the wrong entries. Clearing loses
// the selection, which the closing Refresh sets again.
void cEnvironmentPane::FillLists() {
  if (cDropList* sky = FindDropList(this, "drop_sky")) {
    sky->Clear();
    for (const SkyPreset& preset : cSkyManager::GetInstance()->m_presets)
      sky->AddItem(preset.text.GetText() ? preset.text.GetText() : "");
  }
  if (cDropList* sound = FindDropList(this, "drop_ambsound")) {
    sound->Clear();
    for (const EnvSoundEntry& entry : cEnvSoundManager::GetInstance()->m_entries)
      sound->AddItem(entry.text.GetText() ? entry.text.GetText() : "");
  }
  Refresh();
}

void cEnvironmentPane::Refresh() {
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  for (const Slider& s : kSliders) {
    const float v = FieldOf(env, s);
    editor::SetValue(this, s.bar, PositionFrom(s, v));
    const FormatValue label = LabelFrom(s, v);
    editor::ShowFormatted(this, s.label, s.tag, &label, 1);
  }
  editor::SetValue(this, "check_fog", env->m_fogEnabled ? 1 : 0);

  // A sky or sound no longer offered gives way to the first one offered.
  SelectOffered(FindDropList(this, "drop_sky"), cSkyManager::GetInstance()->m_presets, env->m_skyName, env->m_skyDirty);
  SelectOffered(FindDropList(this, "drop_ambsound"), cEnvSoundManager::GetInstance()->m_entries, env->m_soundFile,
                env->m_soundDirty);
}

// Static, since the answer comes through a callback and the pane may have closed in the meantime.
// The preset is found by the sky name the settings hold now; a no leaves everything as it is.
void cEnvironmentPane::OnSkyAnswer(bool yes) {
  if (!yes) return;
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  cSkyManager* skies = cSkyManager::GetInstance();
  const int16_t found = FindByFile(skies->m_presets, env->GetSkyName());
  if (found >= 0) skies->ApplyPreset(found);
  if (HasInstance()) GetInstance()->Refresh();
}
