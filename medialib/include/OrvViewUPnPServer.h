// One entry of a view of media servers: a borrowed item with selected and
// focus flags.
#pragma once

#include "ViewChangeCount.h"

class OrvUPnPServer;

class OrvViewUPnPServer {
 public:
  OrvViewUPnPServer() = default;

  void setOrvPhotoFile(OrvUPnPServer* file) { m_file = file; }
  OrvUPnPServer* getOrvPhotoFile() const { return m_file; }
  void setSelected(bool selected)
  {
    if (selected != m_selected)
      viewchange::note();
    m_selected = selected;
  }
  bool isSelected() const { return m_selected; }
  void setFocus(bool focus) { m_focus = focus; }
  bool isFocus() const { return m_focus; }

 private:
  OrvUPnPServer* m_file = nullptr;
  bool m_selected = false;
  bool m_focus = false;
};
