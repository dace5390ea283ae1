/*
 * Reads asset libraries from XML into a singly linked list that owns its assets, and finds them by
 * tag through a tree laid over the same nodes. A change to the list only marks the tree stale; the
 * next lookup sorts the tags and builds it anew. Start-up opens a fresh system, adds the libraries
 * and then resolves, since an asset may name one that is read later. Registered callbacks sit in a
 * separate slot array, and a change there resolves the user-defined assets again.
 */
#include "Framework/Text/cVorlAssetSystem.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cAssetAnimation.h"
#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cAssetColor.h"
#include "Framework/Text/cAssetCursor.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cAssetSound.h"
#include "Framework/Text/cAssetUserGraphic.h"
#include "Framework/Text/cAssetUserSound.h"

// --- User functions -------------------------------------------------------------------------

cUserAssetFunctionArray::cUserAssetFunctionArray()
    : m_Growth(kGrowth), m_Names(nullptr), m_Functions(nullptr), m_Used(nullptr), m_Capacity(0), m_Count(0) {}

cUserAssetFunctionArray::~cUserAssetFunctionArray() {
  delete[] m_Names;
  delete[] m_Functions;
  delete[] m_Used;
}

// Fills three larger arrays before the old ones are let go, so a failed allocation leaves the
// table as it was. Capacity goes from 0 to 8 on the first Add, then to 16, 24 and so on.
bool cUserAssetFunctionArray::Grow() {
  const int32_t capacity = m_Capacity + m_Growth;
  cString* names = new (std::nothrow) cString[capacity];
  UserAssetFunction* functions = new (std::nothrow) UserAssetFunction[capacity];
  uint8_t* used = new (std::nothrow) uint8_t[capacity];
  if (!names || !functions || !used) {
    delete[] names;
    delete[] functions;
    delete[] used;
    return false;
  }
  for (int32_t i = 0; i < capacity; ++i) {
    if (i < m_Capacity) {
      names[i] = m_Names[i];
      functions[i] = m_Functions[i];
      used[i] = m_Used[i];
    } else {
      names[i] = "";
      functions[i] = nullptr;
      used[i] = 0;
    }
  }
  delete[] m_Names;
  delete[] m_Functions;
  delete[] m_Used;
  m_Names = names;
  m_Functions = functions;
  m_Used = used;
  m_Capacity = capacity;
  return true;
}

bool cUserAssetFunctionArray::Add(const char* name, UserAssetFunction function) {
  if (m_Count >= m_Capacity && !Grow()) return false;
  // The lowest free slot is taken, also one that Remove left open, so slot order need not be the
  // order of registration. With A and B in slots 0 and 1, removing A and adding B again puts the
  // new B in slot 0, where Find meets it first.
  for (int32_t i = 0; i < m_Capacity; ++i) {
    if (m_Used[i]) continue;
    m_Names[i] = name ? name : "";
    m_Functions[i] = function;
    m_Used[i] = 1;
    ++m_Count;
    return true;
  }
  return false;
}

void cUserAssetFunctionArray::Remove(const char* name) {
  if (!name) return;
  for (int32_t i = 0; i < m_Capacity; ++i) {
    // A null text counts as empty, since strcmp needs a real string. Only the first match goes; a
    // second entry of the same name stays and is what Find gives afterwards.
    if (!m_Used[i] || std::strcmp(m_Names[i].GetText() ? m_Names[i].GetText() : "", name) != 0) continue;
    m_Names[i] = "";
    m_Functions[i] = nullptr;
    m_Used[i] = 0;
    --m_Count;
    return;
  }
}

UserAssetFunction cUserAssetFunctionArray::Find(const char* name) const {
  if (!name) return nullptr;
  for (int32_t i = 0; i < m_Capacity; ++i)
    if (m_Used[i] && std::strcmp(m_Names[i].GetText() ? m_Names[i].GetText() : "", name) == 0) return m_Functions[i];
  return nullptr;
}

// --- The asset system -----------------------------------------------------------------------

void cVorlAssetSystem::Open() {
  Close();
  GetInstance()->RemoveAll();
}

bool cVorlAssetSystem::AddLibrary(const char* fileName) {
  cVorlAssetSystem* assets = Singleton<cVorlAssetSystem>::Peek();
  return assets ? assets->LoadLibrary(fileName) : false;
}

bool cVorlAssetSystem::Resolve() {
  cVorlAssetSystem* assets = Singleton<cVorlAssetSystem>::Peek();
  return assets ? assets->ResolveAssets() : false;
}

void cVorlAssetSystem::Close() {
  if (HasInstance()) DestroyInstance();
}

void cVorlAssetSystem::DestroyInstance() { Singleton<cVorlAssetSystem>::Discard(); }

cVorlAssetSystem::cVorlAssetSystem()
    : m_Assets(nullptr), m_Root(nullptr), m_Stale(1), m_Functions(new cUserAssetFunctionArray()) {}

cVorlAssetSystem::~cVorlAssetSystem() {
  // The function table goes before the assets and its pointer is cleared, so FindUserFunction
  // answers null if it is asked while RemoveAll deletes them.
  delete m_Functions;
  m_Functions = nullptr;
  RemoveAll();
}

