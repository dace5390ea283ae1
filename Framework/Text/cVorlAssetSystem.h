// Screens and widgets name assets by tag; the asset system turns a tag into a ready object.
// The assets come from asset library XML files ("Assets\Assets.xml"), read once at start-up;
// references between them are followed once every library is in (Resolve). Lookups go
// through a balanced search tree built from the tag-sorted list whenever the list changed.
// The game registers its drawing and sound code by name for the user assets.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Text/cAsset.h"

class cUserAssetFunctionArray {
public:
  enum { kGrowth = 8 };

  cUserAssetFunctionArray();
  virtual ~cUserAssetFunctionArray();

  cUserAssetFunctionArray(const cUserAssetFunctionArray&) = delete;
  cUserAssetFunctionArray& operator=(const cUserAssetFunctionArray&) = delete;

  // A name may be registered twice; lookups find the first. False when memory runs out.
  bool Add(const char* name, UserAssetFunction function);
  void Remove(const char* name);
  // Case-sensitive; null when none.
  UserAssetFunction Find(const char* name) const;

  int32_t GetCount() const { return m_Count; }
  int32_t GetCapacity() const { return m_Capacity; }

private:
  bool Grow();

  int32_t m_Growth;
  cString* m_Names;
  UserAssetFunction* m_Functions;
  uint8_t* m_Used;
  int32_t m_Capacity;
  int32_t m_Count;
};

class cVorlAssetSystem : public SingletonBase<cVorlAssetSystem> {
public:
  // The game's start-up and close.
  static void Open();
  static bool AddLibrary(const char* fileName);
  static bool Resolve();
  static void Close();

  static void DestroyInstance();

  virtual ~cVorlAssetSystem();

  // A library that cannot be read, or whose root is not "Assets", adds nothing and gives false,
  // so that the caller can tell the player which file is broken.
  bool LoadLibrary(const char* fileName);
  // Takes ownership; the newest asset heads the list.
  void AddAsset(cAsset* asset);
  void RemoveAsset(const char* tag, bool deleteIt);
  void RemoveAll();
  // Null for a null or unknown tag.
  cAsset* FindAsset(const char* tag);
  // In list order (newest first); stops at the first failure.
  bool ResolveAssets();
  void PreloadAll();

  // Every user asset is resolved again so that it picks the function up (or drops it).
  void RegisterUserFunction(const char* name, UserAssetFunction function);
  void UnregisterUserFunction(const char* name);
  UserAssetFunction FindUserFunction(const char* name);

  cAsset* GetFirstAsset() const { return m_Assets; }

private:
  cVorlAssetSystem();
  friend class Singleton<cVorlAssetSystem>;
  cVorlAssetSystem(const cVorlAssetSystem&) = delete;
  cVorlAssetSystem& operator=(const cVorlAssetSystem&) = delete;

  void BuildIndex();
  void ResolveUserAssets();

  cAsset* m_Assets;
  cAsset* m_Root;
  uint8_t m_Stale;
  cUserAssetFunctionArray* m_Functions;
};
