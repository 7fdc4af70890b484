// Selection of any view, as untyped item pointers.
#pragma once

class ISelectedObjectList2 {
 public:
  virtual int getSelectedObjectCount() = 0;
  // The n-th selected item counted from 0, or null.
  virtual void* getSelectedObject(int n) = 0;

 protected:
  ~ISelectedObjectList2() = default;
};
