// The game keeps its user options in the registry, one key per section under
// "Software\Tessaly\Quelmarch". The three settings classes share this small frame: the value
// operations over a registry key, the key path formed from the section name, and the rule that
// nothing reaches the registry until the owner calls Save.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Framework/Base/cString.h"
#include "Framework/Services/cRegistryKey.h"

// The title that names the game's keys below the firm's.
constexpr const char* kSettingsTitle = "Quelmarch";

// A change that could not be stored: the player is told once per run, in a box and in the
// start-up log, instead of every later change being lost unseen.
void ReportSettingsNotStored();
// A stored value outside what its readers take: the start-up log says which and what is used.
void ReportSettingOutOfRange(const char* section, const char* name, int32_t stored, int32_t used);
// Tests start each case as a fresh run.
void ResetSettingsReportsForTesting();

class ISettings {
public:
  // Forms the section's key, creates it when absent, then loads.
  virtual void Open() = 0;
  // Forgets the key; nothing is saved.
  virtual void Close() = 0;
  virtual void Save() = 0;
  virtual void Load() = 0;
  virtual ~ISettings() {}
  // Missing values read as 0, 0.0, empty text, false; so does a float that is no finite number.
  virtual int32_t GetInt(const char* name) = 0;
  virtual float GetFloat(const char* name) = 0;
  // By value: the caller owns the copy.
  virtual cString GetString(const char* name) = 0;
  virtual bool HasValue(const char* name) = 0;
  virtual bool SetInt(const char* name, int32_t value) = 0;
  virtual bool SetFloat(const char* name, float value) = 0;
  // False for texts over 254 characters; nothing is written then.
  virtual bool SetString(const char* name, const cString& value) = 0;
};

// Setters only assign and closing does not save: values reach the registry through Save.
struct SaveOnCommand {
  static constexpr bool kSaveOnClose = false;
  static constexpr bool kSaveOnSet = false;
};

template <class T>
class RegistryStoragePolicy {
public:
  // "Software\Tessaly\<title>\<section>" under the current user; created when absent.
  bool OpenKey() {
    cString path;
    path.Format("Software\\Tessaly\\%s\\%s", kSettingsTitle, T::SectionName());
    // A damaged store is refused once and set aside; the fresh one in its place takes the key.
    return m_Key.Open(path, true) || m_Key.Open(path, true);
  }

  cRegistryKey m_Key;
};

template <class T, class Storage, class SavePolicy>
class SettingsImp : public ISettings, public Storage {
public:
  void Open() override {
    this->OpenKey();
    Load();
  }
  void Close() override {
    if (SavePolicy::kSaveOnClose) Save();
    this->m_Key.Close();
  }
  int32_t GetInt(const char* name) override { return this->m_Key.GetInt(name, 0); }
  float GetFloat(const char* name) override {
    const float value = this->m_Key.GetFloat(name, 0.0f);
    // A stored value that is no finite number reads as a missing one: a NaN would pass every
    // clamp after it.
    return std::isfinite(value) ? value : 0.0f;
  }
  cString GetString(const char* name) override { return this->m_Key.GetString(name, ""); }
  bool HasValue(const char* name) override { return this->m_Key.HasValue(name); }
  bool SetInt(const char* name, int32_t value) override { return Stored(this->m_Key.SetInt(name, value)); }
  bool SetFloat(const char* name, float value) override { return Stored(this->m_Key.SetFloat(name, value)); }
  bool SetString(const char* name, const cString& value) override {
    const bool ok = this->m_Key.SetString(name, value);
    // A text over the limit is the caller's refusal, not a store that fails.
    return value.GetLength() > cRegistryKey::kMaxText ? ok : Stored(ok);
  }
  virtual bool GetBool(const char* name) { return this->m_Key.GetBool(name, 0) != 0; }
  virtual bool SetBool(const char* name, bool value) { return Stored(this->m_Key.SetBool(name, value ? 1 : 0)); }

  ~SettingsImp() override { this->m_Key.Close(); }

protected:
  static bool Stored(bool ok) {
    if (!ok) ReportSettingsNotStored();
    return ok;
  }
  // A stored integer within low..high, else the value used when it is missing (said in the log).
  int32_t IntInRange(const char* name, int32_t low, int32_t high, int32_t missing) {
    if (!HasValue(name)) return missing;
    const int32_t value = GetInt(name);
    if (value >= low && value <= high) return value;
    ReportSettingOutOfRange(T::SectionName(), name, value, missing);
    return missing;
  }

  // The one object of T: made on first use and ended when the process exits.
  static T* Instance(bool create) {
    if (!s_Instance && create) {
      s_Instance = new T();
      static bool registered = false;
      if (!registered) {
        registered = true;
        std::atexit(&SettingsImp::DestroyAtExit);
      }
    }
    return s_Instance;
  }
  static void DestroyOne() {
    T* instance = s_Instance;
    s_Instance = nullptr;
    delete instance;
  }

private:
  static void DestroyAtExit() { DestroyOne(); }
  static inline T* s_Instance = nullptr;
};
