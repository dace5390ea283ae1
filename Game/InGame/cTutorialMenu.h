// The tutorial screen: its pages, and the voice of the current page.
#pragma once

class cTutorialMenu {
public:
  // Null while the tutorial screen does not exist.
  static cTutorialMenu* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  // Whether the current page has a voice file.
  bool CurrentPageHasVoice() const;
  // Before a resolution change.
  void Close();
};
