// Algorithms shared by the sorted selectable views: insert position, focus,
// selection enumeration and the thumbnail memory window. Entries are any
// type with isSelected()/isFocus()/setFocus(bool).
#pragma once

#include <QList>
#include <QVector>

#include "ViewChangeCount.h"

namespace viewalgo {

// Bisection for a new entry: equal entries place it just before the last
// of them, a larger one goes last.
template <class Entry, class Less>
int insertPosition(const QVector<Entry>& entries, const Entry& entry, Less less)
{
  qint64 lo = 0;
  qint64 hi = qint64(entries.size()) - 1;
  if (hi < 0)
    return entries.size();
  qint64 mid = (lo + hi + 1) / 2;
  while (lo != hi) {
    if (less(entry, entries.at(int(mid))))
      hi = mid - 1;
    else
      lo = mid;
    mid = (lo + hi + 1) / 2;
  }
  return less(entries.at(int(mid)), entry) ? int(mid) + 1 : int(mid);
}

// Adds a new entry: at its sorted place when the view has a comparator,
// otherwise last for sort type 0 (arrival order) and first for the others.
template <class Entry, class Less>
void insertNew(QVector<Entry>& entries, const Entry& entry, Less less, int sortType)
{
  viewchange::note();
  if (less)
    entries.insert(insertPosition(entries, entry, less), entry);
  else if (sortType == 0)
    entries.append(entry);
  else
    entries.prepend(entry);
}

// The cached focus checked against the entries' flags; updates focus.
template <class Entry>
int focusIndex(QVector<Entry>& entries, int& focus)
{
  if (focus < 0 || focus >= entries.size()) {
    focus = -1;
    return -1;
  }
  if (entries[focus].isFocus())
    return focus;
  focus = -1;
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].isFocus()) {
      focus = i;
      break;
    }
  }
  return focus;
}

template <class Entry>
void setFocusIndex(QVector<Entry>& entries, int& focus, int index)
{
  if (index < 0 || index >= entries.size() || index == focusIndex(entries, focus))
    return;
  if (focus >= 0 && focus < entries.size())
    entries[focus].setFocus(false);
  entries[index].setFocus(true);
  focus = index;
}

// The same for views whose entries are heap objects.
template <class Entry>
int focusIndex(QVector<Entry*>& entries, int& focus)
{
  if (focus < 0 || focus >= entries.size()) {
    focus = -1;
    return -1;
  }
  if (entries[focus]->isFocus())
    return focus;
  focus = -1;
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i]->isFocus()) {
      focus = i;
      break;
    }
  }
  return focus;
}

template <class Entry>
void setFocusIndex(QVector<Entry*>& entries, int& focus, int index)
{
  if (index < 0 || index >= entries.size() || index == focusIndex(entries, focus))
    return;
  if (focus >= 0 && focus < entries.size())
    entries[focus]->setFocus(false);
  entries[index]->setFocus(true);
  focus = index;
}

// Focus of the video views: the focused entry only while it is selected,
// else the first focused and selected entry, else the first selected one.
// at(i) reads entry i the way the view's lookups do.
template <class Entry, class At>
int selectedFocusIndex(QVector<Entry*>& entries, int& focus, At at)
{
  const int n = entries.size();
  if (focus < 0 || focus >= n)
    focus = -1;
  if (focus >= 0 && entries[focus]->isFocus() && entries[focus]->isSelected())
    return focus;
  focus = -1;
  for (int i = 0; i < n && focus < 0; ++i) {
    if (entries[i]->isFocus() && entries[i]->isSelected())
      focus = i;
  }
  for (int i = 0; i < n && focus < 0; ++i) {
    if (at(i)->isSelected())
      focus = i;
  }
  return focus;
}

// Steps cursor on to the next selected entry and returns it, or null at the
// end. at(i) reads entry i the way the view's lookups do (null past the end).
template <class At>
auto nextSelected(int count, int& cursor, At at) -> decltype(at(0))
{
  while (cursor < count) {
    ++cursor;
    const auto entry = at(cursor);
    if (entry && entry->isSelected())
      return entry;
  }
  return nullptr;
}

template <class Entry>
QList<int> selectedIndexes(const QVector<Entry*>& entries)
{
  QList<int> indexes;
  for (int i = 0; i < entries.size(); ++i) {
    if (entries.at(i)->isSelected())
      indexes << i;
  }
  return indexes;
}

template <class Entry>
QList<int> selectedIndexes(const QVector<Entry>& entries)
{
  QList<int> indexes;
  for (int i = 0; i < entries.size(); ++i) {
    if (entries.at(i).isSelected())
      indexes << i;
  }
  return indexes;
}

// Removes entry index and notes the change.
template <class Entry>
void removeAt(QVector<Entry>& entries, int index)
{
  entries.remove(index);
  viewchange::note();
}

// One step of the memory window: release [from, to), then sweep = next.
struct SweepStep {
  int from = 0;
  int to = 0;
  int next = 0;
};

// Keeps the window's centre on an entry and the sweep at most one past the
// last entry of a view of count entries. Views call it whenever they shrink:
// a centre or sweep left beyond the end would make the sweep release
// entries that are no longer in the view.
inline void clampMemoryWindow(int count, int& lastIndex, int& sweep)
{
  lastIndex = qBound(0, lastIndex, qMax(count - 1, 0));
  sweep = qBound(0, sweep, count);
}

// n entries, window centred on lastIndex, cacheCount C, checkCount K.
// Returns an empty range and the sweep unchanged when n <= C. The range
// always lies inside the n entries, whatever lastIndex and sweep hold.
inline SweepStep memoryWindowStep(int n, int lastIndex, int sweep, int cacheCount,
                                  int checkCount)
{
  if (n <= cacheCount)
    return SweepStep{sweep, sweep, sweep};
  clampMemoryWindow(n, lastIndex, sweep);
  SweepStep step{sweep, sweep, sweep};
  const int start = lastIndex - cacheCount / 2 > 0 ? lastIndex - cacheCount / 2 : 0;
  const int end = qMin(lastIndex + cacheCount / 2, n - 1);
  int d = sweep;
  if (sweep < start)
    d = sweep < start - checkCount ? sweep + checkCount : start;
  else if (sweep > end)
    d = qMin(sweep + checkCount, n - 1);
  step.to = d;
  if (d == start)
    step.next = end + 1;
  else if (d == n - 1)
    step.next = 0;
  else
    step.next = d;
  return step;
}

// One step of the memory window over the entries: release(entry) for each
// entry the window has left behind, then the sweep moves on. lastIndex and
// sweep are first brought inside the entries.
template <class Entries, class Release>
void sweepMemoryWindow(const Entries& entries, int& lastIndex, int& sweep, int cacheCount,
                       int checkCount, Release release)
{
  clampMemoryWindow(entries.size(), lastIndex, sweep);
  const SweepStep step =
      memoryWindowStep(entries.size(), lastIndex, sweep, cacheCount, checkCount);
  for (int i = step.from; i < step.to; ++i)
    release(entries.at(i));
  sweep = step.next;
}

} // namespace viewalgo

#include <QtAlgorithms>

namespace viewalgo {

// Qt's stable merge sort: with a comparator that always answers true (the
// Who order) it swaps neighbours, which the views' order depends on.
template <class Entry, class Less>
void stableSort(QVector<Entry>& entries, Less less)
{
  viewchange::note();
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  qStableSort(entries.begin(), entries.end(), less);
  QT_WARNING_POP
}

} // namespace viewalgo
