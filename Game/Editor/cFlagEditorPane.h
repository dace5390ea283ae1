// The editor pane of a zone flag's settings: its name, radius, owner, target mode and script
// function, and the creation and removal of script function stubs.
#pragma once

#include <string>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Editor/cZoneFunctionList.h"

class cFlagInstance;

class cFlagEditorPane : public cRefreshedPane<cFlagEditorPane, cObjectEditorPane<cFlagEditorPane, int32_t>> {
public:
  cFlagEditorPane();
  // The ring goes and the text entry box closes with the pane.
  int16_t Close() override;

  // Fills the lists and shows the flag's values; nothing without the flag.
  virtual void Refresh();
  // The edited flag, looked up by its id each time: null once it is gone.
  cFlagInstance* Flag() const;
  void ShowValues(cFlagInstance* flag);
  // A list without a selection keeps the flag's value.
  void ApplyValues(cFlagInstance* flag);
  // Adds the function (writing its stub when new) and offers it in "drop_script".
  void AddScript(const char* name, bool select);
  // Removes the function and its stub; the list keeps its place.
  void RemoveScript(const char* name);
  // The widget handler's steps, public for the text entry and question boxes' callbacks.
  static void OnNewScriptName(const char* name);
  static void OnRemoveAnswer(bool yes);
  static void ShowPopup(const char* text);

  cZoneFunctionList m_functions;

private:
  void FillScripts(const char* select);
};
