// The undo history of one picture: steps of actions, undone in reverse and
// redone forward. The history holds one reference per action, given back
// through the action's discard.
#pragma once

#include "KelCore.h"

#include <QList>
#include <QVector>

class KelActionObj;

struct KelUndoStep {
  QVector<KelActionObj*> actions;
};

class KelUndoHistory {
 public:
  KelUndoHistory() = default;
  ~KelUndoHistory();
  KelUndoHistory(const KelUndoHistory&) = delete;
  KelUndoHistory& operator=(const KelUndoHistory&) = delete;

  void setDepth(int depth);
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

  // Both take the action over; a refused action is discarded at once.
  int pushStep(KelActionObj* action);
  int joinStep(KelUndoStep* step, KelActionObj* action);

  int undo();
  int redo();
  void clear();
  // Steps in the undo (which 0) or redo (which 1) list; fills entry with
  // the last one. -1 while the history is disabled.
  int lastEntry(int which, KelUndoEntry* entry) const;

 private:
  static void discard(QList<KelUndoStep*>* steps);
  static void discardStep(KelUndoStep* step);
  void trimToDepth();

  QList<KelUndoStep*> m_undo;  // oldest first
  QList<KelUndoStep*> m_redo;  // next redo last
  int m_depth = 20;
  bool m_enabled = false;
  bool m_running = false;  // an undo or redo is calling actions
};
