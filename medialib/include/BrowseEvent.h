// Posted to a browsing list when every browse request issued so far has
// been answered.
#pragma once

#include <QEvent>

class BrowseEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = QEvent::Type(1103);
  BrowseEvent();
  ~BrowseEvent() override;
};
