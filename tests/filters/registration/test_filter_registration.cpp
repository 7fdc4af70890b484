// Registration, unregistration and creation by class id of the three
// filter libraries through the COM stand-in's registry.
#include <com/activation.h>
#include <com/apartment.h>
#include <com/registry.h>

#include <QtTest>

#include "FilterTestSupport.h"
#include "NimSourceInterfaces.h"
#include "NimTransformInterfaces.h"
#include "TintletInterfaces.h"

using namespace filtertest;

// Lets pointers to the GUIDs travel in the data columns.
Q_DECLARE_METATYPE(const GUID*)

namespace {

// Signature shared by DllRegisterServer, DllUnregisterServer and DllCanUnloadNow.
typedef HRESULT (*ServerCall)();

// Key of a class under HKEY_CLASSES_ROOT: "CLSID\" followed by the GUID's text form.
QString classKey(const CLSID& clsid) {
  return QStringLiteral("CLSID\\") + com::guidToString(clsid);
}

}  // namespace

class TestFilterRegistration : public QObject {
  Q_OBJECT

 private slots:
  // COM is set up once for all rows and torn down after the last.
  void initTestCase() { QCOMPARE(CoInitialize(nullptr), S_OK); }
  void cleanupTestCase() { CoUninitialize(); }
  void registerCreateUnregister_data();
  void registerCreateUnregister();
};

void TestFilterRegistration::registerCreateUnregister_data() {
  QTest::addColumn<QString>("library");
  QTest::addColumn<const GUID*>("clsid");
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("filterName");
  QTest::addColumn<QStringList>("pins");
  QTest::addColumn<const GUID*>("customInterface");
  // Each row gives the registered class name, the filter name in the mapper, its pin names in
  // order, and one interface of its own that a created filter must answer.
  QTest::newRow("NimSource") << "NimSource" << &CLSID_NimSource << "Nimbrel Source Filter"
                             << "Nimbrel Source Filter" << QStringList{"Output"} << &IID_IFrameFeed;
  QTest::newRow("NimTransform") << "NimTransform" << &CLSID_NimTransform << "Transform filter"
                                << "Transform filter" << QStringList{"Input", "Output"}
                                << &IID_IFrameOutputControl;
  QTest::newRow("TintletFilter") << "TintletFilter" << &CLSID_Tintlet << "Nimbrel Tintlet Example"
                                 << "Nimbrel Tintlet" << QStringList{"Input", "Output"}
                                 << &IID_IEffectChain;
}

void TestFilterRegistration::registerCreateUnregister() {
  QFETCH(QString, library);
  QFETCH(const GUID*, clsid);
  QFETCH(QString, className);
  QFETCH(QString, filterName);
  QFETCH(QStringList, pins);
  QFETCH(const GUID*, customInterface);
  const QString dllName = library + ".dll";
  FilterModule module(reinterpret_cast<const char16_t*>(dllName.utf16()));
  QVERIFY(module.ok());
  // The entry points of an in-process COM server must be present before any is called.
  for (const char* name : {"DllMain", "DllGetClassObject", "DllCanUnloadNow"})
    QVERIFY2(module.fn<void*>(name), name);

  // Clearing the recorded mapper calls makes the count below cover only this registration.
  dshow::clearFilterMapperCalls();
  QCOMPARE(module.fn<ServerCall>("DllRegisterServer")(), S_OK);
  const QString key = classKey(*clsid);
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, key, QString()), className);
  const QString server =
      com::registryString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", QString());
  // The InprocServer32 default value is the shared object lib<name>.so, not the .dll name used to
  // load the module.
  QVERIFY2(server.endsWith("/lib" + library + ".so"), qPrintable(server));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel"),
           QString("Both"));
  const QVector<dshow::FilterMapperCall> calls = dshow::filterMapperCalls();
  QCOMPARE(calls.size(), 1);
  QCOMPARE(calls[0].kind, dshow::FilterMapperCall::RegisterFilter);
  QCOMPARE(calls[0].name, filterName);
  // Registered with MERIT_DO_NOT_USE, and no pin is marked rendered, zero or many.
  QCOMPARE(calls[0].merit, DWORD(MERIT_DO_NOT_USE));
  QStringList pinNames;
  for (const dshow::RegisteredPin& pin : calls[0].pins) {
    pinNames << pin.name;
    QVERIFY(!pin.rendered && !pin.zero && !pin.many);
  }
  QCOMPARE(pinNames, pins);

  IBaseFilter* filter = nullptr;
  QCOMPARE(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(&filter)),
           S_OK);
  CLSID created = GUID_NULL;
  QCOMPARE(filter->GetClassID(&created), S_OK);
  QVERIFY(created == *clsid);
  IUnknown* custom = nullptr;
  // Only the custom interface is released before the unload checks, so the filter's own reference
  // is still held.
  QCOMPARE(filter->QueryInterface(*customInterface, reinterpret_cast<void**>(&custom)), S_OK);
  custom->Release();
  // While the filter lives the module refuses to unload; after the last Release it allows it.
  QCOMPARE(module.fn<ServerCall>("DllCanUnloadNow")(), S_FALSE);
  filter->Release();
  QCOMPARE(module.fn<ServerCall>("DllCanUnloadNow")(), S_OK);

  QCOMPARE(module.fn<ServerCall>("DllUnregisterServer")(), S_OK);
  // Unregistering removes the class key, so creation by class id then fails with
  // REGDB_E_CLASSNOTREG.
  QVERIFY(com::registryString(HKEY_CLASSES_ROOT, key, QString()).isNull());
  IBaseFilter* gone = nullptr;
  QCOMPARE(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(&gone)),
           REGDB_E_CLASSNOTREG);
}

QTEST_GUILESS_MAIN(TestFilterRegistration)
#include "test_filter_registration.moc"
