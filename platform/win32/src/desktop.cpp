/*
 * Turns desktop changes into window messages posted to HWND_BROADCAST. Adding or removing a
 * screen, or changing a screen's geometry, posts WM_DISPLAYCHANGE. When built with D-Bus, the
 * login manager's sleep signal posts WM_POWERBROADCAST. Orientation changes of the primary screen
 * update the display orientation. startDesktopEvents creates one DesktopEvents owned by the GUI
 * application; it watches the screens present then and any added later.
 */
#include "win32/desktop.h"

#include "win32/messages.h"
#include "win32/monitor.h"
#include "win32/power.h"
#include "win32/window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#ifdef ZELO_HAVE_DBUS
#include <QDBusConnection>
#endif

namespace {

// Maps the angle from the screen's native orientation to the new orientation onto a DMDO value.
// Any angle other than 90, 180 or 270, including 0, gives DMDO_DEFAULT.
DWORD OrientationOf(QScreen* screen, Qt::ScreenOrientation orientation) {
  switch (screen->angleBetween(screen->nativeOrientation(), orientation)) {
    case 90:
      return DMDO_90;
    case 180:
      return DMDO_180;
    case 270:
      return DMDO_270;
    default:
      return DMDO_DEFAULT;
  }
}

class DesktopEvents : public QObject {
  Q_OBJECT
 public:
  explicit DesktopEvents(QGuiApplication* application) : QObject(application) {
    connect(application, &QGuiApplication::screenAdded, this, &DesktopEvents::Watch);
    connect(application, &QGuiApplication::screenAdded, this, &DesktopEvents::DisplayChanged);
    connect(application, &QGuiApplication::screenRemoved, this, &DesktopEvents::DisplayChanged);
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
#ifdef ZELO_HAVE_DBUS
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(PrepareForSleep(bool)));
#endif
  }

 public slots:
  // Going to sleep posts the suspend query and then the suspend itself, in that order. Waking
  // posts an automatic resume.
  void PrepareForSleep(bool sleeping) {
    if (sleeping) {
      PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
      PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    } else {
      PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    }
  }

 private:
  void Watch(QScreen* screen) {
    // Qt emits orientationChanged only for orientations in this mask, so all four are enabled.
    screen->setOrientationUpdateMask(Qt::PortraitOrientation | Qt::LandscapeOrientation |
                                     Qt::InvertedPortraitOrientation |
                                     Qt::InvertedLandscapeOrientation);
    connect(screen, &QScreen::geometryChanged, this, &DesktopEvents::DisplayChanged);
    // The QPointer makes the lambda do nothing once the screen has been destroyed. The lambda acts
    // only while the screen is the primary one.
    QPointer<QScreen> watched(screen);
    connect(screen, &QScreen::orientationChanged, this,
            [watched](Qt::ScreenOrientation orientation) {
              if (watched && watched == QGuiApplication::primaryScreen())
                win32::setDisplayOrientation(OrientationOf(watched, orientation));
            });
  }

  void DisplayChanged() { PostMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, 0); }
};

}  // namespace

void win32::startDesktopEvents() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Does nothing without a GUI application, and does nothing if a DesktopEvents child already
  // exists, so repeated calls never double the broadcasts.
  if (!application || application->findChild<DesktopEvents*>()) return;
  new DesktopEvents(application);
}

#include "desktop.moc"
