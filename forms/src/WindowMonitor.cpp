#include "WindowMonitor.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace pavisk {

bool monitorRectOfWindow(const QWidget* window, QRect* monitor)
{
    const QRect frame = window->frameGeometry();
    int bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(frame);
        const int area = overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            *monitor = screen->geometry();
        }
    }
    return bestArea > 0;
}

} // namespace pavisk
