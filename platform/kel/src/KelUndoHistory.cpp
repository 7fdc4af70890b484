/*
 * Keeps an undo list and a redo list of steps, each holding actions. Pushing a step empties redo,
 * appends the step, and trims the oldest steps beyond the depth. Undo runs a step's actions last
 * to first and moves the step to redo; redo runs them first to last and moves it back. Every
 * action that is dropped, refused or trimmed gets a KelUndoDiscard run.
 */
#include "KelUndoHistory.h"

#include "KelActionObj.h"

// Runs discard on every action still held.
KelUndoHistory::~KelUndoHistory() { clear(); }

void KelUndoHistory::setDepth(int depth) {
  // Depth is at least 1; lowering it trims at once, so 20 steps at depth 5 lose the oldest 15.
  m_depth = depth < 1 ? 1 : depth;
  trimToDepth();
}

int KelUndoHistory::pushStep(KelActionObj* action) {
  if (!action) return -1;
  // While an undo or redo is calling actions, any action they push is discarded instead of
  // recorded.
  if (!m_enabled || m_running) {
    action->run(KelUndoDiscard);
    return -1;
  }
  discard(&m_redo);
  auto* step = new KelUndoStep;
  step->actions.append(action);
  m_undo.append(step);
  trimToDepth();
  return 0;
}

int KelUndoHistory::joinStep(KelUndoStep* step, KelActionObj* action) {
  if (!action) return -1;
  // Only the newest undo step can be joined; a step pointer taken before a later push, undo or
  // trim is refused.
  if (!m_enabled || m_running || !step || m_undo.isEmpty() || m_undo.last() != step) {
    action->run(KelUndoDiscard);
    return -1;
  }
  discard(&m_redo);
  step->actions.append(action);
  return 0;
}

int KelUndoHistory::undo() {
  if (!m_enabled || m_running || m_undo.isEmpty()) return -1;
  KelUndoStep* step = m_undo.takeLast();
  m_running = true;
  for (int i = step->actions.size() - 1; i >= 0; --i) step->actions[i]->run(KelUndoUndo);
  m_running = false;
  m_redo.append(step);
  return 0;
}

int KelUndoHistory::redo() {
  if (!m_enabled || m_running || m_redo.isEmpty()) return -1;
  KelUndoStep* step = m_redo.takeLast();
  m_running = true;
  for (KelActionObj* action : step->actions) action->run(KelUndoRedo);
  m_running = false;
  m_undo.append(step);
  return 0;
}

void KelUndoHistory::clear() {
  discard(&m_redo);
  discard(&m_undo);
}

int KelUndoHistory::lastEntry(int which, KelUndoEntry* entry) const {
  if (!m_enabled) return -1;
  // Any which other than 0 reads the redo list.
  const QList<KelUndoStep*>& steps = which == 0 ? m_undo : m_redo;
  if (entry) {
    *entry = KelUndoEntry{0, {0, 0}, 0, nullptr};
    if (!steps.isEmpty()) {
      KelUndoStep* step = steps.last();
      entry->actions = step->actions.size();
      entry->flag = step->actions.isEmpty() ? 0 : step->actions.last()->flag();
      entry->step = step;
    }
  }
  return steps.size();
}

void KelUndoHistory::discard(QList<KelUndoStep*>* steps) {
  while (!steps->isEmpty()) discardStep(steps->takeLast());
}

void KelUndoHistory::discardStep(KelUndoStep* step) {
  // Actions are discarded newest first, the same order undo uses.
  for (int i = step->actions.size() - 1; i >= 0; --i) step->actions[i]->run(KelUndoDiscard);
  delete step;
}

void KelUndoHistory::trimToDepth() {
  while (m_undo.size() > m_depth) discardStep(m_undo.takeFirst());
}
