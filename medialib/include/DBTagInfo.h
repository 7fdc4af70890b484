// A tag word with the number of photos that use it.
#pragma once

#include <QString>

class DBTagInfo {
 public:
  int id = 0;
  QString tag;
  int count = 0;
};
