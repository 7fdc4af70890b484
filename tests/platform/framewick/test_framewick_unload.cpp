// The program frees the engine library with its last control object while
// preview work may still wait in the GUI queue.
#include "EngineClient.h"

#include <QApplication>
#include <QtTest>

#include <dlfcn.h>

using namespace framewick;

class TestFramewickUnload : public QObject {
  Q_OBJECT

 private slots:
  void engineStaysMappedAfterLastFree();
};

// Regression: the queued preview calls ran (and were destroyed) in an
// unmapped library after the last FreeLibrary.
void TestFramewickUnload::engineStaysMappedAfterLastFree() {
  OwnerWindow owner;
  owner.resize(320, 240);
  owner.show();
  const QString path = win32::resolveLibraryPath(QStringLiteral("Framewick.dll"));
  QVERIFY(!path.isEmpty());
  {
    EngineClient engine;
    QVERIFY(engine.loaded());
    QCOMPARE(engine.configure(R"({"v4l2": false})"), 0);
    VideoDeviceRecord record;
    QVERIFY(engine.videoRecord(0, &record));
    const intptr_t h = engine.init(KindCapture);
    UINT message = 1125;
    int a = 0, b = 1, w = 320, hh = 240;
    const QPoint topLeft = owner.mapToGlobal(QPoint(0, 0));
    POINT point = {topLeft.x(), topLeft.y()};
    engine.send(h, CmdSetOwnerWindow, owner.hwnd());
    engine.send(h, CmdSetNotifyMessage, &message);
    QCOMPARE(engine.send(h, CmdOpen, &record, nullptr), 0);
    engine.send(h, CmdSetVideoRect, &point, &w, &hh);
    QCOMPARE(engine.send(h, CmdStartPreview, &a, &b), 0);
    QTest::qWait(300);
    engine.uninit(KindCapture, h);
  }                   // the last FreeLibrary
  QTest::qWait(200);  // queued calls run now
  QVERIFY(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD));
}

QTEST_MAIN(TestFramewickUnload)
#include "test_framewick_unload.moc"
