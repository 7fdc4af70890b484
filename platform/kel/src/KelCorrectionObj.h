// The image-correction object, its tool list and its tools.
#pragma once

#include "KelObj.h"

#include <QVector>

class KelPictureObj;

class KelToolObj : public KelObj {
 public:
  explicit KelToolObj(uint32_t toolId) : KelObj(toolId) {}
  intptr_t call(int, int, intptr_t, intptr_t) override { return -1; }
};

// Holds one reference to every object appended to it.
class KelToolListObj : public KelObj {
 public:
  KelToolListObj() : KelObj(KelTagToolList) {}
  ~KelToolListObj() override;
  void append(KelObj* object);
  bool hasTool(uint32_t toolId) const;
  intptr_t call(int, int, intptr_t, intptr_t) override { return -1; }

 private:
  QVector<KelObj*> m_items;
};

// Applies a tool of its attached list to layer 1 of its picture. With the
// picture's undo history enabled, the change is recorded as a step of its
// own that restores the pixels.
class KelCorrectionObj : public KelObj {
 public:
  KelCorrectionObj() : KelObj(KelTagCorrection) {}
  ~KelCorrectionObj() override;
  intptr_t call(int interface, int operation, intptr_t a, intptr_t b) override;

 private:
  intptr_t apply(uint32_t toolId);

  KelPictureObj* m_picture = nullptr;  // one reference
  KelToolListObj* m_tools = nullptr;   // not retained: the list may hold this object
};
