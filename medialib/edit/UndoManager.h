// The process-wide front of the imaging platform's per-picture undo
// history: sets it up, asks about it, and pushes undo actions whose saved
// state lives in platform heap blocks and whose callback reverts them.
#pragma once

#include <KelCore.h>

// What the caller is about to change (or has changed); zero-fill first.
struct _UndoParam {
  int32_t type;     // 1 picture attribute, 2 layer attribute, 3 insert, 4 remove,
                    // 5 replace, 6 move, 15 turn
  int32_t newStep;  // non-zero: the action starts a new step
  int32_t flag;     // kept with the action; the history reports it for its step
  intptr_t argumentA;
  intptr_t argumentB;
  int32_t unused[3];
};

class CUndoManager {
 public:
  CUndoManager();
  CUndoManager(const CUndoManager&) {}
  CUndoManager& operator=(const CUndoManager&) { return *this; }
  virtual ~CUndoManager();

  static CUndoManager* Instance();

  int Init(KelPicture* picture, int depth, int enable);
  int IsUndoEnable(KelPicture* picture);
  void EnableUndo(KelPicture* picture, int enable);
  int CanUndo(KelPicture* picture);
  int CanRedo(KelPicture* picture);
  void Clear(KelPicture* picture);
  int OnUndo(KelPicture* picture);
  int OnRedo(KelPicture* picture);
  // Builds the action and hangs it on the picture's history: as a new step
  // when asked or when there is no step to join, else joined to the last.
  void PushUndo(KelPicture* picture, _UndoParam* param, int value);
  // The flag of the last undo-list entry (which 1) or redo-list entry
  // (which 0).
  void GetLastUndoFlag(KelPicture* picture, int* flag, int which);

  // The platform calls it to undo (1), redo (2) or discard (0) an action.
  static int UndoActionCallback(KelAction* action, uint32_t record, int operation);

 protected:
  KelAction* BuildAction(KelPicture* picture, _UndoParam* param, int value);
};
