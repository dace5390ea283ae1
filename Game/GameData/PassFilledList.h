// A list of the game data that is one of a kind and filled one of two ways: on first use it reads
// the game data in effect itself (T::ReadInEffect), or the level loader's single pass over the game
// data makes it and hands it each element of its kind (T::ReadPassElement). Only the list the pass
// made takes the pass's elements, so that a list read before the pass is not filled twice.
// `class cX : public cPassFilledList<cX>` names the base a friend when those two are private.
#pragma once

class cXMLFile;
struct XmlElement;

template <class T>
class cPassFilledList {
public:
  static T* GetInstance() {
    if (!s_instance) {
      s_instance = new T;
      s_instance->ReadInEffect();
    }
    return s_instance;
  }
  static bool HasInstance() { return s_instance != nullptr; }
  static void DestroyInstance() {
    delete s_instance;
    s_instance = nullptr;
    s_fromPass = false;
  }
  static void ReadElement(cXMLFile& xml, XmlElement* element) {
    if (!s_instance) {
      s_instance = new T;
      s_fromPass = true;
    }
    if (s_fromPass) s_instance->ReadPassElement(xml, element);
  }
  static void EndElementPass() { s_fromPass = false; }

protected:
  cPassFilledList() = default;

private:
  static inline T* s_instance = nullptr;
  // Set while the pass that made the list appends its elements.
  static inline bool s_fromPass = false;
};