void cVorlAssetSystem::AddAsset(cAsset* asset) {
  if (!asset) return;
  asset->m_Next = m_Assets;
  m_Assets = asset;
  m_Stale = 1;
}

void cVorlAssetSystem::RemoveAsset(const char* tag, bool deleteIt) {
  if (!tag) return;
  // The link is the address of the pointer that leads to the current asset, be it the list head or
  // a predecessor's m_Next, so the first asset is unhooked like the others. Of equal tags the
  // newest is taken, as it stands nearest the head.
  cAsset** link = &m_Assets;
  while (*link && std::strcmp((*link)->m_Tag.GetText() ? (*link)->m_Tag.GetText() : "", tag) != 0)
    link = &(*link)->m_Next;
  cAsset* asset = *link;
  if (!asset) return;
  *link = asset->m_Next;
  // An asset that is not deleted here belongs to the caller from now on, so it leaves with no
  // links into the system. The old tree may still point at it, which is why the stale flag must be
  // set before the next lookup.
  asset->m_Next = asset->m_Left = asset->m_Right = nullptr;
  m_Stale = 1;
  if (deleteIt) delete asset;
}

void cVorlAssetSystem::RemoveAll() {
  while (m_Assets) {
    cAsset* asset = m_Assets;
    m_Assets = asset->m_Next;
    delete asset;
  }
  m_Root = nullptr;
  m_Stale = 1;
}

namespace {

// qsort hands over the addresses of array elements, which are themselves pointers, hence the extra
// indirection. The comparison must stay the same as the one in FindAsset, or the search would turn
// the wrong way in the tree.
int CompareTags(const void* a, const void* b) {
  const cAsset* left = *static_cast<cAsset* const*>(a);
  const cAsset* right = *static_cast<cAsset* const*>(b);
  return left->m_Tag.Compare(right->m_Tag, false);
}

// The middle of [low, high) is the root of the range.
cAsset* BuildTree(cAsset** sorted, int low, int high) {
  if (low >= high) return nullptr;
  // Five sorted assets put index 2 at the root, 1 and 4 below it, and 0 and 3 as their left
  // children. Both links are written for each node, leaves included, so nothing of an earlier tree
  // survives.
  const int middle = (low + high) / 2;
  cAsset* node = sorted[middle];
  node->m_Left = BuildTree(sorted, low, middle);
  node->m_Right = BuildTree(sorted, middle + 1, high);
  return node;
}

}  // namespace

void cVorlAssetSystem::BuildIndex() {
  m_Root = nullptr;
  int count = 0;
  for (cAsset* a = m_Assets; a; a = a->m_Next) ++count;
  if (count > 0) {
    cAsset** sorted = static_cast<cAsset**>(std::malloc(sizeof(cAsset*) * static_cast<size_t>(count)));
    // Without room for the index the search stays stale and is tried again next time.
    if (!sorted) return;
    int i = 0;
    for (cAsset* a = m_Assets; a; a = a->m_Next) sorted[i++] = a;
    std::qsort(sorted, static_cast<size_t>(count), sizeof(cAsset*), CompareTags);
    m_Root = BuildTree(sorted, 0, count);
    std::free(sorted);
  }
  m_Stale = 0;
}

cAsset* cVorlAssetSystem::FindAsset(const char* tag) {
  if (!tag) return nullptr;
  if (m_Stale) BuildIndex();
  if (m_Stale) {
    // No index could be built: a walk of the list still answers.
    for (cAsset* a = m_Assets; a; a = a->m_Next)
      if (a->m_Tag.Compare(tag, false) == 0) return a;
    return nullptr;
  }
  cAsset* node = m_Root;
  while (node) {
    // A negative result means that the node's tag sorts before the wanted one, so the search goes
    // right.
    const int order = node->m_Tag.Compare(tag, false);
    if (order == 0) return node;
    node = order < 0 ? node->m_Right : node->m_Left;
  }
  return nullptr;
}

bool cVorlAssetSystem::ResolveAssets() {
  for (cAsset* a = m_Assets; a; a = a->m_Next)
    if (!a->Resolve()) return false;
  return true;
}

void cVorlAssetSystem::PreloadAll() {
  for (cAsset* a = m_Assets; a; a = a->m_Next) a->Preload();
}

void cVorlAssetSystem::ResolveUserAssets() {
  // Unlike in ResolveAssets, a failure does not end the loop, so one user asset that cannot be
  // resolved does not hold up those after it.
  for (cAsset* a = m_Assets; a; a = a->m_Next)
    if (a->IsUserDefined()) a->Resolve();
}

void cVorlAssetSystem::RegisterUserFunction(const char* name, UserAssetFunction function) {
  m_Functions->Add(name, function);
  ResolveUserAssets();
}

void cVorlAssetSystem::UnregisterUserFunction(const char* name) {
  m_Functions->Remove(name);
  ResolveUserAssets();
}

