// The editor pane of the zone flags: the flag operation and the list of the map's flags.
#pragma once

#include <string>
#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Map/InstanceId.h"

class cFlagInstance;

class cFlagCtrlPane : public cRefreshedPane<cFlagCtrlPane> {
public:
  cFlagCtrlPane();
  // Closes the flag editor with the list.
  int16_t Close() override;
  // Opens the flag editor on the flag of a double-clicked line.
  int16_t OnListDbl(int32_t source, int32_t line) override;

  // The editor input handler's flag tool, the mode shown again, the list rebuilt.
  virtual void Refresh();
  // Fills the flag list again from the map's flags; no line is chosen and no flag selected.
  void RefreshFlagList();
  // Sets the mode's radio button and the editor's flag operation; another mode does nothing.
  void ShowMode(int32_t mode);
  // The flag a line was built for, while it still has the name the line shows; null otherwise.
  cFlagInstance* FlagAtLine(int32_t line) const;
  // The map's flag of that id, null when it is gone.
  static cFlagInstance* FindFlag(InstanceId id);

  // 0 add, 1 delete, 2 edit.
  int32_t m_operation = 0;

private:
  // A line keeps its flag's id and whole name: the list shows a name cut to its width, and a
  // flag renamed or deleted since must not be taken for another.
  struct Line {
    InstanceId id;
    std::string name;
  };
  std::vector<Line> m_lines;
};
