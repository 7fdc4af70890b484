// The start-up of the imaging platform: the program loads its three
// user-interface modules by name, configures the engine module and
// initialises each, and undoes it all at the end.
#include "ProgramFolder.h"

#include "StartUp.h"

#include <windows.h>

#include <QtTest>

#include <memory>

class TestPlatformStartUp : public QObject {
  Q_OBJECT

 private slots:
  void modulesAreInitialisedAndUninitialised();
};

namespace {

typedef int (*CountFn)();
typedef int (*ConfigFn)(int);

// How often a module is initialised; -1 without its entry point.
int InitCount(HMODULE module) {
  auto count = reinterpret_cast<CountFn>(GetProcAddress(module, "Kel0ModuleInitCount"));
  return count ? count() : -1;
}

}  // namespace

void TestPlatformStartUp::modulesAreInitialisedAndUninitialised() {
  ProgramFolder folder;
  InitPlatformLibraries();
  // Held here, so the counts survive the program's own release.
  QVector<HMODULE> modules;
  for (const WCHAR* name : {u"KelUIImage.dll", u"KelUIEngine.dll", u"KelUIInter.dll"}) {
    modules << LoadLibraryW(name);
    QVERIFY2(modules.last(), qPrintable(QString::fromUtf16(name)));
    QVERIFY2(InitCount(modules.last()) == 1, qPrintable(QString::fromUtf16(name)));
  }
  auto config = reinterpret_cast<ConfigFn>(GetProcAddress(modules[1], "Kel0EngineConfig"));
  QVERIFY(config);
  QCOMPARE(config(0), 1);
  UninitPlatformLibraries();
  for (HMODULE module : modules) {
    QCOMPARE(InitCount(module), 0);
    FreeLibrary(module);
  }
}

QTEST_GUILESS_MAIN(TestPlatformStartUp)
#include "test_platform_start_up.moc"