UserAssetFunction cVorlAssetSystem::FindUserFunction(const char* name) {
  return m_Functions ? m_Functions->Find(name) : nullptr;
}

// --- Loading a library ----------------------------------------------------------------------

namespace {

bool Named(const XmlElement* element, const char* name) {
  return element->name && std::strcmp(element->name, name) == 0;
}

// Integer attributes read 0 when absent unless a default is given.
int Int(cXMLFile& xml, XmlElement* e, const char* name, int absent = 0) {
  // The presence test keeps a written 0 apart from a missing attribute: a BitmapImage with red
  // given as 0 gets 0, one without red gets 255.
  return xml.HasAttribute(e, name) ? xml.GetAttributeInt(e, name) : absent;
}

const char* Text(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* text = xml.GetAttribute(e, name);
  return text ? text : "";
}

const char* Content(cXMLFile& xml, XmlElement* e) {
  const char* text = xml.GetText(e);
  return text ? text : "";
}

// A new asset of the kind, set up from the arguments that follow its tag.
template <class Asset, class... Args>
Asset* Made(const char* tag, Args... args) {
  Asset* a = new Asset();
  a->Init(tag, args...);
  return a;
}

cAsset* MakeAsset(cXMLFile& xml, XmlElement* e) {
  const char* tag = Text(xml, e, "tag");
  if (Named(e, "Animation")) {
    cAssetAnimation* a = new cAssetAnimation();
    // The frame count goes to Init before any frame is set, and an animation whose Init fails is
    // dropped without reading its frames.
    if (!a->Init(tag, Int(xml, e, "frames"), Int(xml, e, "destwidth"), Int(xml, e, "destheight"))) {
      delete a;
      return nullptr;
    }
    int index = 0;
    while (XmlElement* frame = NextXmlChild(e, &index)) {
      if (!Named(frame, "Frame")) continue;
      // The place comes from the sequence attribute, not from the order in the file; frames
      // without it all ask for place 0.
      a->SetFrame(Int(xml, frame, "sequence"), Text(xml, frame, "image"), Int(xml, frame, "time"));
    }
    return a;
  }
  if (Named(e, "Bitmap")) return Made<cAssetBitmap>(tag, Content(xml, e), Int(xml, e, "precache") != 0);
  if (Named(e, "BitmapImage"))
    return Made<cAssetBitmapImage>(tag, Text(xml, e, "bitmap"), Int(xml, e, "x"), Int(xml, e, "y"),
                                   Int(xml, e, "width"), Int(xml, e, "height"), Int(xml, e, "destwidth"),
                                   Int(xml, e, "destheight"), Int(xml, e, "red", 255), Int(xml, e, "green", 255),
                                   Int(xml, e, "blue", 255), Int(xml, e, "alpha", 255));
  if (Named(e, "Color"))
    return Made<cAssetColor>(tag, Int(xml, e, "red"), Int(xml, e, "green"), Int(xml, e, "blue"), Int(xml, e, "alpha"));
  if (Named(e, "Cursor"))
    return Made<cAssetCursor>(tag, Text(xml, e, "image"), Int(xml, e, "hotx"), Int(xml, e, "hoty"),
                              Int(xml, e, "width"), Int(xml, e, "height"));
  if (Named(e, "Font")) return Made<cAssetFont>(tag, Int(xml, e, "index"));
  if (Named(e, "Sound"))
    return Made<cAssetSound>(tag, Content(xml, e), Int(xml, e, "precache") != 0,
                             cAssetSound::CategoryFromType(xml.GetAttribute(e, "type")),
                             cAssetSound::CacheModeFromWord(xml.GetAttribute(e, "cache")),
                             cAssetSound::PriorityFromLevel(Int(xml, e, "priority")), Int(xml, e, "fade"));
  if (Named(e, "UserGraphic"))
    return Made<cAssetUserGraphic>(tag, Text(xml, e, "callback"), Int(xml, e, "data"), Int(xml, e, "destwidth"),
                                   Int(xml, e, "destheight"));
  if (Named(e, "UserSound")) return Made<cAssetUserSound>(tag, Text(xml, e, "callback"), Int(xml, e, "data"));
  // An unknown element makes no asset, and LoadLibrary passes over it instead of failing.
  return nullptr;
}

}  // namespace

bool cVorlAssetSystem::LoadLibrary(const char* fileName) {
  cXMLFile xml;
  if (!fileName || !xml.SetFileName(fileName) || !xml.Load()) return false;
  // The document's first element must be the library itself.
  XmlElement* document = xml.FindRoot("");
  XmlElement* root = nullptr;
  int index = 0;
  while (XmlElement* child = NextXmlChild(document, &index)) {
    // An XML declaration may come before the library element and is passed over; the first other
    // child decides, even if an Assets element follows it.
    if (child->declaration) continue;
    root = child;
    break;
  }
  if (!root || !Named(root, "Assets")) return false;
  index = 0;
  while (XmlElement* element = NextXmlChild(root, &index)) {
    if (cAsset* asset = MakeAsset(xml, element)) AddAsset(asset);
  }
  return true;
}
