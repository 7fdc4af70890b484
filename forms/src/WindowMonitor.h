#ifndef PAVISK_WINDOWMONITOR_H
#define PAVISK_WINDOWMONITOR_H

#include <QtCore/QRect>

class QWidget;

namespace pavisk {

// Full rectangle (not the work area) of the monitor that holds most of the
// window. Returns false when the window lies on no monitor.
bool monitorRectOfWindow(const QWidget* window, QRect* monitor);

}  // namespace pavisk

#endif
