// The settings classes name their registry values once, in a member template
//
//   template <class F> void Fields(F& f);
//
// that writes them (SettingsWriter, the class's Save), reads them (SettingsReader, its Load)
// and prints them (SettingsDumper, for logs and failing tests). A value is named with how a
// missing one reads: kept as it is, or a stated default; a value with a stated range is taken
// only within it. Steps that belong to reading alone (a retired value mapped, the adapter
// detection between two values) stand in the list under `F::kReading`.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "Framework/Base/cString.h"
#include "Game/Settings/Settings.h"

// Writes every value into the settings' key.
template <class S>
class SettingsWriter {
public:
  static constexpr bool kReading = false;
  explicit SettingsWriter(S& s) : m_s(s) {}

  bool Has(const char* name) { return m_s.HasValue(name); }
  void Int(const char* name, int32_t& v, int32_t = 0) { m_s.SetInt(name, v); }
  void IntIn(const char* name, int32_t& v, int32_t, int32_t, int32_t) { m_s.SetInt(name, v); }
  void Float(const char* name, float& v, float = 0.0f) { m_s.SetFloat(name, v); }
  void Text(const char* name, cString& v) { m_s.SetString(name, v); }
  void Text(const char* name, cString& v, const char*) { m_s.SetString(name, v); }
  void Bool(const char* name, bool& v) { m_s.SetBool(name, v); }
  // A switch stored as 1 or 0; a stored value above 0 reads as on.
  template <class T>
  void Switch(const char* name, T& v) {
    m_s.SetInt(name, v ? 1 : 0);
  }
  // A factor stored in hundredths.
  void Percent(const char* name, float& v, int32_t) { m_s.SetInt(name, static_cast<int32_t>(v * 100.0f + 0.5f)); }
  // The value kept as it is when the key lacks it: each form says what a missing one gives.
  void KeepInt(const char* name, int32_t& v) { m_s.SetInt(name, v); }
  void KeepFloat(const char* name, float& v) { m_s.SetFloat(name, v); }
  void KeepText(const char* name, cString& v) { m_s.SetString(name, v); }
  void KeepBool(const char* name, bool& v) { m_s.SetBool(name, v); }

private:
  S& m_s;
};

// Reads every value from the settings' key.
template <class S>
class SettingsReader {
public:
  static constexpr bool kReading = true;
  SettingsReader(S& s, const char* section) : m_s(s), m_section(section) {}

  bool Has(const char* name) { return m_s.HasValue(name); }
  void Int(const char* name, int32_t& v, int32_t missing = 0) { v = Has(name) ? m_s.GetInt(name) : missing; }
  // A stored value outside low..high is said in the log and the missing one used.
  void IntIn(const char* name, int32_t& v, int32_t low, int32_t high, int32_t missing) {
    if (!Has(name)) {
      v = missing;
      return;
    }
    const int32_t stored = m_s.GetInt(name);
    if (stored >= low && stored <= high) {
      v = stored;
      return;
    }
    ReportSettingOutOfRange(m_section, name, stored, missing);
    v = missing;
  }
  void Float(const char* name, float& v, float missing = 0.0f) { v = Has(name) ? m_s.GetFloat(name) : missing; }
  void Text(const char* name, cString& v) { v = m_s.GetString(name); }
  void Text(const char* name, cString& v, const char* missing) {
    v = Has(name) ? m_s.GetString(name) : cString(missing);
  }
  void Bool(const char* name, bool& v) { v = m_s.GetBool(name); }
  template <class T>
  void Switch(const char* name, T& v) {
    v = m_s.GetInt(name) > 0 ? 1 : 0;
  }
  void Percent(const char* name, float& v, int32_t missing) {
    int32_t hundredths = missing;
    Int(name, hundredths, missing);
    v = static_cast<float>(hundredths) / 100.0f;
  }
  void KeepInt(const char* name, int32_t& v) {
    if (Has(name)) v = m_s.GetInt(name);
  }
  void KeepFloat(const char* name, float& v) {
    if (Has(name)) v = m_s.GetFloat(name);
  }
  void KeepText(const char* name, cString& v) {
    if (Has(name)) v = m_s.GetString(name);
  }
  void KeepBool(const char* name, bool& v) {
    if (Has(name)) v = m_s.GetBool(name);
  }

private:
  S& m_s;
  const char* m_section;
};

// Prints each value as "name = value", one per line.
class SettingsDumper {
public:
  static constexpr bool kReading = false;

  bool Has(const char*) { return true; }
  void Int(const char* name, int32_t& v, int32_t = 0) { Line(name, std::to_string(v)); }
  void IntIn(const char* name, int32_t& v, int32_t, int32_t, int32_t) { Line(name, std::to_string(v)); }
  void Float(const char* name, float& v, float = 0.0f) { Line(name, std::to_string(v)); }
  void Text(const char* name, cString& v, const char* = nullptr) {
    Line(name, std::string("\"") + (v.GetText() ? v.GetText() : "") + "\"");
  }
  void Bool(const char* name, bool& v) { Line(name, v ? "true" : "false"); }
  template <class T>
  void Switch(const char* name, T& v) {
    Line(name, v ? "1" : "0");
  }
  void Percent(const char* name, float& v, int32_t) { Line(name, std::to_string(v)); }
  void KeepInt(const char* name, int32_t& v) { Int(name, v); }
  void KeepFloat(const char* name, float& v) { Float(name, v); }
  void KeepText(const char* name, cString& v) { Text(name, v); }
  void KeepBool(const char* name, bool& v) { Bool(name, v); }

  const std::string& Text() const { return m_text; }

private:
  void Line(const char* name, const std::string& value) { m_text += std::string(name) + " = " + value + "\n"; }
  std::string m_text;
};

template <class S>
void SaveSettingsFields(S& s) {
  SettingsWriter<S> out(s);
  s.Fields(out);
}

template <class S>
void LoadSettingsFields(S& s) {
  SettingsReader<S> in(s, S::SectionName());
  s.Fields(in);
}

template <class S>
std::string DumpSettings(S& s) {
  SettingsDumper out;
  s.Fields(out);
  return out.Text();
}
