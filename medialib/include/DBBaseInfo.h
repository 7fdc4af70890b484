// Common head of the video row records.
#pragma once

// The two leading integers have no column; they are only zeroed and copied.
class DBBaseInfo {
 public:
  int reserved1 = 0;
  int reserved2 = 0;
  int id = 0;  // row id; 0 = not stored yet
};
