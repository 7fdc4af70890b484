// An undo action: either bound by a caller to its callback and data, or
// made by the platform itself around a closure (pixel corrections).
#pragma once

#include "KelObj.h"

#include <functional>

class KelPictureObj;

class KelActionObj : public KelObj {
 public:
  KelActionObj();
  // A platform action: run(operation) undoes, redoes or discards.
  explicit KelActionObj(std::function<void(int)> run);

  int flag() const { return m_binding.flag; }
  // Runs the action for operation. A discard hands the history's reference
  // over: a bound action's callback releases it, a platform action is
  // released here.
  void run(int operation);

  intptr_t call(int interface, int operation, intptr_t a, intptr_t b) override;

 private:
  KelUndoBinding m_binding{0, 0, nullptr, 0};
  KelPictureObj* m_picture = nullptr;  // not retained: the picture owns the history
  std::function<void(int)> m_internal;
};
