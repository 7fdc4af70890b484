#include "BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace {
int g_busyCount = 0;
bool g_overrideSet = false;  // whether the wait cursor is on the override stack
}  // namespace

CBusyCursor::CBusyCursor() { Adjust(+1); }

CBusyCursor::~CBusyCursor() { Adjust(-1); }

void CBusyCursor::Adjust(int delta) {
  g_busyCount += delta;
  const bool haveGui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (g_busyCount > 0) {
    // The override stack keeps the cursor from before the first wait cursor.
    if (haveGui && !g_overrideSet) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      g_overrideSet = true;
    }
    return;
  }
  g_busyCount = 0;
  if (haveGui && g_overrideSet) QApplication::restoreOverrideCursor();
  g_overrideSet = false;
}

int CBusyCursor::Count() { return g_busyCount; }
