/*
 * Answers a few Win32 calls from Qt for windows of this process. A handle is mapped to its
 * QWidget; cursor and coordinate calls go through QCursor and mapFromGlobal. Window properties
 * become Qt dynamic properties, and some system metrics come from the primary screen or a test
 * flag. The calls that take a handle or a pointer return FALSE or null when either is missing.
 */
#include "WinExtras.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace winx {

namespace {
// What SM_TABLETPC answers; false until setTabletPc changes it.
bool g_tabletPc = false;

QByteArray propertyName(LPCWSTR name) {
  // The prefix keeps these names apart from the widget's other properties: the name Foo is stored
  // as _winprop_Foo.
  return QByteArrayLiteral("_winprop_") + win32::toQString(name).toUtf8();
}
}  // namespace

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  const QPoint p = QCursor::pos();
  point->x = p.x();
  point->y = p.y();
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  QWidget* widget = win32::widgetOf(window);
  if (!widget || !point) return FALSE;
  const QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y));
  point->x = local.x();
  point->y = local.y();
  return TRUE;
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE value) {
  QWidget* widget = win32::widgetOf(window);
  if (!widget || !name) return FALSE;
  // The handle is kept as its integer value, so GetPropW gives back the same pointer; an unset
  // name reads as 0 and comes back as null.
  widget->setProperty(propertyName(name).constData(),
                      QVariant::fromValue(reinterpret_cast<quintptr>(value)));
  return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
  QWidget* widget = win32::widgetOf(window);
  if (!widget || !name) return nullptr;
  return reinterpret_cast<HANDLE>(
      widget->property(propertyName(name).constData()).value<quintptr>());
}

int GetSystemMetrics(int index) {
  // Every index not handled here goes to the global GetSystemMetrics.
  if (index == SM_TABLETPC) return g_tabletPc ? 1 : 0;
  if (index == SM_CXFULLSCREEN || index == SM_CYFULLSCREEN) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const QRect area = screen->availableGeometry();
    // The available geometry leaves out docked panels: a 1920x1080 screen with a 40-pixel panel at
    // the bottom answers 1040 for the height.
    return index == SM_CXFULLSCREEN ? area.width() : area.height();
  }
  return ::GetSystemMetrics(index);
}

void setTabletPc(bool tablet) { g_tabletPc = tablet; }

}  // namespace winx
