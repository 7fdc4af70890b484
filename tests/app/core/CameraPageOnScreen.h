// The camera page as the window tests start it: shown, then through its
// deferred initialisation, which ends in full screen.
#pragma once

#include "DesktopTestSupport.h"
#include "DeviceConfigInfoMgr.h"
#include "OrvCameraMainPage.h"
#include "ProgramFolder.h"

#include "win32/monitor.h"
#include "win32/window.h"

#include <windows.h>

#include <QApplication>
#include <QtTest>

// The first top-level window of a class, shown or not.
inline QWidget* FindWindow(const char* className) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->inherits(className) && widget->isWindow()) return widget;
  return nullptr;
}

// What a page test starts from: the camera's texts, one internal display
// upright (Xvfb's screen has no physical size, so a changed one reads as
// turned), the two synthetic cameras, and a first run already done.
inline void PrepareCameraPage() {
  LoadStringTable(u"Camera.xml", nullptr);
  win32::setDisplayTopology(DISPLAYCONFIG_TOPOLOGY_INTERNAL);
  win32::setDisplayOrientation(DMDO_DEFAULT);
  QVERIFY(ConfigureEngine(QStringLiteral(R"({"v4l2": false})")));
  QFile::remove(CDeviceConfigInfoMgr().FilePath());
  const int firstRunDone = 0;
  CDeviceConfigInfoMgr().SetFirstRun(&firstRunDone);
}

inline COrvCameraMainPage* NewCameraPage(const QString& mode) {
  auto* page = new COrvCameraMainPage(0, nullptr, Qt::WindowFlags(), mode);
  page->SetModeString(mode);
  page->SetEmbedded(0);
  page->resize(900, 600);
  return page;
}

// Fails the calling test when the page or its full-screen window does not
// come up.
inline void StartInFullScreen(COrvCameraMainPage* page) {
  page->show();
  QVERIFY(WaitUntilShown(page));
  SendMessageW(win32::hwndOf(page), WM_ORV_DEFERRED_INIT, 0, 0);
  QCOMPARE(page->IsCaptureReady(), 1);
  QWidget* fullScreen = FindWindow("CFullScreenWnd");
  QVERIFY(fullScreen);
  QVERIFY(WaitUntilShown(fullScreen));
}
