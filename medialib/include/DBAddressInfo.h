// Row of the AddrList table: a place name with its position and use count.
#pragma once

#include <QString>

class DBAddressInfo {
 public:
  int id = 0;
  QString addr;
  int count = 0;
  double latitude = 10000.0;
  double longitude = 10000.0;
  double altitude = -10000000.0;
};
